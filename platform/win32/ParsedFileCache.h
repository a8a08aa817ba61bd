#pragma once
// Files kept parsed between reads, each with the identity of the file it was
// parsed from, so that a file read again and again (a settings file, a
// registry root) is parsed once for each time it changes, while a change by
// any other hand still shows at the next read.
//
// The identity of a file is what fstat tells without reading it: device and
// inode (a file replaced by a rename is another file), size, and the times of
// its last modification and last change to the nanosecond the file system
// keeps. A write in place moves both times, and nothing but the system clock
// sets the change time. Two writes within one step of the file system's
// times (the clock's tick of a few milliseconds, where it keeps fractions of
// a second; two seconds on FAT) can leave the same times, so a file changed
// less than its settling time before the read (a tenth of a second, or three
// seconds on a file system whose times have no fraction of a second) is not
// taken on its identity: it is read again, its bytes are compared with
// those it was parsed from, and it is parsed again when they differ. Once a
// read finds the file older than that, every later change of it gives later
// times, and the identity alone decides. What this cannot see: a file
// system whose times run behind this machine's clock by more than the
// settling time (a network server with a clock of its own), its file changed
// in place twice, with the same size, within one of its steps after a read
// of ours.
//
// The cache holds at most `maxFiles` files and `maxBytes` bytes of them (each
// file counted by its size), dropping the one used longest ago; a larger file
// is parsed on every read, as it always was. It is shared by threads: every
// member may be called from any thread, and what it hands out is never
// changed, only replaced.
#include <QByteArray>
#include <QString>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace win32 {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    // The identity of an open file; false when fstat fails.
    bool read(int fd);
    bool operator==(const FileIdentity &other) const;
};

// The cache over parsed forms of any type; ParsedFileCache below gives them
// their type.
class ParsedFiles {
public:
    using Parsed = std::shared_ptr<const void>;
    // Reads the whole open file; false when it cannot (then nothing is kept
    // of the file, and get gives null).
    using Reader = std::function<bool(QByteArray &bytes)>;
    // The parsed form of a file's bytes; null when they cannot be parsed
    // (nothing is kept then).
    using Parser = std::function<Parsed(const QByteArray &bytes)>;

    ParsedFiles(int maxFiles, qint64 maxBytes);
    ~ParsedFiles();
    ParsedFiles(const ParsedFiles &) = delete;
    ParsedFiles &operator=(const ParsedFiles &) = delete;

    // The parsed form of the file open at `fd` under the name `path`: the
    // one kept when the file is known to be the one it was parsed from, else
    // the file read with `read` and parsed with `parse` (or the form kept,
    // when the bytes are those it was parsed from). The caller holds what
    // lock the file's writers respect for the length of the call.
    Parsed get(const QString &path, int fd, const Reader &read, const Parser &parse);
    // What this process just wrote under `path`: its bytes and their parsed
    // form, taken on the bytes at the next read.
    void put(const QString &path, const QByteArray &bytes, Parsed parsed);
    void forget(const QString &path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

template <class T>
class ParsedFileCache {
public:
    ParsedFileCache(int maxFiles, qint64 maxBytes) : files_(maxFiles, maxBytes) {}

    std::shared_ptr<const T> get(const QString &path, int fd, const ParsedFiles::Reader &read,
                                 const std::function<std::shared_ptr<const T>(const QByteArray &)> &parse)
    {
        return std::static_pointer_cast<const T>(
            files_.get(path, fd, read, [&](const QByteArray &bytes) -> ParsedFiles::Parsed { return parse(bytes); }));
    }
    void put(const QString &path, const QByteArray &bytes, std::shared_ptr<const T> parsed)
    {
        files_.put(path, bytes, std::move(parsed));
    }
    void forget(const QString &path) { files_.forget(path); }

private:
    ParsedFiles files_;
};

}  // namespace win32
