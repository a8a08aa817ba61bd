// Filter definitions: building from field strings (with the piece-count
// boundaries), matching by the three names, the cursor after DelFilter and
// AddFilter, the layer search, field edits, and errors passed to the caller.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/Registration.h"
#include "xml_model/TFilters.h"
#include <QStringList>
#include <gtest/gtest.h>

using lxdom::TFilters;
using msxml::Node;

namespace {

// A definition's layers as text: each layer "Name(field:caption:value,...)",
// nested layers after " > ".
QString describeLayer(const Node &layer)
{
    // Field children become name:caption:value entries joined by commas inside the parentheses, so
    // a layer with no Field children gives Name().
    QStringList fields;
    QString nested;
    // Any child that is not a Field is taken as the nested layer. Because nested is overwritten on
    // each such child, only the last one appears when a layer holds two sibling sub-layers.
    for (Node c = layer.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeName() == QLatin1String("Field"))
            fields << c.getAttribute("N").asString() + ':' + c.getAttribute("Caption").asString() + ':'
                          + c.getAttribute("FilterValue").asString();
        else
            nested = QStringLiteral(" > ") + describeLayer(c);
    }
    // Example: layer A with field a (caption X, value 1) holding layer B with field b gives
    // A(a:X:1) > B(b::).
    return layer.getAttribute("Name").asString() + '(' + fields.join(',') + ')' + nested;
}
// A definition with no child gives an empty string, which is what the failing cases of
// CreatReadsTheFieldString expect.
QString describe(const Node &filter) { return filter.firstChild() ? describeLayer(filter.firstChild()) : QString(); }

// The layer numbers along the chain, "0 1 2".
QString layerNumbers(const Node &filter)
{
    // At each level only the first child named L is followed, and its L attribute is read, so
    // sibling layers are never visited.
    QStringList numbers;
    for (Node l = filter.selectSingleNode("L"); l; l = l.selectSingleNode("L"))
        numbers << l.getAttribute("L").asString();
    return numbers.join(' ');
}

// Builds count pieces joined by |, each a layer name and one field with the same index. For
// example, pieces(2) is L0/f0|L1/f1.
QString pieces(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("L%1/f%1").arg(i);
    return list.join('|');
}

// Each test starts from a fresh Initialize, so the document holds only the empty root. filters()
// returns that root, the parent of every Filter definition.
class Filters : public ::testing::Test {
protected:
    TFilters f;
    void SetUp() override { ASSERT_TRUE(f.Initialize()); }
    Node filters() const { return f.Dom().documentElement(); }
    // The names of the current definition, as the class reports them.
    QString names() const { return f.FormName() + '/' + f.OcxName() + '/' + f.ActionString(); }
};

}  // namespace

TEST_F(Filters, InitializeGivesAnEmptyRootAndNothingElseIsFilled)
{
    // Dom().xml() gives the whole document with its declaration; the checks look only at its start
    // and the encoding name it carries.
    const QString xml = f.Dom().xml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("GB2312"))) << xml.toStdString();
    EXPECT_EQ(filters().nodeName(), QStringLiteral("Filterbody"));
    EXPECT_FALSE(filters().hasChildNodes()) << "the blanks between the tags are not kept";
    EXPECT_EQ(f.ErrValue(), QString());
    EXPECT_EQ(f.FieldCount(), 0);
    EXPECT_TRUE(f.Body().isNull());
    EXPECT_TRUE(f.SchemaDom().isNull());
    // With no schema document loaded, building from a schema string returns False and appends
    // nothing to the root.
    EXPECT_TRUE(f.CreatBySchemaString("a/b", "F", "O", "A") == false);
    EXPECT_FALSE(filters().hasChildNodes());

    // A further Initialize starts over.
    ASSERT_TRUE(f.Creat("A/a", "F", "O", "A"));
    // The old handle is kept so the comparison below can show that Initialize makes a new document
    // rather than emptying the old one.
    const msxml::Document first = f.Dom();
    ASSERT_TRUE(f.Initialize());
    EXPECT_NE(f.Dom(), first);
    EXPECT_FALSE(filters().hasChildNodes());
    // The reported names are cleared too; three empty names leave only the two separators.
    EXPECT_EQ(names(), QStringLiteral("//"));
}

// A TFilters that was never initialized has no document. Each listed call raises the error to the
// caller instead of returning False, and ErrValue stays empty.
TEST(FiltersWithoutDocument, EveryOperationOnTheDocumentRaises91)
{
    TFilters f;
    EXPECT_TRUE(f.Dom().isNull());
    // A separate, loaded document supplies a real node list, so AddFilter can fail only for the
    // missing own document and not for its argument.
    msxml::Document other = msxml::Document::create();
    ASSERT_TRUE(other.loadXML("<Filterbody><Filter/></Filterbody>"));
    const msxml::NodeList someList = other.documentElement().childNodes();
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"Creat", [&] { f.Creat("A/a", "F", "O", "A"); }},
        {"Creat empty", [&] { f.Creat("", "F", "O", "A"); }},
        {"SetFilter", [&] { f.SetFilter("F", "O", "A"); }},
        {"GetFilter", [&] { f.GetFilter("F", "O", "A"); }},
        {"DelFilter", [&] { f.DelFilter("F", "O", "A"); }},
        {"AddFilter", [&] { f.AddFilter(someList); }},
    };
    for (const auto &[name, call] : calls)
        EXPECT_EQ(errorOf(call), vb::err::ObjectVariableNotSet) << name;
    EXPECT_EQ(f.ErrValue(), QString());
}

TEST_F(Filters, CreatReadsTheFieldString)
{
    struct Case {
        const char *name;
        QString fieldString;
        bool result;
        QString layers;  // describe() of the new definition
    };
    // A field string is pieces split by |. Each piece holds parts split by /: layer name, field
    // names, captions and values, the last three being comma lists matched by position. A first
    // piece without / or with a comma in its layer name fails, while a bad later piece ends the
    // chain without failing. Five parts drop the captions and values.
    const Case cases[] = {
        {"empty string", "", false, ""},
        {"first piece without /", "Head", false, ""},
        {"the example", "Head/a,b/Code,Title|Lines/c//5", true, "Head(a:Code:,b:Title:) > Lines(c::5)"},
        {"second piece without /", "A/x|B", true, "A(x::)"},
        {"empty second piece", "A/x|", true, "A(x::)"},
        {"layer name with a comma", "A/x|B,C/y|D/z", true, "A(x::)"},
        {"first layer name with a comma", "A,B/x", false, ""},
        {"no field names", "A/", true, "A()"},
        {"short caption list", "A/a,b,c/X", true, "A(a:X:,b::,c::)"},
        {"surplus captions and values", "A/a,b/X,Y,Z/1,2,3", true, "A(a:X:1,b:Y:2)"},
        {"missing values", "A/a,b/X,Y/1", true, "A(a:X:1,b:Y:)"},
        {"five parts ignore captions", "A/a/X/1/more", true, "A(a::)"},
        {"Chinese and a dash", "表头/编号,名称/代码,标题—甲", true, "表头(编号:代码:,名称:标题—甲:)"},
    };
    // Each case starts over from Initialize, so the definition under test is the only child of the
    // root.
    for (const Case &c : cases) {
        ASSERT_TRUE(f.Initialize());
        EXPECT_EQ(f.Creat(c.fieldString, "Form", "Ocx", "Act"), c.result) << c.name;
        const Node filter = filters().firstChild();
        ASSERT_TRUE(filter) << c.name << ": the definition is appended in every case";
        EXPECT_EQ(filter.nodeName(), QStringLiteral("Filter"));
        EXPECT_EQ(describe(filter), c.layers) << c.name;
        // The names become the current ones even when Creat returns False.
        EXPECT_EQ(names(), QStringLiteral("Form/Ocx/Act")) << c.name;
    }
}

TEST_F(Filters, ElevenPiecesGiveElevenLayersAndTwelveGiveTen)
{
    // Up to eleven pieces all become layers; with twelve or more only the first ten are built.
    const std::pair<int, QString> cases[] = {
        {10, "0 1 2 3 4 5 6 7 8 9"},
        {11, "0 1 2 3 4 5 6 7 8 9 10"},
        {12, "0 1 2 3 4 5 6 7 8 9"},
        {15, "0 1 2 3 4 5 6 7 8 9"},
    };
    for (const auto &[count, numbers] : cases) {
        ASSERT_TRUE(f.Initialize());
        // Creat returns True for every count, including the counts cut back to ten layers.
        EXPECT_TRUE(f.Creat(pieces(count), "F", "O", "A"));
        EXPECT_EQ(layerNumbers(filters().firstChild()), numbers) << count << " pieces";
    }
}

TEST_F(Filters, DocumentKeepsItsNamesAndAttributeOrder)
{
    ASSERT_TRUE(f.Creat("A/a/X/1|B/b", "F", "O", "A"));
    // The expected text fixes element names, attribute order, and that each next layer nests
    // inside the previous L after that layer's fields.
    EXPECT_EQ(filters().xml(),
              QStringLiteral("<Filterbody><Filter FormName=\"F\" OcxName=\"O\" ActionName=\"A\">"
                             "<L L=\"0\" Name=\"A\" CaptionString=\"a\">"
                             "<Field N=\"a\" Caption=\"X\" FilterValue=\"1\" IsMuliValue=\"0\" Valuetype=\"String\"/>"
                             "<L L=\"1\" Name=\"B\" CaptionString=\"b\">"
                             "<Field N=\"b\" Caption=\"\" FilterValue=\"\" IsMuliValue=\"0\" Valuetype=\"String\"/>"
                             "</L></L></Filter></Filterbody>"));
    // The cursor stands on the deepest layer and its last field.
    EXPECT_EQ(f.GetFieldValue("b"), QString());
    // The cursor is on layer B, so editing b succeeds and the same call for a fails.
    EXPECT_TRUE(f.EditFieldValue("b", "7"));
    EXPECT_FALSE(f.EditFieldValue("a", "7")) << "a is a field of the first layer";
}

TEST_F(Filters, SetFilterFindsTheFirstExactMatchWithAnyCharacters)
{
    // The string mixes apostrophes, brackets and quotes, characters that carry meaning in XPath;
    // the cases expect them to be compared as literal text.
    const QString odd = QStringLiteral("it's [x] \"q\" ]'");
    ASSERT_TRUE(f.Creat("One/a/X/1", "F", "O", "A"));
    ASSERT_TRUE(f.Creat("Two/a/X/2", "F", "O", "A"));   // same names: SetFilter finds the first
    ASSERT_TRUE(f.Creat("Odd/a/X/3", odd, odd, odd));
    // The action 12 is stored as text, so the integer Variant 12 in the cases must still match it.
    ASSERT_TRUE(f.Creat("Num/a/X/4", "F", "O", "12"));

    struct Case {
        QString form, ocx;
        vb::Variant action;
        bool found;
        QString value;  // FilterValue of field a on the current layer afterwards
    };
    // Each row runs SetFilter and then reads field a. A miss leaves the previous definition
    // current, so after the first miss the value stays 4.
    const Case cases[] = {
        {"F", "O", "A", true, "1"},
        {odd, odd, odd, true, "3"},
        {"F", "O", vb::Variant(int32_t(12)), true, "4"},     // the action is compared as text
        {"f", "O", "A", false, "4"},                          // case counts; the cursor stays
        {"F", "O", "A' or '1'='1", false, "4"},               // never read as pattern text
        {"it's [x]", odd, odd, false, "4"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.SetFilter(c.form, c.ocx, c.action), c.found) << c.form.toStdString();
        EXPECT_EQ(f.GetFieldValue("a"), c.value) << c.form.toStdString();
    }
    // GetFilter returns the matching Filter node itself; the odd-named definition is the third
    // child, index 2.
    EXPECT_EQ(f.GetFilter(odd, odd, odd), filters().childNodes().item(2));
    // A miss gives a null node rather than an error.
    EXPECT_TRUE(f.GetFilter("F", "O", "B").isNull());
    // A null action raises InvalidUseOfNull to the caller instead of returning False.
    EXPECT_EQ(errorOf([&] { f.SetFilter("F", "O", vb::Variant::null()); }), vb::err::InvalidUseOfNull);
}

TEST_F(Filters, DelFilterMovesTheCursorToANeighbour)
{
    struct Case {
        const char *name;
        const char *current;  // definition made current first ("" = none: after deleting all)
        const char *deleted;
        QStringList left;     // forms of the definitions that remain
        QString names;        // the names reported afterwards
        QString value;        // FilterValue of field a on the new current layer
    };
    // The cursor moves to the deleted definition's next sibling, or to its previous sibling when
    // it was last. This happens whether or not the deleted one was current; for example, deleting
    // B while A is current leaves C current.
    const Case cases[] = {
        {"next sibling", "A", "B", {"A", "C"}, "C/O/act", "c"},
        {"previous sibling of the last", "A", "C", {"A", "B"}, "B/O/act", "b"},
        {"current deleted, next", "B", "B", {"A", "C"}, "C/O/act", "c"},
        {"first deleted", "C", "A", {"B", "C"}, "B/O/act", "b"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(f.Initialize());
        for (const char *form : {"A", "B", "C"})
            ASSERT_TRUE(f.Creat(QStringLiteral("L/a/X/") + QString::fromLatin1(form).toLower(), form, "O", "act"));
        ASSERT_TRUE(f.SetFilter(c.current, "O", "act"));
        EXPECT_TRUE(f.DelFilter(c.deleted, "O", "act")) << c.name;
        QStringList left;
        // toVector copies the child list so the forms can be read in document order.
        for (const Node &n : filters().childNodes().toVector())
            left << n.getAttribute("FormName").asString();
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(names(), c.names) << c.name;
        EXPECT_EQ(f.GetFieldValue("a"), c.value) << c.name;
    }

    // The only definition: nothing is current afterwards, the names stay.
    ASSERT_TRUE(f.Initialize());
    ASSERT_TRUE(f.Creat("L/a", "Only", "O", "act"));
    // A miss returns False and removes nothing.
    EXPECT_FALSE(f.DelFilter("Other", "O", "act"));
    EXPECT_TRUE(f.DelFilter("Only", "O", "act"));
    EXPECT_FALSE(filters().hasChildNodes());
    EXPECT_EQ(names(), QStringLiteral("Only/O/act"));
    EXPECT_FALSE(f.SetFilterP("X", "Y", "Z")) << "no current definition";
    // SetLayer also fails when no definition is current.
    EXPECT_FALSE(f.SetLayer("L"));
}

TEST_F(Filters, AddFilterAppendsDeepCopies)
{
    TFilters source;
    ASSERT_TRUE(source.Initialize());
    ASSERT_TRUE(source.Creat("S1/a/X/1", "F1", "O", "A"));
    ASSERT_TRUE(source.Creat("S2/b/Y/2|T/c", "F2", "O", "A"));
    // list is the child list of source's root. AddFilter copies from it without removing anything,
    // as the length check below shows.
    const msxml::NodeList list = source.Dom().documentElement().childNodes();

    ASSERT_TRUE(f.Creat("Own/z", "F0", "O", "A"));
    EXPECT_FALSE(f.AddFilter(msxml::Document::create().childNodes())) << "an empty list";
    EXPECT_TRUE(f.AddFilter(list));
    // One own definition plus the two copies.
    ASSERT_EQ(filters().childNodes().length(), 3);
    EXPECT_EQ(describe(filters().childNodes().item(2)), QStringLiteral("S2(b:Y:2) > T(c::)"));
    EXPECT_EQ(list.length(), 2) << "the source keeps its definitions";

    // The last copy is current, with its first layer; the names are not taken.
    EXPECT_EQ(f.GetFieldValue("b"), QStringLiteral("2"));
    EXPECT_EQ(f.FormName(), QStringLiteral("F0"));
    EXPECT_TRUE(f.EditFieldValue("b", "changed"));
    // The source's second definition still holds 2 after the copy was edited.
    EXPECT_EQ(source.Dom().documentElement().childNodes().item(1).selectSingleNode("L/Field").getAttribute("FilterValue").asString(),
              QStringLiteral("2"))
        << "copies are independent of the source";

    // The live child list of its own root: each definition is copied once.
    EXPECT_TRUE(f.AddFilter(filters().childNodes()));
    // 3 + 3: copies appended during the call are not copied again.
    EXPECT_EQ(filters().childNodes().length(), 6);
}

TEST_F(Filters, SetLayerFollowsTheChainOfFirstLayers)
{
    // Three pieces give the chain A > B > C, each layer with one field.
    ASSERT_TRUE(f.Creat("A/a|B/b|C/c", "F", "O", "X"));
    // A second layer beside B, with its own nested layer D.
    const Node b = filters().selectSingleNode("Filter/L/L");
    Node side = f.Dom().createElement("L");
    side.setAttribute("Name", "Side");
    Node d = f.Dom().createElement("L");
    d.setAttribute("Name", "D");
    side.appendChild(d);
    // Side is appended inside A after B, so A holds two child layers.
    b.parentNode().appendChild(side);

    // SetFilter comes first so that SetLayer searches this definition.
    ASSERT_TRUE(f.SetFilter("F", "O", "X"));
    struct Case {
        const char *layer;
        bool found;
        const char *field;  // a field reachable afterwards
    };
    // A, B and C along the chain are found, and so is Side, a sibling of B, but not D, which sits
    // below Side. Case counts, so b is not found. Side has no fields, and after a miss no layer is
    // current, so SetField("a") fails in both cases.
    const Case cases[] = {
        {"A", true, "a"}, {"C", true, "c"}, {"B", true, "b"}, {"Side", true, nullptr}, {"D", false, nullptr},
        {"b", false, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.SetLayer(c.layer), c.found) << c.layer;
        if (c.field)
            EXPECT_TRUE(f.SetField(c.field)) << c.layer;
        else
            EXPECT_FALSE(f.SetField("a")) << c.layer;
    }
}

TEST_F(Filters, FieldOperationsWorkOnTheCurrentLayer)
{
    // One layer A with fields a (caption X, value 1) and b (caption Y, value 2).
    ASSERT_TRUE(f.Creat("A/a,b/X,Y/1,2", "F", "O", "X"));
    EXPECT_EQ(f.GetFieldValue("b"), QStringLiteral("2"));
    EXPECT_EQ(f.GetFieldProperty("a", "Caption"), QStringLiteral("X"));
    EXPECT_EQ(f.GetFieldProperty("a", "Width"), QString()) << "an attribute the field lacks";
    // Editing an attribute the field lacks adds it after the existing ones, as the XML below
    // shows.
    EXPECT_TRUE(f.EditFieldProperty("a", "Width", "80"));
    EXPECT_TRUE(f.EditFieldProperty("a", "Caption", "新"));
    EXPECT_EQ(filters().selectSingleNode("Filter/L/Field").xml(),
              QStringLiteral("<Field N=\"a\" Caption=\"新\" FilterValue=\"1\" IsMuliValue=\"0\" Valuetype=\"String\" Width=\"80\"/>"));
    // Values containing quotes and brackets are written and read back literally.
    EXPECT_TRUE(f.EditFieldValue("a", "x'y]"));
    EXPECT_EQ(f.GetFieldValue("a"), QStringLiteral("x'y]"));

    EXPECT_FALSE(f.EditFieldValue("none", "1"));
    EXPECT_FALSE(f.EditFieldProperty("none", "Width", "1"));
    EXPECT_EQ(f.GetFieldValue("none"), QString());
    // SetField searches only the fields of the current layer.
    EXPECT_TRUE(f.SetField("b"));
    EXPECT_FALSE(f.SetField("c"));

    // A field without FilterValue: the caller gets the error, nothing changes.
    filters().selectSingleNode("Filter/L/Field").removeAttribute("FilterValue");
    // EditFieldValue raises here rather than returning False; GetFieldValue then reads the missing
    // attribute as an empty string.
    EXPECT_EQ(errorOf([&] { f.EditFieldValue("a", "1"); }), vb::err::ObjectVariableNotSet);
    EXPECT_EQ(f.GetFieldValue("a"), QString());

    // Without a current layer every field operation gives False or "".
    EXPECT_FALSE(f.SetLayer("none"));
    EXPECT_FALSE(f.EditFieldValue("b", "1"));
    EXPECT_EQ(f.GetFieldProperty("b", "Caption"), QString());
    EXPECT_FALSE(f.SetField("b"));
}

TEST_F(Filters, SetFilterPRenamesTheCurrentDefinitionOnly)
{
    // After Initialize the root stands as the current definition and has no
    // names: the caller gets the error.
    EXPECT_EQ(errorOf([&] { f.SetFilterP("F", "O", "A"); }), vb::err::ObjectVariableNotSet);
    // ErrValue stays empty, so the failure is seen only as the raised error.
    EXPECT_EQ(f.ErrValue(), QString());

    ASSERT_TRUE(f.Creat("A/a", "F", "O", "A"));
    // SetFilterP takes a Variant action like SetFilter does; the integer 3 is written as the text
    // "3", which SetFilter matches below.
    EXPECT_TRUE(f.SetFilterP("F2", "O2", vb::Variant(int32_t(3))));
    EXPECT_EQ(names(), QStringLiteral("F/O/A")) << "the stored names are not changed";
    EXPECT_TRUE(f.SetFilter("F2", "O2", "3"));
    // The reported names change only once SetFilter selects the renamed definition.
    EXPECT_EQ(names(), QStringLiteral("F2/O2/3"));
}

TEST_F(Filters, SettingDomAdoptsTheDocument)
{
    TFilters other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.Creat("A/a/X/1", "F", "O", "A"));
    ASSERT_TRUE(f.Creat("B/b", "G", "O", "A"));

    // After setDom, f shares other's document, and f's own definition G can no longer be found.
    f.setDom(other.Dom());
    EXPECT_EQ(f.Dom(), other.Dom());
    EXPECT_TRUE(f.SetFilter("F", "O", "A")) << "matching works on the new document";
    EXPECT_EQ(f.GetFieldValue("a"), QStringLiteral("1"));
    EXPECT_FALSE(f.SetFilter("G", "O", "A"));
    ASSERT_TRUE(f.Creat("C/c", "H", "O", "A"));
    EXPECT_EQ(other.Dom().documentElement().childNodes().length(), 2) << "new definitions go into it";
}

TEST_F(Filters, CreatedByIdentifiersAndReachedByDispatchIds)
{
    // Both identifier constants create a TFilters through the class registry.
    for (const char *id : {lxdom::kProgId_TFilters, lxdom::kClsId_TFilters})
        EXPECT_TRUE(std::dynamic_pointer_cast<TFilters>(automation::CreateObject(QString::fromLatin1(id)))) << id;
    auto obj = std::dynamic_pointer_cast<TFilters>(automation::CreateObject(QStringLiteral("QEBLXDom.TFilters")));
    ASSERT_TRUE(obj);

    // Each dispatch call passes its arguments as a list of Variants and returns a Variant, read
    // here as a Boolean, string, number or Node.
    automation::Args none;
    EXPECT_TRUE(obj->callMethod(0x60030011, none).asBoolean());
    automation::Args creat{vb::Variant("A/a/X/1"), vb::Variant("F"), vb::Variant("O"), vb::Variant("Act")};
    EXPECT_TRUE(obj->callMethod(0x60030012, creat).asBoolean());
    automation::Args set{vb::Variant("F"), vb::Variant("O"), vb::Variant("Act")};
    EXPECT_TRUE(obj->callMethod(0x60030014, set).asBoolean());
    automation::Args get{vb::Variant("a")};
    EXPECT_EQ(obj->callMethod(0x6003001C, get).asString(), QStringLiteral("1"));
    EXPECT_EQ(obj->propertyGet(0x68030008).asString(), QStringLiteral("F"));
    EXPECT_EQ(obj->propertyGet(0x68030010).asString(), QString());
    EXPECT_EQ(obj->propertyGet(0x68030004).asLong(), 0);
    automation::Args find{vb::Variant("F"), vb::Variant("O"), vb::Variant("Act")};
    // A Node returned as a Variant is turned back with Node::fromVariant and compared with the
    // first definition.
    EXPECT_EQ(Node::fromVariant(obj->callMethod(0x60030016, find)), obj->Dom().documentElement().firstChild());

    // Reading the document property gives it as a Variant. Setting it accepts only a document, so
    // an element or a string raises TypeMismatch.
    const vb::Variant dom = obj->propertyGet(0x6803000F);
    EXPECT_EQ(msxml::Document::fromVariant(dom), obj->Dom());
    EXPECT_EQ(errorOf([&] { obj->propertyLet(0x6803000F, obj->Dom().documentElement().toVariant()); }),
              vb::err::TypeMismatch)
        << "only a document can be set";
    EXPECT_EQ(errorOf([&] { obj->propertyLet(0x6803000F, vb::Variant("text")); }), vb::err::TypeMismatch);
    // Setting the same document back raises nothing.
    obj->propertyLet(0x6803000F, dom);

    // This property stores the string as given and returns it unchanged.
    obj->propertyLet(0x6803000E, vb::Variant("http://x"));
    EXPECT_EQ(obj->propertyGet(0x6803000E).asString(), QStringLiteral("http://x"));
    // dispIdOf maps a member name to its dispatch identifier.
    EXPECT_EQ(obj->dispIdOf(QStringLiteral("SetField")), 0x6003001E);
    EXPECT_EQ(obj->dispIdOf(QStringLiteral("ChildRecordNodeList")), 0x68030000);
}
