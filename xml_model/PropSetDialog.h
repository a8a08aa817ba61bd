#pragma once
// What Tproperty.ShowSet needs of the library's property dialog: the dialog
// opens on a property set document, edits it in place and hands back the
// document it holds when it closes. The dialog is one instance per thread,
// created on first use by the factory the dialog's code installs.
#include "platform/msxml/Dom.h"
#include "xml_model/PropertyTypes.h"
#include <QString>
#include <functional>
#include <memory>

namespace lxdom {

class PropSetDialog {
public:
    // Editing modes of the dialog's grids (the grid's Editable property).
    static constexpr int32_t kEditNone = 0;
    static constexpr int32_t kEditKbdMouse = 2;

    virtual ~PropSetDialog() = default;
    // Binds the dialog's own property set to vPropertyDom, shows the dialog
    // and returns when it closes (at once when the first set has no layer).
    virtual void ShowSet(msxml::Document &vPropertyDom, const QString &vLayerLockstring,
                         enmLockbyuser vFieldLockbyuser, const QString &vPropertySavepath) = 0;
    // The document the dialog's property set holds.
    virtual msxml::Document PropDom() const = 0;
    // The layer attribute grid (GridMain) and the field attribute grid
    // (GridSub).
    virtual void setGridMainEditable(int32_t mode) = 0;
    virtual void setGridSubEditable(int32_t mode) = 0;
};

using PropSetDialogFactory = std::function<std::shared_ptr<PropSetDialog>()>;

// Installs the factory of this thread's dialog and drops the dialog it made
// before, so the next use creates a new one.
void setPropSetDialogFactory(PropSetDialogFactory factory);
// This thread's dialog, created on first use; Nothing (raises 91) when no
// factory is installed.
PropSetDialog &propSetDialog();

}  // namespace lxdom
