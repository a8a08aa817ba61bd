/*
 * Converts one registry root between its JSON file and an in-memory Node tree, and reads and
 * replaces that file. Reads go through loadRoot, which opens the file without blocking, accepts
 * only a regular file of at most 64 MiB, and lets a process-wide ParsedFileCache call
 * parseRootText only when the file has changed; the shared tree it returns is not modified. A
 * change goes through RootChange: its constructor creates the folder, takes an exclusive flock on
 * the root's lock file and copies the current tree for the caller to edit, commit writes rootText
 * through QSaveFile, and the destructor releases the lock, so commit must run while the object
 * lives. Node keeps each list of values and subkeys beside a hash from folded name to position,
 * and its add and remove members keep the two in step.
 */
#include "platform/registry/RegistryFile.h"

#include "platform/text/CodePage.h"
#include "platform/text/JsonError.h"
#include "platform/win32/ParsedFileCache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry::detail {

namespace {

// A file is accepted only with exactly this format text and version, and both are written into
// every file, so a file with any other pair is reported and never overwritten.
constexpr char kFormat[] = "varnoke registry";
constexpr int kVersion = 1;
// Checked by validName for every subkey name read from a file.
constexpr qsizetype kMaxNameLength = 255;

// Used both ways: a type found here is written by its name, and on reading only these exact names
// are accepted as strings; any other type is kept as a plain number.
const struct {
    uint32_t type;
    const char *name;
} kTypeNames[] = {
    {REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},           {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},       {REG_DWORD, "REG_DWORD"},     {REG_MULTI_SZ, "REG_MULTI_SZ"},
};

// Example: 4 becomes "REG_DWORD", 11 becomes the number 11; every uint32_t fits a double exactly,
// so typeFromJson gets it back unchanged.
QJsonValue typeToJson(uint32_t type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return static_cast<double>(type);
}

// Names are matched with case, so "reg_sz" is refused; a number must be a whole value in the
// uint32_t range, so 11 is accepted and 1.5 or -1 are not.
bool typeFromJson(const QJsonValue &v, uint32_t &type)
{
    if (v.isString()) {
        for (const auto &t : kTypeNames) {
            if (v.toString() == QLatin1String(t.name)) {
                type = t.type;
                return true;
            }
        }
        return false;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= 0 && d <= 4294967295.0 && std::floor(d) == d) {
            type = static_cast<uint32_t>(d);
            return true;
        }
    }
    return false;
}

// True only when decoding the bytes and encoding them again gives the very same bytes, so writing
// "text" loses nothing.
bool gbkRoundTrips(const QByteArray &data)
{
    return text::toGbk(text::fromGbk(data)) == data;
}

// Example: ["a","b"] gives "a\0b\0\0", and an empty list gives a single "\0".
QByteArray multiStringData(const QStringList &strings)
{
    QByteArray data;
    for (const QString &s : strings) {
        data += text::toGbk(s);
        data += '\0';
    }
    data += '\0';
    return data;
}

// Lower-case digit pairs separated by single spaces, e.g. {0x0a, 0xff} gives "0a ff"; no bytes
// give an empty text.
QString hexText(const QByteArray &data)
{
    QString out;
    out.reserve(data.size() * 3);
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        out += QString::asprintf("%02x", static_cast<unsigned char>(data.at(i)));
    }
    return out;
}

// Spaces, commas, tabs and newlines are skipped, any other non-hex character fails, and an odd
// number of digits fails, so "0A,1b" gives two bytes while "0a1" is refused; `out` is written only
// on success.
bool hexData(const QString &text, QByteArray &out)
{
    QString digits;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            continue;
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
        digits += c;
    }
    if (digits.size() % 2)
        return false;
    out = QByteArray::fromHex(digits.toLatin1());
    return true;
}

// A readable form is chosen only when reading it back gives exactly the stored bytes; every other
// value is written as "hex".
QJsonObject valueToJson(const Value &v)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), typeToJson(v.type));
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && gbkRoundTrips(v.data)) {
        o.insert(QStringLiteral("text"), text::fromGbk(v.data));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(v.data.constData());
        // b[3] is widened first because an unsigned char is promoted to int, and shifting a byte
        // of 0x80 or more by 24 would not fit. Example: bytes 01 02 00 00 give 513.
        const uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        o.insert(QStringLiteral("number"), static_cast<double>(n));
    } else if (v.type == REG_MULTI_SZ && v.data.endsWith('\0')) {
        QStringList strings;
        QByteArray body = v.data.chopped(1);
        if (!body.isEmpty()) {
            if (body.endsWith('\0'))
                body.chop(1);
            for (const QByteArray &part : body.split('\0'))
                strings.append(text::fromGbk(part));
        }
        // Rebuilding the bytes catches data the split cannot express: "a\0" (one terminator)
        // rebuilds as "a\0\0" and is written as "hex".
        if (multiStringData(strings) == v.data) {
            o.insert(QStringLiteral("strings"), QJsonArray::fromStringList(strings));
            // Returns here so that the "hex" member below is not added as well.
            return o;
        }
        o.insert(QStringLiteral("hex"), hexText(v.data));
    } else {
        o.insert(QStringLiteral("hex"), hexText(v.data));
    }
    return o;
}

// Empty lists are left out, so a key with nothing under it is written as {}; QJsonObject keeps its
// members sorted, so the file does not depend on the order of the lists.
QJsonObject nodeToJson(const Node &n)
{
    QJsonObject o;
    if (!n.values().empty()) {
        QJsonObject values;
        for (const NamedValue &v : n.values())
            values.insert(v.name, valueToJson(v.value));
        o.insert(QStringLiteral("values"), values);
    }
    if (!n.subkeys().empty()) {
        QJsonObject subkeys;
        for (const Node &k : n.subkeys())
            subkeys.insert(k.name, nodeToJson(k));
        o.insert(QStringLiteral("subkeys"), subkeys);
    }
    return o;
}

QString where(const QString &keyPath)
{
    // Labels a location in messages: the root key for an empty path, otherwise the key path.
    return keyPath.isEmpty() ? QStringLiteral("根键") : QStringLiteral("项[%1]").arg(keyPath);
}

// `context` names the value in a message; it is made only for one.
bool valueFromJson(const QJsonValue &json, const std::function<QString()> &context, Value &out, QString &error)
{
    if (!json.isObject()) {
        error = context() + QStringLiteral("：值必须是 JSON 对象");
        return false;
    }
    const QJsonObject o = json.toObject();
    // The type is read first, because each data form is checked against it.
    if (!typeFromJson(o.value(QStringLiteral("type")), out.type)) {
        error = context() + QStringLiteral("：缺少“type”或类型未知");
        return false;
    }
    // Counts every member except "type"; an unknown member fails at once, and the count must end
    // at exactly one, so a value with no data, or with both "text" and "hex", is refused.
    int forms = 0;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        if (k == QLatin1String("type"))
            continue;
        ++forms;
        if (k == QLatin1String("text")) {
            if (out.type != REG_SZ && out.type != REG_EXPAND_SZ) {
                error = context() + QStringLiteral("：“text”只用于 REG_SZ 和 REG_EXPAND_SZ");
                return false;
            }
            if (!it.value().isString()) {
                error = context() + QStringLiteral("：“text”必须是字符串");
                return false;
            }
            out.data = text::toGbk(it.value().toString());
        } else if (k == QLatin1String("number")) {
            // A member that is not a number reads as -1 here and fails the range check; isDouble
            // is tested too.
            const double d = it.value().toDouble(-1);
            if (out.type != REG_DWORD || !it.value().isDouble() || d < 0 || d > 4294967295.0
                || std::floor(d) != d) {
                error = context() + QStringLiteral("：“number”只用于 REG_DWORD，且必须是 0 到 4294967295 的整数");
                return false;
            }
            const auto n = static_cast<uint32_t>(d);
            // Low byte first, e.g. 65536 gives 00 00 01 00.
            out.data = QByteArray(4, '\0');
            for (int i = 0; i < 4; ++i)
                out.data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        } else if (k == QLatin1String("strings")) {
            if (out.type != REG_MULTI_SZ || !it.value().isArray()) {
                error = context() + QStringLiteral("：“strings”只用于 REG_MULTI_SZ，且必须是数组");
                return false;
            }
            QStringList strings;
            for (const QJsonValue &s : it.value().toArray()) {
                if (!s.isString()) {
                    error = context() + QStringLiteral("：“strings”中只能有字符串");
                    return false;
                }
                strings.append(s.toString());
            }
            // An empty array gives the single NUL that ends the list.
            out.data = multiStringData(strings);
        } else if (k == QLatin1String("hex")) {
            // "hex" is accepted for every type, so any stored bytes can be written back.
            if (!it.value().isString() || !hexData(it.value().toString(), out.data)) {
                error = context() + QStringLiteral("：“hex”必须是成对的十六进制数字，如“0a 1b”");
                return false;
            }
        } else {
            error = context() + QStringLiteral("：未知的成员“%1”").arg(k);
            return false;
        }
    }
    if (forms != 1) {
        error = context() + QStringLiteral("：值必须有且只有“text”“number”“strings”“hex”中的一项");
        return false;
    }
    return true;
}

bool validName(const QString &name)
{
    // "\\" separates names in a key path, so a subkey name holding it could not be reached.
    return !name.isEmpty() && name.size() <= kMaxNameLength && !name.contains(QLatin1Char('\\'));
}

// Recursive; keyPath grows by one name for each level and serves only the messages. A missing
// "values" or "subkeys" reads as an empty object. A JSON object cannot repeat a member, but "Run"
// and "run" are twins by folded name and are refused.
bool nodeFromJson(const QJsonValue &json, const QString &keyPath, Node &out, QString &error)
{
    if (!json.isObject()) {
        error = where(keyPath) + QStringLiteral("：项必须是 JSON 对象");
        return false;
    }
    const QJsonObject o = json.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() != QLatin1String("values") && it.key() != QLatin1String("subkeys")) {
            error = where(keyPath) + QStringLiteral("：未知的成员“%1”").arg(it.key());
            return false;
        }
        if (!it.value().isObject()) {
            error = where(keyPath) + QStringLiteral("：“%1”必须是 JSON 对象").arg(it.key());
            return false;
        }
    }
    const QJsonObject values = o.value(QStringLiteral("values")).toObject();
    const QJsonObject subkeys = o.value(QStringLiteral("subkeys")).toObject();
    out.reserve(values.size(), subkeys.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        NamedValue v{it.key(), {}};
        // Captures v by reference and is called only on an error, so no message text is built for
        // values that parse.
        const auto context = [&] { return where(keyPath) + QStringLiteral("的值[%1]").arg(v.name); };
        if (out.findValue(v.name)) {
            error = context() + QStringLiteral("：名称重复（名称不区分大小写）");
            return false;
        }
        if (!valueFromJson(it.value(), context, v.value, error))
            return false;
        out.addValue(std::move(v));
    }
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        Node child;
        child.name = it.key();
        // The path is built before the name is checked, so the message names the bad key.
        const QString path = keyPath.isEmpty() ? child.name : keyPath + QLatin1Char('\\') + child.name;
        if (!validName(child.name)) {
            error = where(path) + QStringLiteral("：项名必须是 1 到 255 个字符，且不能含“\\”");
            return false;
        }
        if (out.findSubkey(child.name)) {
            error = where(path) + QStringLiteral("：名称重复（名称不区分大小写）");
            return false;
        }
        if (!nodeFromJson(it.value(), path, child, error))
            return false;
        out.addSubkey(std::move(child));
    }
    return true;
}

// Larger files are no registry; reading them whole could exhaust memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

Status unknownRoot(uint32_t root)
{
    // The root is shown as eight hex digits, e.g. 0x80000009.
    return {Status::InvalidArgument, QStringLiteral("未知的注册表根键 0x%1。").arg(root, 8, 16, QLatin1Char('0'))};
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(strerror(number));
}

QString folderPath()
{
    QString dir = registryFolder();
    // Trailing slashes are dropped but a lone "/" is kept, e.g. "a/b//" becomes "a/b".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

}  // namespace

QString foldedName(const QString &name)
{
    // The key of every index, so "RUN" and "run" find the same entry.
    return name.toCaseFolded();
}

namespace {

// Drops the entry at `index` of a list indexed by folded names: the last
// entry takes its place, so nothing else moves.
template <typename Entry>
void removeAt(std::vector<Entry> &list, QHash<QString, qsizetype> &index, qsizetype at)
{
    // The entry is unindexed before the move, since afterwards this slot holds another name.
    index.remove(foldedName(list[size_t(at)].name));
    const qsizetype last = qsizetype(list.size()) - 1;
    // Example: in [A,B,C] removing 0 moves C into slot 0 and reindexes it, giving [C,B]; removing
    // the last entry moves nothing.
    if (at != last) {
        list[size_t(at)] = std::move(list[size_t(last)]);
        index[foldedName(list[size_t(at)].name)] = at;
    }
    list.pop_back();
}

}  // namespace

const Node *Node::findSubkey(const QString &n) const
{
    const auto it = subkeyIndex_.constFind(foldedName(n));
    // The pointer is into the list, so any add or remove on this node may leave it dangling:
    // adding may reallocate and removing moves the last entry.
    return it == subkeyIndex_.constEnd() ? nullptr : &subkeys_[size_t(*it)];
}

const NamedValue *Node::findValue(const QString &n) const
{
    const auto it = valueIndex_.constFind(foldedName(n));
    return it == valueIndex_.constEnd() ? nullptr : &values_[size_t(*it)];
}

Node *Node::findSubkey(const QString &n)
{
    // The non-const overloads reuse the const lookup rather than repeat it.
    return const_cast<Node *>(std::as_const(*this).findSubkey(n));
}

NamedValue *Node::findValue(const QString &n)
{
    return const_cast<NamedValue *>(std::as_const(*this).findValue(n));
}

void Node::reserve(qsizetype values, qsizetype subkeys)
{
    // An empty hash allocates nothing, but one reserved for nothing does: a
    // tree is mostly keys without subkeys.
    if (values > 0) {
        values_.reserve(size_t(values));
        valueIndex_.reserve(values);
    }
    if (subkeys > 0) {
        subkeys_.reserve(size_t(subkeys));
        subkeyIndex_.reserve(subkeys);
    }
}

Node &Node::addSubkey(Node &&key)
{
    // The index records the slot push_back is about to fill; callers check with find first, as
    // nodeFromJson does.
    subkeyIndex_.insert(foldedName(key.name), qsizetype(subkeys_.size()));
    subkeys_.push_back(std::move(key));
    return subkeys_.back();
}

NamedValue &Node::addValue(NamedValue &&value)
{
    valueIndex_.insert(foldedName(value.name), qsizetype(values_.size()));
    values_.push_back(std::move(value));
    return values_.back();
}

void Node::removeSubkey(const Node &key)
{
    // The position comes from the address, so the argument must be an entry of this node's own
    // list, such as one returned by findSubkey.
    removeAt(subkeys_, subkeyIndex_, &key - subkeys_.data());
}

void Node::removeValue(const NamedValue &value)
{
    removeAt(values_, valueIndex_, &value - values_.data());
}

namespace {

// The heap an implicitly shared text takes: its units, the header before
// them and the allocator's own.
qint64 heapBytes(const QString &s)
{
    // Capacity counts UTF-16 units, two bytes each; text with no capacity holds no heap.
    return s.capacity() > 0 ? 2 * s.capacity() + 32 : 0;
}

qint64 heapBytes(const QByteArray &b)
{
    return b.capacity() > 0 ? b.capacity() + 32 : 0;
}

// An index by folded names: its slots (a byte and a share of each span's
// header), its entries, and each folded name that is not the name itself.
template <typename Entry>
qint64 indexBytes(const QHash<QString, qsizetype> &index, const std::vector<Entry> &list)
{
    // A folded key that shares the name's own data is not counted a second time.
    qint64 bytes = index.capacity() * 2 + index.size() * qint64(sizeof(QString) + sizeof(qsizetype) + 24);
    for (auto it = index.constBegin(); it != index.constEnd(); ++it)
        if (it.key().constData() != list[size_t(*it)].name.constData())
            bytes += heapBytes(it.key());
    return bytes;
}

}  // namespace

qint64 Node::heldBytes() const
{
    // Recursive through every subkey; this is the cost parsedRoots charges for a tree.
    qint64 bytes = heapBytes(name) + qint64(values_.capacity() * sizeof(NamedValue))
                   + qint64(subkeys_.capacity() * sizeof(Node)) + indexBytes(valueIndex_, values_)
                   + indexBytes(subkeyIndex_, subkeys_);
    for (const NamedValue &v : values_)
        bytes += heapBytes(v.name) + heapBytes(v.value.data);
    for (const Node &k : subkeys_)
        bytes += k.heldBytes();
    return bytes;
}

bool parseRootText(const QByteArray &text, const QString &expectedRoot, Node &out, QString &error)
{
    // Cleared first, so a reused Node does not keep an earlier tree's entries.
    out = Node{};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // jsonErrorText gives the line and column of the syntax error.
        error = QStringLiteral("不是有效的 JSON，") + text::jsonErrorText(text, parseError);
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("内容必须是一个 JSON 对象");
        return false;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || o.value(QStringLiteral("version")).toInt(-1) != kVersion) {
        error = QStringLiteral("不是格式为“%1”第 %2 版的注册表文件").arg(QLatin1String(kFormat)).arg(kVersion);
        return false;
    }
    // A file copied under another root's file name is refused, not read as this root.
    if (o.value(QStringLiteral("root")).toString() != expectedRoot) {
        error = QStringLiteral("文件属于根键“%1”，而不是“%2”")
                    .arg(o.value(QStringLiteral("root")).toString(), expectedRoot);
        return false;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        static const QStringList known = {QStringLiteral("format"), QStringLiteral("version"),
                                          QStringLiteral("root"), QStringLiteral("key")};
        if (!known.contains(it.key())) {
            error = QStringLiteral("未知的成员“%1”").arg(it.key());
            return false;
        }
    }
    if (!o.contains(QStringLiteral("key"))) {
        error = QStringLiteral("缺少成员“key”");
        return false;
    }
    return nodeFromJson(o.value(QStringLiteral("key")), QString(), out, error);
}

QByteArray rootText(const Node &root, const QString &rootName)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    o.insert(QStringLiteral("version"), kVersion);
    o.insert(QStringLiteral("root"), rootName);
    o.insert(QStringLiteral("key"), nodeToJson(root));
    // Indented output keeps the file readable and editable by hand.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

namespace {

// The roots read lately, each counted by what its tree holds. A host may
// keep a megabyte or two under a root; a tree holds some four to five times
// its file's bytes, so 48 MiB of trees keep roots of up to some 10 MB (the
// parse itself takes some ten times the file for its moment). Roots past
// that are parsed on every call, as every root once was.
win32::ParsedFileCache<Node> &parsedRoots()
{
    // A tree costs its Node plus everything heldBytes counts beneath it.
    static win32::ParsedFileCache<Node> roots(5, 48 * 1024 * 1024,
                                              [](const Node &tree) { return qint64(sizeof(Node)) + tree.heldBytes(); });
    return roots;
}

QString rootPath(uint32_t root)
{
    return folderPath() + QLatin1Char('/') + rootFileName(root);
}

}  // namespace

Status loadRoot(uint32_t root, std::shared_ptr<const Node> &out)
{
    // One shared empty tree is returned on every failure and for a missing file, so `out` is never
    // null.
    static const std::shared_ptr<const Node> empty = std::make_shared<const Node>();
    out = empty;
    const QString name = rootName(root);
    if (name.isEmpty())
        return unknownRoot(root);
    const QString path = rootPath(root);
    // Opened without waiting, so that a named pipe in place of the file never
    // blocks a read; it has no effect on a regular file.
    const QByteArray encoded = QFile::encodeName(path);
    int fd;
    do {
        // Retried when a signal interrupts the open.
        fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The cached tree for this path is dropped, so a removed file is no longer served from
        // memory; a missing file is an empty root and Ok.
        parsedRoots().forget(path);
        if (errno == ENOENT)
            return {};
        return {Status::StoreError, QStringLiteral("不能读取注册表文件[%1]：%2").arg(path, systemError(errno))};
    }
    QFile file;
    // The QFile takes the descriptor and closes it; if taking it fails, it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Status::StoreError, QStringLiteral("不能读取注册表文件[%1]：%2").arg(path, file.errorString())};
    }
    struct stat st {};
    // fstat checks the opened descriptor, so the file judged is the file read, even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {Status::StoreError, QStringLiteral("注册表文件[%1]不是普通文件。").arg(path)};
    if (st.st_size > kMaxFileSize)
        return {Status::StoreError, QStringLiteral("注册表文件[%1]太大（超过 64 MB）。").arg(path)};
    QString error;
    // The descriptor lets the cache tell whether this file was parsed before; on a parse failure
    // the callback returns null and leaves the reason in `error`.
    const std::shared_ptr<const Node> tree = parsedRoots().get(
        path, fd,
        [&](QByteArray &text) {
            // Reads as many bytes as fstat reported.
            text = file.read(st.st_size);
            return true;
        },
        [&](const QByteArray &text) -> std::shared_ptr<const Node> {
            auto parsed = std::make_shared<Node>();
            if (!parseRootText(text, name, *parsed, error))
                return nullptr;
            return parsed;
        });
    if (!tree)
        return {Status::StoreError, QStringLiteral("注册表文件[%1]的内容不正确：%2").arg(path, error)};
    out = tree;
    return {};
}

// The order matters: the lock is taken before loadRoot, so no other process can change the file
// between this read and commit. Any failure is kept in status_ and leaves tree_ empty.
RootChange::RootChange(uint32_t root) : root_(root)
{
    const QString name = rootName(root);
    if (name.isEmpty()) {
        status_ = unknownRoot(root);
        return;
    }
    const QString dir = folderPath();
    if (!QDir().mkpath(dir)) {
        status_ = {Status::StoreError, QStringLiteral("不能创建注册表文件夹[%1]。").arg(dir)};
        return;
    }
    // The lock lives in its own file because commit replaces the data file by a rename, and a lock
    // on the old file would not cover the new one.
    const QByteArray lockPath = QFile::encodeName(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        status_ = {Status::StoreError,
                   QStringLiteral("不能打开注册表锁文件[%1]：%2").arg(QFile::decodeName(lockPath), systemError(errno))};
        return;
    }
    int rc;
    do {
        rc = ::flock(lockFd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        status_ = {Status::StoreError,
                   QStringLiteral("不能锁定注册表锁文件[%1]：%2").arg(QFile::decodeName(lockPath), systemError(errno))};
        return;
    }
    std::shared_ptr<const Node> held;
    status_ = loadRoot(root, held);
    // held is never null (the empty tree on failure); the copy lets the caller edit without
    // touching the shared cached tree.
    tree_ = *held;
}

RootChange::~RootChange()
{
    // Only a descriptor that was opened is unlocked and closed.
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
    }
}

Status RootChange::commit()
{
    // A failed lock or read makes commit refuse, so a file that could not be read is never
    // overwritten.
    if (!status_.ok())
        return status_;
    const QString path = rootPath(root_);
    // QSaveFile writes beside the file and renames it into place on commit, so readers see the old
    // text or the new, never a mix.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {Status::StoreError, QStringLiteral("不能写入注册表文件[%1]：%2").arg(path, file.errorString())};
    const QByteArray text = rootText(tree_, rootName(root_));
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        // Cancelling discards the partial copy and leaves the current file as it was.
        file.cancelWriting();
        return {Status::StoreError, QStringLiteral("不能写入注册表文件[%1]：%2").arg(path, reason)};
    }
    if (!file.commit())
        return {Status::StoreError, QStringLiteral("不能写入注册表文件[%1]：%2").arg(path, file.errorString())};
    return {};
}

}  // namespace registry::detail
