// Property sets: building sets from layer strings, the cursor over sets,
// layers and fields, the attributes with their defaults and order, editing
// lists over the fields, filters, the property file and the property dialog
// (through a stand-in that records what it was given).
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/PropSetDialog.h"
#include "xml_model/Registration.h"
#include "xml_model/Tproperty.h"
#include "xml_model/XmlFrame.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lxdom::Tproperty;
using msxml::Node;
namespace L = lxdom;

namespace {

class Property : public ::testing::Test {
protected:
    Tproperty p;
    void SetUp() override { ASSERT_TRUE(p.Initialize()); }
    Node root() const { return p.Dom().documentElement(); }
    // The "N" of every layer of the current set's chain, joined by ",".
    static QString chain(Node n)
    {
        QStringList names;
        while ((n = n.selectSingleNode("L")))
            names << n.getAttribute("N").asString();
        return names.join(',');
    }
    // The names of the nodes of a list as "L:name" / "F:name".
    static QString names(const msxml::NodeList &list)
    {
        QStringList out;
        for (const Node &n : list.toVector())
            out << n.nodeName() + ':' + n.getAttribute("N").asString();
        return out.join(',');
    }
    // Unlike the unit tests, this keeps the first line whole, label included.
    QString errorProc() const { return p.ErrValue().section(QChar(13), 0, 0); }
    // Head (Code, Title) over Detail (Item, Qty, Price).
    void twoLayers(const QString &form = "Form")
    {
        // Layers are separated by "|", and each layer is "name/field,field,…", so this builds Head
        // above Detail.
        ASSERT_TRUE(p.Creat("Head/Code,Title|Detail/Item,Qty,Price", form, "Grid", "Show"));
    }
};

QString layerString(int layers)
{
    // For 2 this produces "T0/a0,b0|T1/a1,b1".
    QStringList specs;
    for (int i = 0; i < layers; ++i)
        specs << QStringLiteral("T%1/a%1,b%1").arg(i);
    return specs.join('|');
}

}  // namespace

TEST_F(Property, CreatBuildsAtMostTenLayers)
{
    struct Case {
        int specs;
        int layers;
    } cases[] = {{1, 1}, {2, 2}, {10, 10}, {11, 10}, {12, 10}};
    // Initialize is called again for each case, so every case starts from an empty document.
    for (const Case &c : cases) {
        ASSERT_TRUE(p.Initialize());
        // Specs past the tenth are dropped without failing, so 11 or 12 specs still return true
        // and build T0 to T9.
        EXPECT_TRUE(p.Creat(layerString(c.specs), "F", "O", "A")) << c.specs;
        QStringList expected;
        for (int i = 0; i < c.layers; ++i)
            expected << QStringLiteral("T%1").arg(i);
        EXPECT_EQ(chain(root().firstChild()), expected.join(',')) << c.specs;
        // The cursor ends on the last layer built, on its first field.
        EXPECT_EQ(p.LayerName(), expected.last()) << c.specs;
        EXPECT_EQ(p.FieldName(), QStringLiteral("a%1").arg(c.layers - 1)) << c.specs;
        EXPECT_EQ(root().selectNodes("//L").length(), c.layers);
    }
}

TEST_F(Property, CreatWritesTheSetAndItsKeys)
{
    p.setName("名");
    p.setCaption("标题");
    twoLayers();
    // The set element's attributes come in the order N, Caption, ActionString, FormName, OcxName.
    // N and Caption are taken from setName and setCaption called before Creat.
    EXPECT_EQ(root().firstChild().xml().section('>', 0, 0),
              QStringLiteral("<Property N=\"名\" Caption=\"标题\" ActionString=\"Show\" FormName=\"Form\" OcxName=\"Grid\""));
    EXPECT_EQ(p.FormName() + '|' + p.OcxName() + '|' + p.ActionString(), QStringLiteral("Form|Grid|Show"));
    // The cursor is on Detail, the last layer built, so the field count is 3.
    EXPECT_EQ(p.FieldCount(), 3);
    EXPECT_EQ(p.LayerPropertyCount(), 26);
    EXPECT_EQ(p.FieldPropertyCount(), 35);
    EXPECT_EQ(p.LayerDepth(), 0);
    EXPECT_EQ(names(p.FieldsNodeList()), QStringLiteral("F:Item,F:Qty,F:Price"));
    // Index 0 selects Head, whose only child record is Detail.
    ASSERT_TRUE(p.SetLayer("0"));
    EXPECT_EQ(names(p.ChildRecordNodeList()), QStringLiteral("L:Detail"));
    EXPECT_EQ(p.ErrValue(), QString());

    // Two sets with the same keys: both are kept, the first is found.
    ASSERT_TRUE(p.Creat("Other/x", "Form", "Grid", "Show"));
    // Body is the list of set elements, so two Creat calls give two entries.
    EXPECT_EQ(p.Body().length(), 2);
    ASSERT_TRUE(p.SetProperty("Form", "Grid", "Show"));
    EXPECT_EQ(p.LayerName(), QStringLiteral("Head"));
    EXPECT_EQ(names(p.GetProperty("Form", "Grid", "Show")), QStringLiteral("L:Head"));
}

TEST_F(Property, CreatEdgeCases)
{
    // An empty layer string returns true and adds no set.
    EXPECT_TRUE(p.Creat("", "F", "O", "A"));
    EXPECT_EQ(p.Body().length(), 0) << "an empty layer string changes nothing";

    // A layer entry without "/" stops Creat: the set stays, without layers,
    // and stands as the current layer.
    p.setName("SetName");
    // The failure returns false but records no error.
    EXPECT_FALSE(p.Creat("NoSlash", "F", "O", "A"));
    EXPECT_EQ(p.ErrValue(), QString());
    EXPECT_EQ(p.Body().length(), 1);
    EXPECT_EQ(p.LayerName(), QStringLiteral("SetName"));
    EXPECT_EQ(p.FieldCount(), 0);
    EXPECT_FALSE(p.FieldNode());

    // Layers before the bad entry stay.
    EXPECT_FALSE(p.Creat("A/x|bad|C/z", "F", "O", "B"));
    EXPECT_EQ(chain(root().lastChild()), QStringLiteral("A"));

    // An empty field part: a layer without fields; blanks stay in names.
    EXPECT_TRUE(p.Creat(" Sp / a b ,c|E/", "F", "O", "C"));
    EXPECT_EQ(p.LayerName(), QStringLiteral("E"));
    EXPECT_EQ(p.FieldCount(), 0);
    EXPECT_EQ(p.GetLayerProperty(L::l_FieldCount), QStringLiteral("0"));
    for (int t : {L::l_CategoryString, L::l_Widthstring, L::l_IndexOrderstring, L::l_Aligntypestring,
                  L::l_UnBindString, L::l_UnUseString, L::l_VisibleString, L::l_EnableString})
        EXPECT_EQ(p.GetLayerProperty(t), QString()) << t;
    ASSERT_TRUE(p.SetLayer(" Sp ", L::ByName));
    EXPECT_EQ(p.FieldName(), QStringLiteral(" a b "));

    Tproperty fresh;
    // Without Initialize, Creat fails with error 900001, six digits, unlike the unit's 90001.
    EXPECT_FALSE(fresh.Creat("A/x", "F", "O", "A"));
    EXPECT_EQ(fresh.ErrValue(), L::ErrorDetailText("Creat", 900001, "没有初始化!请先调用[Initlaize]方法进行初始化"));
}

TEST_F(Property, EveryLayerAttributeInOrderWithItsDefault)
{
    // Each default list has one entry per field: for Code,Title the widths are "2000,2000" and the
    // index order is "0,1".
    ASSERT_TRUE(p.Creat("Head/Code,Title", "F", "O", "A"));
    struct Case {
        int t;
        const char *name;
        QString value;
    } cases[] = {
        {L::l_Name, "N", "Head"},
        {L::l_CaptionString, "CaptionString", "Code,Title"},
        {L::l_CategoryString, "CategoryString", "—,—"},
        {L::l_ShowFixCount, "ShowFixCount", "0"},
        {L::l_IcoID, "IcoID", "0"},
        {L::l_Visible, "Visible", "1"},
        {L::l_FieldCount, "FieldCount", "2"},
        {L::l_BackColor, "BackColor", ""},
        {L::l_RowPartString, "RowPartString", ""},
        {L::l_ColPartString, "ColPartString", ""},
        {L::l_SumString, "SumString", ""},
        {L::l_ColFixCount, "ColFixCount", "0"},
        {L::l_RowFixCount, "RowFixCount", "0"},
        {L::l_GridView, "GridView", "QEBNormalView"},
        {L::l_GridStyle, "GridStyle", ""},
        {L::l_ActionString, "ActionString", "0"},
        {L::l_DefaultFieldWidth, "DefaultFieldWidth", "2000"},
        {L::l_Widthstring, "WidthString", "2000,2000"},
        {L::l_IndexOrderstring, "IndexOrderstring", "0,1"},
        {L::l_Aligntypestring, "Aligntypestring", "0,0"},
        {L::l_IsCommonString, "IsCommonString", ""},
        {L::l_UnBindString, "UnBindString", "0,0"},
        {L::l_UnUseString, "UnUseString", "0,0"},
        {L::l_VisibleString, "VisibleString", "1,1"},
        {L::l_EnableString, "EnableString", "1,1"},
        {L::l_KeyName, "KeyName", ""},
        {L::l_MaskKeyName, "MaskKeyName", ""},
    };
    // Item 0 is the "L" attribute, so the attribute for constant t sits at item t+1. That is 27
    // named attributes plus "L", 28 in all.
    const Node layer = root().selectSingleNode("Property/L");
    EXPECT_EQ(layer.attributes().item(0).nodeName(), QStringLiteral("L"));
    for (const Case &c : cases) {
        EXPECT_EQ(p.GetLayerProperty(c.t), c.value) << c.name;
        EXPECT_EQ(layer.attributes().item(c.t + 1).nodeName(), QString::fromUtf8(c.name)) << c.t;
    }
    EXPECT_EQ(layer.attributes().length(), 28);
    EXPECT_EQ(p.ErrValue(), QString());
}

TEST_F(Property, EveryFieldAttributeInOrderWithItsDefault)
{
    ASSERT_TRUE(p.Creat("Head/Code,Title", "F", "O", "A"));
    // Title is the second field, so its IndexOrder is "1". Its Caption defaults to its name.
    ASSERT_TRUE(p.SetField("Title"));
    struct Case {
        int t;
        const char *name;
        QString value;
    } cases[] = {
        {L::f_Name, "N", "Title"},
        {L::f_Caption, "Caption", "Title"},
        {L::f_DefaultValue, "DefaultValue", "0"},
        {L::f_Formatstring, "Formatstring", ""},
        {L::f_Formattype, "Formattype", "QEBNoFormat"},
        {L::f_Limitstring, "Limitstring", ""},
        {L::f_Locked, "Locked", "0"},
        {L::f_MaskKeyName, "MaskKeyName", ""},
        {L::f_Parttype, "Parttype", "QEBNOPart"},
        {L::f_ToolTipText, "ToolTipText", ""},
        {L::f_Visible, "Visible", "1"},
        {L::f_Width, "Width", "2000"},
        {L::f_Left, "Left", "0"},
        {L::f_Top, "Top", "0"},
        {L::f_Aligntype, "Aligntype", "Left"},
        {L::f_Category, "Category", "—"},
        {L::f_FontName, "FontName", "宋体"},
        {L::f_Fontcolor, "Fontcolor", "5345453"},
        {L::f_FontSize, "FontSize", "9"},
        {L::f_FontStyle, "FontStyle", "B"},
        {L::f_ListKeyName, "ListKeyName", ""},
        {L::f_PropertyType, "PropertyType", "QEBNormalText"},
        {L::f_ActiveXtype, "ActiveXtype", "QEBTextBox"},
        {L::f_ShowState, "ShowState", "0"},
        {L::f_IcoID, "IcoID", "0"},
        {L::f_SortOrder, "SortOrder", "QEBNoOrder"},
        {L::f_CalculationType, "CalculationType", "QEBNonValue"},
        {L::f_ExcludeString, "ExcludeString", ""},
        {L::f_ColPart, "ColPart", ""},
        {L::f_RowPart, "RowPart", ""},
        {L::f_IsKey, "IsKey", "0"},
        {L::f_IsCommon, "IsCommon", "0"},
        {L::f_UnUse, "UnUse", "0"},
        {L::f_UnBind, "UnBind", "1"},
        {L::f_Enable, "Enable", "1"},
        {L::f_IndexOrder, "IndexOrder", "1"},  // the field's position
    };
    const Node field = p.FieldNode();
    for (const Case &c : cases) {
        EXPECT_EQ(p.GetFieldProperty(c.t), c.value) << c.name;
        EXPECT_EQ(p.ErrValue(), QString()) << c.name;
        // No "LockType": the attributes after it move up one place.
        EXPECT_EQ(field.attributes().item(c.t < L::f_LockType ? c.t : c.t - 1).nodeName(), QString::fromUtf8(c.name));
    }
    // Without LockType, a field has 36 attributes.
    EXPECT_EQ(field.attributes().length(), 36);
}

TEST_F(Property, ReadingOutOfRangeOrMissingAttributes)
{
    struct Case {
        const char *what;
        bool layer;
        int t;
    } cases[] = {
        {"layer -1", true, -1}, {"layer 27", true, 27}, {"field -1", false, -1},
        {"field 37", false, 37}, {"field LockType", false, L::f_LockType},
    };
    // Indexes -1 and 27 for a layer, and -1, 37 and the absent LockType for a field, all read as
    // empty strings and record a failure under the matching procedure.
    ASSERT_TRUE(p.Creat("Head/Code", "F", "O", "A"));
    for (const Case &c : cases) {
        EXPECT_EQ(c.layer ? p.GetLayerProperty(c.t) : p.GetFieldProperty(c.t), QString()) << c.what;
        EXPECT_EQ(errorProc(), QStringLiteral("错误过程:") + (c.layer ? "GetLayerProperty" : "GetFieldProperty"))
            << c.what;
    }
    // Without a cursor there is nothing to read, and no failure.
    ASSERT_FALSE(p.SetField("Nope"));
    EXPECT_EQ(p.GetFieldProperty(L::f_Name), QString());
    EXPECT_EQ(p.ErrValue(), QString());
    EXPECT_FALSE(p.EditFieldProperty(L::f_Caption, "x"));
}

TEST_F(Property, SetLayerByIndexAndByName)
{
    twoLayers("A");
    twoLayers("B");
    struct Case {
        QString name;
        L::QEBByWhat by;
        bool found;
        QString layer, field;
    } cases[] = {
        {"0", L::ByIndex, true, "Head", "Code"},
        {"1", L::ByIndex, true, "Detail", "Item"},
        {"2", L::ByIndex, false, "", ""},
        {"Detail", L::ByName, true, "Detail", "Item"},
        {"Head", L::ByName, true, "Head", "Code"},
        {"Head", L::ByIndex, false, "", ""},
        {"1", L::ByName, false, "", ""},
        {"Head'", L::ByName, false, "", ""},
    };
    for (const Case &c : cases) {
        // Each case selects set B again first, because a failed SetLayer clears both the layer and
        // the field names.
        ASSERT_TRUE(p.SetProperty("B", "Grid", "Show"));
        // ByIndex takes only numbers and ByName takes only names, so "Head" by index and "1" by
        // name both fail. A quote in the name simply finds nothing, and no error is recorded.
        EXPECT_EQ(p.SetLayer(c.name, c.by), c.found) << c.name.toStdString();
        EXPECT_EQ(p.LayerName() + '/' + p.FieldName(), c.layer + '/' + c.field) << c.name.toStdString();
        EXPECT_EQ(p.ErrValue(), QString());
    }
    ASSERT_TRUE(p.SetLayer("1"));
    // From a field, the parents are Detail, Head and then set B, the root's last child.
    EXPECT_EQ(p.FieldsNodeList().item(0).parentNode().parentNode().parentNode(), root().lastChild())
        << "the layer of the current set";
    ASSERT_TRUE(p.DelProperty("A", "Grid", "Show"));
    ASSERT_TRUE(p.DelProperty("B", "Grid", "Show"));
    // With both sets deleted there is no current set, so SetLayer fails.
    EXPECT_FALSE(p.SetLayer("0")) << "no current set";
}

TEST_F(Property, SetFieldByNameAndByPosition)
{
    twoLayers();
    struct Case {
        QString layer, text;
        bool result;
        QString field;  // "-" for none
        bool error;
    } cases[] = {
        {"0", "Title", true, "F:Title", false},
        {"0", "Nope", false, "-", false},
        {"0", "1", true, "F:Title", false},
        {"0", "2", true, "L:Detail", false},  // the field count selects the next layer
        {"0", "3", true, "-", false},
        {"1", "2", true, "F:Price", false},
        {"1", "3", true, "-", false},         // the last layer has no next layer
        {"1", "01", true, "F:Qty", false},
        {"1", "1x", false, "F:Item", true},   // starts with a digit but is no number
        {"1", "", false, "F:Item", false},
        {"1", "Qty", true, "F:Qty", false},
    };
    // SetLayer puts the cursor on the layer's first field, so the "1x" case keeps Item. A failed
    // lookup by name such as "Nope" clears the field instead.
    for (const Case &c : cases) {
        ASSERT_TRUE(p.SetLayer(c.layer));
        // A digit string is a position, and "01" parses as 1. The position equal to the field
        // count selects the child layer. Any later position returns true with no node.
        EXPECT_EQ(p.SetField(c.text), c.result) << c.text.toStdString();
        const Node f = p.FieldNode();
        EXPECT_EQ(f ? f.nodeName() + ':' + f.getAttribute("N").asString() : QString("-"), c.field) << c.text.toStdString();
        EXPECT_EQ(errorProc(), c.error ? QStringLiteral("错误过程:SetField") : QString()) << c.text.toStdString();
    }
    ASSERT_TRUE(p.SetLayer("0"));
    ASSERT_TRUE(p.SetField("2"));
    EXPECT_EQ(p.FieldName(), QStringLiteral("Detail"));
    // With the child layer Detail as the current field, the field property count is 27.
    EXPECT_EQ(p.FieldPropertyCount(), 27) << "a layer's attributes but one";
}

TEST_F(Property, FiltersSpanTheWholeDocument)
{
    // With no current set, the layer filter returns false and FilterDom stays null.
    EXPECT_FALSE(p.ApplyFilterByLayer("0")) << "no current set";
    EXPECT_FALSE(p.FilterDom());
    // The names keep their quote characters; "it's,a\"b" becomes the two fields it's and a"b.
    ASSERT_TRUE(p.Creat("H/it's,a\"b|D/x", "F1", "O", "A"));
    ASSERT_TRUE(p.Creat("H2/x,y|D2/it's|E2/z", "F2", "O", "A"));
    struct Case {
        bool byLayer;
        QString arg;
        bool result;
        QString found;
    } cases[] = {
        {true, "1", true, "L:D,L:D2"},
        {true, "2", true, "L:E2"},
        {true, "7", true, ""},
        {true, "'1'", true, ""},
        {false, "x", true, "F:x,F:x"},
        {false, "it's,z", true, "F:it's,F:it's,F:z"},
        {false, "a\"b", true, "F:a\"b"},
        {false, "none", false, ""},
    };
    for (const Case &c : cases) {
        // Filters search every set. A layer filter by index "1" finds D in the first set and D2 in
        // the second. "7" and a quoted index succeed with nothing found. The field filter takes a
        // comma list of names and returns false only when no name is found anywhere.
        EXPECT_EQ(c.byLayer ? p.ApplyFilterByLayer(c.arg) : p.ApplyFilterByFields(c.arg), c.result) << c.arg.toStdString();
        EXPECT_EQ(names(p.FilterDom()), c.found) << c.arg.toStdString();
        EXPECT_EQ(p.ErrValue(), QString()) << c.arg.toStdString();
    }
    // An empty field list fails and records an error, unlike a list that merely finds nothing.
    EXPECT_FALSE(p.ApplyFilterByFields(""));
    EXPECT_EQ(errorProc(), QStringLiteral("错误过程:ApplyFilterByFields"));
}

TEST_F(Property, EditLayerListsSpreadAndTrim)
{
    ASSERT_TRUE(p.Creat("Three/a,b,c|Two/d,e", "F", "O", "A"));
    auto fields = [&](const QString &attr) {
        QStringList v;
        for (const Node &f : p.FieldsNodeList().toVector())
            v << f.getAttribute(attr).asString();
        return v.join(',');
    };
    struct Case {
        QString layer;
        int t;
        QString value;
        QString layerAfter;   // the layer attribute afterwards
        QString fieldAttr;
        QString fieldsAfter;  // that attribute over the layer's fields
        bool error;
    } cases[] = {
        {"0", L::l_Widthstring, "1000,1500,800", "1000,1500,800", "Width", "1000,1500,800", false},
        {"0", L::l_CaptionString, "甲,乙", "甲,乙", "Caption", "甲,乙,c", false},
        {"0", L::l_CategoryString, "x,y,z,w", "x,y,z,w", "Category", "x,y,z", false},  // spread keeps extras
        {"0", L::l_VisibleString, "0", "0", "Visible", "0,1,1", false},
        {"0", L::l_Aligntypestring, "Right,Center", "Right,Center", "Aligntype", "Right,Center,Left", false},
        {"0", L::l_IsCommonString, "1,1,1", "1,1,1", "IsCommon", "1,1,1", false},
        {"1", L::l_UnBindString, "1,0,1", "1,0", "UnBind", "1,0", false},  // trimmed to the field count
        {"1", L::l_UnUseString, "1", "1", "UnUse", "1,0", false},
        {"1", L::l_UnUseString, "", "1", "UnUse", "1,0", true},           // an empty trimmed list fails
        {"1", L::l_EnableString, "0,0", "0,0", "Enable", "1,1", false},     // no link this way
        {"1", L::l_IndexOrderstring, "1,0", "1,0", "IndexOrder", "0,1", false},
        {"1", L::l_Name, "Renamed", "Two", "N", "d,e", false},            // the name cannot be edited
        {"1", 27, "x", "Two", "N", "d,e", false},
        {"1", L::l_GridStyle, "QEBLightStyle", "QEBLightStyle", "N", "d,e", false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(p.SetLayer(c.layer));
        EXPECT_TRUE(p.EditLayerProperty(c.t, c.value)) << c.t << ' ' << c.value.toStdString();
        EXPECT_EQ(errorProc(), c.error ? QStringLiteral("错误过程:CallByEditLayerProperty") : QString()) << c.t;
        // Index 27 is past the last layer attribute, so that case reads the name, which the edit
        // left as "Two".
        EXPECT_EQ(p.GetLayerProperty(c.t <= L::l_MaskKeyName ? c.t : L::l_Name), c.layerAfter) << c.t;
        EXPECT_EQ(fields(c.fieldAttr), c.fieldsAfter) << c.t << ' ' << c.value.toStdString();
    }
    // A layer without fields keeps the first entry of a trimmed list.
    ASSERT_TRUE(p.Creat("Empty/", "F", "O", "B"));
    // With zero fields the list is cut to its first entry, "1".
    EXPECT_TRUE(p.EditLayerProperty(L::l_UnBindString, "1,0"));
    EXPECT_EQ(p.GetLayerProperty(L::l_UnBindString), QStringLiteral("1"));
    // A field without the linked attribute: the failure is recorded and what
    // was written before it stays.
    ASSERT_TRUE(p.Creat("Odd/a,b", "F", "O", "C"));
    // With Width removed from the second field, the spread writes the first field and then fails.
    // Its "1" stays, the missing attribute reads as empty, and the layer list keeps "2000,2000".
    p.FieldsNodeList().item(1).removeAttribute("Width");
    EXPECT_TRUE(p.EditLayerProperty(L::l_Widthstring, "1,2"));
    EXPECT_EQ(errorProc(), QStringLiteral("错误过程:CallByEditLayerProperty"));
    EXPECT_EQ(fields("Width"), QStringLiteral("1,"));
    EXPECT_EQ(p.GetLayerProperty(L::l_Widthstring), QStringLiteral("2000,2000"));
}

TEST_F(Property, EditFieldRebuildsTheLinkedLayerList)
{
    ASSERT_TRUE(p.Creat("Three/a,b,c", "F", "O", "A"));
    struct Case {
        int t;
        QString value;
        int layerT;        // the linked layer list, or -1
        QString layerAfter;
    } cases[] = {
        {L::f_UnUse, "1", L::l_UnUseString, "0,1,0"},
        {L::f_UnBind, "0", L::l_UnBindString, "1,0,1"},
        {L::f_Caption, "乙", L::l_CaptionString, "a,乙,c"},
        {L::f_Width, "900", L::l_Widthstring, "2000,900,2000"},
        {L::f_Aligntype, "Center", L::l_Aligntypestring, "Left,Center,Left"},
        {L::f_Category, "类", L::l_CategoryString, "—,类,—"},
        {L::f_IsCommon, "1", L::l_IsCommonString, "0,1,0"},
        {L::f_Enable, "0", L::l_EnableString, "1,0,1"},
        {L::f_Visible, "0", L::l_VisibleString, "1,1,1"},  // no link: the list stays
        {L::f_FontName, "黑体", -1, ""},
    };
    for (const Case &c : cases) {
        // The same field is edited in every case. Each linked list is rebuilt from that attribute
        // over all three fields, so only the middle entry changes, for example "2000,900,2000".
        ASSERT_TRUE(p.SetField("1"));
        EXPECT_TRUE(p.EditFieldProperty(c.t, c.value)) << c.t;
        EXPECT_EQ(p.GetFieldProperty(c.t), c.value) << c.t;
        if (c.layerT >= 0) {
            EXPECT_EQ(p.GetLayerProperty(c.layerT), c.layerAfter) << c.t;
        }
        EXPECT_EQ(p.ErrValue(), QString()) << c.t;
    }
    // Editing the name, or index 40, returns true and changes nothing; the field is still b.
    EXPECT_TRUE(p.EditFieldProperty(L::f_Name, "x"));
    EXPECT_TRUE(p.EditFieldProperty(40, "x"));
    EXPECT_EQ(p.FieldName(), QStringLiteral("b"));
    EXPECT_FALSE(p.EditFieldProperty(L::f_LockType, "1")) << "fields built here have no LockType";
    EXPECT_EQ(errorProc(), QStringLiteral("错误过程:EditFieldProperty"));
}

TEST_F(Property, SelectingDeletingAndAddingSets)
{
    // Three sets are made with forms A, B and C and identical Ocx and action keys.
    for (const QString form : {"A", "B", "C"})
        ASSERT_TRUE(p.Creat(form + "L/x", form, "O", "act"));
    EXPECT_TRUE(p.SetProperty("B", "O", "act"));
    EXPECT_EQ(p.LayerName(), QStringLiteral("BL"));
    // All three keys must match. A trailing quote matches nothing, and the current set is cleared,
    // so FormName and LayerName are empty.
    EXPECT_FALSE(p.SetProperty("B", "O", "act'"));
    EXPECT_EQ(p.FormName(), QString()) << "nothing matched: no current set";
    EXPECT_EQ(p.LayerName(), QString());
    // Keys that match no set return a null list.
    EXPECT_FALSE(p.GetProperty("Z", "O", "act"));

    // Deleting another set leaves the cursor; deleting the current one moves
    // it to the next, or from the last to the first.
    ASSERT_TRUE(p.SetProperty("C", "O", "act"));
    EXPECT_TRUE(p.DelProperty("A", "O", "act"));
    EXPECT_EQ(p.FormName(), QStringLiteral("C"));
    EXPECT_TRUE(p.DelProperty("C", "O", "act"));
    EXPECT_EQ(p.FormName(), QStringLiteral("B"));
    EXPECT_TRUE(p.DelProperty("B", "O", "act"));
    EXPECT_EQ(p.FormName() + p.LayerName(), QString());
    // Deleting a set that no longer exists returns false but records no error.
    EXPECT_FALSE(p.DelProperty("B", "O", "act"));
    EXPECT_EQ(p.ErrValue(), QString());

    // AddProperty moves the nodes of another instance's document.
    Tproperty other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.Creat("X/x", "X", "O", "act"));
    ASSERT_TRUE(other.Creat("Y/y", "Y", "O", "act"));
    // Adding the instance's own body is refused. Adding another instance's body moves its nodes
    // and leaves that body empty.
    EXPECT_FALSE(p.AddProperty(p.Body()));
    EXPECT_TRUE(p.AddProperty(other.Body()));
    EXPECT_EQ(other.Body().length(), 0);
    // These sets were made without setName, so their N is empty.
    EXPECT_EQ(names(p.Body()), QStringLiteral("Property:,Property:"));
    EXPECT_TRUE(p.SetProperty("Y", "O", "act"));
}

TEST_F(Property, AdoptingDocumentsAndReplacingTheBody)
{
    twoLayers("A");
    twoLayers("B");
    Tproperty q;
    // Adopting a document makes the first set current, with its first layer and first field.
    q.setDom(p.Dom());
    EXPECT_EQ(q.FormName(), QStringLiteral("A")) << "the first set becomes current";
    EXPECT_EQ(q.LayerName() + '/' + q.FieldName(), QStringLiteral("Head/Code"));
    EXPECT_EQ(q.ErrValue(), QString());

    msxml::Document empty = msxml::Document::create();
    // A document with no root element records a failure under "Let Dom".
    q.setDom(empty);
    EXPECT_EQ(q.ErrValue().section(QChar(13), 0, 0), QStringLiteral("错误过程:Let Dom"));
    EXPECT_EQ(q.Dom(), empty) << "the document is stored all the same";

    // Body let: copies replace all sets; the cursor stays on the old nodes,
    // which keep their attributes.
    ASSERT_TRUE(p.SetProperty("B", "Grid", "Show"));
    const Node oldSet = root().lastChild();
    // Here the list holds the Head layer of set B, so the new body contains that copy alone. The
    // old set is detached from the root, but the cursor still reads B from it.
    p.setBody(p.GetProperty("B", "Grid", "Show"));
    EXPECT_EQ(names(p.Body()), QStringLiteral("L:Head"));
    EXPECT_EQ(p.FormName(), QStringLiteral("B"));
    EXPECT_FALSE(oldSet.parentNode().parentNode());
    // A new set goes into the new root, next to the copied Head.
    ASSERT_TRUE(p.Creat("N/n", "N", "O", "A"));
    EXPECT_EQ(root().childNodes().length(), 2) << "new sets go into the new root";
}

TEST_F(Property, NameCaptionAndActionWriteTheCurrentSet)
{
    // With no set, the caption is kept on the instance.
    p.setCaption("before");
    EXPECT_EQ(p.Caption(), QStringLiteral("before")) << "stored without a set";
    twoLayers();
    // Each setter writes the matching attribute of the current set.
    p.setName("新名");
    p.setCaption("新标题");
    p.setActionString("Edit");
    Node set = root().firstChild();
    EXPECT_EQ(set.getAttribute("N").asString() + set.getAttribute("Caption").asString()
                  + set.getAttribute("ActionString").asString(),
              QStringLiteral("新名新标题Edit"));
    // Once the Caption attribute is gone, setCaption raises ObjectVariableNotSet. The new value is
    // still stored, so Caption returns "x".
    set.removeAttribute("Caption");
    EXPECT_EQ(errorOf([&] { p.setCaption("x"); }), vb::err::ObjectVariableNotSet);
    EXPECT_EQ(p.Caption(), QStringLiteral("x"));
}

namespace {

class PropertyFile : public Property {
protected:
    // The temporary directory is removed with the fixture. The file name uses non-ASCII
    // characters.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("属性.xml"); }
    QByteArray bytes() const
    {
        return qebtest::fileBytes(path());
    }
    void write(const QByteArray &b)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // The keys of the sets in the file, "Form/Ocx/Action" joined by ",".
    QString fileSets() const
    {
        msxml::Document d = msxml::Document::create();
        if (!d.load(path()))
            return "unreadable";
        QStringList keys;
        for (const Node &s : d.documentElement().childNodes().toVector())
            keys << s.getAttribute("FormName").asString() + '/' + s.getAttribute("OcxName").asString() + '/'
                    + s.getAttribute("ActionString").asString() + '/' + chain(s);
        return keys.join(',');
    }
};

}  // namespace

TEST_F(PropertyFile, SaveAndReadNeedAFileName)
{
    twoLayers();
    // With no SaveFileName both calls fail, with numbers 900009 and 900010, and the cursor stays
    // on Detail, the last layer built.
    EXPECT_FALSE(p.Save2File("Form", "Grid", "Show"));
    EXPECT_EQ(p.ErrValue(), L::ErrorDetailText("Save2File", 900009, "没有指定保存文件名称!"));
    EXPECT_FALSE(p.ReadFromFile("Form", "Grid", "Show"));
    EXPECT_EQ(p.ErrValue(), L::ErrorDetailText("ReadFromFile", 900010, "没有指定读入文件名称!"));
    EXPECT_EQ(p.LayerName(), QStringLiteral("Detail")) << "the instance is unchanged";
}

TEST_F(PropertyFile, SavingKeepsTheOtherFormsSets)
{
    p.setSaveFileName(path());
    twoLayers("A");
    twoLayers("B");
    // A missing file receives the whole document.
    ASSERT_TRUE(p.Save2File("A", "Grid", "Show"));
    EXPECT_EQ(fileSets(), QStringLiteral("A/Grid/Show/Head,Detail,B/Grid/Show/Head,Detail"));
    EXPECT_TRUE(bytes().startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));

    // The first set replaces the file's set with the keys, at the end; other
    // sets keep their order.
    Tproperty q;
    ASSERT_TRUE(q.Initialize());
    q.setSaveFileName(path());
    ASSERT_TRUE(q.Creat("New/n", "A", "Grid", "Show"));
    ASSERT_TRUE(q.Save2File("A", "Grid", "Show"));
    // A second save with the same keys replaces that set again, so the file is the same as after
    // one save.
    ASSERT_TRUE(q.Save2File("A", "Grid", "Show"));
    EXPECT_EQ(fileSets(), QStringLiteral("B/Grid/Show/Head,Detail,A/Grid/Show/New"));
    // Keys that match nothing remove nothing.
    ASSERT_TRUE(q.Save2File("Z", "Grid", "Show"));
    EXPECT_EQ(fileSets(), QStringLiteral("B/Grid/Show/Head,Detail,A/Grid/Show/New,A/Grid/Show/New"));
    EXPECT_EQ(q.Body().length(), 1) << "the instance keeps its set";
}

TEST_F(PropertyFile, ADamagedFileIsKept)
{
    struct Case {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"bad XML", "<Propertybody><Property FormName=\"A\"></Propertybody>"},
        {"bad bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Propertybody N=\"\xff\xfe\"/>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"bogus\"?><Propertybody/>"},
        {"empty", ""},
    };
    twoLayers();
    p.setSaveFileName(path());
    // For each damaged content both calls fail under their own procedure, the file bytes stay the
    // same, and the cursor is unchanged.
    for (const Case &c : cases) {
        write(c.content);
        EXPECT_FALSE(p.Save2File("Form", "Grid", "Show")) << c.what;
        EXPECT_EQ(errorProc(), QStringLiteral("错误过程:Save2File")) << c.what;
        EXPECT_EQ(bytes(), c.content) << c.what;
        EXPECT_FALSE(p.ReadFromFile("Form", "Grid", "Show")) << c.what;
        EXPECT_EQ(errorProc(), QStringLiteral("错误过程:ReadFromFile")) << c.what;
        EXPECT_EQ(p.LayerName(), QStringLiteral("Detail")) << c.what;
    }
    ASSERT_TRUE(QFile::remove(path()));
    // Reading a missing file also fails and records an error.
    EXPECT_FALSE(p.ReadFromFile("Form", "Grid", "Show")) << "missing file";
    EXPECT_EQ(errorProc(), QStringLiteral("错误过程:ReadFromFile"));
}

TEST_F(PropertyFile, ReadingTakesOneSet)
{
    p.setSaveFileName(path());
    twoLayers("A");
    twoLayers("B");
    ASSERT_TRUE(p.Save2File("A", "Grid", "Show"));

    Tproperty q;
    q.setSaveFileName(path());
    // The instance was never initialized. Keys missing from the file leave it without a document
    // and record no error.
    EXPECT_FALSE(q.ReadFromFile("Z", "Grid", "Show"));
    EXPECT_FALSE(q.Dom()) << "keys not in the file change nothing";
    EXPECT_EQ(q.ErrValue(), QString());
    // The matching set becomes the only entry of the body. It has to be selected with SetProperty
    // before its layers can be read.
    ASSERT_TRUE(q.ReadFromFile("B", "Grid", "Show"));
    EXPECT_EQ(q.Body().length(), 1);
    EXPECT_EQ(q.FormName(), QString()) << "the set read is not selected";
    ASSERT_TRUE(q.SetProperty("B", "Grid", "Show"));
    EXPECT_EQ(q.LayerName() + '/' + q.FieldName(), QStringLiteral("Head/Code"));
}

TEST_F(PropertyFile, ARoundTripGivesTheSameSets)
{
    p.setSaveFileName(path());
    p.setName("名称");
    // The caption holds quotes, an ampersand and angle brackets, and the third layer's field name
    // is quoted, so the file must escape them all.
    p.setCaption("标题 \"引\" & <x>");
    ASSERT_TRUE(p.Creat("Head/Code,Title|Detail/Item,Qty|Sub/'q'", "Form", "Grid", "Show"));
    ASSERT_TRUE(p.SetLayer("1"));
    ASSERT_TRUE(p.EditLayerProperty(L::l_Widthstring, "1000,1500"));
    ASSERT_TRUE(p.SetField("Qty"));
    ASSERT_TRUE(p.EditFieldProperty(L::f_FontName, "黑体"));
    // LockType is not built by Creat, so it is added by hand to check that it survives the round
    // trip.
    p.FieldNode().setAttribute("LockType", QString("1"));
    ASSERT_TRUE(p.Save2File("Form", "Grid", "Show"));

    Tproperty q;
    q.setSaveFileName(path());
    ASSERT_TRUE(q.ReadFromFile("Form", "Grid", "Show"));
    // The root markup read back is identical to the one saved, with the edited widths and font
    // included.
    EXPECT_EQ(q.Dom().documentElement().xml(), root().xml());
    ASSERT_TRUE(q.SetProperty("Form", "Grid", "Show"));
    ASSERT_TRUE(q.SetLayer("1"));
    ASSERT_TRUE(q.SetField("1"));
    EXPECT_EQ(q.GetFieldProperty(L::f_LockType), QStringLiteral("1"));
    EXPECT_EQ(q.GetFieldProperty(L::f_Width), QStringLiteral("1500"));
    EXPECT_EQ(q.Caption(), p.Caption());
}

namespace {

// Stands in for the property dialog: records what it is given and, when
// asked, edits the document or hands back another one.
struct DialogDouble : L::PropSetDialog {
    QStringList calls;
    msxml::Document held;
    msxml::Document replacement;
    // Logs its arguments, keeps the document it was given and sets Caption on the first set, so
    // the test can tell whether the caller's document was edited in place. When replacement is
    // set, PropDom returns that document instead.
    void ShowSet(msxml::Document &dom, const QString &layerLock, L::enmLockbyuser user,
                 const QString &savePath) override
    {
        calls << QStringLiteral("ShowSet(%1,%2,%3)").arg(layerLock, QString::number(user), savePath);
        held = dom;
        dom.documentElement().firstChild().setAttribute("Caption", QString("edited"));
        if (replacement)
            held = replacement;
    }
    msxml::Document PropDom() const override { return held; }
    void setGridMainEditable(int32_t mode) override { calls << QStringLiteral("GridMain=%1").arg(mode); }
    void setGridSubEditable(int32_t mode) override { calls << QStringLiteral("GridSub=%1").arg(mode); }
};

}  // namespace

TEST_F(Property, ShowSetOpensTheDialogOnTheDocument)
{
    twoLayers();
    auto dialog = std::make_shared<DialogDouble>();
    int made = 0;
    // The counter shows how often the factory was called.
    L::setPropSetDialogFactory([&] {
        ++made;
        return dialog;
    });
    struct Case {
        bool canEdit;
        L::enmLockbyuser user;
        QString calls;
    } cases[] = {
        {true, L::isAdminUser, "GridSub=2;ShowSet(,0,)"},
        {false, L::isNormalUser, "GridSub=0;GridMain=0;ShowSet(,1,)"},
    };
    for (const Case &c : cases) {
        dialog->calls.clear();
        // ShowSet returns an Empty variant whether or not the dialog is used.
        EXPECT_TRUE(p.ShowSet(c.user, c.canEdit).isEmpty());
        EXPECT_EQ(dialog->calls.join(';'), c.calls);
    }
    EXPECT_EQ(made, 1) << "one dialog, made on first use";
    EXPECT_EQ(root().firstChild().getAttribute("Caption").asString(), QStringLiteral("edited"));
    // After the dialog closes, the instance holds the dialog's PropDom, which here is its own
    // document.
    EXPECT_EQ(p.Dom(), dialog->held);

    // Through late binding vCanEdit defaults to True.
    dialog->calls.clear();
    // Only the user argument (1) is passed, so canEdit takes its default, and the result is the
    // admin-style GridSub=2.
    automation::Args args{vb::Variant(int32_t(1))};
    EXPECT_TRUE(p.callMethod(Tproperty::kShowSet, args).isEmpty());
    EXPECT_EQ(dialog->calls.join(';'), QStringLiteral("GridSub=2;ShowSet(,1,)"));

    // The dialog may hand back another document: the instance takes it.
    dialog->replacement = msxml::Document::create();
    ASSERT_TRUE(dialog->replacement.loadXML("<Propertybody/>"));
    p.ShowSet(L::isAdminUser);
    EXPECT_EQ(p.Dom(), dialog->replacement);
    EXPECT_EQ(p.ErrValue(), QString());

    // Without a dialog the failure is recorded and Empty returned.
    L::setPropSetDialogFactory({});
    EXPECT_TRUE(p.ShowSet(L::isAdminUser).isEmpty());
    // Error 91 is recorded under ShowSet with its standard description.
    EXPECT_EQ(p.ErrValue(), L::ErrorDetailText("ShowSet", 91, vb::Error(91).description()));
}

TEST_F(Property, CreatedByIdentifiersAndReachedByDispatchIds)
{
    // Both the ProgID and the class id create a Tproperty.
    for (const char *id : {lxdom::kProgId_Tproperty, lxdom::kClsId_Tproperty})
        EXPECT_TRUE(std::dynamic_pointer_cast<Tproperty>(automation::CreateObject(QString::fromLatin1(id)))) << id;
    auto obj = std::dynamic_pointer_cast<Tproperty>(automation::CreateObject(QStringLiteral("QEBLXDom.Tproperty")));
    ASSERT_TRUE(obj);
    // Property ids go down from 0x68030016 and method ids go up from 0x60030017, both in the order
    // listed.
    struct Member {
        const char *name;
        int32_t id;
    } members[] = {
        {"ErrValue", 0x68030016}, {"Dom", 0x68030015}, {"Http", 0x68030014},
        {"SchemaFileName", 0x68030013}, {"SchenaFileName", 0x68030012}, {"SchemaDom", 0x68030011},
        {"Caption", 0x68030010}, {"Name", 0x6803000f}, {"ActionString", 0x6803000e},
        {"FormName", 0x6803000d}, {"OcxName", 0x6803000c}, {"Body", 0x6803000b},
        {"FilterDom", 0x6803000a}, {"LayerName", 0x68030009}, {"LayerPropertyCount", 0x68030008},
        {"FieldCount", 0x68030007}, {"FieldPropertyCount", 0x68030006}, {"FieldsNodeList", 0x68030005},
        {"FieldNode", 0x68030004}, {"FieldName", 0x68030003}, {"ChildRecordNodeList", 0x68030002},
        {"LayerDepth", 0x68030001}, {"SaveFileName", 0x68030000}, {"Initialize", 0x60030017},
        {"Creat", 0x60030018}, {"SetProperty", 0x60030019}, {"GetProperty", 0x6003001a},
        {"DelProperty", 0x6003001b}, {"AddProperty", 0x6003001c}, {"EditLayerProperty", 0x6003001d},
        {"EditFieldProperty", 0x6003001e}, {"GetLayerProperty", 0x6003001f}, {"GetFieldProperty", 0x60030020},
        {"SetLayer", 0x60030021}, {"SetField", 0x60030022}, {"ApplyFilterByLayer", 0x60030023},
        {"ApplyFilterByFields", 0x60030024}, {"ShowSet", 0x60030025}, {"Save2File", 0x60030026},
        {"ReadFromFile", 0x60030027},
    };
    for (const Member &m : members)
        EXPECT_EQ(obj->dispIdOf(QString::fromLatin1(m.name)), m.id) << m.name;

    automation::Args none;
    EXPECT_TRUE(obj->callMethod(0x60030017, none).asBoolean());
    automation::Args creat{vb::Variant("H/a,b|D/c"), vb::Variant("F"), vb::Variant("O"), vb::Variant("A")};
    EXPECT_TRUE(obj->callMethod(0x60030018, creat).asBoolean());
    automation::Args byName{vb::Variant("H"), vb::Variant(int32_t(L::ByName))};
    EXPECT_TRUE(obj->callMethod(0x60030021, byName).asBoolean());
    automation::Args byIndex{vb::Variant("1")};
    // With the kind argument left out, "1" is taken as an index, so layer D (one field, width
    // "2000") becomes current.
    EXPECT_TRUE(obj->callMethod(0x60030021, byIndex).asBoolean());
    EXPECT_EQ(obj->propertyGet(0x68030009).asString(), QStringLiteral("D"));
    automation::Args get{vb::Variant(int32_t(L::l_Widthstring))};
    EXPECT_EQ(obj->callMethod(0x6003001f, get).asString(), QStringLiteral("2000"));
    // SchenaFileName can only be written: the value reads back through SchemaFileName, and reading
    // SchenaFileName raises NoSuchMember.
    obj->propertyLet(0x68030012, vb::Variant("schema.xsd"));
    EXPECT_EQ(obj->propertyGet(0x68030013).asString(), QStringLiteral("schema.xsd"));
    EXPECT_EQ(errorOf([&] { obj->propertyGet(0x68030012); }), vb::err::NoSuchMember) << "let only";
    EXPECT_EQ(obj->propertyGet(0x68030001).asLong(), 0);
}

TEST(PropertyVocabularies, ValuesInTheDialogsOrder)
{
    // Each entry is shown as value=caption, in the vocabulary's own order.
    auto values = [](const auto &vocabulary) {
        QStringList v;
        for (const auto &e : vocabulary)
            v << QString::fromUtf16(e.value) + '=' + QString::fromUtf16(e.caption);
        return v.join(',');
    };
    EXPECT_EQ(values(L::kFormattypeVocabulary),
              QStringLiteral("QEBNoFormat=无格式,QEBDateFormat=日期格式,QEBStringFormat=字符格式,QEBBooleanFormat=布尔格式,"
                             "QEBNumberFormat=数字格式,QEBSelectColFormat=选择集格式,QEBPictureFormat=图片格式"));
    EXPECT_EQ(values(L::kParttypeVocabulary),
              QStringLiteral("QEBNOPart=无分组,QEBRowPart=行分组,QEBColPart=列分组,QEBSum=统计,QEBExplan=说明,"
                             "QEBColExpandSum=列分组求和,QEBRowExpandSum=行分组求和"));
    EXPECT_EQ(values(L::kAligntypeVocabulary), QStringLiteral("Left=居左,Center=居中,Right=居右"));
    EXPECT_EQ(values(L::kActiveXtypeVocabulary),
              QStringLiteral("QEBTextBox=文本框,QEBMaskComb=掩码框,QEBLmtComb=限定下拉,QEBUnlmtComb=非限定下拉,"
                             "QEBCmdButton=命令按钮,QEBDateSelect=日期选择,QEBBoolSelect=布尔选择,QEBBoolBox=布尔框,"
                             "QEBGridSelect=网格,QEBCategorySelect=种类"));
    EXPECT_EQ(values(L::kSortOrderVocabulary), QStringLiteral("QEBNoOrder=不排序,QEBAscending=升序,QEBDescending=降序"));
    EXPECT_EQ(values(L::kCalculationTypeVocabulary),
              QStringLiteral("QEBNonValue=无值,QEBSumValue=求和值,QEBCountValue=汇总值,QEBAverageValue=平均值,"
                             "QEBCalculatedValue=计算值"));
    // GridView and GridStyle are plain string arrays indexed by position.
    EXPECT_EQ(QString::fromUtf16(L::kGridViewVocabulary[4]), QStringLiteral("QEBPropertyTreeView"));
    EXPECT_EQ(QString::fromUtf16(L::kGridStyleVocabulary[2]), QStringLiteral("QEBColorStyle"));
    EXPECT_EQ(int(L::QEbFormattype::QEBStringFormat), 205);
    EXPECT_EQ(int(L::QEbLocktype::QEBUnLock), 7);
}
