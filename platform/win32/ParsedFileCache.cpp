#include "platform/win32/ParsedFileCache.h"

#include <QHash>
#include <mutex>
#include <sys/stat.h>

namespace win32 {

namespace {

bool earlier(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

constexpr qint64 kSecond = 1000000000LL;

// How long after a file's last change a second change may leave the same
// times: the file system's step and the tick of the clock it reads. A file
// system that keeps fractions of a second steps with the system clock (a few
// milliseconds; exFAT keeps tens of them): a tenth of a second. One whose
// times have no fraction keeps whole seconds (FAT two of them): the step and
// a second more.
qint64 settleNanos(const FileIdentity &id, qint64 stepNanos)
{
    if (stepNanos <= 0)
        stepNanos = id.modified.tv_nsec == 0 || id.changed.tv_nsec == 0 ? 2 * kSecond : 0;
    return stepNanos >= kSecond ? stepNanos + kSecond : kSecond / 10;
}

timespec atStep(const timespec &t, qint64 stepNanos)
{
    const __int128 nanos = __int128(t.tv_sec) * kSecond + t.tv_nsec;
    __int128 down = nanos - nanos % stepNanos;
    if (nanos < 0 && nanos % stepNanos != 0)
        down -= stepNanos;
    timespec r{};
    r.tv_sec = time_t(down / kSecond);
    r.tv_nsec = long(down % kSecond);
    if (r.tv_nsec < 0) {
        r.tv_nsec += kSecond;
        --r.tv_sec;
    }
    return r;
}

timespec nanosBefore(const timespec &t, qint64 nanos)
{
    timespec r = t;
    r.tv_sec -= time_t(nanos / kSecond);
    r.tv_nsec -= long(nanos % kSecond);
    if (r.tv_nsec < 0) {
        r.tv_nsec += kSecond;
        --r.tv_sec;
    }
    return r;
}

}  // namespace

bool FileIdentity::read(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    modified = st.st_mtim;
    changed = st.st_ctim;
    return true;
}

bool FileIdentity::operator==(const FileIdentity &o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
        && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
        && changed.tv_nsec == o.changed.tv_nsec;
}

struct ParsedFiles::State {
    struct Entry {
        // Taken on its identity once settled; until then on its bytes.
        FileIdentity identity;
        bool settled = false;
        QByteArray bytes;
        Parsed parsed;
        qint64 held = 0;  // what the parsed form holds
        // What the entry holds: the form, and the bytes until settled.
        qint64 cost = 0;
        quint64 used = 0;
    };

    int maxFiles;
    qint64 maxBytes;
    std::mutex mutex;
    FileTimes times;
    QHash<QString, Entry> entries;
    qint64 total = 0;
    quint64 uses = 0;

    void dropLocked(const QString &path)
    {
        const auto it = entries.constFind(path);
        if (it == entries.constEnd())
            return;
        total -= it->cost;
        entries.erase(it);
    }

    void keep(const QString &path, Entry entry)
    {
        std::lock_guard lock(mutex);
        dropLocked(path);
        if (entry.cost > maxBytes || maxFiles <= 0)
            return;
        entry.used = ++uses;
        total += entry.cost;
        entries.insert(path, std::move(entry));
        while (entries.size() > maxFiles || total > maxBytes) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it.key() != path && (oldest == entries.end() || it->used < oldest->used))
                    oldest = it;
            if (oldest == entries.end())
                break;
            total -= oldest->cost;
            entries.erase(oldest);
        }
    }
};

ParsedFiles::ParsedFiles(int maxFiles, qint64 maxBytes) : state_(std::make_unique<State>())
{
    state_->maxFiles = maxFiles;
    state_->maxBytes = maxBytes;
}

ParsedFiles::~ParsedFiles() = default;

ParsedFiles::Parsed ParsedFiles::get(const QString &path, int fd, const Reader &read, const Parser &parse)
{
    // The clock is read before the file's times: a change after this moment
    // gets a later time than any file older than the settling time.
    FileTimes times;
    {
        std::lock_guard lock(state_->mutex);
        times = state_->times;
    }
    timespec now {};
    if (times.now)
        now = times.now();
    else
        ::clock_gettime(CLOCK_REALTIME, &now);
    FileIdentity identity;
    if (!identity.read(fd)) {
        forget(path);
        QByteArray bytes;
        return read(bytes) ? parse(bytes).parsed : nullptr;
    }
    if (times.stepNanos > 0) {
        identity.modified = atStep(identity.modified, times.stepNanos);
        identity.changed = atStep(identity.changed, times.stepNanos);
    }
    QByteArray keptBytes;
    Parsed kept;
    qint64 keptHeld = 0;
    {
        std::lock_guard lock(state_->mutex);
        const auto it = state_->entries.find(path);
        if (it != state_->entries.end()) {
            if (it->settled && it->identity == identity) {
                it->used = ++state_->uses;
                return it->parsed;
            }
            if (!it->settled) {
                keptBytes = it->bytes;
                kept = it->parsed;
                keptHeld = it->held;
            }
        }
    }
    QByteArray bytes;
    if (!read(bytes)) {
        forget(path);
        return nullptr;
    }
    Form form;
    if (kept && keptBytes == bytes)
        form = {kept, keptHeld};
    else
        form = parse(bytes);
    if (!form.parsed) {
        forget(path);
        return nullptr;
    }
    const timespec settledBefore = nanosBefore(now, settleNanos(identity, times.stepNanos));
    State::Entry entry;
    entry.identity = identity;
    entry.settled = earlier(identity.modified, settledBefore) && earlier(identity.changed, settledBefore);
    if (!entry.settled)
        entry.bytes = bytes;
    entry.parsed = form.parsed;
    entry.held = form.heldBytes;
    entry.cost = entry.held + entry.bytes.capacity();
    state_->keep(path, std::move(entry));
    return form.parsed;
}

void ParsedFiles::put(const QString &path, const QByteArray &bytes, Form form)
{
    State::Entry entry;
    entry.bytes = bytes;
    entry.parsed = std::move(form.parsed);
    entry.held = form.heldBytes;
    entry.cost = entry.held + entry.bytes.capacity();
    state_->keep(path, std::move(entry));
}

void ParsedFiles::setFileTimes(FileTimes times)
{
    std::lock_guard lock(state_->mutex);
    state_->times = std::move(times);
}

void ParsedFiles::forget(const QString &path)
{
    std::lock_guard lock(state_->mutex);
    state_->dropLocked(path);
}

}  // namespace win32
