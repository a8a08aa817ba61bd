/*
 * Lays out, fills and writes back the property dialog's two grids for one layer of a Tproperty.
 * Static tables describe each field-grid column (header, width, data type, field attribute, tool
 * tip, value list) and each layer-grid row, and free functions convert between a list's stored
 * strings and the numbers its combo lists show. LoadGrids reads the layer's fields in the order
 * named by IndexOrderstring, records each row's element position as RowData and sets loaded_.
 * SaveGrids refuses until loaded_ is set; it first calls CollectLayerStrings to rebuild the layer
 * rows derived from field columns, then writes layer rows, field rows, and finally the rows in
 * kRewritten again. The Init methods set up the columns, types and combo lists that loading writes
 * into.
 */
#include "xml_model/property_dialog/PropSetGrids.h"
#include "platform/grid/GridTypes.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QStringList>
#include <array>
#include <set>

namespace lxdom {

namespace {

using grid::DTBoolean;
using grid::DTLong;
using grid::DTShort;
using grid::DTString;
using grid::DTVariant;

// Separates an item's numeric value from its caption in comboListOf's items.
constexpr QChar kTab = QLatin1Char('\t');

// Column 2 holds the display position, which no field stores.
constexpr int32_t kPosition = -1;

// Indexed by grid column, so array order is column order: kCollected's fieldCol numbers and the
// fixed first three columns (name, index order, display position) refer to these positions.
const std::array<PropSetGrids::FieldColumn, PropSetGrids::kFieldCols> kFieldColumns{{
    {u"名称", 900, DTString, f_Name, u"N", ValueList::None},
    {u"排序", 600, DTShort, f_IndexOrder, u"Indexorder", ValueList::None},
    {u"顺序", 600, DTShort, kPosition, nullptr, ValueList::None},
    {u"标题", 1500, DTString, f_Caption, u"Caption", ValueList::None},
    {u"默认值", 1200, DTVariant, f_DefaultValue, u"Defaultvalue", ValueList::None},
    {u"格式字符串", 1200, DTString, f_Formatstring, u"Formatstring", ValueList::None},
    {u"格式类型", 900, DTVariant, f_Formattype, u"Formatype", ValueList::Formattype},
    {u"限定字符串", 1200, DTString, f_Limitstring, u"Limitstring", ValueList::None},
    {u"锁定", 900, DTBoolean, f_Locked, u"Locked", ValueList::None},
    {u"掩码关键字", 1200, DTString, f_MaskKeyName, u"Maskkeyname", ValueList::None},
    {u"分组", 900, DTVariant, f_Parttype, u"Parttype", ValueList::Parttype},
    {u"提示文本", 900, DTString, f_ToolTipText, u"Tooltiptext", ValueList::None},
    {u"可见", 900, DTBoolean, f_Visible, u"Visible", ValueList::None},
    {u"宽度", 900, DTShort, f_Width, u"Width", ValueList::None},
    {u"左边距", 900, DTString, f_Left, u"Left", ValueList::None},
    {u"顶边距", 900, DTString, f_Top, u"Top", ValueList::None},
    {u"对齐方式", 900, DTVariant, f_Aligntype, u"Aligntype", ValueList::Aligntype},
    {u"目录", 900, DTString, f_Category, u"Category", ValueList::None},
    {u"字体名", 900, DTString, f_FontName, u"Fontname", ValueList::None},
    {u"字体颜色", 900, DTString, f_Fontcolor, u"Fontcolor", ValueList::None},
    {u"字体大小", 900, DTString, f_FontSize, u"Fontsize", ValueList::None},
    {u"字体样式", 900, DTString, f_FontStyle, u"Fontstyle", ValueList::None},
    {u"列表关键字", 1200, DTString, f_ListKeyName, u"Listkeyname", ValueList::None},
    {u"属性类型", 900, DTVariant, f_PropertyType, u"Propertytype", ValueList::PropertyType},
    {u"ActiveX 类型", 1500, DTVariant, f_ActiveXtype, u"Activextype", ValueList::ActiveXtype},
    {u"状态", 900, DTBoolean, f_ShowState, u"Showstate", ValueList::None},
    {u"图标号", 900, DTLong, f_IcoID, u"Icoid", ValueList::None},
    {u"排序类型", 900, DTVariant, f_SortOrder, u"Sortorder", ValueList::SortOrder},
    {u"计算方式", 900, DTVariant, f_CalculationType, u"Calculationtype", ValueList::CalculationType},
    {u"包含字符串", 1200, DTString, f_ExcludeString, u"Excludestring", ValueList::None},
    {u"列分组", 900, DTString, f_ColPart, u"Colpart", ValueList::None},
    {u"行分组", 900, DTString, f_RowPart, u"Rowpart", ValueList::None},
    {u"主键", 900, DTBoolean, f_IsKey, u"Iskey", ValueList::None},
    {u"通用性", 900, DTBoolean, f_IsCommon, u"Iscommon", ValueList::None},
    {u"非用户", 900, DTBoolean, f_UnUse, u"Unuse", ValueList::None},
    {u"非绑定", 900, DTBoolean, f_UnBind, u"Unbind", ValueList::None},
    {u"可用性", 900, DTBoolean, f_Enable, u"Enable", ValueList::None},
}};

// Row r describes layer attribute r; row 0 is the header.
const std::array<PropSetGrids::LayerRow, PropSetGrids::kLayerRows> kLayerRowTable{{
    {u"表属性标题", nullptr},
    {u"标题字符串", u"Captionstring"},
    {u"分组字符串", u"Categorystring"},
    {u"固定数", u"Showfixcount"},
    {u"图标号", u"Icoid"},
    {u"可见性", u"Visible"},
    {u"字段数", u"Fieldcount"},
    {u"背景色", u"Backcolor"},
    {u"行分部字符串", u"Rowpartstring"},
    {u"列分部字符串", u"Colpartstring"},
    {u"合计字符串", u"Sumstring"},
    {u"列固定数", u"Colfixcount"},
    {u"行固定数", u"Rowfixcount"},
    {u"表格视图", u"Gridview"},
    {u"表格样式", u"Gridstyle"},
    {u"活动字符串", u"Actionstring"},
    {u"默认字段宽度", u"Defaultfieldwidth"},
    {u"宽度字符串", u"Widthstring"},
    {u"索引字符串", u"Indexorderstring"},
    {u"对齐字符串", u"Aligntypestring"},
    {u"通用字符串", u"Iscommonstring"},
    {u"非绑定字符串", u"Unbindstring"},
    {u"非使用字符串", u"Unusestring"},
    {u"可见性字符串", u"Visiblestring"},
    {u"可用性字符串", u"Enablestring"},
    {u"关键字段", u"Keyname"},
    {u"掩码字段", u"Maskkeyname"},
}};

// The layer rows rebuilt from field columns, in the order they are written.
struct Collected {
    // Column of the field grid whose cells, row by row, make up the list.
    int fieldCol;
    // Layer-grid row that receives the comma-joined list.
    int layerRow;
};
// Column 13 (width) feeds Widthstring, 3 caption, 17 category, 16 align type, 35 unbind, 34 unuse
// and 12 visible.
constexpr std::array<Collected, 7> kCollected{{
    {13, l_Widthstring},
    {3, l_CaptionString},
    {17, l_CategoryString},
    {16, l_Aligntypestring},
    {35, l_UnBindString},
    {34, l_UnUseString},
    {12, l_VisibleString},
}};

// Layer rows written a second time after the fields, in this order.
constexpr std::array<int, 5> kRewritten{l_IndexOrderstring, l_CaptionString, l_CategoryString, l_EnableString,
                                        l_Visible};

// Joins a vocabulary of stored names with '|', the separator the grid's plain combo lists use.
template <size_t N>
QString joinNames(const std::array<const char16_t *, N> &names)
{
    QStringList out;
    for (const char16_t *n : names) out << QString::fromUtf16(n);
    return out.join(QLatin1Char('|'));
}

}  // namespace

// ValueList::None gives an empty span, so listValueOf then returns kNotInList and comboListOf
// returns an empty string.
std::span<const VocabularyEntry> vocabularyOf(ValueList list)
{
    switch (list) {
    case ValueList::Formattype: return kFormattypeVocabulary;
    case ValueList::Parttype: return kParttypeVocabulary;
    case ValueList::Aligntype: return kAligntypeVocabulary;
    case ValueList::PropertyType: return kPropertyTypeVocabulary;
    case ValueList::ActiveXtype: return kActiveXtypeVocabulary;
    case ValueList::SortOrder: return kSortOrderVocabulary;
    case ValueList::CalculationType: return kCalculationTypeVocabulary;
    case ValueList::None: break;
    }
    return {};
}

// Linear scan. For example, if "B" is entry 1 it returns 1; an empty list or an unmatched string
// returns kNotInList (100).
int32_t listValueOf(ValueList list, const QString &stored)
{
    const auto words = vocabularyOf(list);
    for (size_t i = 0; i < words.size(); ++i)
        if (stored == QString::fromUtf16(words[i].value))
            return int32_t(i);
    return PropSetGrids::kNotInList;
}

// Only 0 to size()-1 index the vocabulary; negative values and kNotInList fall through to the
// fallback string.
QString storedStringOf(ValueList list, int32_t value)
{
    const auto words = vocabularyOf(list);
    if (value >= 0 && size_t(value) < words.size())
        return QString::fromUtf16(words[size_t(value)].value);
    return QStringLiteral("无");
}

// For a list with two entries this yields "#0*1;0<tab>caption0|#1;1<tab>caption1": the number
// after ';' is what the cell holds, and the caption follows the tab.
QString comboListOf(ValueList list)
{
    const auto words = vocabularyOf(list);
    QStringList items;
    for (size_t i = 0; i < words.size(); ++i) {
        const QString v = QString::number(i);
        items << QLatin1Char('#') + v + (i == 0 ? QStringLiteral("*1") : QString()) + QLatin1Char(';') + v + kTab +
                     QString::fromUtf16(words[i].caption);
    }
    return items.join(QLatin1Char('|'));
}

QString TrueFalseList() { return QStringLiteral("True|False"); }
QString GridViewNames() { return joinNames(kGridViewVocabulary); }
QString GridStyleNames() { return joinNames(kGridStyleVocabulary); }

// Uses .at(), so an index outside the tables throws std::out_of_range, unlike the tool-tip
// lookups, which return nullopt.
const PropSetGrids::FieldColumn &PropSetGrids::fieldColumn(int c) { return kFieldColumns.at(size_t(c)); }
const PropSetGrids::LayerRow &PropSetGrids::layerRow(int r) { return kLayerRowTable.at(size_t(r)); }

bool PropSetGrids::isReadOnlyLayerRow(int r)
{
    // Row 23 is rebuilt from the "visible" column before every save, so it
    // takes no typing either: typed text would be dropped unseen.
    switch (r) {
    case l_CaptionString: case l_CategoryString: case l_FieldCount: case l_BackColor: case l_SumString:
    case l_Widthstring: case l_IndexOrderstring: case l_Aligntypestring: case l_IsCommonString:
    case l_UnBindString: case l_UnUseString: case l_VisibleString:
        return true;
    default:
        return false;
    }
}

// ShowFixCount and Visible hold booleans; GridView and GridStyle take one of their vocabulary
// names; every other row is free text.
QString PropSetGrids::layerRowList(int r)
{
    switch (r) {
    case l_ShowFixCount: case l_Visible: return TrueFalseList();
    case l_GridView: return GridViewNames();
    case l_GridStyle: return GridStyleNames();
    default: return QString();
    }
}

// Column 2 has a null toolTip, so it yields nullopt like an out-of-range column.
std::optional<QString> PropSetGrids::fieldToolTip(int c)
{
    if (c < 0 || c >= kFieldCols || !kFieldColumns[size_t(c)].toolTip)
        return std::nullopt;
    return QString::fromUtf16(kFieldColumns[size_t(c)].toolTip);
}

// Row 0 is the header and has no tool tip; rows 1 to 26 all have one.
std::optional<QString> PropSetGrids::layerToolTip(int r)
{
    if (r < 1 || r >= kLayerRows)
        return std::nullopt;
    return QString::fromUtf16(kLayerRowTable[size_t(r)].toolTip);
}

PropSetGrids::PropSetGrids(grid::GridModel &fieldGrid, grid::GridModel &layerGrid, Tproperty &property)
    : fields_(fieldGrid), layer_(layerGrid), prop_(property)
{
}

// Two rows: the header plus one blank row that CollectLayerStrings recognises by its empty name.
void PropSetGrids::InitFieldGrid()
{
    grid::GridModel &g = fields_;
    g.setRows(2);
    g.setCols(kFieldCols);
    g.setFixedRows(1);
    // Keeps name, index order and display position in place while the other 34 columns scroll.
    g.setFixedCols(3);
    g.setScrollBars(3);
    for (int c = 0; c < kFieldCols; ++c) {
        const FieldColumn &col = kFieldColumns[size_t(c)];
        g.setTextMatrix(0, c, QString::fromUtf16(col.header));
        g.setColWidth(c, col.width);
        g.setColDataType(c, col.dataType);
        // Only the name column is left-aligned; all other cells are centred.
        g.setColAlignment(c, c == 0 ? grid::LeftCenter : grid::CenterCenter);
        g.setFixedAlignment(c, grid::CenterCenter);
    }
}

// A caption column (1800 twips) and a value column (3600 twips); LoadGrids later grows it to
// kLayerRows.
void PropSetGrids::InitLayerGrid()
{
    grid::GridModel &g = layer_;
    g.setRows(2);
    g.setCols(2);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setColWidth(0, 1800);
    g.setColWidth(1, 3600);
    for (int c = 0; c < 2; ++c) {
        g.setColDataType(c, DTString);
        g.setColAlignment(c, grid::LeftCenter);
    }
    g.setTextMatrix(0, 0, QStringLiteral("表属性标题"));
    g.setTextMatrix(0, 1, QStringLiteral("表属性值"));
}

// Only columns with a ValueList get a numbered combo list; their cells then hold list numbers,
// which saveText converts back.
void PropSetGrids::InitComboLists()
{
    for (int c = 0; c < kFieldCols; ++c)
        if (kFieldColumns[size_t(c)].list != ValueList::None)
            fields_.setColComboList(c, comboListOf(kFieldColumns[size_t(c)].list));
}

bool PropSetGrids::LoadGrids()
{
    // Cleared first, so any early return leaves SaveGrids refusing to write.
    loaded_ = false;
    const msxml::NodeList nodes = prop_.FieldsNodeList();
    // A null node list is treated as a layer with no fields.
    const int32_t count = nodes ? nodes.length() : 0;
    fields_.setRows(prop_.FieldCount() + 1);

    // The display order names every field once, by its position.
    const QStringList order = vb::Split(prop_.GetLayerProperty(l_IndexOrderstring), QStringLiteral(","));
    std::vector<int32_t> positions;
    std::set<int32_t> seen;
    // First pass validates the whole order before any cell is written, so a failed load leaves no
    // partly filled rows.
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = -1;
        if (i < order.size()) {
            try {
                // A non-numeric entry such as "a" makes CLng throw; it becomes -1 and is rejected
                // below.
                p = vb::CLng(vb::Variant(order.at(i)));
            } catch (const vb::Error &) {
                p = -1;
            }
        }
        // With 3 fields, "0,7,1" fails on 7 (out of range), "0,0,1" fails on the second 0 (the set
        // insert reports a duplicate), and "0,1" fails on the missing third entry (p stays -1).
        // Entries past the field count are never read.
        if (p < 0 || p >= count || !seen.insert(p).second) {
            // Without a whole order the rows would hold no field or another
            // layer's values, and a save would write them: show nothing.
            fields_.setRows(1);
            layer_.setRows(1);
            return false;
        }
        positions.push_back(p);
    }

    for (int32_t i = 0; i < count; ++i) {
        const int r = i + 1;
        // Display row i shows the element at positions[i], not the i-th element.
        const msxml::Node field = nodes.item(positions[size_t(i)]);
        // GetFieldProperty below takes no node, so the field must be made current first.
        prop_.setCurrentField(field);
        // Remembers which element this row came from; SaveGrids looks the element up again by this
        // number.
        fields_.setRowData(r, vb::Variant(positions[size_t(i)]));
        for (int c = 0; c < kFieldCols; ++c) {
            const FieldColumn &col = kFieldColumns[size_t(c)];
            if (col.property == kPosition) {
                // The display position is the row's index, 0 for the first field row.
                fields_.setTextMatrix(r, c, QString::number(i));
                continue;
            }
            const QString stored = prop_.GetFieldProperty(col.property);
            if (col.list == ValueList::None) {
                fields_.setTextMatrix(r, c, stored);
            } else {
                // The stored string stays with the cell, so a value outside
                // the list that nobody changed is saved as it came.
                fields_.setTextMatrix(r, c, QString::number(listValueOf(col.list, stored)));
                fields_.setCellData(r, c, vb::Variant(stored));
            }
        }
    }

    // Row r of the layer grid holds layer attribute r, fetched by the same number.
    layer_.setRows(kLayerRows);
    for (int r = 1; r < kLayerRows; ++r) {
        layer_.setTextMatrix(r, 0, QString::fromUtf16(kLayerRowTable[size_t(r)].caption));
        layer_.setTextMatrix(r, 1, prop_.GetLayerProperty(r));
    }
    loaded_ = true;
    return true;
}

QString PropSetGrids::saveText(int r, int c) const
{
    const FieldColumn &col = kFieldColumns[size_t(c)];
    // Boolean columns are read from the check state, not the cell text, and always saved as "1" or
    // "0".
    if (col.dataType == DTBoolean)
        // What the check box shows: checked for "True" or a number other than 0.
        return vb::CLng(fields_.Cell(grid::CpChecked, r, c)) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (col.list != ValueList::None) {
        // The list number currently in the cell; kNotInList if it was loaded unmatched and left
        // alone.
        const int32_t value = vb::CLng(fields_.ValueMatrix(r, c));
        const vb::Variant origin = fields_.cellData(r, c);
        // A cell still showing 100 with the original string as data, such as "XYZ", saves "XYZ";
        // choosing entry 2 instead saves entry 2's stored string.
        if (value == kNotInList && origin.type() == vb::VarType::String)
            return origin.asString();
        return storedStringOf(col.list, value);
    }
    return fields_.TextMatrix(r, c);
}

bool PropSetGrids::SaveGrids()
{
    // Also refuses when the layer grid was cut to its header by a failed load.
    if (!loaded_ || layer_.Rows() < kLayerRows)
        return false;
    try {
        // Runs before any write, so the derived layer rows and column 2 reflect the grid as it
        // stands.
        CollectLayerStrings();
        // Layer rows 1 to 26 in order; the first failing write stops the save, leaving earlier
        // writes in place.
        for (int r = 1; r < kLayerRows; ++r)
            if (!prop_.EditLayerProperty(r, layer_.TextMatrix(r, 1)))
                return false;
        const msxml::NodeList nodes = prop_.FieldsNodeList();
        for (int r = 1; r < fields_.Rows(); ++r) {
            const vb::Variant position = fields_.RowData(r);
            // Every row needs the element position LoadGrids stored; the row is written to that
            // element, whatever row it has been moved to.
            if (position.isEmpty() || !nodes || !prop_.setCurrentField(nodes.item(vb::CLng(position))))
                return false;
            // Columns 0 to 2 (name, index order, display position) are not written back as field
            // properties.
            for (int c = 3; c < kFieldCols; ++c)
                if (!prop_.EditFieldProperty(kFieldColumns[size_t(c)].property, saveText(r, c)))
                    return false;
        }
        // These rows are written once more after all field writes, so their final values are the
        // layer grid's text.
        for (int r : kRewritten)
            if (!prop_.EditLayerProperty(r, layer_.TextMatrix(r, 1)))
                return false;
        return true;
    } catch (const vb::Error &) {
        return false;
    }
}

void PropSetGrids::sortFieldRows(int col)
{
    grid::GridModel &g = fields_;
    // Nothing to sort when only the header row exists.
    if (g.Rows() <= g.FixedRows())
        return;
    int r1, c1, r2, c2;
    // The selection is saved here because sorting requires replacing it with a single cell.
    g.GetSelection(r1, c1, r2, c2);
    // One selected cell makes every scrollable row take part.
    g.Select(g.FixedRows(), col);
    g.setSort(grid::SortGenericAscending);
    // Restored only if it still fits the grid; otherwise the sort's selection stays.
    if (r1 < g.Rows() && r2 < g.Rows() && c1 < g.Cols() && c2 < g.Cols())
        g.Select(r1, c1, r2, c2);
}

void PropSetGrids::CollectLayerStrings()
{
    grid::GridModel &g = fields_;
    const int rows = g.Rows();
    // Skips a grid without field rows, the blank row left by InitFieldGrid (one row with an empty
    // name), and a layer grid without its rows.
    if (rows <= 1 || (rows == 2 && g.TextMatrix(1, 0).isEmpty()) || layer_.Rows() < kLayerRows)
        return;
    QStringList order;
    for (int r = 1; r < rows; ++r) {
        // Numbers each row by its current display position so the later sort on column 2 can
        // restore this order.
        g.setTextMatrix(r, 2, QString::number(r - 1));
        // Reads column 1 in display order, before any sort, to build the IndexOrderstring value.
        order << g.TextMatrix(r, 1);
    }
    // Lists are gathered in ascending column-1 order, not display order.
    sortFieldRows(1);
    std::array<QStringList, kCollected.size()> lists;
    for (int r = 1; r < rows; ++r)
        for (size_t k = 0; k < kCollected.size(); ++k)
            lists[k] << g.TextMatrix(r, kCollected[k].fieldCol);
    // Column 2 was just numbered 0 to n-1, so sorting on it puts the rows back as the user
    // arranged them.
    sortFieldRows(2);
    // For example, rows shown as Qty, Price, Item with column-1 values 1, 2, 0 give "1,2,0".
    layer_.setTextMatrix(l_IndexOrderstring, 1, order.join(QLatin1Char(',')));
    for (size_t k = 0; k < kCollected.size(); ++k)
        layer_.setTextMatrix(kCollected[k].layerRow, 1, lists[k].join(QLatin1Char(',')));
}

}  // namespace lxdom
