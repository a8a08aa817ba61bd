#pragma once
// Settings files of each encoding the profile functions meet, and the writes
// that could change how a file is read: a code-page file whose names happen
// to be valid UTF-8 ("陆路", "元") losing its only line that is not, a UTF-8
// file whose last character is cut. Shared by the tests of the profile
// functions and of the INI file class over them: each write must read back,
// leave every other key as it read before, and leave the file in one
// encoding.
#include "platform/text/CodePage.h"
#include "platform/vb/Variant.h"
#include "platform/win32/PrivateProfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace profiletest {

// The lines in UTF-8, each ended by CR LF.
inline QByteArray crlf(const QStringList &lines)
{
    return lines.isEmpty() ? QByteArray() : (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The file kinds. Lines are the file's text; U+FFFD in a line stands for the
// damaged bytes of a cut UTF-8 file.
struct FileKind {
    const char *name;
    QStringList lines;
    QByteArray (*encode)(const QStringList &);
    bool converts;  // every write below makes it UTF-8 with a mark
    QString section, key;  // what the writes aim at
    QString chinese;       // the Chinese value written
};

inline QByteArray gbk(const QStringList &l) { return text::toGbk(QString::fromUtf8(crlf(l))); }
inline QByteArray utf8(const QStringList &l) { return crlf(l); }
inline QByteArray utf8Marked(const QStringList &l) { return "\xEF\xBB\xBF" + crlf(l); }
inline QByteArray utf16Marked(const QStringList &l)
{
    return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(QString::fromUtf8(crlf(l))));
}
// UTF-8 whose last character lost its last byte, with no line end after it.
inline QByteArray utf8Cut(const QStringList &l)
{
    QByteArray b = crlf(l);
    b.chop(2);
    b.replace("\xEF\xBF\xBD", "\xE6\x8A");  // "报" is E6 8A A5
    return b;
}

inline const std::vector<FileKind> &fileKinds()
{
    static const std::vector<FileKind> kinds = {
        // 中 is the only character here whose code-page bytes are no UTF-8.
        {"code page, UTF-8-like names",
         {"[陆路]", "卢=中", "鲁=录", "[台]", "瓶=支"}, gbk, true, "陆路", "卢", "露"},
        {"code page, 元 beside 中文",
         {"[Units]", "Money=元", "Name=中文", "[台]", "瓶=支"}, gbk, true, "Units", "Name", "瓶"},
        {"UTF-8, last character cut",
         {"[打印]", "字体=宋体", "[陆路]", "卢=中", "备注=销售日\uFFFD"}, utf8Cut, false, "打印", "字体", "黑体"},
        {"UTF-8 without a mark",
         {"[陆路]", "卢=中", "鲁=录", "[Units]", "Money=元", "Name=中文"}, utf8, false, "陆路", "卢", "露"},
        {"UTF-8 with a mark",
         {"[陆路]", "卢=中", "鲁=录", "[Units]", "Money=元", "Name=中文"}, utf8Marked, false, "陆路", "卢", "露"},
        {"UTF-16 with a mark",
         {"[陆路]", "卢=中", "鲁=录", "[Units]", "Money=元", "Name=中文"}, utf16Marked, false, "陆路", "卢", "露"},
        {"plain code page",
         {"; 票据设置", "[打印]", "字体=宋体", "票据=销售单", "[陆路]", "卢=中"}, gbk, false, "打印", "字体", "黑体"},
    };
    return kinds;
}

enum class Write { Chinese, Ascii, DeleteKey, DeleteSection };

struct Key {
    QString section, key, value;
};

inline std::vector<Key> keysOf(const QStringList &lines)
{
    std::vector<Key> keys;
    QString section;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            keys.push_back({section, line.left(eq), line.mid(eq + 1)});
    }
    return keys;
}

// The lines after the write: a value replaces its line, a delete drops the
// line or the section's header and lines.
inline QStringList afterWrite(const FileKind &kind, Write w, const QString &value)
{
    QStringList out;
    QString section;
    for (const QString &line : kind.lines) {
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        const bool inTarget = section == kind.section;
        if (w == Write::DeleteSection && inTarget)
            continue;
        if (inTarget && line.startsWith(kind.key + QLatin1Char('='))) {
            if (w != Write::DeleteKey)
                out.append(kind.key + QLatin1Char('=') + value);
            continue;
        }
        out.append(line);
    }
    return out;
}

// How a test reaches the file: a read (the default "<none>" when missing) and
// a write (no key deletes the section, no value the key).
struct Profile {
    std::function<QString(const QString &section, const QString &key)> read;
    std::function<bool(const QString &section, const std::optional<QString> &key,
                       const std::optional<QString> &value)>
        write;
    std::function<void(const QByteArray &)> put;
    std::function<QByteArray()> bytes;
};

// The file `path` through the profile functions (reads set by the caller).
inline Profile onDisk(const QString &path)
{
    Profile p;
    p.write = [path](const QString &section, const std::optional<QString> &key, const std::optional<QString> &value) {
        return win32::WritePrivateProfileString(section, key, value, path);
    };
    p.put = [path](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    p.bytes = [path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    return p;
}

// Through an INI class (`ReadData` and `WriteData` with the file name set to
// `path`); the deletes go through the profile function beneath it, as the
// classes have none.
template <class Ini> Profile throughClass(Ini &ini, const QString &path)
{
    Profile p = onDisk(path);
    p.read = [&ini](const QString &section, const QString &key) {
        return ini.ReadData(section, key, vb::Variant(QStringLiteral("<none>"))).asString();
    };
    const auto del = p.write;
    p.write = [&ini, del](const QString &section, const std::optional<QString> &key,
                          const std::optional<QString> &value) {
        return key && value ? ini.WriteData(section, *key, vb::Variant(*value)) : del(section, key, value);
    };
    return p;
}

inline const char *writeName(Write w)
{
    switch (w) {
    case Write::Chinese: return "Chinese write";
    case Write::Ascii: return "ASCII write";
    case Write::DeleteKey: return "delete of the key";
    case Write::DeleteSection: return "delete of its section";
    }
    return "";
}

// Every kind × every write: the value written reads back, every other key
// reads as before, and the file is the edited text in one encoding: its own
// (a code-page file keeps the bytes of every line not written), or UTF-8 with
// a mark where the code-page file would otherwise read as UTF-8.
inline void checkEveryKindAndWrite(const Profile &p)
{
    for (const FileKind &kind : fileKinds()) {
        for (Write w : {Write::Chinese, Write::Ascii, Write::DeleteKey, Write::DeleteSection}) {
            const std::string where = std::string(kind.name) + ", " + writeName(w);
            p.put(kind.encode(kind.lines));
            std::vector<QString> before;
            for (const Key &k : keysOf(kind.lines)) {
                before.push_back(p.read(k.section, k.key));
                if (!k.value.contains(QChar(0xFFFD))) {
                    EXPECT_EQ(before.back(), k.value) << where << ": " << k.key.toStdString() << " before the write";
                }
            }
            const QString value = w == Write::Chinese ? kind.chinese : QStringLiteral("abc");
            const bool ok = w == Write::DeleteSection ? p.write(kind.section, std::nullopt, std::nullopt)
                            : w == Write::DeleteKey   ? p.write(kind.section, kind.key, std::nullopt)
                                                      : p.write(kind.section, kind.key, value);
            ASSERT_TRUE(ok) << where;

            const QStringList lines = afterWrite(kind, w, value);
            const QByteArray expected = kind.converts ? utf8Marked(lines) : kind.encode(lines);
            EXPECT_EQ(p.bytes().toHex(' '), expected.toHex(' ')) << where;
            const std::vector<Key> keys = keysOf(kind.lines);
            for (size_t i = 0; i < keys.size(); ++i) {
                const Key &k = keys[i];
                const bool target = k.section == kind.section && (w == Write::DeleteSection || k.key == kind.key);
                const QString want = !target                  ? before[i]
                                     : w == Write::Chinese || w == Write::Ascii ? value
                                                                  : QStringLiteral("<none>");
                EXPECT_EQ(p.read(k.section, k.key), want) << where << ": " << k.key.toStdString();
            }
        }
    }
}

}  // namespace profiletest
