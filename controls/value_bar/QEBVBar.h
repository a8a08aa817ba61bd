#pragma once
// The stock level bar: a vertical gauge that shows a quantity against its
// lower and upper limit. The host sets MaxValue, MinValue and RealValue and
// calls Reloadbar; the bar then shows the three numbers and a shaded bar in
// red (at or below the lower limit), orange (between the limits) or blue (at
// or above the upper limit). Setting a property does not redraw; only
// Reloadbar does. The control raises no events.
#include "controls/value_bar/VBarRules.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include <QWidget>
#include <array>
#include <cstdint>

namespace forms {
class Image;
class Label;
class Line;
class PictureBox;
}  // namespace forms

class QEBVBar : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBVBar";

    // Dispatch identifiers, in slot order.
    static constexpr int32_t kMaxValue = int32_t(0x68030004);
    static constexpr int32_t kMinValue = int32_t(0x68030003);
    static constexpr int32_t kRealValue = int32_t(0x68030002);
    static constexpr int32_t kAppearance = int32_t(0x68030001);
    static constexpr int32_t kReloadbar = int32_t(0x60030009);
    static constexpr int32_t kBackColor = int32_t(0x68030000);
    static constexpr int32_t kFormatValue = int32_t(0x6803000A);

    explicit QEBVBar(QWidget *parent = nullptr);
    ~QEBVBar() override;

    const automation::TypeInfo &typeInfo() const override;

    // The lets keep values at 0 or above (a value that is no number is 0).
    float MaxValue() const { return maxValue_; }
    void setMaxValue(float v);
    float MinValue() const { return minValue_; }
    void setMinValue(float v);
    // Held as a Double, set and read as a Single.
    float RealValue() const { return float(realValue_); }
    void setRealValue(float v);
    // The bar frame's: 0 flat, 1 three-dimensional.
    int16_t Appearance() const { return appearance_; }
    void setAppearance(int16_t v);
    void Reloadbar();
    automation::OleColor BackColor() const;
    void setBackColor(automation::OleColor c);
    int16_t FormatValue() const { return formatValue_; }
    void setFormatValue(int16_t v);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // The parts and the layout in force, for hosts and tests.
    const valuebar::Layout &currentLayout() const { return layout_; }
    forms::PictureBox *frame() const { return barPic; }
    forms::Image *barImage(int16_t k) const { return ColPic[size_t(k)]; }
    forms::Label *maxLabel() const { return MaxLab; }
    forms::Label *minLabel() const { return MinLab; }
    forms::Label *valueLabel() const { return barLab; }
    forms::Line *upperLine() const { return maxLine; }
    forms::Line *lowerLine() const { return minLine; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void Layout();
    void ClearBar();
    void applyAppearance();

    forms::PictureBox *barPic;
    forms::Line *maxLine;
    forms::Line *minLine;
    std::array<forms::Image *, 3> ColPic;
    forms::Label *LabS;
    forms::Label *LabX;
    forms::Label *MaxLab;
    forms::Label *MinLab;
    forms::Label *barLab;

    float maxValue_ = 0;
    float minValue_ = 0;
    double realValue_ = 0;
    int16_t formatValue_ = 3;
    int16_t appearance_ = 1;
    valuebar::Layout layout_;
    bool inLayout_ = false;
};
