#pragma once
// What a workbook cell looks like: its font, its alignment and the line on each
// of its four edges, with every value the workbook format knows, by name. The
// bill template exchange reads and writes these; the table that turns an edge
// into the spreadsheet's line style and weight lives here so the import and
// the export share it.
#include <QString>
#include <array>
#include <cstdint>

namespace workbook {

enum class Underline { None, Single, Double, SingleAccounting, DoubleAccounting };

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed };

// Spreadsheet programs show a cell without a vertical alignment at the bottom,
// so Bottom is the default.
enum class VAlign { Top, Center, Bottom, Justify, Distributed };

// In the order of the format's own list (and libxlsxwriter's numbering).
enum class BorderStyle {
    None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair,
    MediumDashed, DashDot, MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot
};
constexpr int kBorderStyleCount = 14;

enum class Edge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

struct Font {
    QString name = QStringLiteral("Calibri");
    double size = 11;  // points
    bool bold = false;
    bool italic = false;
    Underline underline = Underline::None;

    bool operator==(const Font &) const = default;
};

struct CellFormat {
    Font font;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    std::array<BorderStyle, 4> edges{BorderStyle::None, BorderStyle::None, BorderStyle::None, BorderStyle::None};

    BorderStyle edge(Edge e) const { return edges[size_t(e)]; }
    void setEdge(Edge e, BorderStyle s) { edges[size_t(e)] = s; }
    bool operator==(const CellFormat &) const = default;
};

// The format's names ("thin", "mediumDashed", "center", "singleAccounting"),
// for messages, tests and the reader. The parsers return false for a name the
// format does not know.
QString borderStyleName(BorderStyle s);
bool parseBorderStyle(const QString &name, BorderStyle &out);
QString horizontalName(HAlign a);
bool parseHorizontal(const QString &name, HAlign &out);
QString verticalName(VAlign a);
bool parseVertical(const QString &name, VAlign &out);
QString underlineName(Underline u);
bool parseUnderline(const QString &name, Underline &out);

// The spreadsheet's line styles and weights, as its object model numbers them.
namespace xl {
constexpr int LineStyleNone = -4142;
constexpr int Continuous = 1;
constexpr int Dash = -4115;
constexpr int Dot = -4118;
constexpr int DoubleLine = -4119;
constexpr int DashDot = 4;
constexpr int DashDotDot = 5;
constexpr int SlantDashDot = 13;

constexpr int Hairline = 1;
constexpr int Thin = 2;
constexpr int Medium = -4138;
constexpr int Thick = 4;
}  // namespace xl

struct EdgeLine {
    int lineStyle;  // xl::Continuous, xl::Dash, ... or xl::LineStyleNone
    int weight;     // xl::Hairline, xl::Thin, xl::Medium or xl::Thick
    bool operator==(const EdgeLine &) const = default;
};

// The one table between an edge's style and the line style and weight a
// spreadsheet reports for it: thin, medium, thick and hair are continuous
// lines (hair the thinnest); dashed, dotted, double and the other patterns
// are not; no line reports LineStyleNone with a thin weight.
EdgeLine edgeLine(BorderStyle s);
// The other way, for the exports: LineStyleNone gives no line; a continuous
// line gives hair, thin, medium or thick by its weight (thin for an unknown
// weight); a pattern gives the pattern's thin or medium form by the weight.
BorderStyle borderStyleOf(EdgeLine line);

}  // namespace workbook
