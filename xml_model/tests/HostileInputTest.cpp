// Hostile values through each class: text XML cannot hold and names the
// declared encoding cannot write are refused with the class's own error and
// the document as it was; every other text (GBK-only characters, the dash,
// the euro, the no-break space, quotes, "]]>", "<", "&", tabs and line ends)
// is saved, passes xmllint and reads back identical. Hostile numbers in a
// loaded record set or unit, and hostile positions, never reach a
// conversion unchecked.
#include "platform/testing/TestFiles.h"
#include "platform/testing/XmlLint.h"
#include "platform/vb/testing/TestSupport.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/TXmlUnit.h"
#include "xml_model/Tproperty.h"
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace lxdom;
using msxml::Document;
using msxml::Node;

namespace {

// Texts XML 1.0 cannot hold, as a host might paste them.
const QString kRefused[] = {
    QStringLiteral("单价\v"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString(QChar(0x1B)),
    QString(QChar(0xFFFF)), QStringLiteral("x") + QChar(0xD800),
};
// Texts that must come back exactly.
const QString kKept[] = {
    QStringLiteral("堃喆"), QStringLiteral("—"), QStringLiteral("€"), QStringLiteral("a\u00A0b"),
    QStringLiteral("\"'"), QStringLiteral("]]>"), QStringLiteral("<&>"), QStringLiteral("\t|\r\n|\n|\r"),
    QStringLiteral("가격\U0001F600"),
};

using qebtest::xmllintNoout;

// Saves doc, checks it with xmllint (which must stay silent but for the
// rows' empty "z" prefix binding) and loads it back.
Document saveAndLoad(const Document &doc, const QString &path)
{
    doc.save(path);
    QString said;
    const int lint = xmllintNoout(path, &said);
    EXPECT_NE(lint, -1) << "xmllint is missing (libxml2-utils)";
    if (lint != -1) {
        EXPECT_EQ(lint, 0) << said.toStdString();
        for (const QString &line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(line.contains(QStringLiteral("namespace")) || !line.contains(QStringLiteral("error")))
                << line.toStdString();
    }
    Document back = Document::create();
    EXPECT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    return back;
}

// One member call per class that puts host text into its document: the call
// with the text, and whether it raised (TFilters has no error handler) or
// reports through its result and ErrValue.
struct Writer {
    const char *name;
    std::function<Document()> make;                        // a fresh object's document
    std::function<bool(const QString &)> write;            // false or raise: refused
    std::function<QString()> read;                         // what was written, read back through the class
};

}  // namespace

TEST(HostileInput, EachClassRefusesTextXmlCannotHoldAndKeepsEveryOtherText)
{
    QTemporaryDir dir;
    std::unique_ptr<TFilters> f;
    std::unique_ptr<TFormatCols> t;
    std::unique_ptr<Tproperty> p;
    std::unique_ptr<TXmlRecords> r;
    std::unique_ptr<TXmlUnit> u;
    const std::vector<Writer> writers = {
        {"TFilters.EditFieldValue",
         [&] {
             f = std::make_unique<TFilters>();
             f->Initialize();
             f->Creat(QStringLiteral("头/a,b"), QStringLiteral("F"), QStringLiteral("O"), QStringLiteral("A"));
             return f->Dom();
         },
         [&](const QString &v) { return f->EditFieldValue(QStringLiteral("a"), v); },
         [&] { return f->GetFieldValue(QStringLiteral("a")); }},
        {"TFilters.Creat",
         [&] {
             f = std::make_unique<TFilters>();
             f->Initialize();
             return f->Dom();
         },
         [&](const QString &v) { return f->Creat(QStringLiteral("头/a/") + v.section(u'/', 0, 0).replace(u',', u';').replace(u'|', u';'), v, QStringLiteral("O"), QStringLiteral("A")); },
         [&] { return f->FormName(); }},
        {"TFormatCols.AddRow",
         [&] {
             t = std::make_unique<TFormatCols>();
             t->Initialize();
             t->CreateFormatCol(QStringLiteral("集"), QStringLiteral("标题"), QString());
             t->AddCol(QStringLiteral("C"), QStringLiteral("列"));
             return t->Dom();
         },
         [&](const QString &v) { return t->AddRow(QStringLiteral("1"), v); },
         [&] { return t->GetRowName(QStringLiteral("1")); }},
        {"Tproperty.Creat",
         [&] {
             p = std::make_unique<Tproperty>();
             p->Initialize();
             return p->Dom();
         },
         [&](const QString &v) { return p->Creat(QStringLiteral("头/a,b"), QStringLiteral("F"), QStringLiteral("O"), v); },
         [&] { return p->ActionString(); }},
        {"Tproperty.EditLayerProperty (spread)",
         [&] {
             p = std::make_unique<Tproperty>();
             p->Initialize();
             p->Creat(QStringLiteral("头/a,b"), QStringLiteral("F"), QStringLiteral("O"), QStringLiteral("A"));
             return p->Dom();
         },
         [&](const QString &v) { return p->EditLayerProperty(l_CaptionString, v) && p->ErrValue().isEmpty(); },
         [&] { return p->GetLayerProperty(l_CaptionString); }},
        {"TXmlRecords.EditFieldValue",
         [&] {
             r = std::make_unique<TXmlRecords>();
             r->Initialize();
             r->setSchemaString(QStringLiteral("a,b"));
             int32_t n = 2;
             r->CreatRecords(n);
             return r->XmlDataDom();
         },
         [&](const QString &v) { return r->EditFieldValue(QStringLiteral("a"), v); },
         [&] { return r->GetFieldValue(QStringLiteral("a")); }},
        {"TXmlRecords.AddRecord",
         [&] {
             r = std::make_unique<TXmlRecords>();
             r->Initialize();
             r->setSchemaString(QStringLiteral("a"));
             int32_t n = 1;
             r->CreatRecords(n);
             return r->XmlDataDom();
         },
         [&](const QString &v) { return r->AddRecord(QString(), v); },
         [&] { return r->RecordName(); }},
        {"TXmlUnit.AddFieldProperty",
         [&] {
             u = std::make_unique<TXmlUnit>();
             u->Initialize();
             u->AddLayer();
             u->AddField(QStringLiteral("A"), QStringLiteral("1"));
             return Document::fromVariant(u->Dom().toVariant());
         },
         [&](const QString &v) { return u->AddFieldProperty(QStringLiteral("p/q"), QStringLiteral("ok/") + v); },
         [&] { return u->GetFieldProperty(QStringLiteral("q")); }},
        {"TXmlUnit.AddField",
         [&] {
             u = std::make_unique<TXmlUnit>();
             u->Initialize();
             u->AddLayer();
             return Document::fromVariant(u->Dom().toVariant());
         },
         [&](const QString &v) { return u->AddField(QStringLiteral("A"), v); },
         [&] { return u->FieldNode().text(); }},
    };
    int file = 0;
    for (const Writer &w : writers) {
        for (const QString &bad : kRefused) {
            const Document doc = w.make();
            const QString before = doc.xml();
            bool accepted = true;
            const int raised = errorOf([&] { accepted = w.write(bad); });
            EXPECT_TRUE(raised != 0 || !accepted) << w.name;
            EXPECT_EQ(doc.xml(), before) << w.name << ": the document changed";
        }
        for (const QString &kept : kKept) {
            const Document doc = w.make();
            bool accepted = false;
            EXPECT_EQ(errorOf([&] { accepted = w.write(kept); }), 0) << w.name;
            EXPECT_TRUE(accepted) << w.name << ": " << kept.toStdString();
            EXPECT_EQ(w.read(), kept) << w.name;
            const Document back = saveAndLoad(doc, dir.filePath(QStringLiteral("%1.xml").arg(file++)));
            EXPECT_EQ(back.xml(), doc.xml()) << w.name << ": " << kept.toStdString();
        }
    }
}

TEST(HostileInput, NamesTheDeclaredEncodingCannotWriteAreRefused)
{
    // A "GB2312" document cannot hold 가 or 堃 in a name, not even as a
    // character reference.
    TXmlUnit u;
    ASSERT_TRUE(u.Initialize());
    ASSERT_TRUE(u.AddLayer());
    const QString before = u.Dom().xml();
    EXPECT_EQ(errorOf([&] { u.AddField(QStringLiteral("가격"), QStringLiteral("1")); }), msxml::err::Fail);
    EXPECT_FALSE(u.AddLayerProperty(QStringLiteral("堃"), QStringLiteral("1")));
    EXPECT_TRUE(u.ErrValue().contains(QStringLiteral("AddLayerProperty")));
    EXPECT_EQ(u.Dom().xml(), before);

    TXmlRecords r;
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString(QStringLiteral("价格,가격"));
    int32_t n = 1;
    EXPECT_FALSE(r.CreatRecords(n));
    EXPECT_TRUE(r.ErrValue().contains(QStringLiteral("U+AC00"))) << r.ErrValue().toStdString();
    EXPECT_EQ(r.RecordCount(), 0);

    TFilters f;
    ASSERT_TRUE(f.Initialize());
    ASSERT_TRUE(f.Creat(QStringLiteral("头/a"), QStringLiteral("F"), QStringLiteral("O"), QStringLiteral("A")));
    const QString filters = f.Dom().xml();
    EXPECT_EQ(errorOf([&] { f.EditFieldProperty(QStringLiteral("a"), QStringLiteral("堃"), QStringLiteral("1")); }),
              msxml::err::Fail);
    EXPECT_EQ(f.Dom().xml(), filters);
}

TEST(HostileInput, HostileNumbersInARecordSetAreCheckedBeforeTheyAreConverted)
{
    const auto loaded = [](const QString &i, const QString &b, const QString &l) {
        auto r = std::make_unique<TXmlRecords>();
        Document d = Document::create();
        EXPECT_TRUE(d.loadXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                                             "<Databody xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\""
                                             " N=\"\" C=\"\" ActionString=\"\" B=\"0\" RecordCount=\"2\" AllRecordCount=\"9e99\""
                                             " PageMark=\"0\" PageSize=\"0\" PageCount=\"0\" SchString=\"a/c\">"
                                             "<z:row a=\"\" L=\"0\" I=\"0\" B=\"0\" N=\"\" M=\"U\"/>"
                                             "<z:row a=\"\" L=\"%3\" I=\"%1\" B=\"%2\" N=\"\" M=\"U\"/></Databody>")
                                  .arg(i, b, l)));
        r->setXmlDataDom(d);
        return r;
    };
    const struct {
        const char *name;
        QString i, b;
        bool addable;   // AddRecord can still number a new row
        QString next;   // its I and B
    } cases[] = {
        {"9e99", QStringLiteral("9e99"), QStringLiteral("1"), false, QString()},
        {"2147483647", QStringLiteral("1"), QStringLiteral("2147483647"), false, QString()},
        {"2147483646", QStringLiteral("2147483646"), QStringLiteral("1"), true, QStringLiteral("2147483647")},
        {"-5", QStringLiteral("-5"), QStringLiteral("-5"), true, QStringLiteral("1")},
        {"x", QStringLiteral("x"), QStringLiteral("x"), true, QStringLiteral("1")},
        {"1e400", QStringLiteral("1e400"), QStringLiteral("1"), false, QString()},
    };
    for (const auto &c : cases) {
        auto r = loaded(c.i, c.b, QStringLiteral("0"));
        const QString before = r->XmlDataDom().xml();
        EXPECT_EQ(r->AddRecord(QString(), QStringLiteral("新")), c.addable) << c.name << ": " << r->ErrValue().toStdString();
        if (c.addable) {
            EXPECT_EQ(r->RecordID(), c.next) << c.name;
            EXPECT_EQ(r->GetLayerProperty(vQEBBookMark), c.next) << c.name;
        } else {
            EXPECT_TRUE(r->ErrValue().contains(QStringLiteral("错误号:6"))) << c.name << ": " << r->ErrValue().toStdString();
            EXPECT_EQ(r->XmlDataDom().xml(), before) << c.name;
        }
        // The cursor over the same rows.
        r->MoveFirst();
        r->MoveNext();
        r->MoveLast();
        r->MovePrev();
        (void)r->BookMarkString();
        (void)errorOf([&] { r->BookMark(); });
        (void)errorOf([&] { r->RecordDepth(); });
        EXPECT_FALSE(r->SetRecord(QStringLiteral("9e99"), QEBBookMark));
    }
    // Layer numbers that name no layer.
    for (const QString &l : {QStringLiteral("-5"), QStringLiteral("2147483647"), QStringLiteral("9e99"), QStringLiteral("x")}) {
        auto r = loaded(QStringLiteral("1"), QStringLiteral("1"), l);
        ASSERT_TRUE(r->SetRecord(QStringLiteral("1"), QEBID));
        // The largest Long is a layer number (of a layer without fields);
        // the others name none.
        EXPECT_EQ(r->AddRecord(QString(), QString()), l == QStringLiteral("2147483647")) << l.toStdString();
        int32_t n = 1;
        EXPECT_FALSE(r->CreatChildRecords(n)) << l.toStdString();
        (void)r->BookMarkString();
    }
    // Field positions past the Long range.
    auto r = loaded(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
    for (const QString &field : {QStringLiteral("1e308"), QStringLiteral("3000000000"), QStringLiteral("-1")}) {
        EXPECT_EQ(r->GetFieldValue(field), QString()) << field.toStdString();
        EXPECT_FALSE(r->EditFieldValue(field, QStringLiteral("v"))) << field.toStdString();
        EXPECT_FALSE(r->ErrValue().isEmpty());
    }
}

TEST(HostileInput, HostilePositionsInAUnitSelectNothing)
{
    TXmlUnit u;
    ASSERT_TRUE(u.Initialize());
    ASSERT_TRUE(u.AddLayer());
    ASSERT_TRUE(u.AddField(QStringLiteral("A"), QStringLiteral("1")));
    for (const QString &position : {QStringLiteral("1e308"), QStringLiteral("3000000000"), QStringLiteral("2147483648"),
                                    QStringLiteral("9e9999")}) {
        EXPECT_TRUE(u.SetField(QStringLiteral("0")));
        EXPECT_TRUE(u.SetField(position)) << position.toStdString();
        EXPECT_FALSE(u.FieldNode()) << position.toStdString();
        EXPECT_TRUE(u.SetField(QStringLiteral("0")));
        EXPECT_FALSE(u.Delfield(position)) << position.toStdString();
        EXPECT_TRUE(u.ErrValue().contains(QStringLiteral("Delfield")));
        EXPECT_EQ(u.FieldCount(), 1);
    }
}

TEST(HostileInput, TheUnitsBodyIsNoLayerToDelete)
{
    // Found by the fuzz entry point: deleting the body left a document
    // without a root, which saved and then never loaded again.
    TXmlUnit u;
    ASSERT_TRUE(u.Initialize());
    const QString before = u.Dom().xml();
    EXPECT_EQ(errorOf([&] { u.DelLayer(); }), vb::err::InvalidCall);
    EXPECT_EQ(u.Dom().xml(), before);
    ASSERT_TRUE(u.AddLayer());
    EXPECT_TRUE(u.DelLayer());  // a record goes; its parent, the body, is current again
    EXPECT_EQ(u.LayerName(), QStringLiteral("LayerBody"));
    EXPECT_EQ(errorOf([&] { u.DelLayer(); }), vb::err::InvalidCall);
}

TEST(HostileInput, RowNumbersFollowChangesMadeBesideTheClass)
{
    TXmlRecords r;
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString(QStringLiteral("a"));
    int32_t n = 2;
    ASSERT_TRUE(r.CreatRecords(n));
    ASSERT_TRUE(r.AddRecord(QString(), QString()));
    EXPECT_EQ(r.RecordID(), QStringLiteral("2"));
    // A host renumbers a row through the document itself: the remembered
    // next number is dropped with that change.
    r.XmlDataDom().documentElement().firstChild().setAttribute(QStringLiteral("I"), vb::Variant(QStringLiteral("40")));
    ASSERT_TRUE(r.AddRecord(QString(), QString()));
    EXPECT_EQ(r.RecordID(), QStringLiteral("41"));
    // A true deletion: the root's count is counted again at the next addition.
    ASSERT_TRUE(r.DelRecord(true));
    ASSERT_TRUE(r.SetRecord(QStringLiteral("0"), QEBBookMark));
    ASSERT_TRUE(r.AddRecord(QString(), QString()));
    EXPECT_EQ(r.XmlDataDom().documentElement().getAttribute(QStringLiteral("RecordCount")).asString(), QStringLiteral("4"));
    EXPECT_EQ(r.RecordCount(), 4);
}

TEST(HostileInput, LayerFiltersSkipADeletedRowInEveryLayer)
{
    TXmlRecords r;
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString(QStringLiteral("a/c"));
    int32_t n = 1;
    ASSERT_TRUE(r.CreatRecords(n));
    ASSERT_TRUE(r.EditFieldValue(QStringLiteral("a"), QStringLiteral("1")));
    int32_t k = 2;
    ASSERT_TRUE(r.CreatChildRecords(k));
    ASSERT_TRUE(r.EditFieldValue(QStringLiteral("c"), QStringLiteral("3")));  // the second child
    ASSERT_TRUE(r.SetRecord(QStringLiteral("0"), QEBBookMark, false));
    ASSERT_TRUE(r.SetRecord(QStringLiteral("0"), QEBBookMark, true));
    ASSERT_TRUE(r.EditFieldValue(QStringLiteral("c"), QStringLiteral("3")));  // the first child, then deleted
    ASSERT_TRUE(r.DelRecord());
    // The deleted first child matches the second layer's condition too: the
    // filter must pass over it to the second child.
    ASSERT_TRUE(r.SetRecordByFilter(QStringLiteral("a=1/c=3")));
    EXPECT_EQ(r.GetLayerProperty(vQEBBookMark), QStringLiteral("1"));
    ASSERT_TRUE(r.DelRecord());
    EXPECT_FALSE(r.SetRecordByFilter(QStringLiteral("a=1/c=3")));
    EXPECT_TRUE(r.ErrValue().contains(QStringLiteral("900004")));
}
