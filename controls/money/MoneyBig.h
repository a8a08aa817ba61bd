#pragma once
// The capital-amount box: a caption label (default "大写"), a read-only box
// that shows the amount in Chinese capital numerals and a narrow box in which
// the amount is shown and typed as a number. Negative amounts show both boxes
// in red with "(负)" before the capital text. What the user types becomes the
// new Value on Enter, and on leaving the numeric box after editing it; text
// that is no amount puts the last good amount back.
//
// The numeric box takes at most 12 typed characters; an amount set by code is
// shown whole however long its text, so committing it never changes it.
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/automation/UserControl.h"
#include "platform/vb/Currency.h"
#include <QString>
#include <QWidget>
#include <cstdint>
#include <array>

namespace forms {
class Label;
class TextBox;
}  // namespace forms

class MoneyBig : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "MoneyBig";
    static constexpr int kTypingLimit = 12;

    // Dispatch identifiers, in slot order.
    static constexpr int32_t kMousePointer = int32_t(0x68030009);
    static constexpr int32_t kMouseIcon = int32_t(0x68030008);
    static constexpr int32_t kText = -517;
    static constexpr int32_t kEnabled = -514;
    static constexpr int32_t kFontUnderline = int32_t(0x68030007);
    static constexpr int32_t kFontStrikethru = int32_t(0x68030006);
    static constexpr int32_t kFontSize = int32_t(0x68030005);
    static constexpr int32_t kFontName = int32_t(0x68030004);
    static constexpr int32_t kFontItalic = int32_t(0x68030003);
    static constexpr int32_t kFontBold = int32_t(0x68030002);
    static constexpr int32_t kFont = -512;
    static constexpr int32_t kLocked = int32_t(0x68030001);
    static constexpr int32_t kValue = 0;
    static constexpr int32_t kCaption = -518;
    static constexpr int32_t kBackColor = -501;
    static constexpr int32_t kTextBackColor = int32_t(0x68030000);
    // Events.
    static constexpr int32_t kEventChange = 1;
    static constexpr int32_t kEventKeyDown = -602;
    static constexpr int32_t kEventKeyPress = -603;
    static constexpr int32_t kEventKeyUp = -604;
    static constexpr int32_t kEventMouseDown = -605;
    static constexpr int32_t kEventMouseMove = -606;
    static constexpr int32_t kEventMouseUp = -607;

    explicit MoneyBig(QWidget *parent = nullptr);
    ~MoneyBig() override;

    const automation::TypeInfo &typeInfo() const override;

    int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(int16_t v);
    automation::PictureRef MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(automation::PictureRef p);
    // The capital box's text, "¤" prefix included.
    QString Text() const;
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    void setEnabled(bool v);
    // The single font settings read the label's font; all but bold and
    // italic change the label only.
    bool FontUnderline() const;
    void setFontUnderline(bool v);
    bool FontStrikethru() const;
    void setFontStrikethru(bool v);
    float FontSize() const;
    void setFontSize(float v);
    QString FontName() const;
    void setFontName(const QString &v);
    bool FontItalic() const;
    void setFontItalic(bool v);
    bool FontBold() const;
    void setFontBold(bool v);
    automation::FontRef Font() const;
    // Each part takes its own copy of the font.
    void setFont(automation::FontRef f);
    using QWidget::setFont;
    bool Locked() const;
    void setLocked(bool v);
    vb::Currency Value() const { return value_; }
    // The smallest Currency value has no capital text: it raises 6 before
    // anything changes.
    void setValue(vb::Currency v);
    QString Caption() const;
    void setCaption(const QString &v);
    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor c);
    automation::OleColor TextBackColor() const { return textBackColor_; }
    void setTextBackColor(automation::OleColor c);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // The parts, for hosts that look at them and for tests.
    forms::Label *captionLabel() const { return BigLab; }
    forms::TextBox *capitalBox() const { return BigTxt; }
    forms::TextBox *numberBox() const { return SmlTxt; }
    automation::OleColor capitalForeColor() const { return foreColor_; }

signals:
    void Change();
    // Arguments are by reference, as hosts expect; the KeyAscii a KeyPress
    // handler leaves is what the numeric box gets (0 swallows the character).
    void KeyDown(int16_t &KeyCode, int16_t &Shift);
    void KeyPress(int16_t &KeyAscii);
    void KeyUp(int16_t &KeyCode, int16_t &Shift);
    // Coordinates in twips of the part that reports the event.
    void MouseDown(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseMove(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseUp(int16_t &Button, int16_t &Shift, float &X, float &Y);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Refresh();
    void CommitTypedAmount();
    void Layout();
    void paintColors();
    void applyPointer();
    automation::FontRef labelFont() const;
    std::array<QWidget *, 3> parts() const;
    bool numberBoxKeyPress(QKeyEvent *e);
    void forwardMouse(int32_t dispId, QMouseEvent *e);
    void raiseKey(int32_t dispId, int16_t &code, int16_t &shift);

    forms::Label *BigLab;
    forms::TextBox *BigTxt;
    forms::TextBox *SmlTxt;

    vb::Currency value_;
    int16_t mousePointer_ = 0;
    automation::PictureRef mouseIcon_;
    automation::OleColor backColor_ = automation::systemColorRef(automation::syscolor::ButtonFace);
    automation::OleColor textBackColor_ = automation::systemColorRef(automation::syscolor::Window);
    automation::OleColor foreColor_ = 0;
    // Whether the user changed the numeric box since the amount was shown.
    bool edited_ = false;
    bool inLayout_ = false;
    bool inResize_ = false;
};
