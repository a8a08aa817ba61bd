#pragma once
// Controls on a form: any Qt widget made a control of the forms toolkit. Its
// Qt objectName is its name on the form (an element of a control array is
// named "Lab(2)"), its geometry is kept in twips, Visible and Enabled are the
// control's own flags (not whether its parents show), and it joins its form's
// control order when it is made.
//
//   forms::Control<QCheckBox> Chk(QStringLiteral("ChkNeedZK"), form);
#include "platform/forms/Geometry.h"
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace forms {

// Names the object, and puts it into the control order of the form that
// contains its parent, if any.
void registerControl(QObject *control, const QString &name, int16_t index = -1);
// The name an element of a control array carries as its objectName.
QString elementName(const QString &name, int16_t index);
// Name and index as registerControl set them (index -1 outside an array).
QString controlName(const QObject *control);
int16_t controlIndex(const QObject *control);

// The help context of a control, as SetHelpContext sets it (0 when none).
int32_t helpContextId(const QObject *control);
void setHelpContextId(QObject *control, int32_t id);

template <class W>
class Control : public W {
public:
    explicit Control(const QString &name, QWidget *parent = nullptr, int16_t index = -1) : W(parent)
    {
        registerControl(this, name, index);
    }

    QString Name() const { return controlName(this); }
    int16_t Index() const { return controlIndex(this); }

    int32_t Left() const { return twipsLeft(this); }
    int32_t Top() const { return twipsTop(this); }
    int32_t Width() const { return twipsWidth(this); }
    int32_t Height() const { return twipsHeight(this); }
    void setLeft(int32_t v) { setTwipsLeft(this, v); }
    void setTop(int32_t v) { setTwipsTop(this, v); }
    void setWidth(int32_t v) { setTwipsWidth(this, v); }
    void setHeight(int32_t v) { setTwipsHeight(this, v); }
    void Move(int32_t left, std::optional<int32_t> top = {}, std::optional<int32_t> width = {},
              std::optional<int32_t> height = {})
    {
        moveTwips(this, left, top, width, height);
    }

    bool Visible() const { return !this->isHidden(); }
    bool Enabled() const { return !this->testAttribute(Qt::WA_Disabled); }
    QString ToolTipText() const { return this->toolTip(); }
    void setToolTipText(const QString &v) { this->setToolTip(v); }
    int32_t HelpContextID() const { return helpContextId(this); }
    void setHelpContextID(int32_t v) { setHelpContextId(this, v); }
};

}  // namespace forms
