/*
 * Forwards a control's ambient queries and change notices to its site; without a site, returns
 * default ambient properties with a new font.
 */
#include "platform/automation/UserControl.h"

namespace automation {

ControlSite::~ControlSite() = default;

UserControl::~UserControl() = default;

AmbientProperties UserControl::Ambient() const
{
    if (site_)
        return site_->ambient();
    AmbientProperties a;
    a.font = std::make_shared<Font>();
    return a;
}

void UserControl::PropertyChanged(const QString &name)
{
    if (site_)
        site_->propertyChanged(name);
}

}  // namespace automation
