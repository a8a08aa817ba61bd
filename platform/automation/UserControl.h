#pragma once
// Controls that host forms place: the control side of the hosting contract.
// A control reads its saved data in ReadProperties (or takes its new-control
// defaults in InitProperties), writes it in WriteProperties, tells its host
// of a changed property through PropertyChanged, and reads the host's ambient
// properties (font, colours, run or design mode) through its site. The host
// side (the container with Visible, Align, Left ...) is forms::HostedControl.
#include "platform/automation/Dispatch.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/PropertyBag.h"
#include <QString>

namespace automation {

struct AmbientProperties {
    FontRef font;  // the host's font; a control keeps a clone when it stores one
    OleColor backColor = systemColorRef(syscolor::ButtonFace);
    OleColor foreColor = systemColorRef(syscolor::ButtonText);
    bool userMode = true;  // false while a designer shows the form
    QString displayName;   // the control's name on its form
};

class ControlSite {
public:
    virtual ~ControlSite();
    virtual AmbientProperties ambient() const = 0;
    virtual void propertyChanged(const QString &name) = 0;
};

class UserControl : public Dispatchable {
public:
    ~UserControl() override;

    ControlSite *site() const { return site_; }
    void setSite(ControlSite *site) { site_ = site; }

    // The host's ambient properties; defaults (a new 宋体 9-point font, run
    // mode) while the control has no site.
    AmbientProperties Ambient() const;

    virtual void InitProperties() {}
    virtual void ReadProperties(PropertyBag &bag) { (void)bag; }
    virtual void WriteProperties(PropertyBag &bag) { (void)bag; }

protected:
    void PropertyChanged(const QString &name = QString());

private:
    ControlSite *site_ = nullptr;
};

// Dispatch identifiers of the container (extender) properties that a host
// gives every control it places.
namespace extender {
constexpr int32_t Visible = int32_t(0x80010007);
constexpr int32_t Align = int32_t(0x8001003B);
constexpr int32_t Move = int32_t(0x80011002);
}  // namespace extender

// Alignment values of the container's Align property: where a docked
// control stands in its container.
constexpr int16_t vbAlignNone = 0;
constexpr int16_t vbAlignTop = 1;
constexpr int16_t vbAlignBottom = 2;
constexpr int16_t vbAlignLeft = 3;
constexpr int16_t vbAlignRight = 4;

}  // namespace automation
