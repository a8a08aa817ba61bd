/*
 * Implements the splitter's placement rules on abstract items. layout finds the two panes with
 * lookup, sizes them from their current extent clamped to the minimum sizes, then places the arrow
 * strip with placeStrip. A drag runs press, ghostLine for feedback, and release, which moves both
 * panes and the strip labels by the distance from the recorded press point. The animation runs
 * tick on each timer firing; tick derives a step size and calls MoveSplitterStep until a snap
 * clears mAnimating. Most moves are wrapped in step or holds, so one failing member skips a single
 * action rather than the whole pass.
 */
#include "controls/splitter/SplitterGeometry.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace resize {

SplitterItem::~SplitterItem() = default;
// Items without a form name raise NoSuchMember for both reading and writing the name.
QString SplitterItem::Name() const { throw vb::Error(vb::err::NoSuchMember); }
void SplitterItem::setName(const QString &) { throw vb::Error(vb::err::NoSuchMember); }
SplitterSurface::~SplitterSurface() = default;

// Rounds through vb::CLng, halves to even: nearest(2.5) is 2 and nearest(3.5) is 4.
int32_t nearest(double x) { return vb::CLng(x); }

namespace {

// The layout and the release go on past a step that fails: a pane without a
// member, a size out of range or an overflow skips that one step.
void step(const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
    }
}

// A condition that cannot be evaluated counts as true.
bool holds(const std::function<bool()> &f)
{
    try {
        return f();
    } catch (...) {
        return true;
    }
}

// Integer division truncates, so half(3941) is 1970 and the odd twip is lost.
int32_t half(int32_t n) { return n / 2; }

// The snap at the end of an animation in a splitter smaller than its two
// minimum sizes would leave the other pane a size below zero, which no pane
// takes: it gets none instead.
int32_t atLeast0(int32_t n) { return n < 0 ? 0 : n; }

}  // namespace

// Walks the contained controls in container order and takes only the first two. Without inversion
// the first goes to slot 0; with inversion it goes to slot 1 and the second to slot 0, so {A, B,
// C} gives {B, A}. Fewer than two controls leave null slots.
Panes SplitterGeometry::lookup(const SplitterSurface &surface) const
{
    Panes panes{nullptr, nullptr};
    int slot = s.mInvertControls ? 1 : 0;
    const int by = s.mInvertControls ? -1 : 1;
    for (SplitterItem *item : surface.contained()) {
        panes[size_t(slot)] = item;
        slot += by;
        // Slot becomes 2 after filling slot 1 going up, or -1 after filling slot 0 going down;
        // either way both slots are full.
        if (slot == 2 || slot == -1)
            break;
    }
    return panes;
}

// Uses the stored layout size rather than the surface's live size, so it reflects the last
// successful lookup in layout.
void SplitterGeometry::placeStrip(SplitterSurface &surface, const Panes &p, bool setVisible)
{
    const int32_t W = s.mLayoutWidth, H = s.mLayoutHeight, A = s.mArrowStrip, S = s.mSeparatorSize;
    SplitterItem &left = surface.part(Part::lab_left), &right = surface.part(Part::Lab_right);
    // Throws on an empty slot so that the enclosing step skips only the label that depends on that
    // pane.
    auto pane = [&p](int i) -> SplitterItem & {
        if (!p[size_t(i)])
            throw std::runtime_error("empty pane");
        return *p[size_t(i)];
    };
    // Side by side: the strip runs along the bottom, each label as wide as the pane above it, with
    // arrows 30 twips in from each end and 23 down.
    if (s.mOrientation == 1) {
        if (setVisible) {
            step([&] { left.setVisible(true); });
            step([&] { right.setVisible(true); });
        }
        step([&] { left.Move(0, H - A, pane(0).Width(), A); });
        step([&] { right.Move(pane(1).Left(), H - A, pane(1).Width(), A); });
        step([&] { surface.part(Part::picleft).Move(30, H - A + 23, 135, 135); });
        step([&] { surface.part(Part::picright).Move(W - A + 30, H - A + 23, 135, 135); });
        if (setVisible) {
            step([&] { surface.part(Part::picleft).setVisible(true); });
            step([&] { surface.part(Part::picright).setVisible(true); });
            step([&] { surface.part(Part::pictop).setVisible(false); });
            step([&] { surface.part(Part::picbottom).setVisible(false); });
        }
    } else if (s.mOrientation == 0) {
        if (setVisible) {
            step([&] { left.setVisible(true); });
            step([&] { right.setVisible(true); });
        }
        // Stacked: the strip runs down the right edge, and each label is as tall as its pane.
        step([&] { left.Move(W - A, 0, A, pane(0).Height()); });
        step([&] { right.Move(W - A, H - pane(1).Height() - S, A, pane(1).Height()); });
        step([&] { surface.part(Part::pictop).Move(W - A + 23, 30, 135, 135); });
        step([&] { surface.part(Part::picbottom).Move(W - A + 23, H - 165, 135, 135); });
        if (setVisible) {
            step([&] { surface.part(Part::pictop).setVisible(true); });
            step([&] { surface.part(Part::picbottom).setVisible(true); });
            step([&] { surface.part(Part::picleft).setVisible(false); });
            step([&] { surface.part(Part::picright).setVisible(false); });
        }
    }
}

void SplitterGeometry::layout(SplitterSurface &surface)
{
    SplitterItem &lbl = surface.part(Part::lblResizer);
    // Outside any step, so a failure here leaves layout at once; this is the one error it raises.
    lbl.Move(0, 0, nearest(surface.outerWidth()), nearest(surface.outerHeight()));

    Panes p{nullptr, nullptr};
    // If lookup throws, the layout size is not updated and the panes stay null.
    step([&] {
        p = lookup(surface);
        s.mLayoutWidth = nearest(surface.outerWidth());
        s.mLayoutHeight = nearest(surface.outerHeight());
    });
    // The strip is positioned even when a pane is missing, but its visibility is left alone until
    // a full layout.
    placeStrip(surface, p, false);
    if (!p[0] || !p[1])
        return;

    const int jj = j();
    const int32_t S = s.mSeparatorSize, A = s.mArrowStrip;
    const int32_t SW = surface.scaleWidth(), SH = surface.scaleHeight();
    const double outerW = surface.outerWidth(), outerH = surface.outerHeight();
    // Panes by storage index.
    std::array<SplitterItem *, 2> byIndex{};
    // byIndex maps storage index to pane, because mPaneVisible is stored by index rather than by
    // slot.
    byIndex[size_t(jj)] = p[0];
    byIndex[size_t(1 - jj)] = p[1];

    const bool caseA = !s.mPaneVisible[0];
    // If both flags are false, caseA still holds: storage 0 is hidden and storage 1 is shown.
    if (caseA || !s.mPaneVisible[1]) {
        SplitterItem *hidden = caseA ? byIndex[0] : byIndex[1];
        SplitterItem *shown = caseA ? byIndex[1] : byIndex[0];
        step([&] { hidden->setVisible(false); });
        // Moving the hidden pane's left edge to the outer width puts it past the right border.
        step([&] { hidden->Move(nearest(outerW), hidden->Top(), hidden->Width(), hidden->Height()); });
        step([&] { shown->setVisible(true); });
        step([&] {
            if (shown->typeName() == QLatin1String("ListView"))
                shown->Move(-15, -15, SW + 30, SH - A);
            else
                shown->Move(0, 0, SW, caseA ? SH - A : SH);
        });
        placeStrip(surface, p, true);
        return;
    }

    SplitterItem *P0 = p[0], *P1 = p[1];
    // Runs when either pane reports hidden, or when Visible throws. Both panes are shown and split
    // evenly: outer height 4000 with S 60 gives half(3940), so 1970 each.
    if (holds([&] { return !P0->Visible() || !P1->Visible(); })) {
        step([&] { P0->setVisible(true); });
        step([&] { P1->setVisible(true); });
        if (s.mOrientation == 0) {
            const int32_t h = half(nearest(outerH - S));
            step([&] { P0->Move(P0->Left(), P0->Top(), P0->Width(), h); });
            step([&] { P1->Move(P1->Left(), P1->Top(), P1->Width(), h); });
        } else if (s.mOrientation == 1) {
            const int32_t w = half(nearest(outerW - S));
            step([&] { P0->Move(P0->Left(), P0->Top(), w, P0->Height()); });
            step([&] { P1->Move(P1->Left(), P1->Top(), w, P1->Height()); });
        }
    }

    if (s.mOrientation == 0 || s.mOrientation == 1) {
        const bool stacked = s.mOrientation == 0;
        step([&] {
            if (stacked)
                lbl.Move(lbl.Left(), lbl.Top(), nearest(outerW), lbl.Height());
            else
                lbl.Move(lbl.Left(), lbl.Top(), lbl.Width(), nearest(outerH));
        });
        // Sets the separator's cursor: 7 for stacked panes, 9 for side-by-side ones.
        step([&] { surface.setResizerPointer(stacked ? 7 : 9); });
        // Pane sizes are 32-bit: a maximised window on a wide screen passes
        // the 16-bit range.
        int32_t h = 0;
        step([&] { h = nearest(stacked ? P0->Height() : P0->Width()); });
        const int32_t span = stacked ? SH : SW;
        // Clamps pane 0's extent, first to its own minimum and then to leave pane 1 its minimum.
        // With span 3000, S 60, min 500 and h 2600, pane 1 would get 340, so h becomes 2440.
        if (h < s.mMinSize[size_t(jj)])
            h = s.mMinSize[size_t(jj)];
        else if (span - h - S < s.mMinSize[size_t(1 - jj)])
            h = nearest(double(span) - S - s.mMinSize[size_t(1 - jj)]);
        const bool list0 = holds([&] { return P0->typeName() == QLatin1String("ListView"); });
        const bool list1 = holds([&] { return P1->typeName() == QLatin1String("ListView"); });
        int32_t t = 0;
        step([&] {
            if (stacked) {
                if (list0)
                    P0->Move(-15, -15, SW + 30 - A, h);
                else
                    P0->Move(0, 0, SW - A, h);
            } else {
                if (list0)
                    P0->Move(-15, -15, h, SH - A);
                else
                    P0->Move(0, 0, h, SH - A);
            }
        });
        // Reads back the extent pane 0 actually took, minus the 30 extra given to a ListView, so
        // pane 1 starts one separator past it even if Move adjusted the size.
        step([&] { t = (stacked ? P0->Height() : P0->Width()) - (list0 ? 30 : 0); });
        step([&] {
            if (stacked) {
                if (list1)
                    P1->Move(-15, t + S - 15, SW + 30 - A, SH - t - S);
                else
                    P1->Move(0, t + S, SW - A, SH - t - S);
            } else {
                if (list1)
                    P1->Move(t + S - 15, -15, SW - t - S, SH - A);
                else
                    P1->Move(t + S, 0, SW - t - S, SH - A);
            }
        });
    }
    placeStrip(surface, p, true);
}

void SplitterGeometry::press(int16_t button, float x, float y)
{
    // Only the left button (1) records a press point; later releases measure from it.
    if (button != 1)
        return;
    s.mDownX = x;
    s.mDownY = y;
}

std::array<double, 4> SplitterGeometry::ghostLine(const SplitterSurface &surface, float x, float y) const
{
    const double W = surface.outerWidth(), H = surface.outerHeight(), A = s.mArrowStrip;
    // Side by side gives a vertical segment at x across the strip's depth. Stacked gives a
    // horizontal one at y across the strip's width.
    if (s.mOrientation == 1)
        return {x, H - A, x, H};
    return {W - A, y, W, y};
}

bool SplitterGeometry::release(SplitterSurface &surface, int16_t button, float x, float y,
                               const std::function<void(const PaneSizes &)> &report)
{
    // The releasing flag blocks a nested release, for example one raised from inside report. The
    // Clear guard resets it on every return path.
    if (s.mIsLocked || s.releasing)
        return false;
    s.releasing = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{s.releasing};

    Panes p{nullptr, nullptr};
    if (button == 1)
        step([&] { p = lookup(surface); });
    // A non-left button or a missing pane returns false without moving anything.
    if (button != 1 || !p[0] || !p[1])
        return false;

    SplitterItem *P0 = p[0], *P1 = p[1];
    const float min0 = float(s.mMinSize[0]), min1 = float(s.mMinSize[1]);
    const int32_t A = s.mArrowStrip, LW = s.mLayoutWidth, LH = s.mLayoutHeight;
    SplitterItem &labL = surface.part(Part::lab_left), &labR = surface.part(Part::Lab_right);
    if (s.mOrientation == 0) {
        // Clamps to [min0, LH - min1], with the upper bound applied last. LH 4000, min1 500 and y
        // 3800 give 3500. From a press at 2000, dy is 1500: pane 0 grows by 1500 and pane 1 moves
        // down and shrinks by the same amount.
        if (y < min0)
            y = min0;
        if (y > float(LH) - min1)
            y = float(LH) - min1;
        const float dy = y - s.mDownY;
        step([&] { P0->Move(P0->Left(), P0->Top(), P0->Width(), nearest(P0->Height() + dy)); });
        step([&] { P1->Move(P1->Left(), nearest(P1->Top() + dy), P1->Width(), nearest(P1->Height() - dy)); });
        step([&] { labL.Move(LW - A, 0, A, P0->Height()); });
        step([&] { labR.Move(LW - A, P1->Top(), A, P1->Height()); });
        // Stores the clamped point as the new press point, so the next release moves by the
        // difference from here.
        s.mDownY = y;
    } else if (s.mOrientation == 1) {
        if (x < min0)
            x = min0;
        if (x > float(LW) - min1)
            x = float(LW) - min1;
        const float dx = x - s.mDownX;
        step([&] { P0->Move(P0->Left(), P0->Top(), nearest(P0->Width() + dx), P0->Height()); });
        step([&] { P1->Move(nearest(P1->Left() + dx), P1->Top(), nearest(P1->Width() - dx), P1->Height()); });
        step([&] { labL.Move(labL.Left(), labL.Top(), P0->Width(), A); });
        step([&] { labR.Move(P1->Left(), labR.Top(), P1->Width(), A); });
        s.mDownX = x;
    }
    PaneSizes sizes{};
    // Sizes that cannot be read back mean no report and a false result, though the panes have
    // already moved.
    try {
        sizes = PaneSizes{P0->Width(), P0->Height(), P1->Width(), P1->Height()};
    } catch (...) {
        return false;
    }
    // A throwing report is swallowed and still counts as reported.
    step([&] {
        if (report)
            report(sizes);
    });
    return true;
}

bool SplitterGeometry::tick(SplitterSurface &surface)
{
    try {
        const int32_t E = s.mOrientation != 0 ? surface.scaleWidth() : surface.scaleHeight();
        // A stored stage below 1 would divide by zero or reverse the steps.
        const int32_t stage = std::max<int32_t>(1, s.mChangeStage);
        // The step is the free span divided into stage parts. Inner width 6000, S 60, minimums 500
        // each and stage 10 give nearest(4940 / 10) = 494 twips.
        s.mStep = nearest((double(E) - s.mSeparatorSize - s.mMinSize[0] - s.mMinSize[1]) / stage);
        MoveSplitterStep(surface);
        return s.mAnimating;
    } catch (...) {
        // Any failure clears mAnimating and is rethrown to the caller.
        s.mAnimating = false;
        throw;
    }
}

void SplitterGeometry::MoveSplitterStep(SplitterSurface &surface)
{
    // A locked splitter leaves mAnimating as it was.
    if (s.mIsLocked)
        return;
    const Panes p = lookup(surface);
    const int32_t st = s.mStep;
    if (!p[0] || !p[1])
        return;
    SplitterItem &P0 = *p[0], &P1 = *p[1];
    const int32_t min0 = s.mMinSize[0], min1 = s.mMinSize[1], S = s.mSeparatorSize, A = s.mArrowStrip;
    const int32_t LW = s.mLayoutWidth, LH = s.mLayoutHeight;
    // A step of 0 or less never reaches the end: it snaps at once.
    bool fits = st > 0;
    if (s.mOrientation == 1 && s.mCollapseFirst) {
        // Allows 10 twips below the minimum before snapping. Width 700, min 500, step 494: 206 <
        // 490, so it snaps, d is 200, and pane 1 moves left and widens by 200.
        fits = fits && !(P0.Width() - st < min0 - 10);
        if (fits) {
            P1.Move(P1.Left() - st, P1.Top(), P1.Width() + st, P1.Height());
            P0.Move(P0.Left(), P0.Top(), P0.Width() - st, P0.Height());
        } else {
            const int32_t d = P0.Width() - min0;
            P0.Move(P0.Left(), P0.Top(), min0, P0.Height());
            P1.Move(P1.Left() - d, P1.Top(), atLeast0(P1.Width() + d), P1.Height());
        }
    } else if (s.mOrientation == 1) {
        // Growing pane 0 stops once it would pass the layout width minus pane 1's minimum, plus
        // the same 10-twip tolerance.
        fits = fits && !(P0.Width() + st > LW - min1 + 10);
        if (fits) {
            P0.Move(P0.Left(), P0.Top(), P0.Width() + st, P0.Height());
            P1.Move(P1.Left() + st, P1.Top(), P1.Width() - st, P1.Height());
        } else {
            const int32_t d = P1.Width() - min1;
            P1.Move(P1.Left() + d, P1.Top(), min1, P1.Height());
            P0.Move(P0.Left(), P0.Top(), atLeast0(P0.Width() + d), P0.Height());
        }
    } else if (s.mOrientation == 0 && s.mCollapseFirst) {
        // The stacked cases have no 10-twip tolerance; pane 1 is placed from pane 0's new height
        // and the layout height.
        fits = fits && !(P0.Height() - st < min0);
        if (fits) {
            P0.Move(0, 0, P0.Width(), P0.Height() - st);
            P1.Move(0, P0.Height() + S, P1.Width(), LH - P0.Height() - S);
        } else {
            P0.Move(P0.Left(), P0.Top(), P0.Width(), min0);
            // The snap sizes pane 1 from the live inner height rather than the stored layout
            // height.
            P1.Move(P1.Left(), S + min0, P1.Width(), atLeast0(surface.scaleHeight() - S - P0.Height()));
        }
    } else if (s.mOrientation == 0) {
        fits = fits && !(LH - P0.Height() - st < min1);
        if (fits) {
            P0.Move(P0.Left(), 0, P0.Width(), P0.Height() + st);
            P1.Move(P1.Left(), P0.Height() + S, P1.Width(), LH - P0.Height() - S);
        } else {
            P0.Move(P0.Left(), P0.Top(), P0.Width(), atLeast0(surface.scaleHeight() - S - min1));
            P1.Move(P1.Left(), S + P0.Height(), P1.Width(), min1);
        }
    } else {
        // Any orientation other than 0 or 1 moves nothing and leaves mAnimating unchanged.
        return;
    }
    // A snap sets this to false, which tick returns, so the timer stops after the snapping step.
    s.mAnimating = fits;

    SplitterItem &labL = surface.part(Part::lab_left), &labR = surface.part(Part::Lab_right);
    if (s.mOrientation == 1) {
        labL.Move(labL.Left(), labL.Top(), P0.Width(), A);
        // While stepping, the right label shifts by the same step as pane 1's left edge. After a
        // snap it jumps to that edge.
        const int32_t left = fits ? labR.Left() + (s.mCollapseFirst ? -st : st) : P1.Left();
        labR.Move(left, labR.Top(), P1.Width(), A);
    } else {
        // Stacked: both labels sit in the right-edge strip, following pane 0's height and the
        // space below it.
        labL.Move(LW - A, 0, A, P0.Height());
        labR.Move(LW - A, P0.Height() + S, A, LH - P0.Height() - S);
    }
}

}  // namespace resize
