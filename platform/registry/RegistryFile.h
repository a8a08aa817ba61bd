#pragma once
// The file of one registry root: its tree in memory, the JSON text it is kept
// in, and the lock that serialises changes between processes. Internal to the
// registry library.
//
// File layout (one file per root):
//   {
//     "format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER",
//     "key": { "values": { NAME: VALUE, ... }, "subkeys": { NAME: KEY, ... } }
//   }
// A KEY is an object like "key" above ("values" and "subkeys" may be left out).
// A VALUE is {"type": T, <data>}: T is "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY",
// "REG_DWORD", "REG_MULTI_SZ" or a type number, and <data> is one of
//   "text": "..."        (REG_SZ, REG_EXPAND_SZ: the bytes in code page 936)
//   "number": 123        (REG_DWORD: four bytes, low byte first)
//   "strings": ["a","b"] (REG_MULTI_SZ: each text and a NUL, then a NUL)
//   "hex": "0a 1b ff"    (any type: the bytes themselves)
// The writer uses the readable form whenever it gives back the same bytes.
#include "platform/registry/Registry.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace registry::detail {

struct NamedValue {
    QString name;
    Value value;
};

// A key: its values and subkeys, each list with an index by folded name, so
// a name is found, and a twin refused, without comparing it with the others.
// The lists change only through the members below, which keep the index.
// Their order means nothing (names are listed sorted, the file sorts them).
class Node {
public:
    QString name;

    const std::vector<NamedValue> &values() const { return values_; }
    const std::vector<Node> &subkeys() const { return subkeys_; }

    const Node *findSubkey(const QString &name) const;
    const NamedValue *findValue(const QString &name) const;
    Node *findSubkey(const QString &name);
    NamedValue *findValue(const QString &name);
    // Room for this many values and subkeys, so a parsed key's lists grow once.
    void reserve(qsizetype values, qsizetype subkeys);
    // Add a name not yet there (check with find first).
    Node &addSubkey(Node &&key);
    NamedValue &addValue(NamedValue &&value);
    void removeSubkey(const Node &key);
    void removeValue(const NamedValue &value);
    // What the key and all under it hold in memory, about, in bytes.
    qint64 heldBytes() const;

private:
    std::vector<NamedValue> values_;
    std::vector<Node> subkeys_;
    QHash<QString, qsizetype> valueIndex_;
    QHash<QString, qsizetype> subkeyIndex_;
};

// The form of a name that its twins share: each character folded to its
// small letter (simple case folding, one character for one, in every script).
QString foldedName(const QString &name);

// Parses a root file's text; on failure returns false and the reason.
bool parseRootText(const QByteArray &text, const QString &expectedRoot, Node &out, QString &error);
QByteArray rootText(const Node &root, const QString &rootName);

// The root's tree as its file holds it now (a missing file is an empty
// root). A file is parsed once for each time it changes: the tree is kept
// with the file's identity (platform/win32/ParsedFileCache.h) and shared by
// every read until the file changes; it is never changed.
Status loadRoot(uint32_t root, std::shared_ptr<const Node> &out);

// Holds the root's lock file for the duration of a change, then writes.
class RootChange {
public:
    explicit RootChange(uint32_t root);
    ~RootChange();
    RootChange(const RootChange &) = delete;
    RootChange &operator=(const RootChange &) = delete;

    // The lock and the fresh read; check before using tree().
    const Status &status() const { return status_; }
    Node &tree() { return tree_; }
    Status commit();

private:
    uint32_t root_;
    int lockFd_ = -1;
    Status status_;
    Node tree_;
};

}  // namespace registry::detail
