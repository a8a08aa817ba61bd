#pragma once
// The yes/no option editor: two option buttons side by side, the true and
// the false choice, with the texts of BoolLmtString ("是" and "否" unless it
// gives two parts). A click on either commits at once. Its members carry
// their own dispatch identifiers: ForeColor is &H68030010 and IsNotNull to
// CaptionWidth are numbered one lower than on the other editors.
#include "field_editors/editors/FieldEditor.h"

namespace forms {
class PictureBox;
class OptionButton;
}  // namespace forms

class QEBXmlTextBoolSlt : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextBoolSlt";
    explicit QEBXmlTextBoolSlt(QWidget *parent = nullptr);

    const Ids &ids() const override { return kShiftedIds; }
    int16_t Appearance() const override { return picAppearance_; }
    void setAppearance(int16_t v) override;
    void setLockColor(automation::OleColor v) override;
    void setLocked(bool v) override;
    void setDataValue(const QString &v) override;
    void setBoolLmtString(const QString &v) override;

    // The frame's border (0 none, 1 single).
    int16_t selectBorderStyle() const;

    forms::PictureBox *PicBlSelect = nullptr;
    forms::OptionButton *OptTrue = nullptr;
    forms::Label *LabTrue = nullptr;
    forms::OptionButton *OptFalse = nullptr;
    forms::Label *LabFalse = nullptr;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override;
    void LayoutParts() override;
    void applyLockLook() override;
    void afterReadStep(int step, automation::PropertyBag &bag) override;
    void finishLoading() override;
    bool appearanceIs16Bit() const override { return true; }
    bool maskPassesEnter() const override { return false; }
    QList<QWidget *> focusOrder() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OptTrueClick();
    void OptFalseClick();
    void paintOptions();
    int16_t picAppearance_ = 1;
};
