#pragma once
// Where the splitter's panes, separator and arrow strip lie, and how a drag
// and the collapse animation move them. Kept apart from the widget so that
// every rule runs on plain items in tests; the widget hands in its hosted
// controls and constituents through the interfaces below. All values are
// twips.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace resize {

// A control the splitter places: a pane (a hosted control) or one of its own
// constituents. Any member may raise; the splitter decides what a failure
// means at each step.
class SplitterItem {
public:
    virtual ~SplitterItem();
    virtual QString typeName() const = 0;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool v) = 0;
    virtual void Move(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    // The control's name on its form; items without one raise 438.
    virtual QString Name() const;
    virtual void setName(const QString &v);
};

// The splitter's constituents that the geometry places.
enum class Part { lblResizer, lab_left, Lab_right, picleft, picright, pictop, picbottom };

class SplitterSurface {
public:
    virtual ~SplitterSurface();
    // Outer size (border included) and inner (client) size.
    virtual double outerWidth() const = 0;
    virtual double outerHeight() const = 0;
    virtual int32_t scaleWidth() const = 0;
    virtual int32_t scaleHeight() const = 0;
    // The contained controls in the container's order (constituents excluded).
    virtual std::vector<SplitterItem *> contained() const = 0;
    virtual SplitterItem &part(Part p) = 0;
    // 7 north-south, 9 west-east sizing cursor.
    virtual void setResizerPointer(int16_t pointer) = 0;
};

constexpr int32_t kArrowStrip = 220;

struct SplitterState {
    int32_t mOrientation = 0;
    int32_t mSeparatorSize = 0;
    bool mInvertControls = false;
    bool mAutoChange = false;
    int32_t mArrowStrip = 0;
    int32_t mChangeStage = 0;
    bool mIsLocked = false;
    std::array<int32_t, 2> mMinSize{0, 0};
    std::array<bool, 2> mPaneVisible{false, false};
    std::array<QString, 2> mStoredName;
    std::array<int32_t, 2> mStoredSize{0, 0};
    int32_t mLayoutWidth = 0;
    int32_t mLayoutHeight = 0;
    int32_t mStep = 0;
    bool mAnimating = false;
    bool mCollapseFirst = false;
    float mDownX = 0;
    float mDownY = 0;
    bool releasing = false;
};

// Pane 0 and pane 1 as the lookup found them (null when empty).
using Panes = std::array<SplitterItem *, 2>;

// Pane sizes reported at the end of a drag: width and height of pane 0, then
// of pane 1.
using PaneSizes = std::array<int32_t, 4>;

class SplitterGeometry {
public:
    SplitterState s;

    // Storage index of pane 0.
    int j() const { return s.mInvertControls ? 1 : 0; }

    Panes lookup(const SplitterSurface &surface) const;
    // Places everything; only a failure to stretch lblResizer is raised.
    void layout(SplitterSurface &surface);

    // Drag: the press, the ghost line's end points (x1, y1, x2, y2) for a
    // move, and the release, which hands the new pane sizes to `report`
    // (while the release guard is still set) and returns whether it did.
    void press(int16_t button, float x, float y);
    std::array<double, 4> ghostLine(const SplitterSurface &surface, float x, float y) const;
    bool release(SplitterSurface &surface, int16_t button, float x, float y,
                 const std::function<void(const PaneSizes &)> &report = {});

    // One animation tick; returns whether the timer goes on. A failure inside
    // the tick stops the animation.
    bool tick(SplitterSurface &surface);
    void MoveSplitterStep(SplitterSurface &surface);

private:
    void placeStrip(SplitterSurface &surface, const Panes &panes, bool setVisible);
};

// The whole number nearest to x, halves to even.
int32_t nearest(double x);

}  // namespace resize
