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

// How long after a file's last change a second change may leave the same
// times: the file system's step and the tick of the clock it reads. A file
// system that keeps fractions of a second steps with the system clock (a few
// milliseconds; exFAT keeps tens of them); one whose times have no fraction
// keeps whole seconds (FAT two of them).
int settleMillis(const FileIdentity &id)
{
    return id.modified.tv_nsec == 0 || id.changed.tv_nsec == 0 ? 3000 : 100;
}

timespec millisBefore(const timespec &t, int millis)
{
    timespec r = t;
    r.tv_sec -= millis / 1000;
    r.tv_nsec -= long(millis % 1000) * 1000000L;
    if (r.tv_nsec < 0) {
        r.tv_nsec += 1000000000L;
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
        qint64 cost = 0;
        quint64 used = 0;
    };

    int maxFiles;
    qint64 maxBytes;
    std::mutex mutex;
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
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileIdentity identity;
    if (!identity.read(fd)) {
        forget(path);
        QByteArray bytes;
        return read(bytes) ? parse(bytes) : nullptr;
    }
    QByteArray keptBytes;
    Parsed kept;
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
            }
        }
    }
    QByteArray bytes;
    if (!read(bytes)) {
        forget(path);
        return nullptr;
    }
    Parsed parsed = kept && keptBytes == bytes ? kept : parse(bytes);
    if (!parsed) {
        forget(path);
        return nullptr;
    }
    const timespec settledBefore = millisBefore(now, settleMillis(identity));
    State::Entry entry;
    entry.identity = identity;
    entry.settled = earlier(identity.modified, settledBefore) && earlier(identity.changed, settledBefore);
    if (!entry.settled)
        entry.bytes = bytes;
    entry.parsed = parsed;
    entry.cost = bytes.size();
    state_->keep(path, std::move(entry));
    return parsed;
}

void ParsedFiles::put(const QString &path, const QByteArray &bytes, Parsed parsed)
{
    State::Entry entry;
    entry.bytes = bytes;
    entry.parsed = std::move(parsed);
    entry.cost = bytes.size();
    state_->keep(path, std::move(entry));
}

void ParsedFiles::forget(const QString &path)
{
    std::lock_guard lock(state_->mutex);
    state_->dropLocked(path);
}

}  // namespace win32
