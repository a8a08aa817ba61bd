#pragma once
// The title banner that host forms dock along their top edge: a stretched
// background picture across the whole width, a picture at the left and a
// title text with an optional drop shadow, in one of three fixed heights.
// The banner draws nothing itself: it sizes, places, shows and hides its
// four elements. It can take its text from a button of the bar library.
#include "controls/bar_model/CButton.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/automation/UserControl.h"
#include <QString>
#include <QWidget>
#include <cstdint>

namespace forms {
class Image;
class Label;
}  // namespace forms

class QEBMenuInfo : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBMenuInfo";

    enum HeightT : int32_t { Height600 = 0, Height300 = 1, Height0 = 3 };
    enum QEBShadowType : int32_t {
        TNoneShadow = 0,
        TBottAndRight = 1,
        TBottAndLeft = 2,
        TTopAndRight = 3,
        TTopAndLeft = 4,
    };
    // Alignment values of TextAlign and PictureAlign.
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignRight = 1;
    static constexpr int32_t kAlignCenter = 2;

    // Dispatch identifiers, in slot order.
    static constexpr int32_t kBackColor = int32_t(0x68030005);
    static constexpr int32_t kBorderStyle = int32_t(0x68030004);
    static constexpr int32_t kFont = int32_t(0xFFFFFE00);
    static constexpr int32_t kForeColor = int32_t(0x68030003);
    static constexpr int32_t kButton = int32_t(0x68030002);
    static constexpr int32_t kQEBReload = int32_t(0x6003000C);
    static constexpr int32_t kCaption = int32_t(0x68030001);
    static constexpr int32_t kPicture = int32_t(0x68030000);
    static constexpr int32_t kRefresh = int32_t(0x60030013);
    static constexpr int32_t kHeightType = int32_t(0x68030014);
    static constexpr int32_t kBackPicture = int32_t(0x68030019);
    static constexpr int32_t kShadowType = int32_t(0x68030018);
    static constexpr int32_t kShadowColor = int32_t(0x68030017);
    static constexpr int32_t kTextAlign = int32_t(0x68030016);
    static constexpr int32_t kPictureAlign = int32_t(0x68030015);
    static constexpr int32_t kEventQEBMouseUp = 1;

    explicit QEBMenuInfo(QWidget *parent = nullptr);
    ~QEBMenuInfo() override;

    const automation::TypeInfo &typeInfo() const override;

    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor c);
    // 0 none, 1 single line: the border of the background image.
    int16_t BorderStyle() const;
    void setBorderStyle(int16_t v);
    automation::FontRef Font() const;
    // The title takes a copy; no font leaves the font as it is.
    void setFont(automation::FontRef f);
    using QWidget::setFont;
    automation::OleColor ForeColor() const;
    void setForeColor(automation::OleColor c);
    qebBarlib::CButtonRef Button() const { return button_; }
    void setButton(qebBarlib::CButtonRef b);
    // The title becomes the stored button's caption; without a button this
    // raises 91.
    void QEBReload();
    // Reading the title also puts the shadow back next to it.
    QString Caption();
    void setCaption(const QString &v);
    automation::PictureRef Picture() const;
    void setPicture(automation::PictureRef p);
    // Does nothing.
    void Refresh() {}
    HeightT HeightType() const { return heightType_; }
    void setHeightType(HeightT v);
    automation::PictureRef BackPicture() const;
    void setBackPicture(automation::PictureRef p);
    QEBShadowType ShadowType() const { return shadowType_; }
    void setShadowType(QEBShadowType v);
    automation::OleColor ShadowColor() const;
    void setShadowColor(automation::OleColor c);
    int32_t TextAlign() const { return textAlign_; }
    void setTextAlign(int32_t v);
    int32_t PictureAlign() const { return pictureAlign_; }
    void setPictureAlign(int32_t v);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // The elements, front to back.
    forms::Label *Lb_right;
    forms::Label *LB_Shadow;
    forms::Image *Img_left;
    forms::Image *Lb_back;

signals:
    void QEBMouseUp(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void ApplyHeightType();
    void ApplyTextAlign();
    void ApplyPictureAlign();
    void ApplyShadow();
    void applyBackColor();

    qebBarlib::CButtonRef button_;
    automation::OleColor backColor_ = automation::OleColor(0x8000000C);
    HeightT heightType_ = Height600;
    QEBShadowType shadowType_ = TNoneShadow;
    int32_t textAlign_ = 0;
    int32_t pictureAlign_ = 0;
};
