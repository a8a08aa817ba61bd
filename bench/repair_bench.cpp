// Times the four repair stages on a large accounts file, next to the time the
// sqlite3 shell takes, in the same run, for the rebuild's filtered copy
// written as its rules read: the same deletions, then each table through its
// filter, the lines joined to their source headers under the header
// conditions, all in one transaction on a fresh copy of the template (the
// engine's built-in length() standing in for our Len, which the shell does
// not load). The ratio of the two is what the whole run costs beyond that
// copy: the logins, the structure check, the in-use updates, the relation
// checks and our own layer, less what the stages' statements save. The
// shell's plain copy of the same tables, which no filtered copy can reach, is
// printed for reference.
//
//   repair_bench [headers [lines-per-header]] [--output FILE]
//
// The default is 100,000 goods voucher headers with 10 lines each (1,000,000
// lines); the file also holds half as many money vouchers, 2,000 customers and
// 5,000 products. The stages run without waits and without a window; one
// header in a hundred and one line in a hundred fail a filter, so the filters
// and the report have work to do. --output keeps a copy of the repaired file
// (to compare two builds' results byte for byte). Next to each time the
// processor time (user and system) is printed: on a busy machine it varies
// far less than the time on the clock.
#include "bench/BenchSupport.h"
#include "account_services/services/ModPub.h"
#include "data/Fixture.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include "repair_tool/RepairStages.h"
#include "repair_tool/SourceDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace bench;

namespace {

const char kPassword[] = "bench-Pw";

void buildSource(const QString &path, long long headers, long long linesPerHeader)
{
    data::AccountsFixture().write(path);
    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    const QString n = QString::number(headers);
    const QString per = QString::number(linesPerHeader);
    db->executeScript(QStringLiteral(R"(
PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;
BEGIN;
DELETE FROM T_IKH_S; DELETE FROM T_PCP_S;
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 1999)
INSERT INTO T_IKH_S (I_KHBH, T_KHMC, B_YY) SELECT 10000 + i, '客户' || i, -1 FROM k;
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 4999)
INSERT INTO T_PCP_S (I_CPBH, T_LB, T_CP, T_DW, B_YY) SELECT 10000 + i, '类' || (i % 20), '商品' || i, '件', -1 FROM k;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1)
INSERT INTO T_ZZB_Z (ID_ZD, I_PJLB, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, T_BZ, S_SL, T_CKBH, T_GXY)
SELECT i, 1, -1, date('2024-01-01', '+' || (i % 360) || ' days'), 10000 + (i % 2000),
       CASE WHEN i % 2 = 0 THEN 1 ELSE -1 END, CASE WHEN i % 2 = 0 THEN 101 ELSE 201 END, '张三',
       CASE WHEN i % 2 = 0 THEN 101000000 ELSE 201000000 END + i, '备注',
       CASE WHEN i % 100 = 0 THEN 99 ELSE 17 END, 10, '管理员' FROM k;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1),
     m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < %2)
INSERT INTO T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_HSDJ, T_BZ, T_SY, S_QSJJ, S_HSJJ, S_HSXJ, S_ZK, I_HH, S_JE)
SELECT i, 10000 + ((i * 7 + j) % 5000), j, 2.34, '', j, 2.0, 0.34, 2.34,
       CASE WHEN (i + j) % 100 = 0 THEN 201 ELSE 100 END, j, j * 2.34 FROM k, m;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1 / 2)
INSERT INTO T_ZZJ_Z (I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, S_JE, I_KXBH)
SELECT 302000000 + i, -1, '2024-06-30', 10000 + (i % 2000), 2, 302, '李四', 100.0 + i, 50 FROM k;
COMMIT;
PRAGMA journal_mode=DELETE;
)")
                            .arg(n, per));
    db->close();
}




// Runs a script in the sqlite3 shell on a fresh copy of the template; the time
// covers the copy, the shell's start and the script.
Timing runShell(const QString &templatePath, const QString &target, const QString &script)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    if (!QFile::copy(templatePath, target)) return {};
    const double copySeconds = timer.nsecsElapsed() / 1e9;
    Timing t = runSqliteShell(target, script);
    if (t.seconds >= 0) t.seconds += copySeconds;
    return t;
}

// The plain copy: every row of the twelve tables, no filter.
QString plainCopyScript(const QString &source)
{
    const QStringList tables = {"T_IKH_S", "T_PCP_S",   "T_IGXRY_S", "T_PKM_S", "T_SCK_S", "T_SFLPH_S",
                                "T_SKX_S", "T_SysBASE", "T_SWXXM_S", "T_ZZB_Z", "T_ZMX_C", "T_ZZJ_Z"};
    QString script = QStringLiteral("ATTACH DATABASE %1 AS src;\n").arg(sqlText(source));
    for (const QString &t : tables) script += QStringLiteral("DELETE FROM main.%1;\n").arg(t);
    for (const QString &t : tables) script += QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1;\n").arg(t);
    return script;
}

// The rebuild's filtered copy as its rules read, typed into the shell.
QString filteredCopyScript(const QString &source)
{
    QString script = QStringLiteral("ATTACH DATABASE %1 AS src;\nBEGIN;\n").arg(sqlText(source));
    for (QString sql : repair::filteredCopyStatements(QStringLiteral("src")))
        script += sql.replace(QStringLiteral("Len("), QStringLiteral("length(")) + QStringLiteral(";\n");
    return script + QStringLiteral("COMMIT;\n");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList sizes;
    QString keep;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--output") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (arg.startsWith(QLatin1Char('-')))
            usage = true;
        else
            sizes << arg;
    }
    const long long headers = sizes.size() > 0 ? sizes[0].toLongLong() : 100000;
    const long long perHeader = sizes.size() > 1 ? sizes[1].toLongLong() : 10;
    if (usage || sizes.size() > 2 || headers <= 0 || perHeader <= 0) {
        std::fprintf(stderr, "usage: %s [headers [lines-per-header]] [--output FILE]\n", argv[0]);
        return 2;
    }
    try {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        const QString accounts = dir.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
        QDir().mkpath(program);
        QDir().mkpath(accounts);
        QFile ini(program + QStringLiteral("varnoke.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QByteArray("[Workgroup]\r\nPassword=") + kPassword + "\r\n");
        ini.close();
        jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                                QString::fromLatin1(kPassword));
        const QString templatePath = accounts + repair::templateName();
        data::writeTemplate(templatePath);

        const QString source = accounts + QStringLiteral("大帐目.kvb");
        QElapsedTimer build;
        build.start();
        buildSource(source, headers, perHeader);
        std::printf("source: %lld voucher headers, %lld lines (built in %.1f s)\n", headers, headers * perHeader,
                    build.nsecsElapsed() / 1e9);

        repair::RepairState state;
        state.fillStepNames();
        state.FrontWay = program;
        state.BackWay = accounts;
        state.ConnectionPrefix = ModPub::BuildConnString(program, QString());
        state.SourceFileName = source;
        state.RepairedFileName = source.left(source.size() - 4) + QStringLiteral("的修复.kvb");
        repair::SilentStageView view;
        repair::SourceDatabase db;

        QElapsedTimer timer;
        const double processorBefore = processorSeconds(RUSAGE_SELF);
        timer.start();
        db.open(state.ConnectionPrefix + source);
        repair::RepairStages stages(state, db, view);
        bool passed = true;
        double stageSeconds[4] = {0, 0, 0, 0};
        {
            using Stage = bool (repair::RepairStages::*)();
            const Stage order[] = {&repair::RepairStages::CheckStructure, &repair::RepairStages::RebuildData,
                                   &repair::RepairStages::CheckData, &repair::RepairStages::CheckRelations};
            QElapsedTimer stageTimer;
            for (int k = 0; k < 4 && passed; ++k) {
                stageTimer.start();
                passed = !(stages.*order[k])();
                stageSeconds[k] = stageTimer.nsecsElapsed() / 1e9;
            }
        }
        const Timing stagesTime{timer.nsecsElapsed() / 1e9, processorSeconds(RUSAGE_SELF) - processorBefore};
        db.close();
        if (!passed) {
            std::fprintf(stderr, "the repair failed: %s\n", view.messages.join(QLatin1Char('\n')).toUtf8().constData());
            return 1;
        }
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            if (!QFile::copy(state.RepairedFileName, keep)) {
                std::fprintf(stderr, "cannot write %s\n", keep.toLocal8Bit().constData());
                return 1;
            }
        }
        const Timing filtered =
            runShell(templatePath, accounts + QStringLiteral("filtered.kvb"), filteredCopyScript(source));
        const Timing plain = runShell(templatePath, accounts + QStringLiteral("plain.kvb"), plainCopyScript(source));

        std::printf("four repair stages (no waits): %.2f s, processor %.2f s (structure %.2f, rebuild %.2f, data %.2f, "
                    "relations %.2f)\n",
                    stagesTime.seconds, stagesTime.processor, stageSeconds[0], stageSeconds[1], stageSeconds[2],
                    stageSeconds[3]);
        if (filtered.seconds > 0)
            std::printf("sqlite3 shell, the filtered copy as the rules read (filters and header join): %.2f s, "
                        "processor %.2f s; ratio %.2f, of processor time %.2f\n",
                        filtered.seconds, filtered.processor, stagesTime.seconds / filtered.seconds,
                        stagesTime.processor / filtered.processor);
        else
            std::printf("sqlite3 shell: not available\n");
        if (plain.seconds > 0)
            std::printf("sqlite3 shell, plain INSERT ... SELECT of the same tables: %.2f s, processor %.2f s\n",
                        plain.seconds, plain.processor);
        std::printf("dropped rows: customers %d, products %d, headers %d, lines %d, money vouchers %d\n",
                    state.DroppedRows[0], state.DroppedRows[1], state.DroppedRows[2], state.DroppedRows[3],
                    state.DroppedRows[4]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
