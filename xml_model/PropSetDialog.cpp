/*
 * Keeps one factory and one dialog per thread: propSetDialog creates the dialog on first use, and
 * installing a new factory drops the old dialog.
 */
#include "xml_model/PropSetDialog.h"
#include "platform/vb/Error.h"

namespace lxdom {

namespace {
struct DialogSlot {
    PropSetDialogFactory factory;
    std::shared_ptr<PropSetDialog> dialog;
};
DialogSlot &slot()
{
    thread_local DialogSlot s;
    return s;
}
}  // namespace

void setPropSetDialogFactory(PropSetDialogFactory factory)
{
    slot().factory = std::move(factory);
    slot().dialog.reset();
}

PropSetDialog &propSetDialog()
{
    DialogSlot &s = slot();
    if (!s.dialog && s.factory)
        s.dialog = s.factory();
    // No factory, or a factory that returns null, raises 91.
    if (!s.dialog)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return *s.dialog;
}

}  // namespace lxdom
