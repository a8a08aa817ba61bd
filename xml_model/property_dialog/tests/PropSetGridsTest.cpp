// The property dialog's grids without a window: layout, value lists and
// converters, loading a layer in its display order, saving it back, the
// layer strings rebuilt from the fields, and a save's growth with the fields.
#include "platform/grid/GridModel.h"
#include "platform/testing/Growth.h"
#include "xml_model/Tproperty.h"
#include "xml_model/property_dialog/PropSetGrids.h"
#include "xml_model/tests/PlainRebuild.h"
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace L = lxdom;
using lxdom::PropSetGrids;
using msxml::Node;

namespace {

class Grids : public ::testing::Test {
protected:
    L::Tproperty p;
    grid::GridModel fields;
    grid::GridModel layer;
    // Members are initialized in declaration order, so g is built after the two grids and the
    // property object it holds references to; moving g above them would bind it to unconstructed
    // objects.
    PropSetGrids g{fields, layer, p};

    // Initialize must succeed before the grids are laid out; these calls only shape the columns
    // and lists, so each test still builds a set and calls LoadGrids itself.
    void SetUp() override
    {
        ASSERT_TRUE(p.Initialize());
        g.InitFieldGrid();
        g.InitLayerGrid();
        g.InitComboLists();
    }
    // Builds one set with one layer of the given fields and makes it current.
    void build(const QString &fieldList)
    {
        // The first argument is the table name "T", a slash, then the comma-separated field names;
        // each name becomes one F element in the order given.
        ASSERT_TRUE(p.Creat(QStringLiteral("T/") + fieldList, "Form", "Ocx", "Act"));
        ASSERT_TRUE(p.SetLayer("0"));
    }
    // The tests build one layer, so the first Property/L is the layer the grids show.
    Node layerNode() const { return p.Dom().documentElement().selectSingleNode("Property/L"); }
    // Indexes F elements in element order, not display order: fieldNode(0) is the first field
    // created even when the grid shows it lower.
    Node fieldNode(int i) const { return layerNode().selectNodes("F").item(i); }
    // Starts at row 1 because row 0 is the header, so a result such as "c,a,b" reads the grid top
    // to bottom.
    QString column(int c) const
    {
        QStringList out;
        for (int r = 1; r < fields.Rows(); ++r) out << fields.TextMatrix(r, c);
        return out.join(',');
    }
    // Every attribute of every layer and field, "element#i.name" -> value.
    QMap<QString, QString> attributes() const
    {
        QMap<QString, QString> out;
        // The union comes back in document order, and i counts across layers and fields together,
        // so repeated field names still get distinct keys; comparing two maps shows any attribute
        // added, removed or changed.
        const auto nodes = p.Dom().selectNodes("//L | //F").toVector();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto attrs = nodes[i].attributes();
            for (int32_t a = 0; a < attrs.length(); ++a)
                out.insert(QStringLiteral("%1#%2.%3").arg(nodes[i].nodeName()).arg(i).arg(attrs.item(a).nodeName()),
                           attrs.item(a).nodeValue().asString());
        }
        return out;
    }
    // Returns -1 when no field column maps to the property, which is how a property without a
    // column is detected.
    int col(L::QEBFieldPropertytype prop) const
    {
        for (int c = 0; c < PropSetGrids::kFieldCols; ++c)
            if (PropSetGrids::fieldColumn(c).property == prop) return c;
        return -1;
    }
};

}  // namespace

TEST_F(Grids, LayoutOfBothGrids)
{
    // Three fixed columns (name, element index, display position) leave column 3 as the first
    // editable one; before any load the grid holds the header row and one empty row.
    EXPECT_EQ(fields.Cols(), 37);
    EXPECT_EQ(fields.FixedRows(), 1);
    EXPECT_EQ(fields.FixedCols(), 3);
    EXPECT_EQ(fields.Rows(), 2);
    EXPECT_EQ(fields.ScrollBars(), 3);
    struct Case {
        int c;
        QString header;
        int width;
        int type;
        int align;
        // Empty where the column has no tooltip: column 2 is the display position, which has no
        // stored attribute of its own.
        std::optional<QString> tip;
    } cases[] = {
        {0, "名称", 900, grid::DTString, grid::LeftCenter, "N"},
        {1, "排序", 600, grid::DTShort, grid::CenterCenter, "Indexorder"},
        {2, "顺序", 600, grid::DTShort, grid::CenterCenter, std::nullopt},
        {4, "默认值", 1200, grid::DTVariant, grid::CenterCenter, "Defaultvalue"},
        {6, "格式类型", 900, grid::DTVariant, grid::CenterCenter, "Formatype"},  // sic
        {8, "锁定", 900, grid::DTBoolean, grid::CenterCenter, "Locked"},
        {13, "宽度", 900, grid::DTShort, grid::CenterCenter, "Width"},
        {24, "ActiveX 类型", 1500, grid::DTVariant, grid::CenterCenter, "Activextype"},
        {26, "图标号", 900, grid::DTLong, grid::CenterCenter, "Icoid"},
        {30, "列分组", 900, grid::DTString, grid::CenterCenter, "Colpart"},
        {31, "行分组", 900, grid::DTString, grid::CenterCenter, "Rowpart"},
        {36, "可用性", 900, grid::DTBoolean, grid::CenterCenter, "Enable"},
    };
    // The header cells of every case are centered, whatever the data cells' alignment is.
    for (const Case &k : cases) {
        EXPECT_EQ(fields.TextMatrix(0, k.c), k.header) << k.c;
        EXPECT_EQ(fields.ColWidth(k.c), k.width) << k.c;
        EXPECT_EQ(fields.ColDataType(k.c), k.type) << k.c;
        EXPECT_EQ(fields.ColAlignment(k.c), k.align) << k.c;
        EXPECT_EQ(fields.FixedAlignment(k.c), grid::CenterCenter) << k.c;
        EXPECT_EQ(PropSetGrids::fieldToolTip(k.c), k.tip) << k.c;
    }
    // 37 is one past the last column, so no tooltip is returned.
    EXPECT_EQ(PropSetGrids::fieldToolTip(37), std::nullopt);
    // LockType has no column.
    EXPECT_EQ(col(L::f_LockType), -1);

    // Only the start of the format-type list is pinned: it pairs each stored number with the
    // caption shown, beginning with 0 for 无格式.
    EXPECT_TRUE(fields.ColComboList(6).startsWith(QStringLiteral("#0*1;0\t无格式|#1;1\t日期格式|#2;2\t字符格式|")));
    EXPECT_EQ(fields.ColComboList(16), QStringLiteral("#0*1;0\t居左|#1;1\t居中|#2;2\t居右"));
    int lists = 0;
    // Exactly seven columns carry a drop-down; the rest are typed text or check cells.
    for (int c = 0; c < 37; ++c) lists += fields.ColComboList(c).isEmpty() ? 0 : 1;
    EXPECT_EQ(lists, 7);

    // The layer grid is one fixed caption column and one value column, with one row per layer
    // property.
    EXPECT_EQ(layer.Cols(), 2);
    EXPECT_EQ(layer.FixedCols(), 1);
    EXPECT_EQ(layer.TextMatrix(0, 0), QStringLiteral("表属性标题"));
    EXPECT_EQ(layer.TextMatrix(0, 1), QStringLiteral("表属性值"));
    EXPECT_EQ(layer.ColWidth(0), 1800);
    EXPECT_EQ(layer.ColWidth(1), 3600);
    // Layer tooltips are indexed by row: row 0 is the header and 27 lies past the last row, 26.
    EXPECT_EQ(PropSetGrids::layerToolTip(6), QStringLiteral("Fieldcount"));
    EXPECT_EQ(PropSetGrids::layerToolTip(0), std::nullopt);
    EXPECT_EQ(PropSetGrids::layerToolTip(27), std::nullopt);

    QStringList readOnly;
    // Rows 1 to 26 cover every layer property; the read-only ones are filled by the load or by
    // CollectLayerStrings rather than typed.
    for (int r = 1; r <= 26; ++r)
        if (PropSetGrids::isReadOnlyLayerRow(r)) readOnly << QString::number(r);
    // 23 too: it is rebuilt from the fields before every save.
    EXPECT_EQ(readOnly.join(','), QStringLiteral("1,2,6,7,10,17,18,19,20,21,22,23"));
    EXPECT_EQ(PropSetGrids::layerRowList(3), QStringLiteral("True|False"));
    EXPECT_EQ(PropSetGrids::layerRowList(5), QStringLiteral("True|False"));
    EXPECT_EQ(PropSetGrids::layerRowList(13),
              QStringLiteral("QEBNormalView|QEBPartTreeView|QEBSumTreeView|QEBExpandTreeView|QEBPropertyTreeView"));
    EXPECT_EQ(PropSetGrids::layerRowList(14), QStringLiteral("QEBNormalStyle|QEBLightStyle|QEBColorStyle"));
    // A row without a drop-down gets an empty string, not an empty list marker.
    EXPECT_EQ(PropSetGrids::layerRowList(4), QString());
}

// listValueOf turns a stored string into the number a list cell holds, and storedStringOf turns it
// back. A string the list does not know, including an empty one or a different letter case,
// becomes 100, and 100 converts back to "无": "left" -> 100 -> "无".
TEST(ValueLists, ConvertersBothWays)
{
    using L::ValueList;
    struct Case {
        ValueList list;
        QString stored;
        int32_t value;
        QString savedBack;
    } cases[] = {
        {ValueList::Formattype, "QEBDateFormat", 1, "QEBDateFormat"},
        {ValueList::Formattype, "QEBPictureFormat", 6, "QEBPictureFormat"},
        {ValueList::Formattype, "QEBCurrencyFormat", 100, "无"},
        {ValueList::Formattype, "", 100, "无"},
        {ValueList::Parttype, "QEBRowExpandSum", 6, "QEBRowExpandSum"},
        {ValueList::Aligntype, "Right", 2, "Right"},
        {ValueList::Aligntype, "left", 100, "无"},  // case counts
        {ValueList::ActiveXtype, "QEBCategorySelect", 9, "QEBCategorySelect"},
        {ValueList::SortOrder, "QEBDescending", 2, "QEBDescending"},
        {ValueList::CalculationType, "QEBCalculatedValue", 4, "QEBCalculatedValue"},
        {ValueList::PropertyType, "QEBNormalText", 0, "QEBNormalText"},
        {ValueList::PropertyType, "QEbActiveX", 7, "QEbActiveX"},
        {ValueList::PropertyType, "QEBNormalWeb", 8, "QEBNormalWeb"},
        {ValueList::PropertyType, "QEBNormalEmail", 9, "QEBNormalEmail"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(L::listValueOf(c.list, c.stored), c.value) << c.stored.toStdString();
        EXPECT_EQ(L::storedStringOf(c.list, c.value), c.savedBack) << c.stored.toStdString();
    }
    // PropertyType covers 0 to 9, so values below, above or the unknown 100 all convert to "无".
    for (int32_t v : {-1, 10, 100})
        EXPECT_EQ(L::storedStringOf(ValueList::PropertyType, v), QStringLiteral("无")) << v;
    // Dropping the first eight entries leaves only 8 and 9, so the list ends at 9 with these two
    // captions.
    EXPECT_EQ(L::comboListOf(ValueList::PropertyType).section('|', 8),
              QStringLiteral("#8;8\t网页|#9;9\t电子邮件"));
}

TEST_F(Grids, LoadsInDisplayOrder)
{
    // With order "2,0,1", row 1 shows element 2 (c), row 2 element 0 (a) and row 3 element 1 (b);
    // column 1 holds each row's element index and column 2 its display position.
    build("a,b,c");
    ASSERT_TRUE(p.EditLayerProperty(L::l_IndexOrderstring, "2,0,1"));
    fieldNode(0).setAttribute("Formattype", QString("QEBDateFormat"));
    ASSERT_TRUE(g.LoadGrids());
    EXPECT_EQ(fields.Rows(), 4);
    EXPECT_EQ(column(0), QStringLiteral("c,a,b"));
    EXPECT_EQ(column(1), QStringLiteral("2,0,1"));
    EXPECT_EQ(column(2), QStringLiteral("0,1,2"));
    // The list cell holds the value and shows its caption.
    EXPECT_EQ(fields.TextMatrix(2, 6), QStringLiteral("1"));
    EXPECT_EQ(fields.displayText(2, 6), QStringLiteral("日期格式"));
    // A new field loads width 2000 and property type 0.
    EXPECT_EQ(fields.TextMatrix(2, 13), QStringLiteral("2000"));
    EXPECT_EQ(fields.TextMatrix(2, 23), QStringLiteral("0"));

    // 27 rows: the header plus the 26 layer properties; row 6 is the field count and row 18 the
    // display order as stored.
    EXPECT_EQ(layer.Rows(), 27);
    EXPECT_EQ(layer.TextMatrix(1, 0), QStringLiteral("标题字符串"));
    EXPECT_EQ(layer.TextMatrix(26, 0), QStringLiteral("掩码字段"));
    EXPECT_EQ(layer.TextMatrix(6, 1), QStringLiteral("3"));
    EXPECT_EQ(layer.TextMatrix(18, 1), QStringLiteral("2,0,1"));
    EXPECT_EQ(layer.TextMatrix(13, 1), QStringLiteral("QEBNormalView"));
}

TEST_F(Grids, ABadDisplayOrderLeavesBothGridsEmptyAndRefusesSaving)
{
    struct Case {
        QString order;
    } cases[] = {{"0,5,1"}, {"a,0,1"}, {"0,1"}, {""}, {"0,0,1"}, {"-1,0,1"}};
    for (const Case &c : cases) {
        // Each case starts from a fresh set, so the layer the previous case broke does not carry
        // over.
        ASSERT_TRUE(p.Initialize());
        build("a,b,c");
        // A good layer first, so the grids hold values a failed load must not keep.
        ASSERT_TRUE(g.LoadGrids());
        ASSERT_TRUE(p.EditLayerProperty(L::l_IndexOrderstring, c.order));
        const auto before = attributes();
        // A failed load leaves only the header rows and marks the grids unloaded, so a save is
        // refused and collecting layer strings writes nothing to the document.
        EXPECT_FALSE(g.LoadGrids()) << c.order.toStdString();
        EXPECT_EQ(fields.Rows(), 1) << c.order.toStdString();
        EXPECT_EQ(layer.Rows(), 1) << c.order.toStdString();
        EXPECT_FALSE(g.loaded());
        EXPECT_FALSE(g.SaveGrids()) << c.order.toStdString();
        g.CollectLayerStrings();
        EXPECT_EQ(attributes(), before) << c.order.toStdString();
    }
    // A whole order loads again.
    ASSERT_TRUE(p.EditLayerProperty(L::l_IndexOrderstring, " 1 ,0,2"));
    EXPECT_TRUE(g.LoadGrids());
    EXPECT_EQ(column(0), QStringLiteral("b,a,c"));
}

TEST_F(Grids, AnUnchangedLoadAndSaveChangesOnlyTheRewrittenLists)
{
    build("a,b,c");
    ASSERT_TRUE(p.SetLayer("0"));
    // Taken after SetLayer and before the load, so every change a plain load and save makes shows
    // in the diff below.
    const auto before = attributes();
    ASSERT_TRUE(g.LoadGrids());
    ASSERT_TRUE(g.SaveGrids());
    auto after = attributes();
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            changed << it.key() + '=' + it.value() + "->" + after.value(it.key());
    // A new layer's alignment and unbound lists hold "0" per field (its
    // common list nothing) while its fields hold "Left", "1" and "0"; saving
    // the fields rebuilds the lists from them.
    EXPECT_EQ(changed.join(' '), QStringLiteral("L#0.Aligntypestring=0,0,0->Left,Left,Left "
                                                "L#0.IsCommonString=->0,0,0 "
                                                "L#0.UnBindString=0,0,0->1,1,1"));
    // The key sets match, so the round trip adds and removes no attribute.
    EXPECT_EQ(after.keys(), before.keys());
    // A second round changes nothing.
    ASSERT_TRUE(g.LoadGrids());
    ASSERT_TRUE(g.SaveGrids());
    // Once the lists agree with the fields, loading and saving again leaves the document as it
    // was.
    EXPECT_EQ(attributes(), after);
}

TEST_F(Grids, ListAndCheckCellsSave)
{
    // The cases run in turn on the same single field, so each sets its attribute afresh before
    // loading, optionally types into row 1 and saves.
    build("a");
    struct Case {
        const char *attribute;
        int column;
        QString stored;
        QString typed;  // "": the cell as loaded
        QString saved;
    } cases[] = {
        {"Formattype", 6, "QEBDateFormat", "", "QEBDateFormat"},
        {"Formattype", 6, "QEBCurrencyFormat", "", "QEBCurrencyFormat"},  // untouched 100
        {"Formattype", 6, "", "", ""},
        {"Formattype", 6, "QEBCurrencyFormat", "4", "QEBNumberFormat"},    // a chosen value
        {"Aligntype", 16, "left", "", "left"},
        {"Aligntype", 16, "left", "2", "Right"},
        {"PropertyType", 23, "QEBNormalEmail", "", "QEBNormalEmail"},
        {"PropertyType", 23, "QEBNormalText", "8", "QEBNormalWeb"},
        {"ActiveXtype", 24, "QEBGridSelect", "", "QEBGridSelect"},
        {"SortOrder", 27, "QEBAscending", "", "QEBAscending"},
        {"CalculationType", 28, "QEBSumValue", "", "QEBSumValue"},
        {"Parttype", 10, "QEBSum", "", "QEBSum"},
        {"Locked", 8, "0", "", "0"},
        {"Locked", 8, "1", "", "1"},
        {"Locked", 8, "-1", "", "1"},
        {"Locked", 8, "", "", "0"},
        {"Locked", 8, "False", "", "0"},
        {"Locked", 8, "True", "", "1"},
        {"Locked", 8, "1", "False", "0"},  // a box toggled off by the grid
        {"IsKey", 32, "0", "True", "1"},
    };
    for (const Case &c : cases) {
        fieldNode(0).setAttribute(c.attribute, c.stored);
        ASSERT_TRUE(g.LoadGrids());
        const int column = c.column;
        if (!c.typed.isEmpty()) fields.setTextMatrix(1, column, c.typed);
        ASSERT_TRUE(g.SaveGrids());
        EXPECT_EQ(fieldNode(0).getAttribute(c.attribute).asString(), c.saved)
            << c.attribute << " " << c.stored.toStdString() << " " << c.typed.toStdString();
    }
}

// The grid finds each row's element by its index, not by its name, so names that repeat or start
// with a digit still reach the right F element.
TEST_F(Grids, FieldsAreFoundByTheirElement)
{
    // Names that start with a digit or repeat would reach another element by name.
    build("2,1月销售,a,a");
    for (int i = 0; i < 4; ++i) fieldNode(i).setAttribute("Caption", QStringLiteral("c%1").arg(i));
    ASSERT_TRUE(g.LoadGrids());
    EXPECT_EQ(column(0), QStringLiteral("2,1月销售,a,a"));
    EXPECT_EQ(column(3), QStringLiteral("c0,c1,c2,c3"));
    for (int r = 1; r <= 4; ++r) fields.setTextMatrix(r, 3, QStringLiteral("new%1").arg(r));
    // The width is typed on row 4 only, so element 3 takes 777 and element 2, its namesake, keeps
    // 2000.
    fields.setTextMatrix(4, 13, "777");
    ASSERT_TRUE(g.SaveGrids());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fieldNode(i).getAttribute("Caption").asString(), QStringLiteral("new%1").arg(i + 1)) << i;
    EXPECT_EQ(fieldNode(2).getAttribute("Width").asString(), QStringLiteral("2000"));
    EXPECT_EQ(fieldNode(3).getAttribute("Width").asString(), QStringLiteral("777"));
    // The caption list is rebuilt from the fields in element order.
    EXPECT_EQ(layerNode().getAttribute("CaptionString").asString(), QStringLiteral("new1,new2,new3,new4"));
}

TEST_F(Grids, CollectLayerStringsAfterAMoveAndASort)
{
    build("a,b,c");
    ASSERT_TRUE(g.LoadGrids());
    fields.setTextMatrix(2, 13, "1500");
    fields.setTextMatrix(1, 16, "2");
    // The first field dragged below the second.
    fields.setRowPosition(1, 2);
    g.CollectLayerStrings();
    EXPECT_EQ(column(0), QStringLiteral("b,a,c"));
    EXPECT_EQ(column(2), QStringLiteral("0,1,2"));
    EXPECT_EQ(layer.TextMatrix(18, 1), QStringLiteral("1,0,2"));
    // The other lists follow the element order.
    EXPECT_EQ(layer.TextMatrix(17, 1), QStringLiteral("2000,1500,2000"));
    EXPECT_EQ(layer.TextMatrix(19, 1), QStringLiteral("2,0,0"));
    EXPECT_EQ(layer.TextMatrix(1, 1), QStringLiteral("a,b,c"));
    EXPECT_EQ(layer.TextMatrix(21, 1), QStringLiteral("1,1,1"));
    EXPECT_EQ(layer.TextMatrix(23, 1), QStringLiteral("1,1,1"));
    ASSERT_TRUE(g.SaveGrids());
    EXPECT_EQ(layerNode().getAttribute("IndexOrderstring").asString(), QStringLiteral("1,0,2"));
    EXPECT_EQ(layerNode().getAttribute("Aligntypestring").asString(), QStringLiteral("Right,Left,Left"));

    // Sorting by the element order makes it the display order.
    ASSERT_TRUE(g.LoadGrids());
    EXPECT_EQ(column(0), QStringLiteral("b,a,c"));
    // Sorting on column 1, the element index, puts rows back in element order, and collecting then
    // writes that as the display order.
    g.sortFieldRows(1);
    g.CollectLayerStrings();
    EXPECT_EQ(column(0), QStringLiteral("a,b,c"));
    EXPECT_EQ(layer.TextMatrix(18, 1), QStringLiteral("0,1,2"));

    // Numbers sort as numbers (2 before 10).
    ASSERT_TRUE(p.Initialize());
    QStringList many;
    for (int i = 0; i < 11; ++i) many << QStringLiteral("f%1").arg(i);
    build(many.join(','));
    ASSERT_TRUE(p.EditLayerProperty(L::l_IndexOrderstring, "10,9,8,7,6,5,4,3,2,1,0"));
    ASSERT_TRUE(g.LoadGrids());
    g.sortFieldRows(1);
    EXPECT_EQ(column(1), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10"));
}

TEST_F(Grids, ALayerWithoutFields)
{
    build("a");
    layerNode().removeChild(fieldNode(0));
    ASSERT_TRUE(p.SetLayer("0"));
    ASSERT_TRUE(g.LoadGrids());
    // With no fields the grid holds only its header row.
    EXPECT_EQ(fields.Rows(), 1);
    layer.setTextMatrix(18, 1, "kept");
    g.CollectLayerStrings();
    // With no rows to rebuild from, CollectLayerStrings leaves the typed display order as it is.
    EXPECT_EQ(layer.TextMatrix(18, 1), QStringLiteral("kept"));
    layer.setTextMatrix(25, 1, "Key");
    EXPECT_TRUE(g.SaveGrids());
    // Layer row 25 is saved to the KeyName attribute even when the layer has no fields.
    EXPECT_EQ(layerNode().getAttribute("KeyName").asString(), QStringLiteral("Key"));
}

// SaveGrids as it ran before the layer lists were kept: the same steps,
// each field edit through the plain rebuild.
bool plainSave(PropSetGrids &g, grid::GridModel &fields, grid::GridModel &layer, L::Tproperty &p)
{
    // Refuses a save when no layer is loaded or the layer grid is short of its rows, as SaveGrids
    // does.
    if (!g.loaded() || layer.Rows() < PropSetGrids::kLayerRows) return false;
    g.CollectLayerStrings();
    // Every layer row from 1 is written before any field, so field edits start from the grid's
    // layer values.
    for (int r = 1; r < PropSetGrids::kLayerRows; ++r)
        if (!p.EditLayerProperty(r, layer.TextMatrix(r, 1))) return false;
    const msxml::NodeList nodes = p.FieldsNodeList();
    for (int r = 1; r < fields.Rows(); ++r) {
        const vb::Variant position = fields.RowData(r);
        // RowData holds the row's element index; a row without one, or an index that no field
        // matches, stops the save.
        if (position.isEmpty() || !p.setCurrentField(nodes.item(position.asLong()))) return false;
        // Columns 0 to 2 are the fixed name, index and position columns, so field properties start
        // at 3; the first member of the returned pair says whether the edit succeeded.
        for (int c = 3; c < PropSetGrids::kFieldCols; ++c)
            if (!L::testing::plainEditFieldProperty(p.FieldNode(), PropSetGrids::fieldColumn(c).property,
                                                    g.saveText(r, c)).first)
                return false;
    }
    // These five layer rows are written again after the fields so the grid's values are the last
    // written, over whatever the field edits left in them.
    for (int r : {L::l_IndexOrderstring, L::l_CaptionString, L::l_CategoryString, L::l_EnableString, L::l_Visible})
        if (!p.EditLayerProperty(r, layer.TextMatrix(r, 1))) return false;
    return true;
}

// Generated layers (fields without a listed attribute, a layer without a
// list, values holding the separator, any display order), cells typed and
// rows dragged: SaveGrids answers and writes what the plain save did, also
// when it stops at a field it cannot write.
TEST(GridsSave, WritesWhatThePlainSaveWrote)
{
    // linked and lists pair by index: each field attribute with the layer list rebuilt from it.
    const QString linked[] = {"Caption", "Width", "Aligntype", "Category", "IsCommon", "UnUse", "UnBind", "Enable"};
    const QString lists[] = {"CaptionString", "WidthString", "Aligntypestring", "CategoryString",
                             "IsCommonString", "UnUseString", "UnBindString", "EnableString"};
    const QString typed[] = {"", ",", "a,b", "900", "x", QStringLiteral("中,文"), "1", "0", "True", "2"};
    int stopped = 0;
    // Sixty fixed seeds keep every generated layer the same from run to run.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        // Gives a number from 0 to n-1.
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        L::Tproperty maker;
        maker.Initialize();
        // Between 1 and 25 fields per layer.
        const int n = 1 + pick(25);
        QStringList names, order;
        for (int i = 0; i < n; ++i) names << QStringLiteral("f%1").arg(i);
        ASSERT_TRUE(maker.Creat("T/" + names.join(','), "Form", "Ocx", "Act"));
        std::vector<int> positions(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) positions[size_t(i)] = i;
        std::shuffle(positions.begin(), positions.end(), random);
        for (int i : positions) order << QString::number(i);
        Node layerNode = maker.Dom().documentElement().selectSingleNode("Property/L");
        layerNode.setAttribute("IndexOrderstring", order.join(','));
        for (Node f : layerNode.selectNodes("F").toVector()) {
            // About one field in 30 loses a linked attribute and about one in 3 gets a typed
            // value, which may hold the list separator.
            if (pick(30) == 0) f.removeAttribute(linked[pick(8)]);
            if (pick(3) == 0) f.setAttribute(linked[pick(8)], typed[pick(10)]);
        }
        // About one layer in 10 loses one of its lists.
        if (pick(10) == 0) layerNode.removeAttribute(lists[pick(8)]);
        // Both sides load this same text, so each starts from an identical document of its own and
        // neither save can affect the other.
        const QString text = maker.Dom().xml();

        struct Side {
            L::Tproperty p;
            grid::GridModel fields, layer;
            PropSetGrids g{fields, layer, p};
        } sides[2];
        for (Side &s : sides) {
            msxml::Document doc = msxml::Document::create();
            ASSERT_TRUE(doc.loadXML(text));
            s.p.setDom(doc);
            ASSERT_TRUE(s.p.SetLayer("0"));
            s.g.InitFieldGrid();
            s.g.InitLayerGrid();
            s.g.InitComboLists();
            ASSERT_TRUE(s.g.LoadGrids()) << seed;
        }
        // Up to 3n-1 edits, each in an editable column of a random row, applied identically to
        // both sides.
        for (int e = pick(3 * n); e > 0; --e) {
            const int r = 1 + pick(n), c = 3 + pick(PropSetGrids::kFieldCols - 3);
            const QString v = typed[pick(10)];
            for (Side &s : sides) s.fields.setTextMatrix(r, c, v);
        }
        if (n > 1 && pick(2) == 0) {
            const int from = 1 + pick(n), to = 1 + pick(n);
            for (Side &s : sides) s.fields.setRowPosition(from, to);
        }
        // Both the answer and the written document must match the plain save, including when the
        // save stops part way through.
        const bool saved = sides[0].g.SaveGrids();
        EXPECT_EQ(saved, plainSave(sides[1].g, sides[1].fields, sides[1].layer, sides[1].p)) << seed;
        EXPECT_EQ(sides[0].p.Dom().xml(), sides[1].p.Dom().xml()) << seed;
        stopped += saved ? 0 : 1;
    }
    // Some layers stop the save part way, most save whole.
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 30);
}

// A save writes each field's attributes and each layer list once: the lists
// are no longer read again from every field for each field written.
TEST(GridsGrowth, ASaveGrowsWithTheFields)
{
    // The objects live behind shared pointers so returning an Input moves only pointers and g's
    // references to p and the two grids stay valid.
    struct Input {
        std::shared_ptr<L::Tproperty> p = std::make_shared<L::Tproperty>();
        std::shared_ptr<grid::GridModel> fields = std::make_shared<grid::GridModel>();
        std::shared_ptr<grid::GridModel> layer = std::make_shared<grid::GridModel>();
        std::shared_ptr<PropSetGrids> g = std::make_shared<PropSetGrids>(*fields, *layer, *p);
    };
    // Builds n fields, loads them and types a width and a caption on every row, so each save has
    // every field to write.
    auto make = [](long long n) {
        Input in;
        QStringList names;
        for (long long i = 0; i < n; ++i) names << QStringLiteral("f%1").arg(i);
        in.p->Initialize();
        in.p->Creat("T/" + names.join(','), "Form", "Ocx", "Act");
        in.p->SetLayer("0");
        in.g->InitFieldGrid();
        in.g->InitLayerGrid();
        in.g->InitComboLists();
        in.g->LoadGrids();
        // Every field's width and caption typed anew.
        for (int r = 1; r < in.fields->Rows(); ++r) {
            in.fields->setTextMatrix(r, 13, "900");
            in.fields->setTextMatrix(r, 3, QStringLiteral("c%1").arg(r));
        }
        return in;
    };
    // Saved again and again, as 保存 pressed again does: the first save in
    // the measured child copies the pages of the input it writes, which
    // costs more than the save's own work and varies from run to run.
    auto work = [](const Input &in) {
        for (int i = 0; i < 4; ++i) {
            const bool saved = in.g->SaveGrids();
            const QString widths = in.p->GetLayerProperty(L::l_Widthstring);
            // A wrong answer fails the measurement rather than passing quickly.
            if (!saved || !widths.startsWith("900,900,") || widths.count(',') != in.fields->Rows() - 2)
                std::_Exit(3);
        }
    };
    qebtest::GrowthOptions options;
    // The measurement stops at 2000 fields.
    options.maxN = 2000;
    const auto measure = qebtest::forkedGrowth<Input>(make, work);
    qebtest::Growth g = qebtest::measureGrowth("property dialog: SaveGrids of n fields", measure, 2000, options);
    // A burst of other work on the machine can hold one measurement up past
    // the bound; work on a pair of counts fails the second as well.
    if (!g.ok)
        g = qebtest::measureGrowth("property dialog: SaveGrids of n fields (measured again)", measure, 2000, options);
    EXPECT_TRUE(g.ok) << g.report;
}
