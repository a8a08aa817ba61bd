#pragma once
// The window-free rules of the field grid: the geometry a view type gives,
// the reading of the layout strings, and the layout pass that places the
// fields in rows. The grid control applies what these compute to its editors.
#include <QString>
#include <cstdint>
#include <vector>

namespace fieldgrid {

// The most fields a grid holds, and the row bands a layout pass looks at.
constexpr int kMaxFields = 72;
constexpr int kRowBands = 72;
// The first row's Top, in twips.
constexpr int32_t kFirstTop = 80;

// Geometry in twips for a view type V; any V gives one (also values that are
// no view type), computed in 64 bits and kept within 32.
struct Geometry {
    int32_t V = 0;
    int32_t pitch() const;         // 390 - 40 V, the row pitch and the scroll step
    int32_t editorHeight() const;  // 360 - 30 V
    int32_t margin() const;        // 360 - 30 V, the Left of a row's first field
    int32_t gap() const;           // 30 + 10 V, between two fields of a row
    int32_t rowTop(int64_t r) const;  // 80 + pitch r
};

// Keeps a 64-bit size within 32 bits.
int32_t clamp32(int64_t v);

// The rows of an index text ("0,1/2"), every row kept (empty ones too), each
// item's whole number. The whole text is read before anything uses it: an
// empty or non-numeric item raises 13, one beyond 16 bits 6, a negative one 9.
std::vector<std::vector<int16_t>> parseIndexString(const QString &text);

// The relative widths of a width text in reading order, each the leading
// number of its item (0 when there is none), at most `count` of them.
std::vector<float> parseWidthString(const QString &text, int count);

// A fraction cut down to two decimals, as the width string writes it
// (0.3333 gives "0.33", 1 gives "1").
QString cutToHundredths(float r);

// One field as the layout pass sees it: where its editor stands.
struct FieldPlace {
    int32_t top = 0;
    int32_t left = 0;
};

// The field numbers (field index + 1) of the row band starting at `rowTop`,
// ordered by Left, the higher index first on equal Left. The first band also
// holds every smaller Top.
std::vector<int> fieldsInRow(const std::vector<FieldPlace> &fields, int32_t rowTop, int32_t pitch);

struct Placement {
    int field = 0;  // field index
    int32_t left = 0, top = 0, width = 0, height = 0;
    int tabIndex = 0;
};

struct LayoutResult {
    std::vector<Placement> placed;  // in placement order
    QString indexString;
    QString widthString;
    // Every field placed: then panelHeight and tabOrder hold.
    bool complete = false;
    int32_t panelHeight = 0;
    std::vector<int> tabOrder;  // field index by tab position
};

// The layout pass over `fields` (index order) on a panel `panelWidth` twips
// wide. `rates` holds the relative widths by placement position and comes
// back as each placed field's fraction of its row (a rate of 0 or less counts
// as 1); it is widened with 1s to the field count when shorter.
LayoutResult layoutPass(std::vector<FieldPlace> fields, std::vector<float> &rates, int32_t panelWidth,
                        const Geometry &g);

}  // namespace fieldgrid
