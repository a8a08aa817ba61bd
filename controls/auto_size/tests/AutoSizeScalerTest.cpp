// The auto-size container's proportional scaling on plain items.
#include "controls/auto_size/AutoSizeScaler.h"
#include <gtest/gtest.h>
#include <memory>

using namespace resize;

namespace {

// Holds the type, geometry and horizontal flag as plain fields, so a test can read what the scaler
// wrote.
class FakeItem : public ScaledItem {
public:
    FakeItem(QString type, int32_t left, int32_t width, bool horizontal = true)
        : type(std::move(type)), left(left), width(width), horizontal(horizontal)
    {
    }
    QString typeName() const override { return type; }
    bool hasHorizontal() const override { return horizontal; }
    int32_t Left() const override { return left; }
    int32_t Width() const override { return width; }
    void setLeft(int32_t v) override { left = v; }
    void setWidth(int32_t v) override { width = v; }
    QString type;
    int32_t left, width;
    bool horizontal;
};

struct Row {
    std::vector<std::unique_ptr<FakeItem>> items;
    FakeItem &add(const char *type, int32_t left, int32_t width, bool horizontal = true)
    {
        items.push_back(std::make_unique<FakeItem>(QString::fromLatin1(type), left, width, horizontal));
        return *items.back();
    }
    // Raw pointers in the order the items were added; the Row keeps ownership.
    std::vector<ScaledItem *> view() const
    {
        std::vector<ScaledItem *> v;
        for (auto &i : items)
            v.push_back(i.get());
        return v;
    }
};

// Each scaler starts with ReSizeAble on and its width initialized, so the first resize scales from
// that width.
AutoSizeScaler scaler(bool buttonsScale, int32_t width)
{
    AutoSizeScaler s;
    s.CmdButtonSize = buttonsScale;
    s.ReSizeAble = true;
    s.initialize(width);
    return s;
}

}  // namespace

TEST(AutoSizeScaler, ScalesEachKindOfControl)
{
    struct Case {
        const char *name;
        const char *type;
        bool buttonsScale;
        int32_t left, width;
        int32_t newLeft, newWidth;
    };
    // Width 4000 to 6000: r = 1.5.
    const Case cases[] = {
        {"text box", "TextBox", false, 100, 1000, 150, 1500},
        {"label keeps its width", "Label", false, 2000, 700, 3000, 700},
        {"button follows the right edge", "CommandButton", false, 3000, 900, 5000, 900},
        {"button scaled", "CommandButton", true, 3000, 900, 4500, 1350},
        {"hover button follows the right edge", "QEBCoolBtn", false, 3000, 900, 5000, 900},
        {"hover button scaled", "QEBCoolBtn", true, 3000, 900, 4500, 1350},
        // 1501.5 and 499.5 go to the even neighbour.
        {"halves to even", "TextBox", false, 1001, 333, 1502, 500},
        {"type names compare with case", "commandbutton", false, 3000, 900, 4500, 1350},
        {"label type names compare with case", "label", false, 2000, 700, 3000, 1050},
    };
    // A fresh row and scaler for each case, so every case scales 4000 to 6000 alone. Lowercase
    // names match neither the button nor the Label branch: commandbutton scales 3000 by 1.5 to
    // 4500 and 900 to 1350, and label scales its width from 700 to 1050.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        FakeItem &item = row.add(c.type, c.left, c.width);
        AutoSizeScaler s = scaler(c.buttonsScale, 4000);
        s.resize(6000, row.view());
        EXPECT_EQ(item.left, c.newLeft);
        EXPECT_EQ(item.width, c.newWidth);
        // Both widths are recorded whichever branch the item took.
        EXPECT_EQ(s.mOldWidth, 4000);
        EXPECT_EQ(s.mWidth, 6000);
    }
}

TEST(AutoSizeScaler, SeveralResizesSwitchesAndZeroWidth)
{
    Row row;
    FakeItem &text = row.add("TextBox", 100, 1000);
    FakeItem &button = row.add("QEBCoolBtn", 3000, 900);
    FakeItem &line = row.add("Line", 5, 5, false);
    AutoSizeScaler s = scaler(false, 4000);

    s.resize(4000, row.view());  // a height change alone
    EXPECT_EQ(text.left, 100);
    EXPECT_EQ(text.width, 1000);

    s.resize(6000, row.view());
    s.resize(3000, row.view());
    s.resize(4000, row.view());
    // 1000 * 1.5 = 1500, * 0.5 = 750, * 4/3 = 1000; 100 -> 150 -> 75 -> 100.
    EXPECT_EQ(text.width, 1000);
    EXPECT_EQ(text.left, 100);
    // The hover button keeps its 900 width and moves by each width change: 3000 + 2000 - 3000 +
    // 1000 = 3000.
    EXPECT_EQ(button.left, 3000);
    EXPECT_EQ(button.width, 900);
    EXPECT_EQ(line.left, 5) << "controls without horizontal geometry are skipped";

    // Switched off, the width is still taken: the next resize scales only
    // by the change from it.
    s.ReSizeAble = false;
    // 5000 is recorded although nothing moves, so 6000 scales by 1.2: width 1000 becomes 1200 and
    // left 100 becomes 120.
    s.resize(5000, row.view());
    EXPECT_EQ(text.width, 1000);
    s.ReSizeAble = true;
    s.resize(6000, row.view());
    EXPECT_EQ(text.width, 1200);
    EXPECT_EQ(text.left, 120);

    // From a zero width there is nothing to scale by.
    s.resize(0, row.view());
    // A ratio of 0 shrinks the width to 0. The recorded width 0 then makes the next resize skip
    // the scaling while still recording 4000.
    EXPECT_EQ(text.width, 0);
    s.resize(4000, row.view());
    EXPECT_EQ(text.width, 0);
    EXPECT_EQ(s.mWidth, 4000);
}
