// The files kept parsed: each parsed once for each time it changes, every
// change by another process seen at the next read (in place with the same
// size, or by a new file), the bounds kept, and threads reading while the
// files are replaced.
#include "platform/testing/TestFiles.h"
#include "platform/testing/TestHome.h"
#include "platform/win32/ParsedFileCache.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Cache = win32::ParsedFileCache<QByteArray>;

// A parsed form here is the file's bytes, and holds them.
qint64 heldBytes(const QByteArray &form)
{
    return form.size();
}

class ParsedFileCacheTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_ + QLatin1Char('/') + name; }

    // The file as the cache gives it; its parsed form is its bytes.
    QByteArray get(Cache &cache, const QString &name)
    {
        const QString p = path(name);
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "<none>";
        const auto parsed = cache.get(
            p, fd,
            [this, fd](QByteArray &bytes) {
                ++reads_;
                QFile f;
                if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                    return false;
                bytes = f.readAll();
                return true;
            },
            [this](const QByteArray &bytes) {
                ++parses_;
                return std::make_shared<const QByteArray>(bytes);
            });
        ::close(fd);
        return parsed ? *parsed : QByteArray("<null>");
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // A new file under the name, as a writer that renames its file into place.
    void replace(const QString &name, const QByteArray &bytes) const
    {
        write(name + QStringLiteral(".new"), bytes);
        ASSERT_EQ(::rename(QFile::encodeName(path(name + QStringLiteral(".new"))).constData(),
                           QFile::encodeName(path(name)).constData()),
                  0);
    }

    win32::FileIdentity identity(const QString &name) const
    {
        win32::FileIdentity id;
        const int fd = ::open(QFile::encodeName(path(name)).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_TRUE(fd >= 0 && id.read(fd));
        ::close(fd);
        return id;
    }

    // Whether the file system keeps fractions of a second in its times (the
    // settling time below is that of such a file system).
    bool fractionalTimes(const QString &name) const
    {
        const win32::FileIdentity id = identity(name);
        return id.modified.tv_nsec != 0 && id.changed.tv_nsec != 0;
    }

    void overwriteFromAnotherProcess(const QString &name, const QByteArray &bytes) const
    {
        ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(path(name), bytes));
    }

    const QString dir_ = qebtest::freshTestFolder(
        QStringLiteral("parsed-files/") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::atomic<int> parses_{0};
    std::atomic<int> reads_{0};
};

TEST_F(ParsedFileCacheTest, AFileIsParsedOnceForEachTimeItChangesAndEveryChangeIsSeen)
{
    Cache cache(4, 1 << 20, heldBytes);
    const QString a = QStringLiteral("a.ini");
    const auto settle = [&] { qebtest::waitUntilSettled(path(a)); };

    write(a, "value=1");
    if (!fractionalTimes(a))
        GTEST_SKIP() << "the test folder's file system keeps whole seconds";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(cache, a), "value=1");
    EXPECT_EQ(parses_, 1);
    // Changed within its settling time: compared byte for byte.
    overwriteFromAnotherProcess(a, "value=2");
    EXPECT_EQ(get(cache, a), "value=2");
    replace(a, "value=3");
    EXPECT_EQ(get(cache, a), "value=3");
    EXPECT_EQ(parses_, 3);

    // Settled: taken on its identity without reading it, and still every
    // change is seen.
    settle();
    EXPECT_EQ(get(cache, a), "value=3");
    reads_ = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(cache, a), "value=3");
    EXPECT_EQ(reads_, 0);
    EXPECT_EQ(parses_, 3);
    overwriteFromAnotherProcess(a, "value=4");
    EXPECT_EQ(get(cache, a), "value=4");
    settle();
    EXPECT_EQ(get(cache, a), "value=4");
    replace(a, "value=5");
    EXPECT_EQ(get(cache, a), "value=5");
    settle();
    EXPECT_EQ(get(cache, a), "value=5");
    write(a, "value=66");
    EXPECT_EQ(get(cache, a), "value=66");
    EXPECT_EQ(parses_, 6);

    // What this process wrote is taken on its bytes: not parsed again while
    // the file holds them, and the file's own bytes when it does not.
    write(a, "value=7");
    cache.put(path(a), "value=7", std::make_shared<const QByteArray>("value=7"));
    EXPECT_EQ(get(cache, a), "value=7");
    EXPECT_EQ(parses_, 6);
    cache.put(path(a), "value=8", std::make_shared<const QByteArray>("value=8"));
    EXPECT_EQ(get(cache, a), "value=7");
    EXPECT_EQ(parses_, 7);
}

// Another process's write of the same size in place, a few milliseconds
// later: the times to the nanosecond tell it; the file replaced by a new one
// is another file.
TEST_F(ParsedFileCacheTest, TheIdentityTellsEveryWriteOfTheSameSize)
{
    const QString a = QStringLiteral("a.ini");
    write(a, "value=1");
    if (!fractionalTimes(a))
        GTEST_SKIP() << "the test folder's file system keeps whole seconds";
    const win32::FileIdentity first = identity(a);
    EXPECT_TRUE(identity(a) == first);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    overwriteFromAnotherProcess(a, "value=2");
    const win32::FileIdentity inPlace = identity(a);
    EXPECT_FALSE(inPlace == first);
    EXPECT_EQ(inPlace.inode, first.inode);
    EXPECT_EQ(inPlace.size, first.size);
    replace(a, "value=3");
    EXPECT_FALSE(identity(a) == inPlace);
}

// A file written again at the same size with its modification time put
// back, as `touch -r`, `cp -p` and `rsync -t` leave it: only its change time
// tells it, and a read of a file taken on its identity sees the new bytes.
TEST_F(ParsedFileCacheTest, AWriteWithItsModificationTimePutBackIsSeen)
{
    Cache cache(4, 1 << 20, heldBytes);
    // A clock well past the file's times: every read takes it as settled.
    cache.setFileTimes({[] {
                            timespec t{};
                            ::clock_gettime(CLOCK_REALTIME, &t);
                            t.tv_sec += 60;
                            return t;
                        },
                        0});
    const QString a = QStringLiteral("a.ini");
    write(a, "value=1");
    EXPECT_EQ(get(cache, a), "value=1");
    reads_ = 0;
    EXPECT_EQ(get(cache, a), "value=1");
    EXPECT_EQ(reads_, 0);
    const win32::FileIdentity first = identity(a);
    // Written until the system clock has moved on (at once where the file
    // system keeps fractions of a second), its modification time put back.
    win32::FileIdentity again;
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        overwriteFromAnotherProcess(a, "value=2");
        const timespec times[2] = {{0, UTIME_OMIT}, first.modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(a)).constData(), times, 0), 0);
        again = identity(a);
        if (again.changed.tv_sec != first.changed.tv_sec || again.changed.tv_nsec != first.changed.tv_nsec)
            break;
    }
    EXPECT_EQ(again.inode, first.inode);
    EXPECT_EQ(again.size, first.size);
    EXPECT_EQ(again.modified.tv_sec, first.modified.tv_sec);
    EXPECT_EQ(again.modified.tv_nsec, first.modified.tv_nsec);
    EXPECT_FALSE(again == first);
    EXPECT_EQ(get(cache, a), "value=2");
}

// The settling rule on a file system whose times step by two seconds, as
// FAT's do, against a clock the test sets: a write in place of the same size
// within one step leaves the identity as it was and is seen by the file's
// bytes while the file is within its settling time (the step and a second);
// once a read finds it older, its identity alone decides.
TEST_F(ParsedFileCacheTest, AFileWithinItsSettlingTimeIsComparedByItsBytes)
{
    constexpr qint64 kStep = 2'000'000'000;
    Cache cache(4, 1 << 20, heldBytes);
    std::atomic<long long> clockNanos{0};
    const auto systemNanos = [] {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        return (long long)t.tv_sec * 1'000'000'000LL + t.tv_nsec;
    };
    cache.setFileTimes({[&] {
                            const long long n = clockNanos;
                            return timespec{time_t(n / 1'000'000'000LL), long(n % 1'000'000'000LL)};
                        },
                        kStep});
    // The change time as the cache sees it, at the step.
    const auto steppedChange = [&](const QString &name) {
        const win32::FileIdentity id = identity(name);
        const long long n = (long long)id.changed.tv_sec * 1'000'000'000LL + id.changed.tv_nsec;
        return n - n % kStep;
    };
    const QString a = QStringLiteral("a.ini");
    // Two writes within one step: written again should the pair cross from
    // one step to the next.
    long long step = -1;
    for (int tries = 0; tries < 5 && step < 0; ++tries) {
        cache.forget(path(a));
        write(a, "value=1");
        const long long first = steppedChange(a);
        clockNanos = systemNanos();
        parses_ = 0;
        EXPECT_EQ(get(cache, a), "value=1");
        overwriteFromAnotherProcess(a, "value=2");
        if (steppedChange(a) == first)
            step = first;
    }
    ASSERT_GE(step, 0);
    EXPECT_EQ(get(cache, a), "value=2");
    EXPECT_EQ(parses_, 2);
    // Still within its settling time: read and compared, not parsed again.
    clockNanos = step + kStep + 900'000'000LL;
    reads_ = 0;
    EXPECT_EQ(get(cache, a), "value=2");
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(parses_, 2);
    // Past it: read once more, then taken on its identity.
    clockNanos = step + kStep + 1'100'000'000LL;
    EXPECT_EQ(get(cache, a), "value=2");
    reads_ = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(cache, a), "value=2");
    EXPECT_EQ(reads_, 0);
    EXPECT_EQ(parses_, 2);
    // A change at the file system's later step is seen by its identity.
    overwriteFromAnotherProcess(a, "value=3");
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(clockNanos / 1'000'000'000LL), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(a)).constData(), times, 0), 0);
    EXPECT_EQ(get(cache, a), "value=3");
}

TEST_F(ParsedFileCacheTest, AtMostSoManyFilesAndBytesAreKept)
{
    Cache cache(2, 1000, heldBytes);
    for (const char *name : {"a", "b", "c"})
        write(QString::fromLatin1(name), QByteArray(100, name[0]));
    write(QStringLiteral("large"), QByteArray(1001, 'x'));
    const auto reads = [&](const QStringList &names) {
        parses_ = 0;
        for (const QString &n : names)
            EXPECT_EQ(get(cache, n), n == QStringLiteral("large") ? QByteArray(1001, 'x') : QByteArray(100, n.at(0).toLatin1()));
        return parses_.load();
    };
    EXPECT_EQ(reads({"a", "b", "a", "b"}), 2);
    // The third file drops the one used longest ago.
    EXPECT_EQ(reads({"a", "c", "a", "c", "b"}), 2);
    // A file larger than all the cache may hold is parsed at every read and
    // drops nothing.
    EXPECT_EQ(reads({"large", "large", "c", "b"}), 2);
}

TEST_F(ParsedFileCacheTest, ThreadsReadWhileTheFilesAreReplaced)
{
    Cache cache(2, 1 << 20, heldBytes);
    const QStringList names = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const auto version = [](const QString &name, int v) {
        return (name + QStringLiteral(" version %1 ").arg(v)).toUtf8() + QByteArray(200 + v % 7, '.') + "end";
    };
    for (const QString &n : names)
        replace(n, version(n, 0));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; !done || i < 200; ++i) {
                const QString &n = names.at((t + i) % names.size());
                const QByteArray got = get(cache, n);
                if (!got.startsWith(n.toUtf8() + " version ") || !got.endsWith("end"))
                    ++bad;
            }
        });
    }
    for (int v = 1; v <= 150; ++v)
        replace(names.at(v % names.size()), version(names.at(v % names.size()), v));
    done = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(bad, 0);
    // Every reader sees the last versions.
    for (int v = 148; v <= 150; ++v)
        EXPECT_EQ(get(cache, names.at(v % names.size())), version(names.at(v % names.size()), v));
}

}  // namespace
