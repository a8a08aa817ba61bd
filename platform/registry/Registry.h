#pragma once
// The registry of the platform as a typed store kept in files.
//
// Roots are the predefined root handles (0x80000000 .. 0x80000004); each root
// is one human-readable JSON file, "<ROOT NAME>.json", in the registry folder:
// $QEB_REGISTRY_DIR, else $XDG_CONFIG_HOME/varnoke/registry, else
// ~/.config/varnoke/registry.
//
// Keys are paths of names joined by "\"; names are compared without case and
// a key keeps the spelling it was created with. A key path may end with one
// "\"; an empty name inside it (a leading "\", two in a row) is an invalid
// argument, as is a name longer than 255 characters. The empty path is the
// root key itself. Value names are compared without case; the empty name is
// the key's default value. A value is its type number and its bytes, kept
// exactly as given (text types hold narrow code-page bytes, as the platform's
// A-functions store them).
//
// Every operation sees the file as it is now, so the writes of other
// processes are seen; the file is parsed once for each time it changes (its
// tree kept with the file's identity, RegistryFile.h). A change takes the
// root's lock file (flock) around read, change and write, and the file is
// replaced atomically (written beside it, then renamed).
// A file that cannot be read as a registry file (no valid JSON, another
// layout, no regular file, larger than 64 MiB) is reported with a clear
// message and never overwritten; a syntax error names its line and column.
//
// Deleting a key: only a key without subkeys can be deleted (the platform's
// rule on its NT family); a key with subkeys gives HasSubkeys. The empty subkey
// name is refused, so a key is never deleted through a handle to itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace registry {

// The predefined roots.
enum Root : uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    PerformanceData = 0x80000004u,
};

// Value types that the system uses; any other type number is kept as well.
enum ValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

enum class Access { Read, ReadWrite };

struct Status {
    enum Code {
        Ok,
        NotFound,         // no such key or value (also a key deleted since it was opened)
        AccessDenied,     // a change through a key opened for reading
        InvalidArgument,  // unknown root, bad key path or name
        HasSubkeys,       // the key to delete has subkeys of its own
        StoreError,       // the registry file cannot be read, parsed or written
    };
    Code code = Ok;
    QString message;  // what went wrong, in Chinese like every message of the system

    bool ok() const { return code == Ok; }
    explicit operator bool() const { return ok(); }
};

struct Value {
    uint32_t type = REG_NONE;
    QByteArray data;
};

// The registry folder in force (from the environment, read on each call).
QString registryFolder();

// The file of a root, or empty for an unknown root.
QString rootFileName(uint32_t root);

// The name of a root ("HKEY_CURRENT_USER"), or empty for an unknown root.
QString rootName(uint32_t root);

// An open key: a root, a path and the access it was opened with. It holds
// nothing else, so it may be copied and dropped freely (closing is a no-op).
class Key {
public:
    Key() = default;

    // Opens an existing key.
    static Status open(uint32_t root, const QString &path, Access access, Key &out);
    // Opens a key, creating it and every missing parent; `created` tells
    // whether the key itself was new.
    static Status create(uint32_t root, const QString &path, Access access, Key &out,
                         bool *created = nullptr);

    bool isOpen() const { return open_; }
    uint32_t root() const { return root_; }
    // The key's path as stored (the first spelling of each name).
    QString path() const { return names_.join(QLatin1Char('\\')); }
    Access access() const { return access_; }

    Status queryValue(const QString &name, Value &out) const;
    Status setValue(const QString &name, uint32_t type, const QByteArray &data) const;
    Status deleteValue(const QString &name) const;
    // Deletes the subkey at the relative path `subkey` (see the rule above).
    Status deleteSubkey(const QString &subkey) const;
    // Names of the subkeys and of the values, sorted without case.
    Status subkeyNames(QStringList &out) const;
    Status valueNames(QStringList &out) const;

private:
    bool open_ = false;
    uint32_t root_ = 0;
    QStringList names_;
    Access access_ = Access::Read;
};

}  // namespace registry
