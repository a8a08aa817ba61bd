/*
 * Tests the registry helper QEBRegSet against a registry kept in files under a per-test temporary
 * folder. Each case seeds values through the platform registry::Key API with put, then calls
 * GetKeyValue, UpdateKey, DeleteKey or DeleteKeyValue and checks the result through stored,
 * keyExists or the folder's file list. GetKeyValue is also checked against ModPub::GetKeyValue,
 * which must give the same text for every case. The last test pins the class id, the slot numbers
 * and the root constants.
 */
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBRegSet.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSettings = QStringLiteral("Software\\varnoke\\Settings");

class QEBRegSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Points the registry at this test's own folder, so every test starts with an empty store
        // and leaves no values behind for the next one.
        qputenv("QEB_REGISTRY_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QEB_REGISTRY_DIR"); }

    // ASSERT inside a void helper ends only the helper, not the test, so a failed seed shows up as
    // an assertion failure and then as later mismatches.
    void put(const QString &name, uint32_t type, const QByteArray &data, const QString &keyName = kSettings)
    {
        registry::Key key;
        ASSERT_TRUE(registry::Key::create(registry::CurrentUser, keyName, registry::Access::ReadWrite, key));
        ASSERT_TRUE(key.setValue(name, type, data));
    }
    // Gives a default-built Value, with no type and no data, when the key cannot be opened or the
    // value is missing.
    registry::Value stored(const QString &name, const QString &keyName = kSettings)
    {
        registry::Key key;
        registry::Value v;
        if (registry::Key::open(registry::CurrentUser, keyName, registry::Access::Read, key))
            key.queryValue(name, v);
        return v;
    }
    bool keyExists(const QString &keyName)
    {
        registry::Key key;
        return registry::Key::open(registry::CurrentUser, keyName, registry::Access::Read, key).ok();
    }

    QTemporaryDir dir_;
    QEBRegSet reg_;
};

TEST_F(QEBRegSetTest, GetKeyValueByTypeAndFailure)
{
    // Stored in the narrow code page, so the expected text shows that REG_SZ data is decoded from
    // it back into Unicode.
    put(QStringLiteral("frontway"), registry::REG_SZ, text::toGbk(QStringLiteral("/opt/澄屿8800/")));
    put(QStringLiteral("empty"), registry::REG_SZ, QByteArray());
    // The five bytes hold an inner zero: the expected "ab" shows the text ends at the first zero.
    put(QStringLiteral("zero inside"), registry::REG_SZ, QByteArray("ab\0cd", 5));
    put(QStringLiteral("expand"), registry::REG_EXPAND_SZ, "%HOME%/x");
    put(QStringLiteral("number"), registry::REG_DWORD, QByteArray("\x05\0\0\0", 4));
    put(QStringLiteral("multi"), registry::REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));
    put(QStringLiteral("bin12"), registry::REG_BINARY, QByteArray("\x01\x02"));       // "&h21"
    put(QStringLiteral("bin0A01"), registry::REG_BINARY, QByteArray("\x0A\x01"));     // "&h1A"
    put(QStringLiteral("bin1005"), registry::REG_BINARY, QByteArray("\x10\x05"));     // "&h510": no leading zeros
    put(QStringLiteral("binFF8"), registry::REG_BINARY, QByteArray(8, '\xFF'));      // sixteen F
    put(QStringLiteral("bin zero first"), registry::REG_BINARY, QByteArray("\0\x01", 2));
    // Exactly 1024 bytes come back whole, while 1025 bytes give the default: 1024 is the longest
    // text that is returned.
    put(QStringLiteral("fits"), registry::REG_SZ, QByteArray(1024, 'f'));
    put(QStringLiteral("too long"), registry::REG_SZ, QByteArray(1025, 't'));

    const struct {
        const char *key;
        const char *value;
        QString def;
        QString expected;
    } cases[] = {
        {"Software\\varnoke\\Settings", "frontway", QStringLiteral("D"), QStringLiteral("/opt/澄屿8800/")},
        {"SOFTWARE\\VARNOKE\\SETTINGS", "FRONTWAY", QStringLiteral("D"), QStringLiteral("/opt/澄屿8800/")},
        {"Software\\varnoke\\Missing", "frontway", QStringLiteral("D"), QStringLiteral("D")},
        {"Software\\varnoke\\Settings", "missing", QStringLiteral("D"), QStringLiteral("D")},
        {"Software\\varnoke\\Settings", "empty", QStringLiteral("D"), QStringLiteral("")},
        {"Software\\varnoke\\Settings", "zero inside", QStringLiteral("D"), QStringLiteral("ab")},
        {"Software\\varnoke\\Settings", "expand", QStringLiteral("D"), QStringLiteral("%HOME%/x")},
        {"Software\\varnoke\\Settings", "number", QStringLiteral("D"), QStringLiteral("")},
        {"Software\\varnoke\\Settings", "multi", QStringLiteral("D"), QStringLiteral("")},
        {"Software\\varnoke\\Settings", "bin12", QStringLiteral("D"), QStringLiteral("33")},
        {"Software\\varnoke\\Settings", "bin0A01", QStringLiteral("D"), QStringLiteral("26")},
        {"Software\\varnoke\\Settings", "bin1005", QStringLiteral("D"), QStringLiteral("1296")},
        {"Software\\varnoke\\Settings", "binFF8", QStringLiteral("D"), QStringLiteral("18446744073709551615")},
        {"Software\\varnoke\\Settings", "bin zero first", QStringLiteral("D"), QStringLiteral("")},
        {"Software\\varnoke\\Settings", "fits", QStringLiteral("D"), QString(1024, QLatin1Char('f'))},
        {"Software\\varnoke\\Settings", "too long", QStringLiteral("D"), QStringLiteral("D")},
        {"\\bad path", "x", QStringLiteral("D"), QStringLiteral("D")},
    };
    // Each case also names the key and value names in its failure output, so a mismatch points at
    // its case.
    for (const auto &c : cases) {
        // The uppercase case shows that key and value names match regardless of case. REG_DWORD
        // and REG_MULTI_SZ give empty text, not the default. Binary data reads as hex digits with
        // no leading zeros, last byte first: 01 02 gives "2" then "1", &h21, which is 33.
        EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, QString::fromLatin1(c.key), QString::fromLatin1(c.value), c.def),
                  c.expected)
            << c.key << " / " << c.value;
        EXPECT_EQ(ModPub::GetKeyValue(HKEY_CURRENT_USER, QString::fromLatin1(c.key), QString::fromLatin1(c.value), c.def),
                  c.expected)
            << c.key << " / " << c.value;
    }
    // The default, when left out, is the empty text; other roots are other stores.
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("missing")), QString());
    // The value lives under the current-user root only, so the same path under the local-machine
    // root is missing and gives the default.
    EXPECT_EQ(reg_.GetKeyValue(HKEY_LOCAL_MACHINE, kSettings, QStringLiteral("frontway"), QStringLiteral("D")),
              QStringLiteral("D"));
}

TEST_F(QEBRegSetTest, GetKeyValueOfAMissingKeyCreatesNothing)
{
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("frontway"), QStringLiteral("D")),
              QStringLiteral("D"));
    // A read of a missing key must not create the key, so the registry folder stays without files.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(QEBRegSetTest, UpdateKeyStoresNarrowTextAndABlankForEmpty)
{
    QString value = QStringLiteral("/opt/澄屿8800/");
    // The value is passed by reference and may be changed; a non-empty one must come back as it
    // went in.
    EXPECT_TRUE(reg_.UpdateKey(HKEY_CURRENT_USER, kSettings, QStringLiteral("frontway"), value));
    EXPECT_EQ(value, QStringLiteral("/opt/澄屿8800/"));
    const registry::Value v = stored(QStringLiteral("frontway"));
    EXPECT_EQ(v.type, registry::REG_SZ);
    // The stored length equals the encoded text, with no trailing zero byte.
    EXPECT_EQ(v.data, text::toGbk(QStringLiteral("/opt/澄屿8800/")));  // no closing zero

    QString empty;
    EXPECT_TRUE(reg_.UpdateKey(HKEY_CURRENT_USER, kSettings, QStringLiteral("backway"), empty));
    // Empty text is stored as a single blank, and the blank is written back into the caller's
    // variable.
    EXPECT_EQ(empty, QStringLiteral(" "));  // the caller's variable too
    EXPECT_EQ(stored(QStringLiteral("backway")).data, QByteArray(" "));
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("backway"), QStringLiteral("D")),
              QStringLiteral(" "));

    // A replaced value, through other spellings of key and value names.
    QString next = QStringLiteral("/srv/");
    // The key path in capitals and a mixed-case value name still replace the existing "frontway"
    // value rather than adding a second one.
    EXPECT_TRUE(reg_.UpdateKey(HKEY_CURRENT_USER, kSettings.toUpper(), QStringLiteral("FrontWay"), next));
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("frontway")), QStringLiteral("/srv/"));

    // A key that cannot be made: false, and the caller's empty text stays.
    QString untouched;
    // In C++ this is a, two backslashes, b: the empty segment between them keeps the key from
    // being created.
    EXPECT_FALSE(reg_.UpdateKey(HKEY_CURRENT_USER, QStringLiteral("a\\\\b"), QStringLiteral("v"), untouched));
    EXPECT_TRUE(untouched.isEmpty());
    // An unknown root value fails instead of falling back to some other store.
    EXPECT_FALSE(reg_.UpdateKey(static_cast<QEBHKey>(0x80000010u), kSettings, QStringLiteral("v"), next));
}

TEST_F(QEBRegSetTest, DeleteKey)
{
    // Empty key name: false, nothing touched, not even the registry folder.
    EXPECT_FALSE(reg_.DeleteKey(HKEY_CURRENT_USER, QString(), QStringLiteral("Settings")));
    // An empty key name is refused before anything is opened, so no registry file appears.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    // Missing key: created, and false since it has no such subkey.
    EXPECT_FALSE(reg_.DeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\New"), QStringLiteral("Sub")));
    // The parent key is created even though the call reports false.
    EXPECT_TRUE(keyExists(QStringLiteral("Software\\New")));

    put(QStringLiteral("v"), registry::REG_SZ, "x", QStringLiteral("Software\\varnoke\\Settings"));
    put(QStringLiteral("v"), registry::REG_SZ, "x", QStringLiteral("Software\\varnoke\\Old\\Deeper"));
    // Parent and subkey names match regardless of case; the subkey holds only a value, so it is
    // removed.
    EXPECT_TRUE(reg_.DeleteKey(HKEY_CURRENT_USER, QStringLiteral("software\\VARNOKE"), QStringLiteral("settings")));
    EXPECT_FALSE(keyExists(kSettings));
    // A subkey with subkeys of its own stays.
    EXPECT_FALSE(reg_.DeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\varnoke"), QStringLiteral("Old")));
    // Deleting "Old" fails because it has the subkey "Deeper", and the whole branch is left in
    // place.
    EXPECT_TRUE(keyExists(QStringLiteral("Software\\varnoke\\Old\\Deeper")));
}

TEST_F(QEBRegSetTest, DeleteKeyValue)
{
    EXPECT_FALSE(reg_.DeleteKeyValue(HKEY_CURRENT_USER, QString(), QStringLiteral("v")));
    // As with DeleteKey, an empty key name touches no file.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    put(QStringLiteral("frontway"), registry::REG_SZ, "/opt/");
    put(QStringLiteral("backway"), registry::REG_SZ, "/d/");
    // The value name matches regardless of case; the second call fails because the value is
    // already gone, and "backway" is untouched.
    EXPECT_TRUE(reg_.DeleteKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("FRONTWAY")));
    EXPECT_FALSE(reg_.DeleteKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("frontway")));
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("frontway"), QStringLiteral("D")),
              QStringLiteral("D"));
    EXPECT_EQ(reg_.GetKeyValue(HKEY_CURRENT_USER, kSettings, QStringLiteral("backway")), QStringLiteral("/d/"));

    EXPECT_FALSE(reg_.DeleteKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("v")));
    // A missing key is created here too, while the call still reports false.
    EXPECT_TRUE(keyExists(QStringLiteral("Software\\Other")));
}

TEST(QEBRegSetIdentity, ClassIdAndSlots)
{
    // The id and the slot numbers are fixed values that code outside this class relies on, so
    // changing them breaks that code.
    EXPECT_STREQ(QEBRegSet::ClassId, "{02E1E086-8630-45C4-82FF-9F9228B714F3}");
    EXPECT_EQ(QEBRegSet::SlotUpdateKey, 1);
    EXPECT_EQ(QEBRegSet::SlotDeleteKeyValue, 4);
    EXPECT_EQ(static_cast<uint32_t>(HKEY_CLASSES_ROOT), 0x80000000u);
    EXPECT_EQ(static_cast<uint32_t>(HKEY_PERFORMANCE_DATA), 0x80000004u);
}

}  // namespace
