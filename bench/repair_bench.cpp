// Times the four repair stages on a large accounts file, next to the floor
// measured in the same run: the sqlite3 shell running the statements the
// stages ran (the same reads of the source, the same deletions, imports and
// joins, the in-use updates, the checks of the output), on a fresh copy of the
// template, with the engine's built-in functions standing in for the few of
// ours that the shell does not load (length() for Len, substr() for Left and
// Val, the bare value for the function that notes a failing line). The ratio of
// the two is what our own layer costs beyond the engine's work. Beside it the
// shell's filtered copy as the rebuild's rules read (each table through its
// filter, the lines joined to their source headers) is printed for reference.
//
//   repair_bench [headers [lines-per-header]] [--rounds N] [--output FILE]
//   repair_bench --source FILE [--output FILE]
//
// The default is 100,000 goods voucher headers with 10 lines each (1,000,000
// lines); the file also holds half as many money vouchers, 2,000 customers and
// 5,000 products. The stages run without waits and without a window; one
// header in a hundred and one line in a hundred fail a filter, so the filters
// and the report have work to do. The workgroup login (its password hash) is
// timed once on its own line: every later open of the process finds it
// remembered. A first untimed run records the statements; then each round
// times the stages and the floor, in turns first and second, and the median
// and the spread of the rounds' ratios close the table. Times are in
// milliseconds on the clock, with the processor time (user and system) beside
// them: on a busy machine it varies far less.
//
// --output keeps a copy of the repaired file (to compare two builds' results
// byte for byte); --source repairs a copy of the given accounts file instead
// of a generated one and prints the messages and the report.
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
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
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

// The rebuild's filtered copy as its rules read, typed into the shell.
QString filteredCopyScript(const QString &source)
{
    QString script = QStringLiteral("ATTACH DATABASE %1 AS src;\nBEGIN;\n").arg(sqlText(source));
    for (QString sql : repair::filteredCopyStatements(QStringLiteral("src")))
        script += sql.replace(QStringLiteral("Len("), QStringLiteral("length(")) + QStringLiteral(";\n");
    return script + QStringLiteral("COMMIT;\n");
}

// A statement of ours as the shell runs it: the engine's own functions for
// the few of ours that the shell lacks.
QString forShell(QString sql)
{
    sql.replace(QStringLiteral("Val([Left](I_PH, 3))"), QStringLiteral("CAST(substr(I_PH, 1, 3) AS NUMERIC)"));
    sql.replace(QStringLiteral("Len("), QStringLiteral("length("));
    static const QRegularExpression note(QStringLiteral("qeb_note_\\w+\\(([^)]*)\\)"));
    sql.replace(note, QStringLiteral("\\1"));
    return sql;
}

// A file name for the shell's .open command.
QString shellName(const QString &path)
{
    QString q = path;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The statements the stages ran, as one script of the shell: those of the
// source on the source opened read-only, the others on the floor's output.
QString stagesScript(const std::vector<repair::StageStatement> &log, const QString &source, const QString &target)
{
    QString script = QStringLiteral(".open --readonly %1\n").arg(shellName(source));
    bool onSource = true;
    for (const repair::StageStatement &st : log) {
        if (st.onSource != onSource) {
            script += QStringLiteral(".open %1\n").arg(shellName(st.onSource ? source : target));
            onSource = st.onSource;
        }
        switch (st.kind) {
        case repair::StageStatement::Attach:
            script += QStringLiteral("ATTACH DATABASE %1 AS %2;\n").arg(sqlText(source), repair::RepairStages::sourceAlias());
            break;
        case repair::StageStatement::FirstRow: script += forShell(st.sql) + QStringLiteral(" LIMIT 1;\n"); break;
        case repair::StageStatement::Run: script += forShell(st.sql) + QStringLiteral(";\n"); break;
        }
    }
    return script;
}

struct StagesRun {
    Timing time;
    double stageMs[4] = {0, 0, 0, 0};
    bool passed = false;
};

// One run of the four stages on the source, as the file check opens it.
StagesRun runStages(repair::RepairState &state, repair::SilentStageView &view,
                    std::vector<repair::StageStatement> *log)
{
    StagesRun run;
    state.StepText.clear();
    view.messages.clear();
    repair::SourceDatabase db;
    QElapsedTimer timer;
    const double processorBefore = processorSeconds(RUSAGE_SELF);
    timer.start();
    db.open(state.ConnectionPrefix + state.SourceFileName);
    repair::RepairStages stages(state, db, view);
    stages.setStatementLog(log);
    using Stage = bool (repair::RepairStages::*)();
    const Stage order[] = {&repair::RepairStages::CheckStructure, &repair::RepairStages::RebuildData,
                           &repair::RepairStages::CheckData, &repair::RepairStages::CheckRelations};
    run.passed = true;
    QElapsedTimer stageTimer;
    for (int k = 0; k < 4 && run.passed; ++k) {
        stageTimer.start();
        run.passed = !(stages.*order[k])();
        run.stageMs[k] = stageTimer.nsecsElapsed() / 1e6;
    }
    db.close();
    run.time = {timer.nsecsElapsed() / 1e9, processorSeconds(RUSAGE_SELF) - processorBefore};
    return run;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList sizes;
    QString keep, given;
    int rounds = 5;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--output") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--source") && i + 1 < argc)
            given = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == QLatin1String("--rounds") && i + 1 < argc)
            rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg.startsWith(QLatin1Char('-')))
            usage = true;
        else
            sizes << arg;
    }
    const long long headers = sizes.size() > 0 ? sizes[0].toLongLong() : 100000;
    const long long perHeader = sizes.size() > 1 ? sizes[1].toLongLong() : 10;
    if (usage || sizes.size() > 2 || headers <= 0 || perHeader <= 0 || rounds < 1 || rounds > 100 ||
        (!given.isEmpty() && !sizes.isEmpty())) {
        std::fprintf(stderr, "usage: %s [headers [lines-per-header]] [--rounds N] [--output FILE]\n"
                             "       %s --source FILE [--output FILE]\n", argv[0], argv[0]);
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
        const QString workgroup = program + QStringLiteral("varnoke.img");
        jet::writeWorkgroupFile(workgroup, QStringLiteral("varnoke"), QString::fromLatin1(kPassword));
        const QString templatePath = accounts + repair::templateName();
        data::writeTemplate(templatePath);

        const QString source = accounts + QStringLiteral("大帐目.kvb");
        if (given.isEmpty()) {
            QElapsedTimer build;
            build.start();
            buildSource(source, headers, perHeader);
            std::printf("source: %lld voucher headers, %lld lines (built in %.1f s)\n", headers, headers * perHeader,
                        build.nsecsElapsed() / 1e9);
        } else if (!QFile::copy(given, source)) {
            std::fprintf(stderr, "cannot read %s\n", given.toLocal8Bit().constData());
            return 1;
        }

        {
            // The first login of the process computes the password hash;
            // every later open finds the login remembered.
            QElapsedTimer login;
            const double before = processorSeconds(RUSAGE_SELF);
            login.start();
            jet::checkLogin(workgroup, QStringLiteral("varnoke"), QString::fromLatin1(kPassword));
            std::printf("workgroup login (the password hash, once a process): %.1f ms, processor %.1f ms\n",
                        login.nsecsElapsed() / 1e6, (processorSeconds(RUSAGE_SELF) - before) * 1e3);
        }

        repair::RepairState state;
        state.fillStepNames();
        state.FrontWay = program;
        state.BackWay = accounts;
        state.ConnectionPrefix = ModPub::BuildConnString(program, QString());
        state.SourceFileName = source;
        state.RepairedFileName = source.left(source.size() - 4) + QStringLiteral("的修复.kvb");
        repair::SilentStageView view;

        // The untimed first run records the statements of the floor.
        std::vector<repair::StageStatement> log;
        const StagesRun first = runStages(state, view, &log);
        if (!given.isEmpty()) {
            for (const QString &m : view.messages) std::printf("message: %s\n", m.toUtf8().constData());
            if (first.passed) std::printf("%s\n", repair::repairReport(state.DroppedRows).toUtf8().constData());
        }
        if (!first.passed) {
            if (given.isEmpty())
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
        std::printf("dropped rows: customers %d, products %d, headers %d, lines %d, money vouchers %d\n",
                    state.DroppedRows[0], state.DroppedRows[1], state.DroppedRows[2], state.DroppedRows[3],
                    state.DroppedRows[4]);
        if (!given.isEmpty()) return 0;

        const QString floorFile = accounts + QStringLiteral("floor.kvb");
        const QString floorScript = stagesScript(log, source, floorFile);
        std::printf("%5s %7s %24s %24s %7s %7s %24s  %s\n", "round", "first", "stages ms (processor)",
                    "floor ms (processor)", "ratio", "cpu", "filtered copy ms (cpu)", "structure/rebuild/data/relations ms");
        std::vector<double> ratios, cpuRatios;
        for (int r = 0; r < rounds; ++r) {
            StagesRun ours;
            Timing floor, filtered;
            auto shellRuns = [&] {
                floor = runShell(templatePath, floorFile, floorScript);
                filtered = runShell(templatePath, accounts + QStringLiteral("filtered.kvb"), filteredCopyScript(source));
            };
            if (r % 2 == 1) shellRuns();
            ours = runStages(state, view, nullptr);
            if (r % 2 == 0) shellRuns();
            if (!ours.passed || floor.seconds <= 0) {
                std::fprintf(stderr, "round %d failed\n", r + 1);
                return 1;
            }
            ratios.push_back(ours.time.seconds / floor.seconds);
            cpuRatios.push_back(ours.time.processor / floor.processor);
            std::printf("%5d %7s %12.1f (%9.1f) %12.1f (%9.1f) %7.2f %7.2f %12.1f (%9.1f)  %.1f/%.1f/%.1f/%.1f\n", r + 1,
                        r % 2 ? "floor" : "stages", ours.time.seconds * 1e3, ours.time.processor * 1e3,
                        floor.seconds * 1e3, floor.processor * 1e3, ratios.back(), cpuRatios.back(),
                        filtered.seconds * 1e3, filtered.processor * 1e3, ours.stageMs[0], ours.stageMs[1],
                        ours.stageMs[2], ours.stageMs[3]);
            std::fflush(stdout);
        }
        std::printf("stages / floor over %d rounds: median %.2f (%.2f to %.2f); of processor time median %.2f "
                    "(%.2f to %.2f)\n",
                    rounds, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), median(cpuRatios),
                    *std::min_element(cpuRatios.begin(), cpuRatios.end()),
                    *std::max_element(cpuRatios.begin(), cpuRatios.end()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
