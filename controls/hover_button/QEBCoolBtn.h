#pragma once
// The hover button: a flat button that paints its own caption. At rest it
// shows its icon and caption on a plain surface; with the mouse over it, the
// hover icon and a raised border; while the left button is held, a sunken
// border with caption and icon moved down and right by a pixel. Releasing
// the left button over it raises CLICK. A 1 ms timer, running only while the
// hover look is on, notices when the cursor has left and restores the rest
// look.
//
// The type name "QEBCoolBtn" is part of the control's contract: other
// controls recognise the button by it.
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/automation/UserControl.h"
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

namespace forms {
class Image;
class Line;
class Timer;
}  // namespace forms

class QEBCoolBtn : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBCoolBtn";

    // Dispatch identifiers, in slot order.
    static constexpr int32_t kSUANKI_IMAGE_POZISYONU = int32_t(0x6003000C);
    static constexpr int32_t kCaption = int32_t(0x6803000A);
    static constexpr int32_t kMouseIcon = int32_t(0x68030009);
    static constexpr int32_t kPicture = int32_t(0x68030008);
    static constexpr int32_t kButtonBackColor = int32_t(0x68030007);
    static constexpr int32_t kButtonIcon = int32_t(0x68030006);
    static constexpr int32_t kButtonIcon_MouseMove = int32_t(0x68030005);
    static constexpr int32_t kUseBorders = int32_t(0x68030004);
    static constexpr int32_t kDRAWUP = int32_t(0x60030014);
    static constexpr int32_t kDRAWDOWN = int32_t(0x60030015);
    static constexpr int32_t kFONT = int32_t(0x68030003);
    static constexpr int32_t kEnabled = int32_t(0x68030002);
    static constexpr int32_t kButtonTextColor = int32_t(0x68030001);
    static constexpr int32_t kPicStrectch = int32_t(0x68030000);
    static constexpr int32_t kEnabledIcon = int32_t(0x68030016);
    // Events.
    static constexpr int32_t kEventCLICK = 1;
    static constexpr int32_t kEventOnMouseLeave = 2;
    static constexpr int32_t kEventMouseMove = 3;
    static constexpr int32_t kEventMouseDown = 4;
    static constexpr int32_t kEventMouseUp = 5;

    explicit QEBCoolBtn(QWidget *parent = nullptr);
    ~QEBCoolBtn() override;

    const automation::TypeInfo &typeInfo() const override;

    // Remembers where the displayed icon stands now.
    void SUANKI_IMAGE_POZISYONU();
    QString Caption() const { return caption_; }
    void setCaption(const QString &v);
    automation::PictureRef MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(automation::PictureRef p);
    automation::PictureRef Picture() const { return picture_; }
    void setPicture(automation::PictureRef p);
    automation::OleColor ButtonBackColor() const { return backColor_; }
    void setButtonBackColor(automation::OleColor c);
    automation::PictureRef ButtonIcon() const;
    void setButtonIcon(automation::PictureRef p);
    automation::PictureRef ButtonIcon_MouseMove() const;
    void setButtonIcon_MouseMove(automation::PictureRef p);
    bool UseBorders() const { return useBorders_; }
    void setUseBorders(bool v);
    // The raised and the sunken border (nothing without borders).
    void DRAWUP();
    void DRAWDOWN();
    automation::FontRef FONT() const { return font_; }
    // No font leaves the font as it is: a surface always has one.
    void setFONT(automation::FontRef f);
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    // Enabling shows the normal icon again; disabling shows the disabled icon,
    // else the normal icon, else what is shown.
    void setEnabled(bool v);
    automation::OleColor ButtonTextColor() const { return textColor_; }
    void setButtonTextColor(automation::OleColor c);
    // Reading the stretch setting redraws the control.
    bool PicStrectch();
    void setPicStrectch(bool v);
    automation::PictureRef EnabledIcon() const;
    void setEnabledIcon(automation::PictureRef p);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // What the surface shows now, for hosts and tests.
    bool isHover() const { return hover_; }
    bool isPressed() const { return pressed_; }
    bool isPolling() const;
    QPoint textPosition() const { return textPos_; }
    // The element that displays the icon.
    forms::Image *displayedIcon() const { return IMAGE_INITIAL; }

signals:
    void CLICK();
    void OnMouseLeave();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    // What the surface holds after the last clear and caption drawing.
    struct DrawnCaption {
        QPoint pos;
        QString text;
        automation::OleColor color;
    };

    void Redraw();
    void CalcTextPosition();
    void DrawCaption(QPoint at);
    void DrawPressed();
    void Cls();
    void Timer1_Timer();
    bool cursorInside(QPoint global) const;
    QFont surfaceFont() const;
    void applyMousePointer();
    void fire(int32_t dispId, int16_t button, int16_t shift, float x, float y);

    forms::Image *IMAGE_INITIAL;
    forms::Image *IMAGERESTORE;
    forms::Image *IMAGEMOUSEOVER;
    forms::Image *ImageEnable;
    std::array<forms::Line *, 4> Line1;
    forms::Timer *Timer1;

    QString caption_;
    bool useBorders_ = true;
    automation::OleColor textColor_ = 0;
    automation::OleColor foreColor_ = automation::systemColorRef(automation::syscolor::ButtonText);
    automation::OleColor backColor_ = automation::systemColorRef(automation::syscolor::ButtonFace);
    automation::PictureRef picture_;
    automation::PictureRef mouseIcon_;
    automation::FontRef font_;
    bool hover_ = false;
    bool pressed_ = false;
    QPoint textPos_;
    float rememberedLeft_ = 0;
    double rememberedTop_ = 0;
    std::optional<DrawnCaption> drawn_;
};
