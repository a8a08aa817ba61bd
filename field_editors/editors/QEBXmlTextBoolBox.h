#pragma once
// The check-box editor: a caption and a check box for a yes/no field. The
// stored value is "True" or "False"; the display value the true or the false
// text of BoolLmtString ("是" and "否" unless it gives two parts).
#include "field_editors/editors/FieldEditor.h"
#include "platform/forms/Control.h"
#include <QCheckBox>

namespace forms {
class PictureBox;
}

class QEBXmlTextBoolBox : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextBoolBox";
    explicit QEBXmlTextBoolBox(QWidget *parent = nullptr);

    int16_t Appearance() const override { return chkAppearance_; }
    void setAppearance(int16_t v) override;
    void setBackColor(automation::OleColor v) override;
    void setLockColor(automation::OleColor v) override;
    void setLocked(bool v) override;
    void setDataValue(const QString &v) override;
    void setBoolLmtString(const QString &v) override;

    forms::PictureBox *PicBlBox = nullptr;
    forms::Control<QCheckBox> *ChkBool = nullptr;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override;
    void LayoutParts() override;
    void afterReadStep(int step, automation::PropertyBag &bag) override;
    void finishLoading() override;
    bool appearanceIs16Bit() const override { return true; }
    bool maskPassesEnter() const override { return false; }
    QList<QWidget *> focusOrder() const override;

private:
    void ChkBoolClick();
    void paintParts();
    int16_t chkAppearance_ = 1;
};
