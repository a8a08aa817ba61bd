#include "platform/registry/RegistryFile.h"

#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace registry::detail {

namespace {

constexpr char kFormat[] = "varnoke registry";
constexpr int kVersion = 1;
constexpr qsizetype kMaxNameLength = 255;

const struct {
    uint32_t type;
    const char *name;
} kTypeNames[] = {
    {REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},           {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},       {REG_DWORD, "REG_DWORD"},     {REG_MULTI_SZ, "REG_MULTI_SZ"},
};

QJsonValue typeToJson(uint32_t type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return static_cast<double>(type);
}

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

bool gbkRoundTrips(const QByteArray &data)
{
    return text::toGbk(text::fromGbk(data)) == data;
}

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

QJsonObject valueToJson(const Value &v)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), typeToJson(v.type));
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && gbkRoundTrips(v.data)) {
        o.insert(QStringLiteral("text"), text::fromGbk(v.data));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(v.data.constData());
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
        if (multiStringData(strings) == v.data) {
            o.insert(QStringLiteral("strings"), QJsonArray::fromStringList(strings));
            return o;
        }
        o.insert(QStringLiteral("hex"), hexText(v.data));
    } else {
        o.insert(QStringLiteral("hex"), hexText(v.data));
    }
    return o;
}

QJsonObject nodeToJson(const Node &n)
{
    QJsonObject o;
    if (!n.values.empty()) {
        QJsonObject values;
        for (const NamedValue &v : n.values)
            values.insert(v.name, valueToJson(v.value));
        o.insert(QStringLiteral("values"), values);
    }
    if (!n.subkeys.empty()) {
        QJsonObject subkeys;
        for (const Node &k : n.subkeys)
            subkeys.insert(k.name, nodeToJson(k));
        o.insert(QStringLiteral("subkeys"), subkeys);
    }
    return o;
}

QString where(const QString &keyPath)
{
    return keyPath.isEmpty() ? QStringLiteral("the root key") : QStringLiteral("key \"%1\"").arg(keyPath);
}

bool valueFromJson(const QJsonValue &json, const QString &context, Value &out, QString &error)
{
    if (!json.isObject()) {
        error = context + QStringLiteral(": a value must be an object");
        return false;
    }
    const QJsonObject o = json.toObject();
    if (!typeFromJson(o.value(QStringLiteral("type")), out.type)) {
        error = context + QStringLiteral(": missing or unknown \"type\"");
        return false;
    }
    int forms = 0;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        if (k == QLatin1String("type"))
            continue;
        ++forms;
        if (k == QLatin1String("text")) {
            if (out.type != REG_SZ && out.type != REG_EXPAND_SZ) {
                error = context + QStringLiteral(": \"text\" is only for REG_SZ and REG_EXPAND_SZ");
                return false;
            }
            if (!it.value().isString()) {
                error = context + QStringLiteral(": \"text\" must be a string");
                return false;
            }
            out.data = text::toGbk(it.value().toString());
        } else if (k == QLatin1String("number")) {
            const double d = it.value().toDouble(-1);
            if (out.type != REG_DWORD || !it.value().isDouble() || d < 0 || d > 4294967295.0
                || std::floor(d) != d) {
                error = context + QStringLiteral(": \"number\" must be a whole number from 0 to 4294967295 of a REG_DWORD");
                return false;
            }
            const auto n = static_cast<uint32_t>(d);
            out.data = QByteArray(4, '\0');
            for (int i = 0; i < 4; ++i)
                out.data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        } else if (k == QLatin1String("strings")) {
            if (out.type != REG_MULTI_SZ || !it.value().isArray()) {
                error = context + QStringLiteral(": \"strings\" must be an array of a REG_MULTI_SZ");
                return false;
            }
            QStringList strings;
            for (const QJsonValue &s : it.value().toArray()) {
                if (!s.isString()) {
                    error = context + QStringLiteral(": \"strings\" may hold only strings");
                    return false;
                }
                strings.append(s.toString());
            }
            out.data = multiStringData(strings);
        } else if (k == QLatin1String("hex")) {
            if (!it.value().isString() || !hexData(it.value().toString(), out.data)) {
                error = context + QStringLiteral(": \"hex\" must be a string of byte pairs such as \"0a 1b\"");
                return false;
            }
        } else {
            error = context + QStringLiteral(": unknown member \"%1\"").arg(k);
            return false;
        }
    }
    if (forms != 1) {
        error = context + QStringLiteral(": a value needs exactly one of \"text\", \"number\", \"strings\", \"hex\"");
        return false;
    }
    return true;
}

bool validName(const QString &name)
{
    return !name.isEmpty() && name.size() <= kMaxNameLength && !name.contains(QLatin1Char('\\'));
}

bool nodeFromJson(const QJsonValue &json, const QString &keyPath, Node &out, QString &error)
{
    if (!json.isObject()) {
        error = where(keyPath) + QStringLiteral(": a key must be an object");
        return false;
    }
    const QJsonObject o = json.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() != QLatin1String("values") && it.key() != QLatin1String("subkeys")) {
            error = where(keyPath) + QStringLiteral(": unknown member \"%1\"").arg(it.key());
            return false;
        }
        if (!it.value().isObject()) {
            error = where(keyPath) + QStringLiteral(": \"%1\" must be an object").arg(it.key());
            return false;
        }
    }
    const QJsonObject values = o.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString context = where(keyPath) + QStringLiteral(", value \"%1\"").arg(it.key());
        if (out.findValue(it.key())) {
            error = context + QStringLiteral(": the name is there twice (names do not differ by case)");
            return false;
        }
        NamedValue v{it.key(), {}};
        if (!valueFromJson(it.value(), context, v.value, error))
            return false;
        out.values.push_back(std::move(v));
    }
    const QJsonObject subkeys = o.value(QStringLiteral("subkeys")).toObject();
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        const QString path = keyPath.isEmpty() ? it.key() : keyPath + QLatin1Char('\\') + it.key();
        if (!validName(it.key())) {
            error = where(path) + QStringLiteral(": a key name must be 1 to 255 characters without \"\\\"");
            return false;
        }
        if (out.findSubkey(it.key())) {
            error = where(path) + QStringLiteral(": the name is there twice (names do not differ by case)");
            return false;
        }
        Node child;
        child.name = it.key();
        if (!nodeFromJson(it.value(), path, child, error))
            return false;
        out.subkeys.push_back(std::move(child));
    }
    return true;
}

QString folderPath()
{
    QString dir = registryFolder();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

}  // namespace

bool sameName(const QString &a, const QString &b)
{
    return a.size() == b.size() ? a.compare(b, Qt::CaseInsensitive) == 0
                                : a.toCaseFolded() == b.toCaseFolded();
}

Node *Node::findSubkey(const QString &n)
{
    for (Node &k : subkeys)
        if (sameName(k.name, n))
            return &k;
    return nullptr;
}

NamedValue *Node::findValue(const QString &n)
{
    for (NamedValue &v : values)
        if (sameName(v.name, n))
            return &v;
    return nullptr;
}

bool parseRootText(const QByteArray &text, const QString &expectedRoot, Node &out, QString &error)
{
    out = Node{};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("not valid JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("the file must hold one JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || o.value(QStringLiteral("version")).toInt(-1) != kVersion) {
        error = QStringLiteral("not a registry file of format \"%1\" version %2").arg(QLatin1String(kFormat)).arg(kVersion);
        return false;
    }
    if (o.value(QStringLiteral("root")).toString() != expectedRoot) {
        error = QStringLiteral("the file belongs to root \"%1\", not \"%2\"")
                    .arg(o.value(QStringLiteral("root")).toString(), expectedRoot);
        return false;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        static const QStringList known = {QStringLiteral("format"), QStringLiteral("version"),
                                          QStringLiteral("root"), QStringLiteral("key")};
        if (!known.contains(it.key())) {
            error = QStringLiteral("unknown member \"%1\"").arg(it.key());
            return false;
        }
    }
    if (!o.contains(QStringLiteral("key"))) {
        error = QStringLiteral("the member \"key\" is missing");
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
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

Status loadRoot(uint32_t root, Node &out)
{
    out = Node{};
    const QString name = rootName(root);
    if (name.isEmpty())
        return {Status::InvalidArgument, QStringLiteral("unknown registry root 0x%1").arg(root, 8, 16, QLatin1Char('0'))};
    const QString path = folderPath() + QLatin1Char('/') + rootFileName(root);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::StoreError, QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString())};
    const QByteArray text = file.readAll();
    QString error;
    if (!parseRootText(text, name, out, error)) {
        out = Node{};
        return {Status::StoreError, QStringLiteral("%1: %2").arg(path, error)};
    }
    return {};
}

RootChange::RootChange(uint32_t root) : root_(root)
{
    const QString name = rootName(root);
    if (name.isEmpty()) {
        status_ = {Status::InvalidArgument, QStringLiteral("unknown registry root 0x%1").arg(root, 8, 16, QLatin1Char('0'))};
        return;
    }
    const QString dir = folderPath();
    if (!QDir().mkpath(dir)) {
        status_ = {Status::StoreError, QStringLiteral("%1: the registry folder cannot be made").arg(dir)};
        return;
    }
    const QByteArray lockPath = QFile::encodeName(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        status_ = {Status::StoreError, QStringLiteral("%1: cannot be opened: %2")
                                           .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(strerror(errno)))};
        return;
    }
    int rc;
    do {
        rc = ::flock(lockFd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        status_ = {Status::StoreError, QStringLiteral("%1: cannot be locked: %2")
                                           .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(strerror(errno)))};
        return;
    }
    status_ = loadRoot(root, tree_);
}

RootChange::~RootChange()
{
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
    }
}

Status RootChange::commit()
{
    if (!status_.ok())
        return status_;
    const QString path = folderPath() + QLatin1Char('/') + rootFileName(root_);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {Status::StoreError, QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString())};
    const QByteArray text = rootText(tree_, rootName(root_));
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {Status::StoreError, QStringLiteral("%1: cannot be written: %2").arg(path, reason)};
    }
    if (!file.commit())
        return {Status::StoreError, QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString())};
    return {};
}

}  // namespace registry::detail
