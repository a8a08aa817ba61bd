// The splitter's placement rules on plain items: the layout in both
// orientations with minimum sizes, hidden panes, list views, borders and the
// arrow strip; the drag release; and the collapse animation to its end.
#include "controls/splitter/SplitterGeometry.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <array>
#include <memory>

using namespace resize;

namespace {

// A rectangle in twips, compared field by field and printed by the operator below in failure
// messages.
struct Rect {
    int32_t l, t, w, h;
    bool operator==(const Rect &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << "(" << r.l << ", " << r.t << ", " << r.w << ", " << r.h << ")";
}

// A test item that holds its rectangle and visibility and counts successful moves. It throws
// vb::Error on a negative size or when failMoves is set, so tests can see how the geometry handles
// a failing move.
class FakeItem : public SplitterItem {
public:
    FakeItem(QString type = QStringLiteral("TextBox"), Rect r = {0, 0, 1000, 1000}) : type_(std::move(type)), r_(r) {}
    QString typeName() const override { return type_; }
    int32_t Left() const override { return r_.l; }
    int32_t Top() const override { return r_.t; }
    int32_t Width() const override { return r_.w; }
    int32_t Height() const override { return r_.h; }
    bool Visible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    void Move(int32_t l, int32_t t, int32_t w, int32_t h) override
    {
        if (failMoves || w < 0 || h < 0)
            throw vb::Error(380);
        r_ = {l, t, w, h};
        ++moves;
    }
    Rect rect() const { return r_; }
    bool visible = true;
    bool failMoves = false;
    int moves = 0;

private:
    QString type_;
    Rect r_;
};

// A test surface with outer sizes as doubles and scale sizes as ints. contained() lists the items
// in the order they were added, and each Part indexes one of seven FakeItems.
class FakeSurface : public SplitterSurface {
public:
    double outerWidth() const override { return ow; }
    double outerHeight() const override { return oh; }
    int32_t scaleWidth() const override { return sw; }
    int32_t scaleHeight() const override { return sh; }
    std::vector<SplitterItem *> contained() const override
    {
        std::vector<SplitterItem *> v;
        for (auto &i : items)
            v.push_back(i.get());
        return v;
    }
    SplitterItem &part(Part p) override { return parts[size_t(p)]; }
    void setResizerPointer(int16_t p) override { pointer = p; }

    FakeItem &add(QString type, Rect r)
    {
        items.push_back(std::make_unique<FakeItem>(std::move(type), r));
        return *items.back();
    }
    FakeItem &item(size_t i) { return *items[i]; }
    FakeItem &p(Part x) { return parts[size_t(x)]; }
    // The scale size is the outer size less the border on both sides: size(4030, 3030, 15) gives
    // 4000 x 3000.
    void size(int32_t w, int32_t h, int32_t border = 0)
    {
        ow = w;
        oh = h;
        sw = w - 2 * border;
        sh = h - 2 * border;
    }

    double ow = 0, oh = 0;
    int32_t sw = 0, sh = 0;
    int16_t pointer = 0;
    std::vector<std::unique_ptr<FakeItem>> items;
    std::array<FakeItem, 7> parts;
};

// A splitter with the defaults of a new control.
SplitterGeometry fresh(int32_t orientation)
{
    SplitterGeometry g;
    g.s.mSeparatorSize = 45;
    g.s.mOrientation = orientation;
    g.s.mAutoChange = true;
    // 220 is the arrow strip's width and 10 the number of animation stages.
    g.s.mArrowStrip = 220;
    g.s.mChangeStage = 10;
    g.s.mMinSize = {320, 320};
    g.s.mPaneVisible = {true, true};
    return g;
}

}  // namespace

TEST(SplitterLayout, PanesClampedAndPlacedInBothOrientations)
{
    // Stacked, the panes are 4000 - 220 = 3780 wide; side by side, they are 3000 - 220 = 2780
    // tall. Stacked within bounds, the second pane's top is 1000 + 45 = 1045 and its height 3000 -
    // 1045 = 1955. Side by side, the first pane is raised to 320, so the second starts at 365 and
    // is 4000 - 365 = 3635 wide.
    struct Case {
        const char *name;
        int32_t orientation;
        bool invert;
        std::array<int32_t, 2> minSize;
        std::array<const char *, 2> types;
        Rect first;  // the first contained control before the layout
        Rect pane0, pane1;
    };
    // Outer size 4000 x 3000, no border, strip 220, separator 45.
    const Case cases[] = {
        // h = 3000 - 45 - 320: the upper clamp wins.
        {"stacked, first pane too tall", 0, false, {320, 320}, {"TextBox", "TextBox"}, {0, 0, 3780, 2800},
         {0, 0, 3780, 2635}, {0, 2680, 3780, 320}},
        {"stacked, within bounds", 0, false, {320, 320}, {"TextBox", "TextBox"}, {0, 0, 3780, 1000},
         {0, 0, 3780, 1000}, {0, 1045, 3780, 1955}},
        {"side by side, first pane below its minimum", 1, false, {320, 320}, {"TextBox", "TextBox"},
         {0, 0, 100, 2780}, {0, 0, 320, 2780}, {365, 0, 3635, 2780}},
        {"side by side, larger minimum", 1, false, {500, 320}, {"TextBox", "TextBox"}, {0, 0, 100, 2780},
         {0, 0, 500, 2780}, {545, 0, 3455, 2780}},
        // Stacked list views are shifted up and left and made 30 wider; the
        // second pane starts after the first one's height less 30.
        {"stacked list view", 0, false, {320, 320}, {"ListView", "TextBox"}, {0, 0, 3780, 1000},
         {-15, -15, 3810, 1000}, {0, 1015, 3780, 1985}},
        {"side by side list view", 1, false, {320, 320}, {"ListView", "ListView"}, {0, 0, 1000, 2780},
         {-15, -15, 1000, 2780}, {1000, -15, 2985, 2780}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface sf;
        sf.size(4000, 3000);
        sf.add(QString::fromLatin1(c.types[0]), c.first);
        sf.add(QString::fromLatin1(c.types[1]), {0, 0, 1000, 1000});
        SplitterGeometry g = fresh(c.orientation);
        g.s.mInvertControls = c.invert;
        g.s.mMinSize = c.minSize;
        // For side-by-side list views, both panes are shifted 15 up and left. The second pane's
        // left is 1000 - 30 + 45 = 1015 less 15, which gives 1000, and its width is 4000 - 1015 =
        // 2985.
        g.layout(sf);
        EXPECT_EQ(sf.item(0).rect(), c.pane0);
        EXPECT_EQ(sf.item(1).rect(), c.pane1);
        // The resizer label spans the whole outer area in every case.
        EXPECT_EQ(sf.p(Part::lblResizer).rect(), (Rect{0, 0, 4000, 3000}));
        EXPECT_EQ(sf.pointer, c.orientation == 0 ? 7 : 9);
    }
}

TEST(SplitterLayout, InvertedPanesKeepTheirOwnMinimumAndFlags)
{
    FakeSurface sf;
    sf.size(4000, 3000);
    sf.add("TextBox", {0, 0, 1000, 2780});  // storage index 0: now pane 1
    sf.add("TextBox", {0, 0, 100, 2780});   // storage index 1: now pane 0
    SplitterGeometry g = fresh(1);
    g.s.mInvertControls = true;
    g.s.mMinSize = {500, 400};
    g.layout(sf);
    // Storage index 1 is pane 0 here. It is raised from 100 to mMinSize[1] = 400, not to
    // mMinSize[0]. The other pane then starts at 400 + 45 = 445 with width 4000 - 445 = 3555.
    EXPECT_EQ(sf.item(1).rect(), (Rect{0, 0, 400, 2780})) << "pane 0 held to its own minimum";
    EXPECT_EQ(sf.item(0).rect(), (Rect{445, 0, 3555, 2780}));

    // Hiding storage index 0 (the right pane) lets the left one fill.
    g.s.mPaneVisible = {false, true};
    // The hidden pane is moved to left 4000, the outer width. The shown pane fills the width and
    // keeps the strip's 220 off its height.
    g.layout(sf);
    EXPECT_FALSE(sf.item(0).visible);
    EXPECT_EQ(sf.item(0).Left(), 4000);
    EXPECT_EQ(sf.item(1).rect(), (Rect{0, 0, 4000, 2780}));
}

TEST(SplitterLayout, HiddenPaneAndRestoreToHalves)
{
    // Runs the same checks stacked and side by side, with a TextBox first and a ListView second.
    for (int32_t orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        FakeSurface sf;
        sf.size(4000, 3000);
        sf.add("TextBox", {0, 0, 1000, 1000});
        sf.add("ListView", {0, 0, 1000, 1000});
        SplitterGeometry g = fresh(orientation);

        g.s.mPaneVisible = {false, true};  // case a: the strip stays
        g.layout(sf);
        EXPECT_FALSE(sf.item(0).visible);
        EXPECT_EQ(sf.item(0).rect(), (Rect{4000, 0, 1000, 1000}));
        // The hidden first pane goes to left 4000 and keeps its size. The ListView fills the width
        // plus 30, is shifted 15 up and left, and leaves 220 for the strip: 3000 - 220 = 2780.
        EXPECT_EQ(sf.item(1).rect(), (Rect{-15, -15, 4030, 2780}));

        g.s.mPaneVisible = {true, false};  // case b
        g.layout(sf);
        EXPECT_TRUE(sf.item(0).visible);
        // With the second pane hidden, the first fills the whole 4000 x 3000, strip included.
        EXPECT_EQ(sf.item(0).rect(), (Rect{0, 0, 4000, 3000}));
        EXPECT_FALSE(sf.item(1).visible);

        // Both shown again: halves of (outer - S) before the clamping.
        g.s.mPaneVisible = {true, true};
        // Restoring both panes halves the outer size less the separator: 2955 / 2 = 1477 stacked,
        // 3955 / 2 = 1977 side by side.
        g.layout(sf);
        EXPECT_TRUE(sf.item(1).visible);
        if (orientation == 0)
            EXPECT_EQ(sf.item(0).Height(), (3000 - 45) / 2);
        else
            EXPECT_EQ(sf.item(0).Width(), (4000 - 45) / 2);
    }
}

TEST(SplitterLayout, FewPanesBordersStripAndOtherOrientations)
{
    {
        SCOPED_TRACE("one control: never moved");
        FakeSurface sf;
        sf.size(4000, 3000);
        FakeItem &only = sf.add("TextBox", {10, 20, 30, 40});
        SplitterGeometry g = fresh(1);
        g.layout(sf);
        EXPECT_EQ(only.rect(), (Rect{10, 20, 30, 40}));
        EXPECT_EQ(sf.p(Part::lblResizer).rect(), (Rect{0, 0, 4000, 3000}));
        // The left arrow is 135 twips square and sits 23 twips into the strip: top 2780 + 23 =
        // 2803.
        EXPECT_EQ(sf.p(Part::picleft).rect(), (Rect{30, 2803, 135, 135}));
    }
    {
        SCOPED_TRACE("three controls: the third stays");
        FakeSurface sf;
        sf.size(4000, 3000);
        sf.add("TextBox", {0, 0, 1000, 100});
        sf.add("TextBox", {0, 0, 1000, 100});
        FakeItem &third = sf.add("TextBox", {7, 8, 9, 10});
        SplitterGeometry g = fresh(1);
        g.layout(sf);
        EXPECT_EQ(third.rect(), (Rect{7, 8, 9, 10}));
        // The third control is not moved even once.
        EXPECT_EQ(third.moves, 0);
    }
    {
        SCOPED_TRACE("stacked with a border: strip from the outer size");
        FakeSurface sf;
        sf.size(4030, 3030, 15);
        sf.add("TextBox", {0, 0, 100, 1000});
        sf.add("TextBox", {0, 0, 100, 1000});
        SplitterGeometry g = fresh(0);
        g.layout(sf);
        // Panes are sized from the 4000 x 3000 scale (4000 - 220 = 3780), while the strip parts
        // use the 4030 x 3030 outer size. lab_left is at 4030 - 220 = 3810, Lab_right's top is
        // 3030 - 1955 - 45 = 1030, and the arrows sit at 3810 + 23 = 3833.
        EXPECT_EQ(sf.item(0).rect(), (Rect{0, 0, 3780, 1000}));
        EXPECT_EQ(sf.p(Part::lab_left).rect(), (Rect{4030 - 220, 0, 220, 1000}));
        EXPECT_EQ(sf.p(Part::Lab_right).rect(), (Rect{3810, 3030 - 1955 - 45, 220, 1955}));
        EXPECT_EQ(sf.p(Part::pictop).rect(), (Rect{3833, 30, 135, 135}));
        // picbottom's top is 3030 - 135 - 30 = 2865.
        EXPECT_EQ(sf.p(Part::picbottom).rect(), (Rect{3833, 3030 - 165, 135, 135}));
        EXPECT_TRUE(sf.p(Part::pictop).visible);
        EXPECT_FALSE(sf.p(Part::picleft).visible);
    }
    {
        SCOPED_TRACE("no arrow strip: full client width");
        FakeSurface sf;
        sf.size(4000, 3000);
        sf.add("TextBox", {0, 0, 100, 1000});
        sf.add("TextBox", {0, 0, 100, 1000});
        SplitterGeometry g = fresh(0);
        g.s.mAutoChange = false;
        g.s.mArrowStrip = 0;
        g.layout(sf);
        // Without AutoChange and with no strip, the stacked pane takes the full 4000 width.
        EXPECT_EQ(sf.item(0).rect(), (Rect{0, 0, 4000, 1000}));
        EXPECT_EQ(sf.p(Part::lab_left).Width(), 0);
    }
    {
        SCOPED_TRACE("orientation 2: the panes stay");
        FakeSurface sf;
        sf.size(4000, 3000);
        sf.add("TextBox", {1, 2, 3, 4});
        sf.add("TextBox", {5, 6, 7, 8});
        SplitterGeometry g = fresh(2);
        g.layout(sf);
        // Orientation 2 leaves both rectangles as they were.
        EXPECT_EQ(sf.item(0).rect(), (Rect{1, 2, 3, 4}));
        EXPECT_EQ(sf.item(1).rect(), (Rect{5, 6, 7, 8}));
    }
    {
        SCOPED_TRACE("wide screen: sizes beyond 32767 twips");
        FakeSurface sf;
        sf.size(60000, 3000);
        sf.add("TextBox", {0, 0, 40000, 100});
        sf.add("TextBox", {0, 0, 100, 100});
        SplitterGeometry g = fresh(1);
        g.layout(sf);
        // Sizes are int32_t, so 40000 passes through and the second pane starts at 40000 + 45.
        EXPECT_EQ(sf.item(0).Width(), 40000);
        EXPECT_EQ(sf.item(1).Left(), 40045);
    }
    {
        SCOPED_TRACE("container smaller than the minimums: P0's move fails, P1 follows P0");
        FakeSurface sf;
        sf.size(300, 3000);
        sf.add("TextBox", {0, 0, 400, 2780});
        sf.add("TextBox", {1, 2, 3, 4});
        SplitterGeometry g = fresh(1);
        g.layout(sf);
        // The upper bound 300 - 45 - 320 = -65 lies below the 320 minimum. FakeItem throws on the
        // negative width, and layout() stops there without the error leaving it, so P1 is not
        // moved.
        EXPECT_EQ(sf.item(0).Width(), 400);
        EXPECT_EQ(sf.item(1).rect(), (Rect{1, 2, 3, 4}));
    }
}

TEST(SplitterDrag, ReleaseMovesPanesWithinTheMinimums)
{
    struct Case {
        const char *name;
        int32_t orientation;
        int16_t button;
        float down, up;
        bool raised;
        int32_t pane0;  // pane 0's size along the drag after the release
        float downAfter;
    };
    // Outer 8000 x 6000, pane 0 3000 along the drag, minimums 320.
    const Case cases[] = {
        {"side by side", 1, 1, 3020, 2000, true, 1980, 2000},
        {"side by side, pointer left of the minimum", 1, 1, 3020, 100, true, 3000 - 3020 + 320, 320},
        {"side by side, beyond the right bound", 1, 1, 3020, 7900, true, 3000 - 3020 + 7680, 7680},
        {"stacked", 0, 1, 3020, 4000, true, 3980, 4000},
        {"right button", 1, 2, 3020, 2000, false, 3000, 3020},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface sf;
        sf.size(8000, 6000);
        SplitterGeometry g = fresh(c.orientation);
        if (c.orientation == 1) {
            sf.add("TextBox", {0, 0, 3000, 5780});
            sf.add("TextBox", {3045, 0, 4955, 5780});
        } else {
            sf.add("TextBox", {0, 0, 7780, 3000});
            sf.add("TextBox", {0, 3045, 7780, 2955});
        }
        g.layout(sf);
        // press stores the button and the down point in mDownX and mDownY.
        g.press(1, c.down, c.down);
        PaneSizes got{};
        // The callback fills `got` only on a release that returns true.
        const bool raised = g.release(sf, c.button, c.up, c.up, [&](const PaneSizes &s) { got = s; });
        EXPECT_EQ(raised, c.raised);
        const bool side = c.orientation == 1;
        EXPECT_EQ(side ? sf.item(0).Width() : sf.item(0).Height(), c.pane0);
        // A right-button release moves nothing, and the press point stays at 3020.
        EXPECT_EQ(side ? g.s.mDownX : g.s.mDownY, c.downAfter);
        if (c.raised) {
            // The sizes reported are the first pane's width and height, then the second pane's
            // width.
            EXPECT_EQ(got[0], sf.item(0).Width());
            EXPECT_EQ(got[1], sf.item(0).Height());
            EXPECT_EQ(got[2], sf.item(1).Width());
            // The separator stays between the panes.
            if (side)
                EXPECT_EQ(sf.item(1).Left(), sf.item(0).Width() + 45);
            else
                EXPECT_EQ(sf.item(1).Top(), sf.item(0).Height() + 45);
            EXPECT_EQ(side ? sf.p(Part::Lab_right).Left() : sf.p(Part::Lab_right).Top(),
                      side ? sf.item(1).Left() : sf.item(1).Top());
        }
        // releasing is clear afterwards on every path.
        EXPECT_FALSE(g.s.releasing);
    }
}

TEST(SplitterDrag, LockedOrSinglePaneReleaseChangesNothing)
{
    FakeSurface sf;
    sf.size(8000, 6000);
    sf.add("TextBox", {0, 0, 3000, 5780});
    SplitterGeometry g = fresh(1);
    g.press(1, 3020, 10);
    // A release with a single contained control returns false.
    EXPECT_FALSE(g.release(sf, 1, 2000, 10)) << "one pane";
    EXPECT_EQ(sf.item(0).Width(), 3000);

    sf.add("TextBox", {3045, 0, 4955, 5780});
    g.s.mIsLocked = true;
    EXPECT_FALSE(g.release(sf, 1, 2000, 10)) << "locked";
    EXPECT_EQ(sf.item(0).Width(), 3000);

    // The ghost line lies across the strip only.
    EXPECT_EQ(g.ghostLine(sf, 2500, 77), (std::array<double, 4>{2500, 5780, 2500, 6000}));
    g.s.mOrientation = 0;
    EXPECT_EQ(g.ghostLine(sf, 2500, 77), (std::array<double, 4>{7780, 77, 8000, 77}));
}

TEST(SplitterAnimation, RunsToTheMinimumAndStops)
{
    struct Case {
        const char *name;
        int32_t orientation;
        bool collapseFirst;
        int32_t stage;
        int32_t expectedStep;
    };
    // The step is the span less the separator and both minimums, over the stage count. With one
    // stage it is 6000 - 685 = 5315.
    const Case cases[] = {
        // (6000 - 45 - 320 - 320) / 10 = 531.5, to even 532.
        {"side by side, collapse the first", 1, true, 10, 532},
        {"side by side, collapse the second", 1, false, 10, 532},
        // (4000 - 45 - 640) / 10 = 331.5 -> 332.
        {"stacked, collapse the first", 0, true, 10, 332},
        {"stacked, collapse the second", 0, false, 10, 332},
        {"one stage: the whole span, then the snap", 1, true, 1, 5315},
        {"stored stage 0 counts as 1", 1, false, 0, 5315},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface sf;
        sf.size(6000, 4000);
        sf.add("TextBox", {0, 0, 2000, 2000});
        sf.add("TextBox", {0, 0, 1000, 1000});
        SplitterGeometry g = fresh(c.orientation);
        g.s.mChangeStage = c.stage;
        g.layout(sf);
        // mCollapseFirst picks the pane that shrinks to its minimum.
        g.s.mCollapseFirst = c.collapseFirst;
        int ticks = 0;
        bool on = true;
        while (on && ticks < 100) {
            // tick returns whether the animation goes on. The loop stops at 100 ticks in any case.
            on = g.tick(sf);
            ++ticks;
            if (ticks == 1) {
                EXPECT_EQ(g.s.mStep, c.expectedStep);
            }
        }
        EXPECT_FALSE(on);
        // At most the stage count plus two ticks: the stepping ticks and a final snap.
        EXPECT_LE(ticks, std::max(c.stage, 1) + 2);
        const bool side = c.orientation == 1;
        auto size = [side](FakeItem &i) { return side ? i.Width() : i.Height(); };
        const int32_t span = side ? 6000 : 4000;
        if (c.collapseFirst)
            EXPECT_EQ(size(sf.item(0)), 320);
        else
            EXPECT_EQ(size(sf.item(1)), 320);
        // Both panes plus the separator still fill the whole span, with no border here.
        EXPECT_EQ(size(sf.item(0)) + 45 + size(sf.item(1)), span) << "the panes still fill";
        EXPECT_EQ(side ? sf.item(1).Left() : sf.item(1).Top(), size(sf.item(0)) + 45);
    }
}

namespace {

// Two panes side by side in a control `width` twips wide, laid out.
struct SideBySide {
    // Lays out once, with the defaults and a first pane `first` twips wide.
    SideBySide(int32_t width, int32_t first) : g(fresh(1))
    {
        sf.size(width, 4000);
        sf.add("TextBox", {0, 0, first, 100});
        sf.add("TextBox", {0, 0, 100, 100});
        g.layout(sf);
    }
    FakeSurface sf;
    SplitterGeometry g;
};

}  // namespace

TEST(SplitterAnimation, AlwaysEnds)
{
    {
        SCOPED_TRACE("too small for a step: one snapping tick");
        // 680 - 45 - 640 = -5 leaves no room for a step, so the single tick snaps the first pane
        // to 320 and ends.
        SideBySide x(680, 335);
        x.g.s.mCollapseFirst = true;
        EXPECT_FALSE(x.g.tick(x.sf));
        EXPECT_LE(x.g.s.mStep, 0);
        EXPECT_EQ(x.sf.item(0).Width(), 320);
    }
    {
        SCOPED_TRACE("already at the minimum: snaps by 0");
        // Already at the minimum, the snap moves the pane by 0 and the tick ends.
        SideBySide x(6000, 320);
        x.g.s.mCollapseFirst = true;
        EXPECT_FALSE(x.g.tick(x.sf));
        EXPECT_EQ(x.sf.item(0).Width(), 320);
    }
    {
        SCOPED_TRACE("a failing pane stops the animation");
        SideBySide x(6000, 2000);
        x.g.s.mAnimating = true;
        x.sf.item(1).failMoves = true;
        // The second pane's move throws. tick passes the error on, and mAnimating is false
        // afterwards, so the clock will not run the animation again.
        EXPECT_THROW(x.g.tick(x.sf), vb::Error);
        EXPECT_FALSE(x.g.s.mAnimating);
    }
    {
        SCOPED_TRACE("locked: nothing moves, the animation state stays");
        SideBySide x(6000, 2000);
        x.g.s.mIsLocked = true;
        x.g.s.mAnimating = true;
        // While locked, tick moves nothing and returns mAnimating as it stands.
        EXPECT_TRUE(x.g.tick(x.sf));
        EXPECT_EQ(x.sf.item(0).Width(), 2000);
        x.g.s.mAnimating = false;
        EXPECT_FALSE(x.g.tick(x.sf)) << "one started while locked stops after its first tick";
    }
}
