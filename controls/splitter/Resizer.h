/*
 * Declares the two-pane splitter widget, which keeps its placement state in a
 * resize::SplitterGeometry and exposes that state as automation properties. Many getters read
 * geo_.s directly. Properties named for Control1 and Control2 go through geo_.j(), so with
 * InvertControls set, Control1's minimum size and visibility sit at storage index 1. The separator
 * label, the two arrow-strip labels, four arrow images, a timer and a ghost line are held as raw
 * pointers next to geo_ and surface_.
 */
#pragma once
// The two-pane splitter. A host places two controls into container(); the
// splitter shows them side by side or stacked with a separator between them
// that the user drags, and an optional arrow strip whose arrows move the
// separator towards one side in small timed steps. The placement rules live
// in resize::SplitterGeometry; this widget hands it the hosted controls and
// its constituents.
#include "controls/splitter/SplitterGeometry.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace forms {
class Image;
class Label;
class Line;
class Timer;
}  // namespace forms

// Inherits from QWidget and automation::UserControl. typeInfo and the three Properties methods are
// the UserControl overrides, and the three event handlers are Qt's.
class Resizer : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "Resizer";

    // SplitterGeometry reads 0 as stacked panes, with the separator running across and the arrow
    // strip on the right edge. It reads 1 as panes side by side, with the strip along the bottom.
    enum OrientationConstants : int32_t { ccOrientationHorizontal = 0, ccOrientationVertical = 1 };
    // The numbers are what hosts store: 0 shows no border, 1 a fixed single
    // border, whatever the names suggest.
    enum BorderStyleConstants : int16_t { ccFixedSingle = 0, ccNone = 1 };
    enum AppearanceConstants : int16_t { ccFlat = 0, cc3D = 1 };

    // Dispatch identifiers, in interface order.
    static constexpr int32_t kSeparatorSize = int32_t(0x6803002F);
    static constexpr int32_t kOrientation = int32_t(0x6803002E);
    static constexpr int32_t kBorderStyle = int32_t(0x6803002D);
    static constexpr int32_t kInvertControls = int32_t(0x6803002C);
    static constexpr int32_t kBackColor = int32_t(0x6803002B);
    static constexpr int32_t kAppearance = int32_t(0x6803002A);
    static constexpr int32_t kEnabled = int32_t(0x68030029);
    static constexpr int32_t kControlName1 = int32_t(0x68030028);
    static constexpr int32_t kControlName2 = int32_t(0x68030027);
    static constexpr int32_t kMinControlSize1 = int32_t(0x68030026);
    static constexpr int32_t kMinControlSize2 = int32_t(0x68030025);
    static constexpr int32_t kControl1Visible = int32_t(0x68030024);
    static constexpr int32_t kControl2Visible = int32_t(0x68030023);
    static constexpr int32_t kControl1Size = int32_t(0x68030022);
    static constexpr int32_t kControl2Size = int32_t(0x68030021);
    static constexpr int32_t kChangeStage = int32_t(0x68030020);
    static constexpr int32_t kIslocked = int32_t(0x6803001F);
    static constexpr int32_t kAutoChange = int32_t(0x68030030);
    // The Controlresize signal's four arguments follow resize::PaneSizes: width and height of pane
    // 0, then of pane 1.
    static constexpr int32_t kEventControlresize = 1;

    explicit Resizer(QWidget *parent = nullptr);
    ~Resizer() override;

    const automation::TypeInfo &typeInfo() const override;

    // Where the host places the panes (inside the border).
    QWidget *container() const { return client_; }

    int32_t SeparatorSize() const { return geo_.s.mSeparatorSize; }
    void setSeparatorSize(int32_t v);
    int32_t Orientation() const { return geo_.s.mOrientation; }
    void setOrientation(int32_t v);
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);
    bool InvertControls() const { return geo_.s.mInvertControls; }
    void setInvertControls(bool v);
    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor c);
    int16_t Appearance() const { return appearance_; }
    void setAppearance(int16_t v);
    // Enabled has no field of its own; it is read back from Qt's WA_Disabled attribute.
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    void setEnabled(bool v);
    QString ControlName1() const { return paneName(0); }
    void setControlName1(const QString &v) { setPaneName(0, v, QStringLiteral("ControlName1")); }
    QString ControlName2() const { return paneName(1); }
    void setControlName2(const QString &v) { setPaneName(1, v, QStringLiteral("ControlName2")); }
    // Minimum sizes are kept by storage index. With InvertControls on, j() is 1, so
    // MinControlSize1 reads mMinSize[1] and MinControlSize2 reads mMinSize[0].
    int32_t MinControlSize1() const { return geo_.s.mMinSize[size_t(geo_.j())]; }
    void setMinControlSize1(int32_t v) { setMinSize(geo_.j(), v, QStringLiteral("MinControlSize1")); }
    int32_t MinControlSize2() const { return geo_.s.mMinSize[size_t(1 - geo_.j())]; }
    void setMinControlSize2(int32_t v) { setMinSize(1 - geo_.j(), v, QStringLiteral("MinControlSize2")); }
    // Visibility flags use the same storage-index mapping through j() as the minimum sizes.
    bool Control1Visible() const { return geo_.s.mPaneVisible[size_t(geo_.j())]; }
    void setControl1Visible(bool v) { setPaneVisible(0, v); }
    bool Control2Visible() const { return geo_.s.mPaneVisible[size_t(1 - geo_.j())]; }
    void setControl2Visible(bool v) { setPaneVisible(1, v); }
    int32_t Control1Size() const { return paneSize(0); }
    void setControl1Size(int32_t v);
    int32_t Control2Size() const { return paneSize(1); }
    void setControl2Size(int32_t v);
    int32_t ChangeStage() const { return geo_.s.mChangeStage; }
    void setChangeStage(int32_t v);
    bool Islocked() const { return geo_.s.mIsLocked; }
    // Only stores the flag and triggers no layout. While it is set, SplitterGeometry::release and
    // MoveSplitterStep return without moving anything.
    void setIslocked(bool v) { geo_.s.mIsLocked = v; }
    bool AutoChange() const { return geo_.s.mAutoChange; }
    void setAutoChange(bool v);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // For hosts and tests: the state record, whether the animation clock
    // runs, and the constituents.
    const resize::SplitterState &state() const { return geo_.s; }
    bool isAnimating() const;
    forms::Label *resizerLabel() const { return lblResizer; }
    forms::Label *leftLabel() const { return lab_left; }
    forms::Label *rightLabel() const { return Lab_right; }
    forms::Image *arrow(resize::Part p) const;
    forms::Line *ghostLine() const { return LineSplit; }
    forms::Timer *clock() const { return Timer1; }

signals:
    void Controlresize(int32_t Control1Width, int32_t Control1Height, int32_t Control2Width, int32_t Control2Height);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    class Surface;

    void layout();
    void placeClient();
    void setBorderStyleQuietly(int16_t v);
    void setAppearanceQuietly(int16_t v);
    int borderPixels() const;
    QString paneName(int pane) const;
    void setPaneName(int pane, const QString &v, const QString &property);
    void setMinSize(int index, int32_t v, const QString &property);
    void setPaneVisible(int pane, bool v);
    int32_t paneSize(int pane) const;
    void startAnimation(bool collapseFirst);
    void Timer1_Timer();
    void lblResizer_MouseDown(int16_t button, float x, float y);
    void lblResizer_MouseMove(int16_t button, float x, float y);
    void lblResizer_MouseUp(int16_t button, float x, float y);

    // Owns every splitter value the inline getters return; layout, drag and animation logic all
    // run on geo_.s.
    resize::SplitterGeometry geo_;
    std::unique_ptr<Surface> surface_;
    QWidget *client_;
    // Separator label. SplitterGeometry::layout stretches it over the whole outer size and gives
    // it sizing cursor 7 when stacked or 9 when side by side. A failure to stretch it is the only
    // layout error that is raised.
    forms::Label *lblResizer;
    // Arrow-strip labels, resized to match pane 0 and pane 1 after each layout, drag release and
    // animation step.
    forms::Label *lab_left;
    forms::Label *Lab_right;
    // picleft and picright are shown for side-by-side panes, and pictop and picbottom for stacked
    // ones. Each is placed as a 135-twip square inside the arrow strip.
    forms::Image *picleft;
    forms::Image *picright;
    forms::Image *pictop;
    forms::Image *picbottom;
    // Animation clock. SplitterGeometry::tick returns whether it goes on.
    forms::Timer *Timer1;
    // Drag feedback line. SplitterGeometry::ghostLine gives its end points, which span only the
    // arrow strip's depth.
    forms::Line *LineSplit;

    // Defaults to 1, which under the stored-number rule above shows a fixed single border despite
    // the constant's name.
    int16_t borderStyle_ = ccNone;
    int16_t appearance_ = cc3D;
    // Defaults to the system button-face colour reference.
    automation::OleColor backColor_ = automation::systemColorRef(automation::syscolor::ButtonFace);
};
