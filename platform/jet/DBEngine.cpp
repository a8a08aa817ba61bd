#include "platform/jet/DBEngine.h"

#include "platform/jet/Database.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Workgroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <limits>
#include <sqlite3.h>

namespace jet {

namespace {

const QString kFresh = QStringLiteral("qeb_fresh");

struct SchemaObject {
    QString type, name, sql;
};

// Problems that the engine's own check finds; {"ok"} for a sound file.
QStringList integrityProblems(Database &db)
{
    QStringList problems;
    try {
        Statement st(db.shared_from_this(), QStringLiteral("PRAGMA main.integrity_check(100)"));
        while (st.step()) problems << st.value(0).asString();
    } catch (const vb::Error &e) {
        problems << e.description();
    }
    return problems;
}

bool isSound(Database &db)
{
    const QStringList p = integrityProblems(db);
    return p.size() == 1 && p.first() == QLatin1String("ok");
}

void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    removeCompanions(path);
}

QString freshPathBeside(const QString &abs)
{
    const QDir dir = QFileInfo(abs).dir();
    for (;;) {
        // A dot file, so that folder scans never take it for an accounts file.
        const QString name = QStringLiteral(".qeb-repair-%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                      QLatin1Char('0'));
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path)) return path;
    }
}

// Copies the readable rows of one table into the fresh file: all at once
// when the table reads cleanly, else row by row around the damaged parts.
void copyTable(Database &db, const QString &table)
{
    const QString source = QStringLiteral("main.") + quoteName(table);
    const QString target = kFresh + QLatin1Char('.') + quoteName(table);
    try {
        db.execute(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" SELECT * FROM ") + source);
        return;
    } catch (const vb::Error &) {
        // The failed statement has been undone by the engine; start the table afresh.
        db.execute(QStringLiteral("DELETE FROM ") + target);
    }

    auto self = db.shared_from_this();
    Statement insert(self, QStringLiteral("INSERT OR IGNORE INTO ") + target + QStringLiteral(" SELECT * FROM ") + source +
                               QStringLiteral(" WHERE rowid = ?"));
    auto copyRow = [&](qint64 id) {
        try {
            insert.bind({vb::Variant(static_cast<int64_t>(id))});
            insert.step();
        } catch (const vb::Error &) {
            // An unreadable row stays behind.
        }
        insert.reset();
    };

    // Forward from the first row; after a damaged stretch, look further on in
    // growing steps for the next readable row.
    qint64 last = std::numeric_limits<qint64>::min();
    qint64 skip = 0;
    int misses = 0;
    while (misses < 48) {
        const qint64 from = (skip > 0 && last > std::numeric_limits<qint64>::max() - skip) ? last : last + skip;
        bool progressed = false;
        try {
            Statement ids(self, QStringLiteral("SELECT rowid FROM ") + source + QStringLiteral(" WHERE rowid > ? ORDER BY rowid"));
            ids.bind({vb::Variant(static_cast<int64_t>(from))});
            while (ids.step()) {
                last = sqlite3_column_int64(ids.handle(), 0);
                copyRow(last);
                progressed = true;
            }
            return;  // reached the end
        } catch (const vb::Error &) {
            if (progressed) {
                skip = 1;
                misses = 0;
            } else {
                skip = skip <= 0 ? 1 : skip * 2;
                if (last == std::numeric_limits<qint64>::min()) last = 0;
                ++misses;
            }
        }
    }
    // Backward from the last row, for what lies beyond the damage.
    try {
        Statement ids(self, QStringLiteral("SELECT rowid FROM ") + source + QStringLiteral(" WHERE rowid > ? ORDER BY rowid DESC"));
        ids.bind({vb::Variant(static_cast<int64_t>(last))});
        while (ids.step()) copyRow(sqlite3_column_int64(ids.handle(), 0));
    } catch (const vb::Error &) {
        // What could be read has been taken.
    }
}

// Writes the fresh file's pages over the locked original, through the engine,
// so the change is journalled and other connections see a consistent file.
void replaceContent(Database &db, const QString &freshPath)
{
    auto fresh = Database::open(freshPath, Database::Mode::ReadOnly);
    backup(*fresh, db);
    fresh->close();
}

void salvage(const std::shared_ptr<Database> &db, const QString &abs)
{
    std::vector<SchemaObject> tables, others;
    try {
        Statement st(db, QStringLiteral("SELECT type, name, sql FROM main.sqlite_schema"));
        while (st.step()) {
            SchemaObject o{st.value(0).asString(), st.value(1).asString(), st.value(2).asString()};
            if (o.sql.isEmpty() || o.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) continue;
            (o.type == QLatin1String("table") ? tables : others).push_back(o);
        }
    } catch (const vb::Error &) {
        raise(err::DamagedBeyondRepair, abs);
    }
    if (tables.empty()) raise(err::DamagedBeyondRepair, abs);

    int pageSize = 4096;
    try {
        pageSize = db->scalar(QStringLiteral("PRAGMA main.page_size")).asLong();
    } catch (const vb::Error &) {
        // The default size serves as well.
    }

    const QString freshPath = freshPathBeside(abs);
    try {
        std::vector<QString> created;
        {
            auto fresh = Database::open(freshPath, Database::Mode::CreateNew);
            fresh->executeScript(QStringLiteral("PRAGMA page_size=%1;").arg(pageSize));
            for (const auto &t : tables) {
                try {
                    fresh->executeScript(t.sql);
                    created.push_back(t.name);
                } catch (const vb::Error &) {
                    // A definition the engine no longer reads: that table is lost.
                }
            }
            fresh->close();
        }
        db->attach(freshPath, kFresh, AttachMode::ReadWrite);
        db->executeScript(QStringLiteral("PRAGMA %1.journal_mode=MEMORY; PRAGMA %1.synchronous=OFF;").arg(kFresh));
        for (const QString &t : created) copyTable(*db, t);
        try {
            db->execute(QStringLiteral("DELETE FROM %1.sqlite_sequence").arg(kFresh));
            db->execute(QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) SELECT name, seq FROM main.sqlite_sequence")
                            .arg(kFresh));
        } catch (const vb::Error &) {
            // No key counters, or unreadable ones: the engine counts on from the largest key.
        }
        db->detach(kFresh);
        {
            auto fresh = Database::open(freshPath, Database::Mode::ReadWrite);
            for (const auto &o : others) {
                try {
                    fresh->executeScript(o.sql);
                } catch (const vb::Error &) {
                    // An index whose rows now clash, or a view of a lost table.
                }
            }
            if (!isSound(*fresh)) raise(err::DamagedBeyondRepair, abs);
            fresh->close();
        }
        replaceContent(*db, freshPath);
    } catch (...) {
        if (!db->attachedPath(kFresh).isEmpty()) {
            try {
                db->detach(kFresh);
            } catch (const vb::Error &) {
                // The connection closes with the failed repair anyway.
            }
        }
        removeWithCompanions(freshPath);
        throw;
    }
    removeWithCompanions(freshPath);
}

void checkCompactionTarget(const QString &absTarget)
{
    const QFileInfo targetInfo(absTarget);
    if (targetInfo.exists() || targetInfo.isSymLink()) raise(err::DatabaseExists, absTarget);
    if (!targetInfo.dir().exists()) raise(err::DiskIO, absTarget, QStringLiteral("目标文件夹不存在"));
}

// Writes the compacted copy; a half-written target does not stay.
void vacuumInto(Database &db, const QString &absTarget)
{
    try {
        db.execute(QStringLiteral("VACUUM INTO ?"), {vb::Variant(absTarget)});
    } catch (...) {
        removeWithCompanions(absTarget);
        throw;
    }
}

}  // namespace

Workspace DBEngine::createWorkspace(const QString &, const QString &user, const QString &password, int)
{
    checkLogin(systemDB_, user, password);
    return Workspace(user);
}

bool Workspace::repairDatabase(const QString &path)
{
    const QString abs = absolutePath(path);
    std::unique_ptr<ExclusiveFile> file;
    // Hold the file for the whole repair: nobody reads a half-written file
    // and nobody writes while it is rebuilt.
    try {
        file = std::make_unique<ExclusiveFile>(abs);
    } catch (const vb::Error &e) {
        if (e.number() == err::NotADatabase || e.number() == err::DatabaseDamaged) raise(err::DamagedBeyondRepair, abs);
        throw;
    }
    return repairDatabase(*file);
}

bool Workspace::repairDatabase(ExclusiveFile &file)
{
    const QString &abs = file.path();
    auto db = file.database().shared_from_this();
    if (isSound(*db)) return false;
    salvage(db, abs);
    if (!isSound(*db)) raise(err::DamagedBeyondRepair, abs);
    return true;
}

void Workspace::compactDatabase(const QString &source, const QString &target, const QString &)
{
    const QString absSource = absolutePath(source);
    const QString absTarget = absolutePath(target);
    if (!QFileInfo(absSource).isFile()) raise(err::FileNotFound, absSource);
    checkCompactionTarget(absTarget);

    auto db = Database::open(absSource, Database::Mode::ReadOnly);
    try {
        vacuumInto(*db, absTarget);
    } catch (...) {
        db->close();
        throw;
    }
    db->close();
}

void Workspace::compactDatabase(ExclusiveFile &source, const QString &target, const QString &)
{
    const QString absTarget = absolutePath(target);
    checkCompactionTarget(absTarget);
    vacuumInto(source.database(), absTarget);
}

}  // namespace jet
