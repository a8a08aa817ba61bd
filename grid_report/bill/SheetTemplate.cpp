/*
 * Reads and writes the parts of a bill template grid without a window: the frame's markers, the
 * body cells' placeholders, the designer's pick lists and the cell descriptors that workbook
 * conversion leaves. Marker lookup goes through dataText, so only a cell's data value counts and
 * never its shown text. classifyCell turns a trimmed body text into a Placeholder, and the row
 * kind from rowKindOfMarkerText decides whether subtotal forms and serial fields apply. The
 * descriptor helpers share one layout: a source token, then "|$|" and four border widths.
 */
#include "grid_report/bill/SheetTemplate.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QRegularExpression>
#include <algorithm>

namespace sheet {

// With 6 rows, the body rows are 2 to 4; row 1 and row 5 are frame.
bool isBodyCell(int rows, int cols, int r, int c) { return r >= 2 && r <= rows - 2 && c >= 2 && c <= cols - 2; }

QString dataText(const grid::GridModel &g, int r, int c)
{
    const vb::Variant v = g.cellData(r, c);
    if (v.isEmpty() || v.isNull())
        return QString();
    // A value with no text form reads as empty instead of raising to the caller.
    try {
        return vb::CStr(v);
    } catch (const vb::Error &) {
        return QString();
    }
}

int findMarkerRow(const grid::GridModel &g, const QString &marker)
{
    // The guard keeps column 1 in range. The scan starts at row 2, so the start marker at (1, 1)
    // is never matched.
    if (g.Cols() < 2)
        return -1;
    for (int r = 2; r < g.Rows(); ++r)
        if (dataText(g, r, 1) == marker)
            return r;
    return -1;
}

void setMarker(grid::GridModel &g, int r, int c, const QString &marker)
{
    // Both are written because findMarkerRow reads only the data value; a text alone would not be
    // found.
    g.setCellData(r, c, vb::Variant(marker));
    g.setTextMatrix(r, c, marker);
}

RowKind rowKindOfMarkerText(const QString &t)
{
    if (t == kDataMarker)
        return RowKind::Data;
    if (t == kSumMarker)
        return RowKind::Subtotal;
    // Any other text falls to Head, the start marker and an empty cell included.
    return RowKind::Head;
}

const QStringList &builtInHeadFields()
{
    static const QStringList l{QStringLiteral("票据页码"), QStringLiteral("相关说明"), QStringLiteral("相关票号"),
                               QStringLiteral("相关人员"), QStringLiteral("打印日期"), QStringLiteral("打印时间")};
    return l;
}

const QStringList &serialFields()
{
    static const QStringList l{QStringLiteral("单页序号"), QStringLiteral("多页序号")};
    return l;
}

CellMeaning classifyCell(const QString &text, RowKind row)
{
    CellMeaning m;
    const QString t = vb::Trim(text);
    if (row == RowKind::Subtotal) {
        // This runs before the Empty test, so in a subtotal row " " is SubtotalBlank while ""
        // still falls through to Empty.
        if (t.isEmpty() && !text.isEmpty()) {
            m.kind = Placeholder::SubtotalBlank;
            return m;
        }
        // "3/#0.00" gives column 3 and format "#0.00". Outside a subtotal row the same text lacks
        // angle brackets and becomes a Label.
        static const QRegularExpression re(QStringLiteral("^(\\d+)/(.+)$"));
        const auto match = re.match(t);
        if (match.hasMatch()) {
            m.kind = Placeholder::Subtotal;
            m.column = match.captured(1).toInt();
            m.format = match.captured(2);
            return m;
        }
    }
    if (t.isEmpty() || t == kBlank) {
        m.kind = Placeholder::Empty;
        return m;
    }
    // "<>" is too short and "12" is numeric, so both are Labels; "<x>" goes on with name "x".
    if (vb::IsNumeric(vb::Variant(t)) || t.size() < 3 || !t.startsWith(QLatin1Char('<')) ||
        !t.endsWith(QLatin1Char('>'))) {
        m.kind = Placeholder::Label;
        return m;
    }
    m.name = t.mid(1, t.size() - 2);
    const QStringList &b = builtInHeadFields();
    // Built-in names are matched in every row kind. A serial name in a head row falls through to
    // HeadField.
    if (m.name == b[0])
        m.kind = Placeholder::PageNumber;
    else if (m.name == b[1] || m.name == b[2] || m.name == b[3])
        m.kind = Placeholder::AskText;
    else if (m.name == b[4])
        m.kind = Placeholder::PrintDate;
    else if (m.name == b[5])
        m.kind = Placeholder::PrintTime;
    else if (row == RowKind::Data && m.name == serialFields()[0])
        m.kind = Placeholder::SheetSerial;
    else if (row == RowKind::Data && m.name == serialFields()[1])
        m.kind = Placeholder::BillSerial;
    else
        m.kind = Placeholder::HeadField;
    return m;
}

QString headerPath(const grid::HostGrid &g, int col)
{
    QStringList parts;
    // With no fixed rows the path is empty, giving the item "<>".
    for (int r = 0; r < g.FixedRows(); ++r)
        parts << g.TextMatrix(r, col);
    return parts.join(QLatin1Char('|'));
}

QStringList headListItems(const vb::Collection *heads)
{
    QStringList items;
    if (!heads || heads->Count() == 0)
        return items;
    // The blank item leads only a non-empty list.
    items << kBlankItem;
    for (int32_t i = 1; i <= heads->Count(); ++i) {
        QString item;
        try {
            // An item that cannot be converted stays empty and yields "<>".
            item = vb::CStr(heads->Item(vb::Variant(i)));
        } catch (const vb::Error &) {
            // An item with no text form names no field.
        }
        const int caret = int(item.indexOf(QLatin1Char('^')));
        // "单位^x" gives "<单位>"; an item with no caret is used whole.
        items << QLatin1Char('<') + (caret < 0 ? item : item.left(caret)) + QLatin1Char('>');
    }
    for (const QString &n : builtInHeadFields())
        items << QLatin1Char('<') + n + QLatin1Char('>');
    return items;
}

QStringList gridListItems(const grid::HostGrid *g, bool *noFixedRow)
{
    if (noFixedRow)
        *noFixedRow = false;
    QStringList items;
    if (!g || g->Rows() <= 0)
        return items;
    // Without a fixed row there are no header paths, so the list stays empty and the flag tells
    // the caller why.
    if (g->FixedRows() < 1) {
        if (noFixedRow)
            *noFixedRow = true;
        return items;
    }
    items << kBlankItem;
    for (int c = 0; c < g->Cols(); ++c)
        items << QLatin1Char('<') + headerPath(*g, c) + QLatin1Char('>');
    for (const QString &n : serialFields())
        items << QLatin1Char('<') + n + QLatin1Char('>');
    return items;
}

const QStringList &sumListItems()
{
    static const QStringList l{QStringLiteral(" "),        QStringLiteral("#0"),        QStringLiteral("#0.0"),
                               QStringLiteral("#0.00"),    QStringLiteral("#0.000"),    QStringLiteral("#0.0000"),
                               QStringLiteral("###,0"),    QStringLiteral("###,0.00"),  QStringLiteral("￥###,0"),
                               QStringLiteral("￥###,0.00")};
    return l;
}

// n = 3 gives 900; any n of 18 or more gives 4275.
int32_t pickListHeight(int n) { return 225 + 225 * std::clamp(n, 0, 18); }

// done is written back after clamping, so the caller's counter stays within 0..total.
QString progressText(int32_t total, int32_t &done)
{
    if (done < 0)
        done = 0;
    if (total <= 0) {
        // Nothing to count: the empty bar, and nothing done.
        done = 0;
        return QString(21, QChar(0x3000));
    }
    if (done > total)
        done = total;
    // The 64-bit product keeps a large done from overflowing. Total 8 and done 3 give 60 / 8 = 7
    // blocks and 14 spaces, always 21 characters in all.
    const int n = int(int64_t(done) * 20 / total);
    return QString(n, QChar(0x2589)) + QString(21 - n, QChar(0x3000));
}

QString subtotalText(const QString &format, int gridColumn, const std::optional<QString> &leftText,
                     const std::optional<QString> &rightText)
{
    QString f = format;
    // Format "#0" in column 4 gives "3/#0", or "3/#0 " when a neighbour holds "#0".
    if ((leftText && *leftText == f) || (rightText && *rightText == f))
        f += QLatin1Char(' ');
    // A blank-only pick such as " " is written bare, which classifyCell reads back as
    // SubtotalBlank.
    if (vb::Trim(f).isEmpty())
        return f;
    return QString::number(gridColumn - 1) + QLatin1Char('/') + f;
}

QString buildDescriptor(const CellDescriptor &d)
{
    // Row 3, column 2 and borders 1,0,1,2 give "R3C2|1|0|=|0|$|1,0,1,2".
    return QStringLiteral("R%1C%2|1|0|=|0|$|%3,%4,%5,%6")
        .arg(d.row)
        .arg(d.col)
        .arg(d.borders[0])
        .arg(d.borders[1])
        .arg(d.borders[2])
        .arg(d.borders[3]);
}

std::array<int, 4> descriptorBorders(const QString &text)
{
    // Lenient, unlike parseDescriptor: out-of-range widths are clamped, bad parts count 0 and
    // missing parts stay 0.
    std::array<int, 4> b{0, 0, 0, 0};
    const int at = int(text.indexOf(QStringLiteral("|$|")));
    if (at < 0)
        return b;
    const QStringList parts = text.mid(at + 3).split(QLatin1Char(','));
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        b[size_t(i)] = ok ? std::clamp(v, 0, 2) : 0;
    }
    return b;
}

std::optional<CellDescriptor> parseDescriptor(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("^R(\\d+)C(\\d+)$"));
    // The whole source must be "R<n>C<m>"; the borders must be exactly four parts, each 0 to 2.
    const QString source = cellSource(text);
    const auto m = token.match(source);
    if (!m.hasMatch() || !text.contains(QStringLiteral("|$|")))
        return std::nullopt;
    const QStringList parts = text.mid(text.indexOf(QStringLiteral("|$|")) + 3).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    CellDescriptor d;
    d.row = m.captured(1).toInt();
    d.col = m.captured(2).toInt();
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || v < 0 || v > 2)
            return std::nullopt;
        d.borders[size_t(i)] = v;
    }
    return d;
}

QString cellSource(const QString &cellData)
{
    if (vb::Trim(cellData).isEmpty())
        return QString();
    const int at = int(cellData.indexOf(QStringLiteral("|$|")));
    const QString head = at < 0 ? cellData : cellData.left(at);
    const QStringList parts = head.split(QLatin1Char('|'));
    // "R3C2|1|0|=|0|$|…" splits before "|$|" into five parts, giving "R3C2"; a marker such as
    // "[数据]" is one part and gives empty.
    return parts.size() > 3 ? parts.first() : QString();
}

bool isFromWorkbook(const grid::GridModel &g)
{
    if (g.Rows() <= 2 || g.Cols() <= 1)
        return false;
    // readTemplate gives every converted cell that holds no marker a data value beginning "R…".
    return dataText(g, 2, 1).startsWith(QLatin1Char('R'));
}

QString apartFromNeighbour(const QString &text)
{
    const QString bare = vb::Trim(text);
    // " 12" becomes "  12", and "ab" becomes "ab ".
    if (!bare.isEmpty() && vb::IsNumeric(vb::Variant(bare)))
        return QLatin1Char(' ') + text;
    return text + QLatin1Char(' ');
}

QString separated(QString txt, const std::array<QString, 4> &neighbours)
{
    // Each step lengthens txt, so it matches each of the four fixed neighbours at most once and
    // the loop ends.
    while (std::find(neighbours.begin(), neighbours.end(), txt) != neighbours.end())
        txt = apartFromNeighbour(txt);
    return txt;
}

}  // namespace sheet
