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
// sets the change time: a file written again at the same size with its
// modification time put back (as `touch -r`, `cp -p`, `rsync -t` do) is told
// by its change time. Two writes within one step of the file system's
// times (the clock's tick of a few milliseconds, where it keeps fractions of
// a second; two seconds on FAT) can leave the same times, so a file changed
// less than its settling time before the read (a tenth of a second, or the
// step and a second more on a file system whose times have no fraction of a
// second: three seconds) is not taken on its identity: it is read again, its
// bytes are compared with those it was parsed from, and it is parsed again
// when they differ. Once a read finds the file older than that, every later
// change of it gives later times, and the identity alone decides. What this
// cannot see: a file system whose times run behind this machine's clock by
// more than the settling time (a network server with a clock of its own),
// its file changed in place twice, with the same size, within one of its
// steps after a read of ours. The clock and the step come from `FileTimes`,
// which tests set.
//
// The cache holds at most `maxFiles` files and `maxBytes` bytes of them,
// dropping the one used longest ago. A file counts what its parsed form
// holds in memory (told by the form's owner when it is parsed: some three to
// five times the file's bytes for the forms kept today), and its bytes as
// well while it is compared byte for byte; a larger file is parsed on every
// read, as it always was. The parse itself takes more for its moment. It is
// shared by threads: every member may be called from any thread, and what
// it hands out is never changed, only replaced.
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

// The clock that files' times are compared with, and the step of the file
// system's times: the system's clock and each file's own times unless a test
// sets them, so that the settling rule runs the same on every file system.
struct FileTimes {
    // Now, as CLOCK_REALTIME gives it; the system's clock when empty.
    std::function<timespec()> now;
    // The step of the file system's times in nanoseconds: a file's times are
    // taken at that step (rounded down), as a file system that keeps them so
    // shows them. 0: the file system's own, told by the times (whole seconds
    // when they have no fraction, taken as FAT's two).
    qint64 stepNanos = 0;
};

// The cache over parsed forms of any type; ParsedFileCache below gives them
// their type.
class ParsedFiles {
public:
    using Parsed = std::shared_ptr<const void>;
    // A parsed form and what it holds in memory, about, in bytes.
    struct Form {
        Parsed parsed;
        qint64 heldBytes = 0;
    };
    // Reads the whole open file; false when it cannot (then nothing is kept
    // of the file, and get gives null).
    using Reader = std::function<bool(QByteArray &bytes)>;
    // The parsed form of a file's bytes; null when they cannot be parsed
    // (nothing is kept then).
    using Parser = std::function<Form(const QByteArray &bytes)>;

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
    void put(const QString &path, const QByteArray &bytes, Form form);
    void forget(const QString &path);
    void setFileTimes(FileTimes times);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// `heldBytes` tells what a parsed form holds in memory, about; it is asked
// once for each form, as it is kept.
template <class T>
class ParsedFileCache {
public:
    using HeldBytes = std::function<qint64(const T &)>;
    ParsedFileCache(int maxFiles, qint64 maxBytes, HeldBytes heldBytes)
        : files_(maxFiles, maxBytes), heldBytes_(std::move(heldBytes))
    {
    }

    std::shared_ptr<const T> get(const QString &path, int fd, const ParsedFiles::Reader &read,
                                 const std::function<std::shared_ptr<const T>(const QByteArray &)> &parse)
    {
        return std::static_pointer_cast<const T>(files_.get(path, fd, read, [&](const QByteArray &bytes) {
            std::shared_ptr<const T> parsed = parse(bytes);
            return ParsedFiles::Form{parsed, parsed ? heldBytes_(*parsed) : 0};
        }));
    }
    void put(const QString &path, const QByteArray &bytes, std::shared_ptr<const T> parsed)
    {
        const qint64 held = parsed ? heldBytes_(*parsed) : 0;
        files_.put(path, bytes, {std::move(parsed), held});
    }
    void forget(const QString &path) { files_.forget(path); }
    void setFileTimes(FileTimes times) { files_.setFileTimes(std::move(times)); }

private:
    ParsedFiles files_;
    HeldBytes heldBytes_;
};

}  // namespace win32
