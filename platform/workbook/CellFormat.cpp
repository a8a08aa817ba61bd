/*
 * Converts the cell-format enums to and from the workbook format's names, and border styles to and
 * from the spreadsheet's line style and weight pairs. The name and line tables are indexed by enum
 * value, so each entry sits at its enum's position. borderStyleOf inverts edgeLine with a switch,
 * which also accepts weights the table never produces; for each of the 14 styles,
 * borderStyleOf(edgeLine(s)) gives s back.
 */
#include "platform/workbook/CellFormat.h"

namespace workbook {

namespace {

// The enum's value is the index: BorderStyle::Dashed is 3 and gives "dashed". An out-of-range
// value gives an empty string.
template <typename E, size_t N>
QString nameIn(const std::array<const char *, N> &names, E value)
{
    const size_t i = size_t(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

// Linear search with an exact, case-sensitive match ("Thin" fails). On failure out is left
// untouched.
template <typename E, size_t N>
bool parseIn(const std::array<const char *, N> &names, const QString &name, E &out)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) {
            out = E(i);
            return true;
        }
    }
    return false;
}

constexpr std::array<const char *, kBorderStyleCount> kBorderNames{
    "none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
    "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
constexpr std::array<const char *, 8> kHorizontalNames{
    "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
constexpr std::array<const char *, 5> kVerticalNames{"top", "center", "bottom", "justify", "distributed"};
constexpr std::array<const char *, 5> kUnderlineNames{
    "none", "single", "double", "singleAccounting", "doubleAccounting"};

// Entry i is the line for BorderStyle i; Double is reported with a thick weight.
constexpr std::array<EdgeLine, kBorderStyleCount> kEdgeLines{{
    {xl::LineStyleNone, xl::Thin},  // none
    {xl::Continuous, xl::Thin},     // thin
    {xl::Continuous, xl::Medium},   // medium
    {xl::Dash, xl::Thin},           // dashed
    {xl::Dot, xl::Thin},            // dotted
    {xl::Continuous, xl::Thick},    // thick
    {xl::DoubleLine, xl::Thick},    // double
    {xl::Continuous, xl::Hairline}, // hair
    {xl::Dash, xl::Medium},         // mediumDashed
    {xl::DashDot, xl::Thin},        // dashDot
    {xl::DashDot, xl::Medium},      // mediumDashDot
    {xl::DashDotDot, xl::Thin},     // dashDotDot
    {xl::DashDotDot, xl::Medium},   // mediumDashDotDot
    {xl::SlantDashDot, xl::Medium}, // slantDashDot
}};

}  // namespace

QString borderStyleName(BorderStyle s) { return nameIn(kBorderNames, s); }
bool parseBorderStyle(const QString &name, BorderStyle &out) { return parseIn(kBorderNames, name, out); }
QString horizontalName(HAlign a) { return nameIn(kHorizontalNames, a); }
bool parseHorizontal(const QString &name, HAlign &out) { return parseIn(kHorizontalNames, name, out); }
QString verticalName(VAlign a) { return nameIn(kVerticalNames, a); }
bool parseVertical(const QString &name, VAlign &out) { return parseIn(kVerticalNames, name, out); }
QString underlineName(Underline u) { return nameIn(kUnderlineNames, u); }
bool parseUnderline(const QString &name, Underline &out) { return parseIn(kUnderlineNames, name, out); }

EdgeLine edgeLine(BorderStyle s)
{
    const size_t i = size_t(s);
    // An out-of-range style falls back to entry 0, no line.
    return i < kEdgeLines.size() ? kEdgeLines[i] : kEdgeLines[0];
}

BorderStyle borderStyleOf(EdgeLine line)
{
    // Medium or thick weights pick a pattern's medium form: {Dash, Thick} gives MediumDashed,
    // while {Dash, Thin} gives Dashed.
    const bool medium = line.weight == xl::Medium || line.weight == xl::Thick;
    switch (line.lineStyle) {
    case xl::Continuous:
        switch (line.weight) {
        case xl::Hairline: return BorderStyle::Hair;
        case xl::Medium: return BorderStyle::Medium;
        case xl::Thick: return BorderStyle::Thick;
        default: return BorderStyle::Thin;
        }
    case xl::Dash: return medium ? BorderStyle::MediumDashed : BorderStyle::Dashed;
    // Dotted, double and slanted lines ignore the weight.
    case xl::Dot: return BorderStyle::Dotted;
    case xl::DoubleLine: return BorderStyle::Double;
    case xl::DashDot: return medium ? BorderStyle::MediumDashDot : BorderStyle::DashDot;
    case xl::DashDotDot: return medium ? BorderStyle::MediumDashDotDot : BorderStyle::DashDotDot;
    case xl::SlantDashDot: return BorderStyle::SlantDashDot;
    default: return BorderStyle::None;
    }
}

}  // namespace workbook
