/*
 * Tests a file-backed registry of keys and values that keeps one JSON file per root in a folder
 * chosen by the environment. The fixture points QEB_REGISTRY_DIR at a fresh temporary folder
 * before each test. Every test therefore starts with no files and can read or write the
 * HKEY_*.json files there directly. The tests cover case-insensitive names, listing order,
 * argument and access checks, and the readable forms values take in the file. They also cover bad
 * or odd files being refused and left untouched, cost as keys grow, memory kept between reads, and
 * writes from other processes. Timing and memory tests run their work through qebtest helpers and
 * end failed runs with _exit(1).
 */
#include "platform/registry/Registry.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using registry::Access;
using registry::Key;
using registry::Status;
using registry::Value;

namespace {

// Fixture that gives each test an empty registry folder, plus helpers that read and write root
// files in it without going through the registry.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Set before any Key call so that every root file is looked up inside dir_; registryFolder
        // gives this variable first place, as the RegistryFolder test shows.
        qputenv("QEB_REGISTRY_DIR", dir_.path().toUtf8());
    }
    // Unset so later tests do not inherit a folder that dir_ removes when the fixture goes.
    void TearDown() override { qunsetenv("QEB_REGISTRY_DIR"); }

    // Full path of a root file or folder inside the test's registry folder, for example
    // file("HKEY_CURRENT_USER.json").
    QString file(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }
    QByteArray readFile(const QString &name) const
    {
        return qebtest::fileBytes(file(name));
    }
    // Replaces the whole content of a file, used to hand the registry files it did not write;
    // Truncate makes sure shorter content leaves no old bytes behind.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Creates a key for writing, creating any missing parents. EXPECT is used rather than ASSERT
    // because the ASSERT macros only work in functions returning void. A failure is reported with
    // its message, and the test goes on with the returned key.
    Key created(const QString &path, uint32_t root = registry::CurrentUser)
    {
        Key key;
        const Status s = Key::create(root, path, Access::ReadWrite, key);
        EXPECT_TRUE(s.ok()) << s.message.toStdString();
        return key;
    }

    // Created on construction and removed with its contents on destruction, so each test's files
    // go with its fixture.
    QTemporaryDir dir_;
};

TEST_F(RegistryTest, CreatedKeysAndValuesAreFoundWithoutCaseAndKeepTheirFirstSpelling)
{
    bool isNew = false;
    Key key;
    // isNew reports whether the path's last name had to be created.
    ASSERT_TRUE(Key::create(registry::CurrentUser, QStringLiteral("Software\\Varnoke"), Access::ReadWrite, key, &isNew));
    EXPECT_TRUE(isNew);
    ASSERT_TRUE(key.setValue(QStringLiteral("FrontWay"), registry::REG_SZ, "/opt/"));

    Key again;
    ASSERT_TRUE(Key::create(registry::CurrentUser, QStringLiteral("SOFTWARE\\VARNOKE\\Settings\\"), Access::ReadWrite,
                            again, &isNew));
    EXPECT_TRUE(isNew);  // Settings was new, its parents were not
    // path() gives the spelling stored when each part was created, and drops the trailing
    // backslash accepted in the call above.
    EXPECT_EQ(again.path(), QStringLiteral("Software\\Varnoke\\Settings"));

    Key read;
    // A Read handle opened with an all-lowercase spelling sees the value written through the
    // ReadWrite handle.
    ASSERT_TRUE(Key::open(registry::CurrentUser, QStringLiteral("software\\varnoke"), Access::Read, read));
    Value v;
    ASSERT_TRUE(read.queryValue(QStringLiteral("FRONTWAY"), v));
    EXPECT_EQ(v.type, registry::REG_SZ);
    EXPECT_EQ(v.data, QByteArray("/opt/"));

    // Writing through another spelling replaces the value, not adds one.
    ASSERT_TRUE(key.setValue(QStringLiteral("frontway"), registry::REG_SZ, "/srv/"));
    QStringList names;
    ASSERT_TRUE(read.valueNames(names));
    // The rewrite kept the stored name FrontWay instead of taking the new spelling, and the list
    // still has one entry.
    EXPECT_EQ(names, QStringList{QStringLiteral("FrontWay")});
    // Reusing names shows that subkeyNames replaces the list's contents rather than appending to
    // them.
    ASSERT_TRUE(read.subkeyNames(names));
    EXPECT_EQ(names, QStringList{QStringLiteral("Settings")});

    // Roots are separate stores.
    Key other;
    // LocalMachine has its own file, so the CurrentUser key is not there. The result is NotFound,
    // not InvalidArgument, because the path is well formed.
    EXPECT_EQ(Key::open(registry::LocalMachine, QStringLiteral("Software\\Varnoke"), Access::Read, other).code,
              Status::NotFound);
}

TEST_F(RegistryTest, EnumerationIsSortedWithoutCaseAndTheDefaultValueHasTheEmptyName)
{
    Key key = created(QStringLiteral("K"));
    // Values and subkeys are added out of order and in mixed case, so the sorted listing comes
    // from the registry itself.
    for (const char *name : {"b", "A", "c"}) {
        // REG_DWORD data of exactly four zero bytes.
        ASSERT_TRUE(key.setValue(QString::fromLatin1(name), registry::REG_DWORD, QByteArray(4, '\0')));
        created(QStringLiteral("K\\") + QString::fromLatin1(name));
    }
    // QString() names the default value, and its empty name sorts before every other name.
    ASSERT_TRUE(key.setValue(QString(), registry::REG_SZ, "default"));
    QStringList names;
    ASSERT_TRUE(key.valueNames(names));
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    ASSERT_TRUE(key.subkeyNames(names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    Value v;
    // An empty literal reaches the same default value as a null QString, so null and empty names
    // are one name.
    ASSERT_TRUE(key.queryValue(QStringLiteral(""), v));
    EXPECT_EQ(v.data, QByteArray("default"));
}

TEST_F(RegistryTest, BadPathsAndRootsAreInvalidArguments)
{
    // Rows: a leading backslash, an empty name between two backslashes, a lone backslash, a
    // 256-character name, and two roots the registry does not know.
    const struct {
        uint32_t root;
        QString path;
    } cases[] = {
        {registry::CurrentUser, QStringLiteral("\\Software")},
        {registry::CurrentUser, QStringLiteral("Software\\\\x")},
        {registry::CurrentUser, QStringLiteral("\\")},
        {registry::CurrentUser, QString(256, QLatin1Char('n'))},
        {0x80000005u, QStringLiteral("Software")},
        {0u, QStringLiteral("Software")},
    };
    for (const auto &c : cases) {
        Key key;
        // Both create and open refuse each row as an argument error before any file is touched.
        EXPECT_EQ(Key::create(c.root, c.path, Access::ReadWrite, key).code, Status::InvalidArgument)
            << c.path.toStdString();
        // A failed create leaves the key closed.
        EXPECT_FALSE(key.isOpen());
        EXPECT_EQ(Key::open(c.root, c.path, Access::Read, key).code, Status::InvalidArgument);
    }
    // None of the failed calls made a root file, not even those under the known CurrentUser root.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    // The root key itself opens with the empty path.
    Key root;
    // Users has no file in the folder, yet its root key opens, so a root exists without a file.
    EXPECT_TRUE(Key::open(registry::Users, QString(), Access::Read, root));
}

TEST_F(RegistryTest, KeyOpenedForReadingRefusesChanges)
{
    // Sub exists, so the deleteSubkey below fails for access and not because nothing was found.
    created(QStringLiteral("K\\Sub"));
    Key key;
    ASSERT_TRUE(Key::open(registry::CurrentUser, QStringLiteral("K"), Access::Read, key));
    // v does not exist, yet the result is AccessDenied rather than NotFound, so access is checked
    // before the name is looked up.
    EXPECT_EQ(key.setValue(QStringLiteral("v"), registry::REG_SZ, "x").code, Status::AccessDenied);
    EXPECT_EQ(key.deleteValue(QStringLiteral("v")).code, Status::AccessDenied);
    EXPECT_EQ(key.deleteSubkey(QStringLiteral("Sub")).code, Status::AccessDenied);
}

TEST_F(RegistryTest, DeletingKeysAndValues)
{
    Key top = created(QStringLiteral("Top"));
    // Creates both Mid and Leaf under Top in one call.
    created(QStringLiteral("Top\\Mid\\Leaf"));
    ASSERT_TRUE(top.setValue(QStringLiteral("v"), registry::REG_SZ, "x"));

    // A key with subkeys of its own stays.
    EXPECT_EQ(top.deleteSubkey(QStringLiteral("mid")).code, Status::HasSubkeys);
    Key mid;
    // This handle to Mid is kept to show how it behaves once Mid is deleted below.
    EXPECT_TRUE(Key::open(registry::CurrentUser, QStringLiteral("Top\\Mid"), Access::ReadWrite, mid));
    // A relative path reaches a deeper key; names without case.
    EXPECT_TRUE(top.deleteSubkey(QStringLiteral("MID\\LEAF")));
    // Leaf is gone, so deleting the same path again reports NotFound.
    EXPECT_EQ(top.deleteSubkey(QStringLiteral("Mid\\Leaf")).code, Status::NotFound);
    // An empty subkey name is refused as an argument error rather than reported as not found.
    EXPECT_EQ(top.deleteSubkey(QString()).code, Status::InvalidArgument);
    // Mid has no subkeys left, so this delete succeeds.
    EXPECT_TRUE(top.deleteSubkey(QStringLiteral("Mid")));
    // A handle to a deleted key finds nothing.
    Value v;
    EXPECT_EQ(mid.queryValue(QStringLiteral("x"), v).code, Status::NotFound);
    // Setting a value on the deleted key fails with NotFound as well.
    EXPECT_EQ(mid.setValue(QStringLiteral("x"), registry::REG_SZ, "y").code, Status::NotFound);

    // Value deletion matches without case, so V removes v.
    EXPECT_TRUE(top.deleteValue(QStringLiteral("V")));
    EXPECT_EQ(top.deleteValue(QStringLiteral("v")).code, Status::NotFound);
    EXPECT_EQ(top.queryValue(QStringLiteral("v"), v).code, Status::NotFound);
}

TEST_F(RegistryTest, ValuesKeepTheirBytesAndTheFileShowsThemReadably)
{
    // Each row names the JSON member its entry should use. Text is used for valid text, number for
    // exactly four DWORD bytes, strings for a list closed by an empty string, and hex for
    // everything else. So two DWORD bytes give hex, a\0 alone gives hex because it lacks the
    // closing empty string, and a lone zero byte is an empty list.
    const struct {
        const char *name;
        uint32_t type;
        QByteArray data;
        const char *form;  // the member the file shows the data in
    } cases[] = {
        {"text", registry::REG_SZ, text::toGbk(QStringLiteral("澄屿8800")), "text"},
        {"text with zero", registry::REG_SZ, QByteArray("ab\0", 3), "text"},
        {"empty text", registry::REG_SZ, QByteArray(), "text"},
        {"no valid GBK", registry::REG_SZ, QByteArray("\xFF\xFF"), "hex"},
        {"expandable", registry::REG_EXPAND_SZ, QByteArray("%HOME%\\x"), "text"},
        {"number", registry::REG_DWORD, QByteArray("\x01\x02\x00\x80", 4), "number"},
        {"short number", registry::REG_DWORD, QByteArray("\x01\x02", 2), "hex"},
        {"strings", registry::REG_MULTI_SZ, QByteArray("a\0\xD6\xD0\0\0", 6), "strings"},
        {"no strings", registry::REG_MULTI_SZ, QByteArray("\0", 1), "strings"},
        {"unclosed strings", registry::REG_MULTI_SZ, QByteArray("a\0", 2), "hex"},
        {"binary", registry::REG_BINARY, QByteArray("\x00\x10\xFF", 3), "hex"},
        {"other type", 11, QByteArray(8, '\x7F'), "hex"},
    };
    Key key = created(QStringLiteral("Types"));
    for (const auto &c : cases)
        ASSERT_TRUE(key.setValue(QString::fromLatin1(c.name), c.type, c.data)) << c.name;

    // The file is read raw, so the checks below see exactly what the registry wrote.
    const QByteArray text = readFile(QStringLiteral("HKEY_CURRENT_USER.json"));
    // The GBK bytes from toGbk appear in the file as the same characters in UTF-8 text.
    EXPECT_TRUE(text.contains("\"text\": \"澄屿8800\"")) << text.toStdString();
    // 2147484161 is the bytes 01 02 00 80 read little-endian: 0x80000201 = 2147483648 + 512 + 1.
    EXPECT_TRUE(text.contains("\"number\": 2147484161")) << text.toStdString();
    // Hex is lowercase, with single spaces between bytes.
    EXPECT_TRUE(text.contains("\"hex\": \"00 10 ff\"")) << text.toStdString();

    for (const auto &c : cases) {
        Value v;
        ASSERT_TRUE(key.queryValue(QString::fromLatin1(c.name), v)) << c.name;
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(v.data, c.data) << c.name;
        // The value's own entry in the file uses the expected form.
        const qsizetype at = text.indexOf(QByteArray("\"") + c.name + "\": {");
        ASSERT_GE(at, 0) << c.name;
        // The entry runs to its first closing brace, which is its own because value entries hold
        // no nested objects; a strings list uses brackets.
        const QByteArray entry = text.mid(at, text.indexOf('}', at) - at);
        EXPECT_TRUE(entry.contains(QByteArray("\"") + c.form + "\"")) << c.name << ": " << entry.toStdString();
    }
}

TEST_F(RegistryTest, HandWrittenFileIsRead)
{
    // Written by hand: the type is given as a name or a number, and the hex bytes are split by a
    // comma or a space in either case.
    writeFile(QStringLiteral("HKEY_LOCAL_MACHINE.json"), R"({
  "format": "varnoke registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
  "key": { "subkeys": { "Software": { "values": {
     "n": { "type": "REG_DWORD", "number": 7 },
     "s": { "type": "REG_MULTI_SZ", "strings": ["x", "y"] },
     "h": { "type": 3, "hex": "0A,0b 0c" } } } } }
})");
    Key key;
    // The file's Software spelling is found as software.
    ASSERT_TRUE(Key::open(registry::LocalMachine, QStringLiteral("software"), Access::Read, key));
    Value v;
    ASSERT_TRUE(key.queryValue(QStringLiteral("n"), v));
    // number 7 is stored as four little-endian bytes.
    EXPECT_EQ(v.data, QByteArray("\x07\0\0\0", 4));
    ASSERT_TRUE(key.queryValue(QStringLiteral("s"), v));
    // The list ["x", "y"] becomes each string followed by a zero byte, then one more zero byte
    // that ends the list.
    EXPECT_EQ(v.data, QByteArray("x\0y\0\0", 5));
    ASSERT_TRUE(key.queryValue(QStringLiteral("h"), v));
    // Type 3 in the file reads back as REG_BINARY.
    EXPECT_EQ(v.type, registry::REG_BINARY);
    EXPECT_EQ(v.data, QByteArray("\x0a\x0b\x0c"));
}

TEST_F(RegistryTest, BadFilesAreRejectedWithAReasonAndNeverOverwritten)
{
    // Builds a whole, valid file around the given key object, so the rows below vary only the
    // tree.
    const auto wrap = [](const char *key) {
        return QByteArray(R"({"format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER", "key": )") + key
            + "}";
    };
    // Rows cover JSON syntax, the top-level members, each rule for keys and values, and names that
    // repeat without case at any depth. 4294967296 is 2^32, one past what four bytes hold. The
    // other root file declares HKEY_USERS while its name is for HKEY_CURRENT_USER. The final sigma
    // row relies on ς and σ being the same letter without case.
    const struct {
        const char *name;
        QByteArray text;
        // In the bad value after Chinese row, x is the ninth character but the fourteenth byte,
        // because each of the three Chinese characters takes three bytes in UTF-8; column 9 shows
        // that columns count characters.
        const char *reason;  // a part of the message
    } cases[] = {
        {"empty file", "", "不是有效的 JSON"},
        {"cut off", "{\"format\": ", "不是有效的 JSON"},
        {"array", "[]", "一个 JSON 对象"},
        {"other format", R"({"format": "x", "version": 1, "root": "HKEY_CURRENT_USER", "key": {}})", "varnoke registry"},
        {"other root", R"({"format": "varnoke registry", "version": 1, "root": "HKEY_USERS", "key": {}})", "HKEY_USERS"},
        {"no key", R"({"format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER"})", "缺少成员“key”"},
        {"unknown member", wrap(R"({"valeus": {}})"), "未知的成员“valeus”"},
        {"value not an object", wrap(R"({"values": {"a": 1}})"), "值[a]"},
        {"unknown type", wrap(R"({"values": {"a": {"type": "REG_QWORD", "hex": ""}}})"), "“type”"},
        {"two forms", wrap(R"({"values": {"a": {"type": 1, "text": "", "hex": ""}}})"), "有且只有"},
        {"no form", wrap(R"({"values": {"a": {"type": 1}}})"), "有且只有"},
        {"text of a number", wrap(R"({"values": {"a": {"type": "REG_DWORD", "text": "1"}}})"), "REG_SZ"},
        {"number too big", wrap(R"({"values": {"a": {"type": "REG_DWORD", "number": 4294967296}}})"), "“number”"},
        {"negative number", wrap(R"({"values": {"a": {"type": "REG_DWORD", "number": -1}}})"), "“number”"},
        {"odd hex", wrap(R"({"values": {"a": {"type": 3, "hex": "abc"}}})"), "“hex”"},
        {"not hex", wrap(R"({"values": {"a": {"type": 3, "hex": "zz"}}})"), "“hex”"},
        {"same value twice", wrap(R"({"values": {"a": {"type": 3, "hex": ""}, "A": {"type": 3, "hex": ""}}})"), "名称重复"},
        {"same key twice", wrap(R"({"subkeys": {"k": {}, "K": {}}})"), "名称重复"},
        // Twins differ in case only, whatever the script; far apart in the
        // sorted file, with other names between them.
        {"same Greek key twice", wrap(R"({"subkeys": {"Σ": {}, "a": {}, "b": {}, "σ": {}}})"), "名称重复"},
        {"same Cyrillic value twice",
         wrap(R"({"values": {"Ж": {"type": 3, "hex": ""}, "x": {"type": 3, "hex": ""}, "ж": {"type": 3, "hex": ""}}})"),
         "名称重复"},
        {"final sigma twice", wrap(R"({"subkeys": {"ΟΣ": {}, "ος": {}}})"), "名称重复"},
        {"same deep key twice", wrap(R"({"subkeys": {"S": {"subkeys": {"Ä": {}, "ä": {}}}}})"), "项[S\\ä]"},
        {"backslash in a key name", wrap(R"({"subkeys": {"a\\b": {}}})"), "项名"},
        {"deep bad value", wrap(R"({"subkeys": {"S": {"subkeys": {"T": {"values": {"v": {"type": 4, "number": 0.5}}}}}}})"),
         "项[S\\T]的值[v]"},
        // Syntax errors say where they are; the column counts characters.
        {"missing comma", "{\n  \"format\": \"varnoke registry\",\n  \"version\": 1\n  \"root\": \"HKEY_CURRENT_USER\"\n}",
         "第 4 行第 4 列（第 52 字节）：对象中缺少“,”或结尾的“}”"},
        {"bad value after Chinese", "{\"注册表\": x}", "第 1 行第 9 列"},
    };
    for (const auto &c : cases) {
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), c.text);
        Key key;
        // Opening even the root key needs the whole file parsed, so every bad file fails here with
        // StoreError.
        const Status opened = Key::open(registry::CurrentUser, QString(), Access::Read, key);
        EXPECT_EQ(opened.code, Status::StoreError) << c.name;
        EXPECT_TRUE(opened.message.contains(QString::fromUtf8(c.reason))) << c.name << ": " << opened.message.toStdString();
        // Each message begins by naming the root file's full path.
        EXPECT_TRUE(opened.message.startsWith(QStringLiteral("注册表文件[%1]").arg(file(QStringLiteral("HKEY_CURRENT_USER.json")))))
            << c.name << ": " << opened.message.toStdString();

        // A write fails as well, and the byte-for-byte comparison after it shows the bad file was
        // left exactly as it was.
        const Status changed = Key::create(registry::CurrentUser, QStringLiteral("New"), Access::ReadWrite, key);
        EXPECT_EQ(changed.code, Status::StoreError) << c.name;
        EXPECT_EQ(readFile(QStringLiteral("HKEY_CURRENT_USER.json")), c.text) << c.name;
    }
}

TEST_F(RegistryTest, EveryErrorIsReportedInChinese)
{
    // The handle is kept only so that Top still has a subkey for the last check.
    Key top = created(QStringLiteral("Top\\Sub"));
    Key reading;
    ASSERT_TRUE(Key::open(registry::CurrentUser, QStringLiteral("Top"), Access::Read, reading));
    Key key;
    Value v;
    // Every call in the table runs while the table is built, in order; the loop only checks their
    // saved statuses afterwards. The .. row shows that .. is looked up as an ordinary name, and a
    // default-constructed Key reports that it is not open.
    const struct {
        const char *name;
        Status status;
        Status::Code code;
        const char *message;
    } cases[] = {
        {"empty name", Key::open(registry::CurrentUser, QStringLiteral("a\\\\b"), Access::Read, key),
         Status::InvalidArgument, "注册表项路径[a\\\\b]中有空的名称。"},
        {"long name", Key::open(registry::CurrentUser, QString(256, QLatin1Char('n')), Access::Read, key),
         Status::InvalidArgument, "超过 255 个字符"},
        {"unknown root", Key::open(7, QString(), Access::Read, key), Status::InvalidArgument, "未知的注册表根键 0x00000007。"},
        {"no key", Key::open(registry::CurrentUser, QStringLiteral("Top\\None"), Access::Read, key), Status::NotFound,
         "找不到注册表项[Top\\None]。"},
        {"no value", reading.queryValue(QStringLiteral("v"), v), Status::NotFound, "注册表项[Top]中找不到值[v]。"},
        {"read only", reading.setValue(QStringLiteral("v"), registry::REG_SZ, "x"), Status::AccessDenied,
         "注册表项[Top]是以只读方式打开的，不能修改。"},
        {"no subkey", created(QStringLiteral("Other")).deleteSubkey(QStringLiteral("..")), Status::NotFound,
         "注册表项[Other]中找不到子项[..]。"},
        {"closed", Key().queryValue(QString(), v), Status::InvalidArgument, "注册表项没有打开。"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.status.code, c.code) << c.name;
        EXPECT_TRUE(c.status.message.contains(QString::fromUtf8(c.message))) << c.name << ": " << c.status.message.toStdString();
    }
    Key root;
    ASSERT_TRUE(Key::open(registry::CurrentUser, QString(), Access::ReadWrite, root));
    // Top still holds Sub, so deleting Top from the root fails; here the whole message is
    // compared, not just a part of it.
    const Status s = root.deleteSubkey(QStringLiteral("Top"));
    EXPECT_EQ(s.code, Status::HasSubkeys);
    EXPECT_EQ(s.message, QStringLiteral("注册表项[Top]还有子项，不能删除。"));
}

TEST_F(RegistryTest, CutBinaryAndOddFilesGiveAClearErrorAndNeverHang)
{
    Key key = created(QStringLiteral("Software\\varnoke\\Settings"));
    ASSERT_TRUE(key.setValue(QStringLiteral("frontway"), registry::REG_SZ, text::toGbk(QStringLiteral("/opt/澄屿8800/"))));
    ASSERT_TRUE(key.setValue(QStringLiteral("m"), registry::REG_MULTI_SZ, QByteArray("a\0\0", 3)));
    // A real file holding GBK text and a string list, used as the source of the cut files below.
    const QByteArray good = readFile(QStringLiteral("HKEY_CURRENT_USER.json"));
    const QString rootFile = file(QStringLiteral("HKEY_CURRENT_USER.json"));
    // Reaching the end of each check also shows the open did not hang on that file.
    const auto check = [&](const std::string &what) {
        Key k;
        const Status s = Key::open(registry::CurrentUser, QStringLiteral("Software"), Access::Read, k);
        // A whole file opens; anything else is a store error that names the file.
        if (s.ok())
            return;
        EXPECT_EQ(s.code, Status::StoreError) << what;
        EXPECT_TRUE(s.message.contains(rootFile)) << what << ": " << s.message.toStdString();
    };
    // Cuts at 0, 7, 14, ... bytes, so the empty file and many points inside strings, names and
    // brackets are tried.
    for (qsizetype cut = 0; cut < good.size(); cut += 7) {
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), good.left(cut));
        check("cut at " + std::to_string(cut));
    }
    uint32_t seed = 4242;
    // A linear congruential generator in 32-bit arithmetic that wraps around. It returns bits 8 to
    // 31 because the low bits of such a generator repeat in short cycles. The comma operator
    // stores the new seed first, then yields the shifted value.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes;
        // Each round writes between 0 and 299 bytes of noise.
        for (int i = static_cast<int>(next() % 300); i > 0; --i)
            bytes += static_cast<char>(next() & 0xFF);
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), bytes);
        check("binary " + std::to_string(round));
    }
    // 100000 nested arrays: the open must either succeed or fail with StoreError, not crash on the
    // depth.
    writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), QByteArray(100000, '[') + QByteArray(100000, ']'));
    check("deep nesting");

    // A named pipe or a folder in place of the file, and a file far too large
    // for a registry, are errors at once: nothing waits and nothing is read.
    const struct {
        const char *name;
        std::function<void()> make;
        const char *reason;
    } odd[] = {
        {"named pipe", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(rootFile).constData(), 0600), 0); }, "不是普通文件"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(rootFile)); }, "不是普通文件"},
        {"too large",
         [&] {
             QFile f(rootFile);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // resize gives the file a size of 65 MiB without the test writing its contents; only
             // the size matters here.
             ASSERT_TRUE(f.resize(65 * 1024 * 1024));
         },
         "太大"},
    };
    for (const auto &c : odd) {
        // Clears what the previous row made: remove takes a file or pipe and rmdir a folder, and
        // each simply fails when there is nothing of its kind.
        QFile::remove(rootFile);
        QDir().rmdir(rootFile);
        c.make();
        Key k;
        const Status s = Key::open(registry::CurrentUser, QString(), Access::Read, k);
        EXPECT_EQ(s.code, Status::StoreError) << c.name;
        EXPECT_TRUE(s.message.contains(QString::fromUtf8(c.reason))) << c.name << ": " << s.message.toStdString();
        // Writes fail too, so the registry does not put a file in place of the pipe, folder or
        // oversized file.
        EXPECT_EQ(Key::create(registry::CurrentUser, QStringLiteral("New"), Access::ReadWrite, k).code, Status::StoreError)
            << c.name;
    }
    QFile::remove(rootFile);
}

TEST_F(RegistryTest, DamagedFilesGiveAnErrorOrAValidTreeNeverACrash)
{
    Key key = created(QStringLiteral("Software\\varnoke\\Settings"));
    ASSERT_TRUE(key.setValue(QStringLiteral("frontway"), registry::REG_SZ, "/opt/"));
    ASSERT_TRUE(key.setValue(QStringLiteral("n"), registry::REG_DWORD, QByteArray(4, '\1')));
    ASSERT_TRUE(key.setValue(QStringLiteral("m"), registry::REG_MULTI_SZ, QByteArray("a\0\0", 3)));
    // The source file holds all three readable forms: text, number and strings.
    const QByteArray good = readFile(QStringLiteral("HKEY_CURRENT_USER.json"));
    // Deterministic damage: overwritten, dropped and doubled bytes.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int round = 0; round < 400; ++round) {
        QByteArray bad = good;
        // One to three edits per round, each applied to the bytes already edited.
        for (int edits = 1 + static_cast<int>(next() % 3); edits > 0; --edits) {
            // bad never becomes empty, because the good file is far longer than three bytes and
            // each edit removes at most one.
            const qsizetype at = static_cast<qsizetype>(next() % static_cast<uint32_t>(bad.size()));
            switch (next() % 3) {
            case 0: bad[at] = static_cast<char>(next() & 0xFF); break;
            case 1: bad.remove(at, 1); break;
            // Doubles the byte at position at by inserting a copy of it there.
            default: bad.insert(at, bad.at(at)); break;
            }
        }
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), bad);
        Key k;
        const Status s = Key::open(registry::CurrentUser, QString(), Access::Read, k);
        // Damage can still leave a valid file, which then opens; otherwise the error must carry a
        // message.
        EXPECT_TRUE(s.ok() || (s.code == Status::StoreError && !s.message.isEmpty())) << round;
        QStringList names;
        if (s.ok()) {
            // A tree that opened must also list its root's subkeys.
            EXPECT_TRUE(k.subkeyNames(names)) << round;
        }
    }
}

TEST_F(RegistryTest, NamesAreOneWhenTheyDifferInCaseOnly)
{
    // Case folding maps one character to one: "ß" is no twin of "ss", nor
    // "İ" (dotted capital I) of "i"; the capital sharp s and the Kelvin sign
    // are twins of "ß" and "k".
    writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), R"({
  "format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER",
  "key": { "subkeys": { "ß": {}, "ss": {}, "İ": {}, "i": {}, "k": {}, "Σοφία": {} },
           "values": { "ß": {"type": 3, "hex": "01"}, "ss": {"type": 3, "hex": "02"} } }
})");
    // ſ finds nothing because no key is named s alone; the other rows find the stored spelling
    // through a one-to-one twin.
    const struct {
        const char *asked;
        const char *stored;  // "" when there is none
    } cases[] = {
        {"SS", "ss"}, {"ẞ", "ß"}, {"ß", "ß"}, {"I", "i"}, {"İ", "İ"}, {"K", "k"}, {"ΣΟΦΊΑ", "Σοφία"}, {"ſ", ""},
    };
    for (const auto &c : cases) {
        Key key;
        const Status s = Key::open(registry::CurrentUser, QString::fromUtf8(c.asked), Access::ReadWrite, key);
        if (*c.stored) {
            ASSERT_TRUE(s) << c.asked << ": " << s.message.toStdString();
            // path() gives back the stored spelling, whatever spelling found it.
            EXPECT_EQ(key.path(), QString::fromUtf8(c.stored)) << c.asked;
        } else {
            EXPECT_EQ(s.code, Status::NotFound) << c.asked;
        }
    }
    Key root;
    ASSERT_TRUE(Key::open(registry::CurrentUser, QString(), Access::ReadWrite, root));
    Value v;
    // ẞ finds the value ß (data 01) and SS finds the value ss (data 02), so the two stay apart.
    ASSERT_TRUE(root.queryValue(QStringLiteral("ẞ"), v));
    EXPECT_EQ(v.data, QByteArray("\x01"));
    ASSERT_TRUE(root.queryValue(QStringLiteral("SS"), v));
    EXPECT_EQ(v.data, QByteArray("\x02"));
    // Changes go through the same index: a write through a twin spelling
    // replaces, a delete through one removes, and a new twin is no new key.
    ASSERT_TRUE(root.setValue(QStringLiteral("SS"), registry::REG_BINARY, "\x03"));
    // Removing ß through ẞ leaves only ss, which keeps its stored name after data 03 was written
    // through SS.
    ASSERT_TRUE(root.deleteValue(QStringLiteral("ẞ")));
    QStringList names;
    ASSERT_TRUE(root.valueNames(names));
    EXPECT_EQ(names, QStringList{QStringLiteral("ss")});
    // The subkey ß is deleted through its capital twin.
    ASSERT_TRUE(root.deleteSubkey(QStringLiteral("ẞ")));
    bool isNew = true;
    Key again;
    // Σοφία already exists, so only x is new, and the path shows the parent's stored spelling.
    ASSERT_TRUE(Key::create(registry::CurrentUser, QStringLiteral("ΣΟΦΊΑ\\x"), Access::ReadWrite, again, &isNew));
    EXPECT_EQ(again.path(), QStringLiteral("Σοφία\\x"));
    ASSERT_TRUE(root.subkeyNames(names));
    // Sorted without case, the ASCII names come before İ and the Greek name, and ß is gone.
    EXPECT_EQ(names, (QStringList{QStringLiteral("i"), QStringLiteral("k"), QStringLiteral("ss"), QStringLiteral("İ"),
                                  QStringLiteral("Σοφία")}));
}

// A root file with one key "Big" of n subkeys or n values, shortest names
// first (digits and small letters, so no two are twins), an entry a line.
QByteArray bigKeyText(long long subkeys, long long values)
{
    // Bijective base 36. Indexes 0 to 35 give '0' to 'z', 36 gives "00", 37 gives "01", and 1332
    // gives "000". Every index gets its own name, and shorter names come first.
    auto name = [](long long i) {
        QByteArray out;
        const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        do {
            out.prepend(digits[i % 36]);
            i = i / 36 - 1;
        } while (i >= 0);
        return out;
    };
    // Values come before subkeys. Each value is a REG_SZ holding "x", named "v" plus the index
    // name.
    QByteArray t = R"({"format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER",
"key": {"subkeys": {"Big": {
"values": {
)";
    for (long long i = 0; i < values; ++i)
        t += "\"v" + name(i) + "\": {\"type\": \"REG_SZ\", \"text\": \"x\"}" + (i + 1 < values ? ",\n" : "\n");
    t += "},\n\"subkeys\": {\n";
    for (long long i = 0; i < subkeys; ++i)
        t += "\"" + name(i) + "\": {}" + (i + 1 < subkeys ? ",\n" : "\n");
    // Closes the subkeys object, Big, the root key's subkeys, the root key and the document.
    t += "}}}}}\n";
    return t;
}

// An operation on a root whose file changed parses it again, so it costs
// what the file is: a key's names are checked for twins and found through
// an index, not against one another.
TEST_F(RegistryTest, EveryOperationIsLinearInTheKeysNames)
{
    // Any failure ends the process at once with status 1 through _exit.
    auto open = [](const char *p) {
        Key k;
        if (!Key::open(registry::CurrentUser, QString::fromLatin1(p), Access::ReadWrite, k)) _exit(1);
        return k;
    };
    auto must = [](const Status &s) {
        if (!s) _exit(1);
    };
    // Small sizes, held there: past some hundreds of kilobytes every tree
    // outgrows the processor's caches and its walk slows down, whatever its
    // algorithm, the more so on a busy machine. The work is done over and
    // over (the first time touches fresh memory) to take some tens of
    // milliseconds, each size at its best of seven runs.
    const struct {
        const char *name;
        bool values;  // the key's names are values, else subkeys
        long long n;
        // Run 16 times in each measurement, on a file built for the size n.
        std::function<void()> work;
    } shapes[] = {
        {"registry: open and list a key of n subkeys", false, 1000,
         [&] {
             QStringList names;
             must(open("Big").subkeyNames(names));
             // Opens the first subkey, which bigKeyText names "0", through another spelling of
             // Big.
             open("big\\0");
         }},
        {"registry: query and list a key of n values", true, 1000,
         [&] {
             Key k = open("BIG");
             Value v;
             // Values are named v0, v1, ..., so V0 finds v0 without case.
             must(k.queryValue(QStringLiteral("V0"), v));
             QStringList names;
             must(k.valueNames(names));
         }},
        {"registry: set and delete a value beside n values", true, 1000,
         [&] {
             // Overwrites v1, then deletes v2 and writes it back, so the key holds n values again
             // at the end of each round.
             Key k = open("Big");
             must(k.setValue(QStringLiteral("V1"), registry::REG_SZ, "y"));
             must(k.deleteValue(QStringLiteral("v2")));
             must(k.setValue(QStringLiteral("v2"), registry::REG_SZ, "x"));
         }},
        {"registry: create and delete a key beside n subkeys", false, 1000,
         [&] {
             Key k;
             // Creates and then deletes a key, so each of the 16 rounds starts from the same n
             // subkeys.
             must(Key::create(registry::CurrentUser, QStringLiteral("Big\\new"), Access::ReadWrite, k));
             must(open("Big").deleteSubkey(QStringLiteral("NEW")));
         }},
    };
    for (const auto &s : shapes) {
        const bool values = s.values;
        const qebtest::Growth g = qebtest::measureGrowth(
            s.name,
            qebtest::forkedGrowth<long long>(
                [&](long long n) {
                    // Writes a key with n entries of the row's kind and none of the other kind.
                    writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), bigKeyText(values ? 0 : n, values ? n : 0));
                    return n;
                },
                [&](const long long &) {
                    for (int round = 0; round < 16; ++round) s.work();
                }),
            s.n, qebtest::GrowthOptions{.maxN = s.n, .runs = 7});
        // g.report holds the measurements, printed when the growth check fails.
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// The large keys of a user's settings: each call costs a fraction of a
// second of processor time.
TEST_F(RegistryTest, LargeKeysTakeAFractionOfASecond)
{
    const struct {
        const char *name;
        long long subkeys, values;
    } cases[] = {
        {"100,000 subkeys", 100000, 0},
        {"40,000 values", 0, 40000},
    };
    // Generous, for a loaded machine: each takes some hundreds of
    // milliseconds, most of it the first touch of the tree's memory.
    const double limitMillis = qebtest::kAddressSanitizer ? 10000 : 2000;
    for (const auto &c : cases) {
        const QByteArray text = bigKeyText(c.subkeys, c.values);
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), text);
        // The work gets 20 s of processor time; a negative result means it did not finish within
        // that limit, as the printout below reports.
        const long long micros = qebtest::forkedCpuMicros(
            [&] {
                Key k;
                if (!Key::open(registry::CurrentUser, QStringLiteral("Big"), Access::Read, k)) _exit(1);
                QStringList names;
                if (!(c.subkeys ? k.subkeyNames(names) : k.valueNames(names))) _exit(1);
                // The listing must return every name: 100000 subkeys or 40000 values.
                if (names.size() != c.subkeys + c.values) _exit(1);
            },
            20);
        if (micros < 0)
            std::printf("registry: %s (%lld bytes) not opened and listed within 20 s of processor time\n", c.name,
                        (long long)text.size());
        else
            std::printf("registry: %s (%lld bytes) opened and listed in %.1f ms of processor time\n", c.name,
                        (long long)text.size(), double(micros) / 1000.0);
        // A row that timed out stops here; otherwise its time must stay under 2 s, or 10 s under
        // the address sanitizer.
        ASSERT_GE(micros, 0) << c.name;
        EXPECT_LT(double(micros) / 1000.0, limitMillis) << c.name;
    }
}

// A root is parsed once for each time its file changes: reads of a root
// that did not change cost what they find, not what the file is, so reading
// every value of a key of n values grows as n. The roots are written before
// and left to settle, as a root is between its changes.
TEST_F(RegistryTest, ReadsOfAnUnchangedRootDoNotParseItAgain)
{
    // Three sizes, 1500, 6000 and 24000 values, each in its own folder named n1500, n6000 and
    // n24000.
    constexpr long long kValues = 1500;
    for (long long n = kValues; n <= 16 * kValues; n *= 4) {
        const QString folder = file(QStringLiteral("n%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(qebtest::writeFileBytes(folder + QStringLiteral("/HKEY_CURRENT_USER.json"), bigKeyText(0, n)));
    }
    // Only the largest file, which was written last, is waited on.
    qebtest::waitUntilSettled(file(QStringLiteral("n%1/HKEY_CURRENT_USER.json").arg(16 * kValues)));
    const qebtest::Growth g = qebtest::measureGrowth(
        "registry: every value of a key of n values, one call each",
        qebtest::forkedGrowth<long long>([](long long n) { return n; },
                                         [&](const long long &n) {
                                             // Each run points the registry at the folder for its
                                             // n, so measuring only reads files that were written
                                             // beforehand.
                                             qputenv("QEB_REGISTRY_DIR", file(QStringLiteral("n%1").arg(n)).toUtf8());
                                             Key k;
                                             if (!Key::open(registry::CurrentUser, QStringLiteral("Big"), Access::Read, k))
                                                 _exit(1);
                                             QStringList names;
                                             if (!k.valueNames(names) || names.size() != n)
                                                 _exit(1);
                                             Value v;
                                             // One queryValue per name. If each call parsed the
                                             // file again, 24000 values would cost 24000 parses of
                                             // 24000 entries instead of one.
                                             for (const QString &name : names)
                                                 if (!k.queryValue(name, v))
                                                     _exit(1);
                                         }),
        kValues, qebtest::GrowthOptions{.maxN = kValues, .maxSize = 16 * kValues});
    EXPECT_TRUE(g.ok) << g.report;
}

// What the C library has handed out and not had back, in bytes.
long long heapInUse()
{
    // mallinfo2 comes from glibc. uordblks counts bytes in allocated chunks and hblkhd counts
    // bytes in separately mapped blocks, so large trees are counted too.
    const struct mallinfo2 m = ::mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

// Roots stay parsed between reads within 48 MiB of their trees: after one
// read a root of some 4 MB is held (a tree of some 20 MB), one of some 20 MB
// is let go with its read, so a process that reads a large root now and
// then does not carry its tree. Measured in a child, as what the read leaves
// allocated.
TEST_F(RegistryTest, ARootIsKeptParsedOnlyWithinTheBoundOfKeptTrees)
{
    if (qebtest::kAddressSanitizer)
        GTEST_SKIP() << "freed memory is held in quarantine under the address sanitizer";
    const struct {
        const char *name;
        long long values;
        bool kept;
    } cases[] = {
        {"a root of some 4 MB", 90000, true},
        {"a root of some 20 MB", 450000, false},
    };
    constexpr long long kMiB = 1 << 20;
    for (const auto &c : cases) {
        const QByteArray text = bigKeyText(0, c.values);
        writeFile(QStringLiteral("HKEY_CURRENT_USER.json"), text);
        // The measurement travels back through this pipe, because the lambda closes the read end
        // and the parent reads it afterwards.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const long long micros = qebtest::forkedCpuMicros(
            [&] {
                ::close(fds[0]);
                // Measured from just before the read, so only what the read leaves allocated is
                // counted.
                const long long before = heapInUse();
                {
                    // Key and Value are destroyed at the end of this block, so whatever is still
                    // held afterwards outlives the handle.
                    Key k;
                    Value v;
                    if (!Key::open(registry::CurrentUser, QStringLiteral("Big"), Access::Read, k)
                        || !k.queryValue(QStringLiteral("v0"), v))
                        _exit(1);
                }
                const long long held = heapInUse() - before;
                // Sends the held byte count; the parent checks how many bytes arrived instead of
                // this write's result.
                [[maybe_unused]] const ssize_t w = ::write(fds[1], &held, sizeof held);
            },
            60);
        ::close(fds[1]);
        long long held = -1;
        // got must equal the full eight bytes, otherwise no measurement was sent.
        const ssize_t got = ::read(fds[0], &held, sizeof held);
        ::close(fds[0]);
        ASSERT_GE(micros, 0) << c.name;
        ASSERT_EQ(got, ssize_t(sizeof held)) << c.name;
        std::printf("registry: %s (%lld bytes) leaves %.1f MiB held after a read\n", c.name, (long long)text.size(),
                    double(held) / double(kMiB));
        if (c.kept) {
            // More than 8 MiB held means the tree stayed in memory; less than 8 MiB means it was
            // let go.
            EXPECT_GT(held, 8 * kMiB) << c.name;
        } else {
            EXPECT_LT(held, 8 * kMiB) << c.name;
        }
    }
}

// Every call sees what other processes wrote: a value another process sets
// through the registry (a new file renamed into place) or writes over the
// file in place with bytes of the same size, right after the last read as
// well as once the file has settled.
TEST_F(RegistryTest, AValueAnotherProcessSetsIsSeenByTheNextRead)
{
    Key key = created(QStringLiteral("Shared"));
    ASSERT_TRUE(key.setValue(QStringLiteral("名称"), registry::REG_SZ, "old1"));
    // Reads the shared value through the handle that was opened before any other process wrote.
    const auto query = [&] {
        Value v;
        EXPECT_TRUE(key.queryValue(QStringLiteral("名称"), v));
        return v.data;
    };
    // A child opens its own handle through the lowercase spelling and sets the value; its exit
    // status reports success.
    const auto setByAnotherProcess = [&](const QByteArray &text) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Key own;
            _exit(Key::open(registry::CurrentUser, QStringLiteral("shared"), Access::ReadWrite, own) &&
                          own.setValue(QStringLiteral("名称"), registry::REG_SZ, text)
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    // Edits the file without the registry. new1 and new2 have the same length, so the file keeps
    // its size and only its bytes change.
    const auto writtenInPlace = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray text = readFile(QStringLiteral("HKEY_CURRENT_USER.json"));
        ASSERT_TRUE(text.contains("\"" + from + "\""));
        ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(file(QStringLiteral("HKEY_CURRENT_USER.json")),
                                                         text.replace("\"" + from + "\"", "\"" + to + "\"")));
    };
    // Round 0 reads right after each write, and round 1 only after the file settles. Each round
    // ends by setting old1 again, so both rounds start alike.
    for (int settled = 0; settled < 2; ++settled) {
        SCOPED_TRACE(settled);
        EXPECT_EQ(query(), "old1");
        setByAnotherProcess("new1");
        EXPECT_EQ(query(), "new1");
        if (settled)
            qebtest::waitUntilSettled(file(QStringLiteral("HKEY_CURRENT_USER.json")));
        EXPECT_EQ(query(), "new1");
        writtenInPlace("new1", "new2");
        EXPECT_EQ(query(), "new2");
        if (settled)
            qebtest::waitUntilSettled(file(QStringLiteral("HKEY_CURRENT_USER.json")));
        EXPECT_EQ(query(), "new2");
        setByAnotherProcess("old1");
    }
}

TEST_F(RegistryTest, ReadsCreateNoFiles)
{
    Key key;
    // The CurrentUser root has no file yet, so any key under it is NotFound.
    EXPECT_EQ(Key::open(registry::CurrentUser, QStringLiteral("Software"), Access::Read, key).code, Status::NotFound);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("HKEY_CURRENT_USER.json"))));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepEveryWrite)
{
    Key key = created(QStringLiteral("Shared"));
    constexpr int kWrites = 60;
    // Two children each write 60 values with distinct names to the same key at the same time.
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // The child writes through its own handle; every write is a full
            // read-change-write of the file.
            Key own;
            // Opens shared in lowercase, and a failed open counts as one failure.
            int failures = Key::open(registry::CurrentUser, QStringLiteral("shared"), Access::ReadWrite, own) ? 0 : 1;
            for (int i = 0; i < kWrites; ++i) {
                const QString name = QStringLiteral("p%1-%2").arg(c).arg(i);
                if (!own.setValue(name, registry::REG_SZ, name.toLatin1()))
                    ++failures;
            }
            // Exit status 0 only when every write succeeded.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The handle opened before the children ran sees their writes.
    QStringList names;
    ASSERT_TRUE(key.valueNames(names));
    // 120 names means no write was lost when the other process rewrote the file.
    EXPECT_EQ(names.size(), 2 * kWrites);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            Value v;
            // Capital P finds each p name without case.
            EXPECT_TRUE(key.queryValue(QStringLiteral("P%1-%2").arg(c).arg(i), v)) << c << " " << i;
        }
    }
    // Only the root's file and its lock file remain: no temporary files.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(RegistryFolder, ComesFromTheEnvironment)
{
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // The folder comes from QEB_REGISTRY_DIR first, then from XDG_CONFIG_HOME plus the program's
    // subfolder, then from HOME's .config plus the same subfolder.
    qputenv("QEB_REGISTRY_DIR", "/tmp/own");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(registry::registryFolder(), QStringLiteral("/tmp/own"));
    qunsetenv("QEB_REGISTRY_DIR");
    EXPECT_EQ(registry::registryFolder(), QStringLiteral("/tmp/cfg/varnoke/registry"));
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", "/tmp/home");
    EXPECT_EQ(registry::registryFolder(), QStringLiteral("/tmp/home/.config/varnoke/registry"));
    // Restores HOME. XDG_CONFIG_HOME is set again only when it had a non-empty value, because
    // qgetenv cannot tell an empty value from an unset one.
    qputenv("HOME", savedHome);
    if (!savedConfig.isEmpty())
        qputenv("XDG_CONFIG_HOME", savedConfig);
    // A root's file name is its root name with .json, and an unknown root gives an empty name.
    EXPECT_EQ(registry::rootFileName(registry::PerformanceData), QStringLiteral("HKEY_PERFORMANCE_DATA.json"));
    EXPECT_TRUE(registry::rootFileName(0x7FFFFFFFu).isEmpty());
}

}  // namespace
