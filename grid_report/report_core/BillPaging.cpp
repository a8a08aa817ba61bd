/*
 * Computes the bill's page count from the main grid's data rows, and lists or resolves the head
 * items that barcodes and notes take their text from. CalcPages writes its results into the shared
 * report state and only clamps the requested page into range. FillHeadKeyList and HeadItemValue
 * share one index scheme: 0 is the program value, the items follow, and the entry after them means
 * not printed. Each entry is added or read inside vb::step, so one failing item does not stop the
 * rest.
 */
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"

namespace greport {

void CalcPages(int32_t &Page)
{
    auto &rs = RS();
    // Guards the division below: a row count of 0 or less becomes 1.
    if (rs.PageRowCount < 1)
        rs.PageRowCount = 1;
    if (!rs.MainGridObj) {
        rs.PageNo = 1;
        rs.PageTotal = 1;
        rs.PageRowCount = 1;
        return;
    }
    const int32_t rows = vb::CLng(rs.MainGridObj->propertyGet(QStringLiteral("Rows")));
    const int32_t fixed = vb::CLng(rs.MainGridObj->propertyGet(QStringLiteral("FixedRows")));
    // Fixed rows are headings, not data; more fixed rows than rows gives 0 rather than a negative
    // count.
    const int32_t data = std::max(0, rows - fixed);
    if (rs.IsAllInOnePage) {
        rs.PageNo = 1;
        // One sheet holds every data row, so PageRowCount becomes the data count, which may be 0.
        rs.PageRowCount = data;
        rs.PageTotal = 1;
        return;
    }
    // Ceiling division: 23 data rows at 10 per page gives 2 + 1 = 3 pages; no data gives 0, which
    // is raised to 1 below.
    int32_t total = data / rs.PageRowCount + (data % rs.PageRowCount ? 1 : 0);
    if (total == 0)
        total = 1;
    rs.PageTotal = total;
    // Read before writing: callers pass PageNo itself.
    const int32_t page = Page;
    // A page already within 1..PageTotal leaves PageNo unwritten, even when it differs from
    // PageNo.
    if (page < 1)
        rs.PageNo = 1;
    else if (page > rs.PageTotal)
        rs.PageNo = rs.PageTotal;
}

// Text before the first "^": "单号^A17" gives 单号, and a text without "^" is returned whole.
QString headItemName(const QString &item) { return item.section(QLatin1Char('^'), 0, 0); }

QString headItemValueOf(const QString &item)
{
    // Unlike the name, a text without "^" has an empty value; only the piece between the first and
    // second "^" is returned.
    if (!item.contains(QLatin1Char('^')))
        return QString();
    return item.section(QLatin1Char('^'), 1, 1);
}

namespace {
// A HeadItem's text; an object item has none.
bool itemText(const vb::Variant &v, QString &text)
{
    // Object items are reported as having no text, so callers skip them.
    if (v.isObject())
        return false;
    text = vb::CStr(v);
    return true;
}
}  // namespace

void FillHeadKeyList(const vb::Collection *HeadCollection, forms::ComboBox *List)
{
    if (!List)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    List->Clear();
    // The program-value entry always takes position 0, ahead of the items.
    vb::step([&] { List->AddItem(QStringLiteral("<程序内部设定值>")); });
    if (HeadCollection) {
        for (const vb::Variant &v : *HeadCollection) {
            // Each item gets its own step, so one item that fails leaves the others listed.
            vb::step([&] {
                QString t;
                // An empty item gives no entry, so the entries after it move up.
                if (itemText(v, t) && !t.isEmpty())
                    List->AddItem(QLatin1Char('<') + headItemName(t) + QLatin1Char('>'));
            });
        }
    }
    vb::step([&] { List->AddItem(QStringLiteral("<不打印在票据上>")); });
}

QString HeadItemValue(const vb::Collection *HeadCollection, int32_t Index)
{
    if (Index <= 0)
        return QStringLiteral("程序内部设定值");
    const int32_t count = HeadCollection ? HeadCollection->Count() : 0;
    // Any index past the item count means not printed, as does any positive index when there is no
    // collection.
    if (Index > count)
        return QStringLiteral("不打印在票据上");
    QString value;
    vb::step([&] {
        QString t;
        // Index is passed as the 1-based collection key; an object item leaves the value empty.
        if (itemText(HeadCollection->Item(vb::Variant(Index)), t))
            value = headItemValueOf(t);
    });
    return value;
}

}  // namespace greport
