// Property bags: default omission, case-insensitive keys, repeated keys,
// typed reads, and the stored form with pictures and fonts inside; the data
// saved with a form.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/FormData.h"
#include "platform/automation/PropertyBag.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/vb/Error.h"
#include <gtest/gtest.h>

using namespace automation;

namespace {

// Wraps an object reference as a Variant; obj(nullptr) gives Nothing.
vb::Variant obj(const vb::ObjectRef &o) { return vb::Variant(o); }

}  // namespace

TEST(PropertyBag, WriteLeavesOutValuesEqualToTheirDefault)
{
    // One shared picture, so that the case "the same picture" compares a reference with itself.
    auto pic = std::make_shared<Picture>(QImage(2, 2, QImage::Format_RGB32));
    struct Case {
        const char *what;
        vb::Variant value;
        vb::Variant defaultValue;
        bool stored;
    };
    // Each case says whether equalsDefault let the write through. Numbers compare by value across
    // kinds, but text never equals a number and objects compare by reference.
    const std::vector<Case> cases = {
        {"text equal to its default", vb::Variant("按钮"), vb::Variant("按钮"), false},
        {"other text", vb::Variant("下一步"), vb::Variant("按钮"), true},
        {"texts compare with case", vb::Variant("label1"), vb::Variant("Label1"), true},
        {"empty text against a text", vb::Variant(""), vb::Variant("Label1"), true},
        // True is -1, so it never equals the 16-bit 1 (borders are always stored).
        {"True against integer 1", vb::Variant(true), vb::Variant(int16_t(1)), true},
        // A 32-bit colour 0 equals the 16-bit default 0.
        {"Long 0 against Integer 0", vb::Variant(int32_t(0)), vb::Variant(int16_t(0)), false},
        {"system colour against itself", vb::Variant(int32_t(0x8000000F)), vb::Variant(int32_t(0x8000000F)), false},
        {"Boolean against same Boolean", vb::Variant(true), vb::Variant(true), false},
        {"number against numeric text", vb::Variant(int16_t(1)), vb::Variant("1"), true},
        {"Nothing against Nothing", obj(nullptr), obj(nullptr), false},
        {"a picture against Nothing", obj(pic), obj(nullptr), true},
        {"the same picture", obj(pic), obj(pic), false},
        {"no default given", vb::Variant(int16_t(0)), vb::Variant::missing(), true},
    };
    // Each case uses a new bag, so entries from one case cannot affect the contains check of the
    // next.
    for (const Case &c : cases) {
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("K"), c.value, c.defaultValue);
        EXPECT_EQ(bag.contains(QStringLiteral("K")), c.stored) << c.what;
    }
}

TEST(PropertyBag, KeysWithoutCaseRepeatedKeysAndOrder)
{
    // A banner writes its caption twice: first with default "Label1", then with "".
    auto writeBanner = [](const QString &caption) {
        PropertyBag bag;
        // BackColor equals its default and is left out, so the bag's first entry is Caption.
        bag.WriteProperty(QStringLiteral("BackColor"), vb::Variant(int32_t(0x8000000C)), vb::Variant(int32_t(0x8000000C)));
        // Caption is written twice, against "Label1" and against "". A caption of "Label1" drops
        // the first write and an empty caption drops the second, so each leaves one entry. Any
        // other text stores both.
        bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(caption), vb::Variant("Label1"));
        bag.WriteProperty(QStringLiteral("ForeColor"), vb::Variant(int32_t(0x8000000E)), vb::Variant(int32_t(0x80000012)));
        bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(caption), vb::Variant(""));
        return bag;
    };
    EXPECT_EQ(writeBanner(QStringLiteral("Label1")).count(QStringLiteral("caption")), 1);
    EXPECT_EQ(writeBanner(QString()).count(QStringLiteral("caption")), 1);
    const PropertyBag twice = writeBanner(QStringLiteral("负库存商品列表"));
    // ForeColor is stored because 0x8000000E differs from its default 0x80000012, giving Caption,
    // ForeColor, Caption.
    ASSERT_EQ(twice.entries().size(), 3u);
    EXPECT_EQ(twice.entries()[0].key, QStringLiteral("Caption"));
    EXPECT_EQ(twice.entries()[1].key, QStringLiteral("ForeColor"));
    EXPECT_EQ(twice.entries()[2].key, QStringLiteral("Caption"));
    // The read ignores the key's case and takes the first of the two Caption entries.
    EXPECT_EQ(twice.readString(QStringLiteral("CAPTION"), QString()), QStringLiteral("负库存商品列表"));

    // "Font" and "FONT" name one key: a read finds the first entry.
    PropertyBag fonts;
    // Neither write has a default, so both are stored. Keys that differ only in case count as one
    // key.
    fonts.WriteProperty(QStringLiteral("Font"), obj(std::make_shared<Font>(QStringLiteral("宋体"), 9)));
    fonts.WriteProperty(QStringLiteral("FONT"), obj(std::make_shared<Font>(QStringLiteral("黑体"), 12)));
    EXPECT_EQ(fonts.count(QStringLiteral("font")), 2);
    // The first entry wins, so the 9-point font is read even though the key is spelled like the
    // second write.
    EXPECT_EQ(fonts.readFont(QStringLiteral("FONT"))->Name(), QStringLiteral("宋体"));
}

TEST(PropertyBag, TypedReadsConvertOrTakeTheDefault)
{
    PropertyBag bag;
    // These writes give no default, so every value is stored whatever it is.
    bag.WriteProperty(QStringLiteral("UseBorders"), vb::Variant(int16_t(1)));
    // A colour stored as text with the &H prefix. readLong converts it with the language's rules
    // to the negative 32-bit value.
    bag.WriteProperty(QStringLiteral("ButtonBackColor"), vb::Variant("&H8000000F"));
    bag.WriteProperty(QStringLiteral("HeightType"), vb::Variant(int32_t(1)));
    // A default-constructed Picture has no content but is still an object, not Nothing.
    bag.WriteProperty(QStringLiteral("Picture"), obj(std::make_shared<Picture>()));
    // 40000 is above the 16-bit maximum, so readInteger overflows on it.
    bag.WriteProperty(QStringLiteral("Big"), vb::Variant(int32_t(40000)));

    EXPECT_TRUE(bag.readBoolean(QStringLiteral("useborders"), false)) << "a stored 16-bit 1 reads as True";
    EXPECT_TRUE(bag.readBoolean(QStringLiteral("Enabled"), true)) << "absent: the default";
    EXPECT_EQ(bag.readLong(QStringLiteral("ButtonBackColor"), 0), int32_t(0x8000000F));
    EXPECT_EQ(bag.readInteger(QStringLiteral("HeightType"), 0), 1);
    EXPECT_EQ(bag.readString(QStringLiteral("Caption"), QStringLiteral("按钮")), QStringLiteral("按钮"));
    // A stored picture with no content reads back as such. An absent key gives the default, null.
    EXPECT_TRUE(bag.readPicture(QStringLiteral("Picture"))->isNone());
    EXPECT_EQ(bag.readPicture(QStringLiteral("MouseIcon")), nullptr);

    // A picture cannot be read as text or as a font; either read raises TypeMismatch.
    EXPECT_EQ(errorOf([&] { bag.readString(QStringLiteral("Picture"), QString()); }), vb::err::TypeMismatch);
    EXPECT_EQ(errorOf([&] { bag.readInteger(QStringLiteral("Big"), 0); }), vb::err::Overflow);
    EXPECT_EQ(errorOf([&] { bag.readFont(QStringLiteral("Picture")); }), vb::err::TypeMismatch);
    // With no default, an absent key raises 327. With default 3, the default comes back as given.
    EXPECT_EQ(errorOf([&] { bag.ReadProperty(QStringLiteral("Absent")); }), kPropertyNotFound);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Absent"), vb::Variant(int16_t(3))).asInteger(), 3);
}

TEST(PropertyBag, StoredFormKeepsKindsValuesPicturesAndFonts)
{
    // A fill colour that is not uniform grey, so the pixel check after the round trip tests the
    // image data and not only its size.
    QImage img(5, 3, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    auto font = std::make_shared<Font>(QStringLiteral("宋体"), 10.5, true);
    font->setUnderline(true);

    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant("下一步"));
    bag.WriteProperty(QStringLiteral("BorderStyle"), vb::Variant(int16_t(1)));
    bag.WriteProperty(QStringLiteral("ForeColor"), vb::Variant(int32_t(0x8000000E)));
    bag.WriteProperty(QStringLiteral("Enabled"), vb::Variant(false));
    bag.WriteProperty(QStringLiteral("Ratio"), vb::Variant(0.25f));
    // The currency is compared by its raw value after the round trip.
    bag.WriteProperty(QStringLiteral("Amount"), vb::Variant(vb::Currency::fromRaw(123456789)));
    bag.WriteProperty(QStringLiteral("ButtonIcon"), obj(std::make_shared<Picture>(img)));
    bag.WriteProperty(QStringLiteral("Font"), obj(font));
    // With no default, Nothing is still stored as an entry, and it reads back as null.
    bag.WriteProperty(QStringLiteral("MouseIcon"), obj(nullptr));

    // The kind of each entry must survive, so Integer stays Integer and Single stays Single, not
    // just equal values.
    const PropertyBag back = PropertyBag::fromJson(bag.toJson());
    ASSERT_EQ(back.entries().size(), bag.entries().size());
    for (size_t i = 0; i < bag.entries().size(); ++i) {
        EXPECT_EQ(back.entries()[i].key, bag.entries()[i].key);
        EXPECT_EQ(back.entries()[i].value.type(), bag.entries()[i].value.type()) << i;
    }
    EXPECT_EQ(back.readString("Caption", {}), QStringLiteral("下一步"));
    EXPECT_EQ(back.ReadProperty("BorderStyle").asInteger(), 1);
    EXPECT_EQ(back.ReadProperty("ForeColor").asLong(), int32_t(0x8000000E));
    EXPECT_FALSE(back.ReadProperty("Enabled").asBoolean());
    EXPECT_EQ(back.ReadProperty("Ratio").asSingle(), 0.25f);
    EXPECT_EQ(back.ReadProperty("Amount").asCurrency().raw(), 123456789);
    const PictureRef pic = back.readPicture("ButtonIcon");
    ASSERT_TRUE(pic && !pic->isNone());
    EXPECT_EQ(pic->pixelSize(), QSize(5, 3));
    // The bottom-right pixel (4, 2) checks that the image data itself came back.
    EXPECT_EQ(pic->image().pixelColor(4, 2), QColor(10, 20, 30));
    // The font read back is a new object, so it is compared by value with sameValueAs.
    EXPECT_TRUE(back.readFont("Font")->sameValueAs(*font));
    EXPECT_EQ(back.readPicture("MouseIcon"), nullptr);
}

TEST(FormData, LoadsSavedBagsFromAProgramResource)
{
    // The file is loaded from a Qt resource. The bag is then looked up by control name without
    // regard to case.
    const FormData data = FormData::load(QStringLiteral(":/automation-tests/saved_form.json"));
    EXPECT_EQ(data.formName(), QStringLiteral("F_Sample"));
    const PropertyBag *bag = data.bag(QStringLiteral("headmenuinfo"));
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(data.control(QStringLiteral("HeadMenuInfo"))->typeName, QStringLiteral("QEBMenuInfo"));
    // The saved data keeps both Caption entries of the control.
    EXPECT_EQ(bag->count(QStringLiteral("Caption")), 2);
    EXPECT_EQ(bag->readLong(QStringLiteral("ForeColor"), 0), int32_t(0x8000000E)) << "colours may be written as &H";
    EXPECT_EQ(bag->readInteger(QStringLiteral("HeightType"), 0), 1);
    EXPECT_EQ(bag->readFont(QStringLiteral("Font"))->Size(), 18);
    EXPECT_TRUE(bag->readFont(QStringLiteral("Font"))->Bold());
    // A picture named by a resource path in the saved form is loaded from that resource.
    EXPECT_EQ(bag->readPicture(QStringLiteral("Picture"))->pixelSize(), QSize(3, 2)) << "a picture named by resource";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.json"));
    // Saving and loading again has to keep every entry, repeated keys included.
    data.save(path);
    const FormData again = FormData::load(path);
    EXPECT_EQ(again.bag(QStringLiteral("HeadMenuInfo"))->entries().size(), bag->entries().size());
}

TEST(FormData, RejectsWhatItCannotRead)
{
    // Each has to raise 321: text that is not JSON, a top-level array, controls that are not an
    // array, a control without a name, an Integer given as text, an Integer above 16 bits, an
    // unknown kind, a picture value it cannot read, and an entry without a key.
    const std::vector<QByteArray> bad = {
        "not json",
        "[1, 2]",
        R"({"controls": {"name": "x"}})",
        R"({"controls": [{"properties": []}]})",
        R"({"controls": [{"name": "A", "properties": [{"key": "K", "type": "Integer", "value": "abc"}]}]})",
        R"({"controls": [{"name": "A", "properties": [{"key": "K", "type": "Integer", "value": 70000}]}]})",
        R"({"controls": [{"name": "A", "properties": [{"key": "K", "type": "Wobble", "value": 1}]}]})",
        R"({"controls": [{"name": "A", "properties": [{"key": "K", "type": "Picture", "value": {"kind": "bitmap", "data": "AAAA"}}]}]})",
        R"({"controls": [{"name": "A", "properties": [{"type": "String", "value": "x"}]}]})",
    };
    for (const QByteArray &json : bad)
        EXPECT_EQ(errorOf([&] { FormData::fromJson(json); }), kInvalidFileFormat) << json.constData();
    // A missing file raises FileNotFound rather than 321.
    EXPECT_EQ(errorOf([] { FormData::load(QStringLiteral("/nonexistent/form.json")); }), vb::err::FileNotFound);

    // A syntax error says where it is.
    const vb::Error e = raisedError([] { FormData::fromJson("{\"form\": \"F\",\n \"controls\": [}\n"); });
    EXPECT_EQ(e.number(), kInvalidFileFormat);
    // The description carries the line and column where parsing failed.
    EXPECT_TRUE(e.description().contains(QStringLiteral("第 2 行第 16 列"))) << e.description().toStdString();
}

TEST(FormData, SaveReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.json"));
    FormData data;
    data.setFormName(QStringLiteral("F_Old"));
    data.save(path);
    // A reader that opened the old file still reads all of it: the new file
    // is written beside it and renamed over it, never cut in place.
    QFile before(path);
    // This handle stays open on the old file while the second save runs.
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    data.setFormName(QStringLiteral("F_New"));
    data.save(path);
    // The old content is still whole through the open handle, because the save put a new file in
    // its place instead of cutting the old one.
    EXPECT_EQ(FormData::fromJson(before.readAll()).formName(), QStringLiteral("F_Old"));
    EXPECT_EQ(FormData::load(path).formName(), QStringLiteral("F_New"));
    // After the save, no temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("form.json")});
    // Saving into a folder that does not exist raises an error; only that some error number is
    // raised is checked.
    EXPECT_NE(errorOf([&] { data.save(dir.filePath(QStringLiteral("no/such/folder.json"))); }), 0);
}
