// Times the carry-over of an accounts file at mid-year, next to two figures of
// the sqlite3 shell measured in the same run: the statements the carry-over
// ran, recorded as it ran them (values written in) and run by the shell on a
// prepared copy of the new file and on the current file, one shell per
// connection: what the engine needs for this job, the floor the ratio is
// taken against; and the shell copying the same tables (goods voucher
// headers and lines, money vouchers, stock and balances) from the file into a
// prepared copy in one transaction, kept for reference: the least any
// procedure that reads every voucher and writes what comes after the date
// needs. The run is repeated at 10 %, 30 % and 100 % of the data, so that the
// growth with the number of lines shows.
//
//   carry_over_bench
//   carry_over_bench --source FILE --date YYYY-MM-DD --qty-decimals N --out FILE
//   carry_over_bench --build FILE HEADERS
//
// Without arguments the accounts files are built here: 10,000 products, two
// warehouses, 2,000 customers, 100,000 goods voucher headers with 1,000,000
// lines over one year (half incoming, half outgoing, one in a hundred not
// approved), the remaining quantities T_SY worked out first in first out as
// the bookkeeping leaves them, and 20,000 money vouchers. The procedure's own
// waits (a few tenths of a second per phase and per tax group, which let the
// window repaint) are part of its time on the clock; the processor time
// (user and system) beside it leaves them out, and the ratio sets it against
// the shell's processor time for the statements (and, for reference, for the
// copy).
//
// With --source the file is carried forward (carry-over mode) at the date
// into the new file --out, which must not exist, and the status is printed:
// Success, NothingToCarry, NegativeStock, DataError or Failed. Messages are
// answered with OK and not shown. --build writes the accounts file that the
// benchmark builds for so many goods voucher headers (to carry it forward with
// --source, and compare two builds' results).
#include "bench/BenchSupport.h"
#include "account_services/services/AccountContext.h"
#include "account_services/services/ContextFolders.h"
#include "account_services/wizard/CarryOver.h"
#include "data/Fixture.h"
#include "platform/forms/MessageService.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include "platform/vb/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace bench;

namespace {

const char kPassword[] = "carry-bench-Pw";
constexpr int kProducts = 10000;
constexpr int kCustomers = 2000;

// Answers every message with its default button, without showing it.
class SilentMessages : public forms::MessageService {
public:
    int32_t showMessage(const forms::MessageRequest &request) override { return forms::defaultAnswer(request.buttons); }
    std::optional<QString> showInput(const forms::InputRequest &request) override { return request.defaultText; }
};




// Every statement run on a connection while recording is on, with its bound
// values written in, per connection in the order of their first statement.
// Each connection gets the recorder when it opens (an automatic extension of
// the engine), so the procedure is measured as it is, untouched.
struct ConnectionScript {
    sqlite3 *db = nullptr;
    QString file;  // the connection's main file
    QString script;
    long statements = 0;
};

struct Recorder {
    bool on = false;
    std::vector<ConnectionScript> connections;

    ConnectionScript &of(sqlite3 *db)
    {
        for (ConnectionScript &c : connections)
            if (c.db == db) return c;
        ConnectionScript c;
        c.db = db;
        c.file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        connections.push_back(c);
        return connections.back();
    }
};

Recorder recorder;

int onStatement(unsigned type, void *, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT || !recorder.on) return 0;
    auto *st = static_cast<sqlite3_stmt *>(statement);
    char *sql = sqlite3_expanded_sql(st);
    if (!sql) return 0;
    ConnectionScript &c = recorder.of(sqlite3_db_handle(st));
    c.script += QString::fromUtf8(sql).trimmed();
    if (!c.script.endsWith(QLatin1Char(';'))) c.script += QLatin1Char(';');
    c.script += QLatin1Char('\n');
    ++c.statements;
    sqlite3_free(sql);
    return 0;
}

int installRecorder(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

// A lot of stock waiting to be consumed: the line it came in on, what is left
// of it and its unit costs.
struct Lot {
    size_t line;
    double left, cost, tax;
};

struct LineRow {
    int64_t voucher;
    int product;
    double qty, cost, tax, remaining, salesPrice;
};

// Builds an accounts file with `headers` goods vouchers of about ten lines each.
void buildSource(const QString &path, int64_t headers)
{
    data::AccountsFixture().write(path);
    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    db->executeScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                                     "DELETE FROM T_IKH_S; DELETE FROM T_PCP_S;"));
    db->executeScript(QStringLiteral(R"(
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1 - 1)
INSERT INTO T_IKH_S (I_KHBH, T_KHMC, B_YY) SELECT 10000 + i, '客户' || i, -1 FROM k;
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %2 - 1)
INSERT INTO T_PCP_S (I_CPBH, T_LB, T_CP, T_XH, T_DW, B_YY)
SELECT 100000 + i, '类' || (i % 20), '商品' || i, 'X' || i, '件', -1 FROM k;
INSERT INTO T_SCK_S (I_CKBH, T_CK) VALUES (20, '分仓库');
)")
                          .arg(kCustomers)
                          .arg(kProducts));

    std::mt19937 random(20240630);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Stock on hand per warehouse and product, as lots in the order they came.
    std::map<std::pair<int, int>, std::deque<Lot>> lots;
    std::vector<LineRow> lines;
    lines.reserve(size_t(headers) * 10);
    jet::Statement header(db, QStringLiteral(
        "INSERT INTO T_ZZB_Z (ID_ZD, I_PJLB, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, T_BZ, B_HS, S_SL, "
        "T_CKBH, T_GXY) VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, '张三', ?7, '', -1, 17, ?8, '李四')"));
    const QDate first(2024, 1, 1);
    for (int64_t id = 1; id <= headers; ++id) {
        const bool incoming = id % 2 == 1 || id <= 200;  // the year opens with purchases
        const bool approved = id % 100 != 7;
        const int warehouse = id % 3 == 0 ? 20 : 10;
        const QDate date = first.addDays(int(id * 365 / (headers + 1)));
        header.reset();
        header.bind({id, approved ? -1 : 0, date.toString(QStringLiteral("yyyy-MM-dd")), 10000 + uniform(0, kCustomers - 1),
                     incoming ? 1 : -1, incoming ? 102 : 201, (incoming ? 102000000 : 201000000) + id, warehouse});
        header.step();
        for (int n = 0; n < 10; ++n) {
            const int product = 100000 + uniform(0, kProducts - 1);
            // One product in ten is untaxed; the others carry 17 % tax.
            const double taxShare = product % 10 == 0 ? 0.0 : 0.17;
            auto &stock = lots[{warehouse, product}];
            if (incoming) {
                const double qty = uniform(1, 40);
                const double cost = 10 + product % 50 + uniform(0, 9) / 10.0;
                if (approved) stock.push_back({lines.size(), qty, cost, cost * taxShare});
                lines.push_back({id, product, qty, cost, cost * taxShare, qty, 0});
                continue;
            }
            double onHand = 0;
            for (const Lot &l : stock) onHand += l.left;
            const double qty = std::min<double>(uniform(1, 20), onHand);
            if (qty <= 0) continue;
            double cost = 0, tax = 0, need = qty;
            if (approved)
                while (need > 0) {
                    Lot &l = stock.front();
                    const double used = std::min(need, l.left);
                    cost += used * l.cost;
                    tax += used * l.tax;
                    l.left -= used;
                    need -= used;
                    lines[l.line].remaining = l.left;
                    if (l.left <= 0) stock.pop_front();
                }
            else
                cost = qty * 10, tax = qty * 10 * taxShare;
            lines.push_back({id, product, qty, cost / qty, tax / qty, 0, (cost + tax) / qty * 1.3});
        }
    }
    jet::Statement line(db, QStringLiteral(
        "INSERT INTO T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_HSDJ, T_SY, S_QSJJ, S_HSJJ, S_HSXJ, S_FZDJ, I_HH) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?4, ?9)"));
    int64_t previous = 0, place = 0;
    for (const LineRow &l : lines) {
        place = l.voucher == previous ? place + 1 : 1;
        previous = l.voucher;
        line.reset();
        line.bind({l.voucher, l.product, l.qty, l.cost + l.tax, l.remaining, l.cost, l.tax, l.salesPrice, place});
        line.step();
    }
    jet::Statement stock(db, QStringLiteral("INSERT INTO T_MKC_S (I_CKBH, I_CPBH, I_KCSL) VALUES (?1, ?2, ?3)"));
    for (const auto &[key, queue] : lots) {
        double onHand = 0;
        for (const Lot &l : queue) onHand += l.left;
        stock.reset();
        stock.bind({key.first, key.second, onHand});
        stock.step();
    }
    db->executeScript(QStringLiteral(R"(
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1)
INSERT INTO T_ZZJ_Z (I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_FZR, S_JE, I_KXBH)
SELECT CASE WHEN i % 2 = 0 THEN 302000000 ELSE 402000000 END + i, -1, date('2024-01-01', '+' || (i * 365 / (%1 + 1)) || ' days'),
       10000 + (i * 7 % %2), CASE WHEN i % 2 = 0 THEN 2 ELSE -2 END, CASE WHEN i % 2 = 0 THEN 302 ELSE 402 END,
       '王五', '王五', 50 + i % 300, 50 FROM k;
INSERT INTO T_MJE_S (I_KHBH, I_KHJE, I_KHJF) SELECT I_KHBH, 100 + I_KHBH % 97, I_KHBH % 13 FROM T_IKH_S;
COMMIT;
PRAGMA journal_mode=DELETE;
)")
                          .arg(headers / 5)
                          .arg(kCustomers));
    db->close();
}

// The new file as the wizard's preparation leaves it: a copy of the current
// file without vouchers, with the options row written again.
void prepareNewFile(const QString &source, const QString &target, int qtyDecimals)
{
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw vb::Error(75, QStringLiteral("cannot copy ") + source);
    auto db = jet::Database::open(target, jet::Database::Mode::ReadWrite);
    db->executeScript(QStringLiteral("BEGIN; DELETE FROM T_ZMX_C; DELETE FROM T_ZZB_Z; DELETE FROM T_ZZJ_Z; "
                                     "DELETE FROM T_SWXXM_S; COMMIT;"));
    db->execute(QStringLiteral("INSERT INTO T_SWXXM_S (T_WXXM, I_WXBH, I_ZL, B_YY) VALUES ('1', ?1, 2, 0)"),
                {qtyDecimals});
    db->close();
}

const char *statusWord(Wizard::CarryOverStatus status)
{
    switch (status) {
    case Wizard::CarryOverStatus::Success: return "Success";
    case Wizard::CarryOverStatus::NothingToCarry: return "NothingToCarry";
    case Wizard::CarryOverStatus::NegativeStock: return "NegativeStock";
    case Wizard::CarryOverStatus::DataError: return "DataError";
    case Wizard::CarryOverStatus::Failed: return "Failed";
    }
    return "?";
}

// An installation in `dir`: the program folder with the workgroup file, the
// accounts folder; returns the accounts folder.
QString install(const QTemporaryDir &dir)
{
    const QString program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    const QString accounts = dir.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
    QDir().mkpath(program);
    QDir().mkpath(accounts);
    QFile ini(program + QStringLiteral("varnoke.ini"));
    if (!ini.open(QIODevice::WriteOnly)) throw vb::Error(75, ini.fileName());
    ini.write(QByteArray("[Workgroup]\r\nPassword=") + kPassword + "\r\n");
    ini.close();
    jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                            QString::fromLatin1(kPassword));
    ModPub::setFrontWay(program);
    ModPub::setBackWay(accounts);
    return accounts;
}

// Carries BackWay + current forward into BackWay + newFile; the timing covers
// the procedure alone.
Wizard::CarryOverStatus carry(const QString &current, const QString &newFile, const QDate &date, int qtyDecimals,
                              Timing &timing)
{
    ModPub::Context().CurrentFileName = current;
    Wizard::CarryOverRequest request;
    request.newFileName = newFile;
    request.date = date;
    request.qtyDecimals = qtyDecimals;
    int32_t pid = 0;
    QElapsedTimer timer;
    const double before = processorSeconds(RUSAGE_SELF);
    timer.start();
    const auto status = Wizard::CarryOverAccounts(request, pid);
    timing = {timer.nsecsElapsed() / 1e9, processorSeconds(RUSAGE_SELF) - before};
    return status;
}

// The sqlite3 shell copying the tables that the carry-over reads and writes
// into a prepared copy, in one transaction; the time covers the shell's start
// and the script.
Timing shellCopy(const QString &source, const QString &target)
{
    QString script = QStringLiteral("ATTACH DATABASE %1 AS src;\nBEGIN;\n").arg(sqlText(source));
    for (const char *t : {"T_ZZB_Z", "T_ZMX_C", "T_ZZJ_Z", "T_MKC_S", "T_MJE_S"})
        script += QStringLiteral("DELETE FROM main.%1;\nINSERT INTO main.%1 SELECT * FROM src.%1;\n")
                      .arg(QString::fromLatin1(t));
    script += QStringLiteral("COMMIT;\n");
    return runSqliteShell(target, script);
}

// The statements recorded, each connection's in a shell of its own: on the
// current file as it is, and for the new file on `newCopy`, prepared as the
// new file was. Processor time of all shells; -1 when one failed.
Timing shellStatements(const QString &newFile, const QString &newCopy, long &statements)
{
    Timing total{0, 0};
    statements = 0;
    for (const ConnectionScript &c : recorder.connections) {
        const QString target = QFileInfo(c.file) == QFileInfo(newFile) ? newCopy : c.file;
        // Rows that queries give are read and dropped, not printed.
        const QString script = QStringLiteral(".mode off\n") + c.script;
        const Timing t = runSqliteShell(target, script);
        if (t.processor < 0) return {};
        total.seconds += t.seconds;
        total.processor += t.processor;
        statements += c.statements;
    }
    return total;
}

int runOnFile(const QString &source, const QString &dateText, int qtyDecimals, const QString &out)
{
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || qtyDecimals < 0 || qtyDecimals > 9 || !QFileInfo(source).isFile() || QFileInfo::exists(out)) {
        std::fprintf(stderr, "need an existing --source, a --date YYYY-MM-DD, --qty-decimals 0..9 and a new --out\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString accounts = install(dir);
    if (!QFile::copy(source, accounts + QStringLiteral("current.kvb"))) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    prepareNewFile(accounts + QStringLiteral("current.kvb"), accounts + QStringLiteral("new.kvb"), qtyDecimals);
    Timing t;
    const auto status = carry(QStringLiteral("current.kvb"), QStringLiteral("new.kvb"), date, qtyDecimals, t);
    if (status == Wizard::CarryOverStatus::Success && !QFile::copy(accounts + QStringLiteral("new.kvb"), out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", statusWord(status));
    std::fprintf(stderr, "carry-over: %.2f s (processor %.2f s)\n", t.seconds, t.processor);
    return 0;
}

int runBenchmark()
{
    QTemporaryDir dir;
    const QString accounts = install(dir);
    const QDate date(2024, 6, 30);
    std::printf("carry-over at %s of files with 10,000 products; times in seconds, processor time in brackets\n",
                qPrintable(date.toString(QStringLiteral("yyyy-MM-dd"))));
    std::printf("%8s %9s %22s %22s %7s %22s %7s %9s\n", "headers", "lines", "carry-over", "sqlite3 statements",
                "ratio", "sqlite3 copy", "ratio", "us/line");
    for (const int64_t headers : {int64_t(10000), int64_t(30000), int64_t(100000)}) {
        const QString source = QStringLiteral("current%1.kvb").arg(headers);
        buildSource(accounts + source, headers);
        auto db = jet::Database::open(accounts + source, jet::Database::Mode::ReadOnly);
        const long long lines = db->scalar(QStringLiteral("SELECT count(*) FROM T_ZMX_C")).asLong();
        db->close();

        prepareNewFile(accounts + source, accounts + QStringLiteral("copy.kvb"), 2);
        const Timing floor = shellCopy(accounts + source, accounts + QStringLiteral("copy.kvb"));

        prepareNewFile(accounts + source, accounts + QStringLiteral("new.kvb"), 2);
        prepareNewFile(accounts + source, accounts + QStringLiteral("replay.kvb"), 2);
        Timing ours;
        recorder.connections.clear();
        recorder.on = true;
        const auto status = carry(source, QStringLiteral("new.kvb"), date, 2, ours);
        recorder.on = false;
        if (status != Wizard::CarryOverStatus::Success) {
            std::fprintf(stderr, "carry-over ended with %s\n", statusWord(status));
            return 1;
        }
        long statements = 0;
        const Timing engine = shellStatements(accounts + QStringLiteral("new.kvb"),
                                              accounts + QStringLiteral("replay.kvb"), statements);
        const auto ratio = [&](const Timing &floorTime) {
            return floorTime.processor > 0 ? ours.processor / floorTime.processor : 0.0;
        };
        std::printf("%8lld %9lld %10.2f (%7.2f) %10.2f (%7.2f) %7.2f %10.2f (%7.2f) %7.2f %9.2f\n",
                    static_cast<long long>(headers), lines, ours.seconds, ours.processor, engine.seconds,
                    engine.processor, ratio(engine), floor.seconds, floor.processor, ratio(floor),
                    ours.processor * 1e6 / double(lines));
        std::fprintf(stderr, "  %ld statements on %zu connections replayed\n", statements,
                     recorder.connections.size());
        std::fflush(stdout);
        QFile::remove(accounts + source);
    }
    std::printf("ratio: the carry-over's processor time over the shell's processor time: for the statements the\n"
                "carry-over ran (the floor), and for the plain copy of the tables (for reference);\n"
                "us/line: the carry-over's processor time per goods voucher line\n");
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installRecorder));
    SilentMessages silent;
    forms::ScopedMessageService scoped(&silent);
    QString source, date, out, build;
    long long buildHeaders = 0;
    int qtyDecimals = -1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--source") && hasValue)
            source = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--date") && hasValue)
            date = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--qty-decimals") && hasValue) {
            bool ok = false;
            qtyDecimals = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok) qtyDecimals = -1;
        } else if (arg == QLatin1String("--build") && i + 2 < argc) {
            build = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
            buildHeaders = QString::fromLocal8Bit(argv[++i]).toLongLong();
        } else if (arg == QLatin1String("--out") && hasValue)
            out = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--source FILE --date YYYY-MM-DD --qty-decimals N --out FILE | --build FILE "
                         "HEADERS]\n",
                         argv[0]);
            return 2;
        }
    }
    try {
        if (argc == 1) return runBenchmark();
        if (!build.isEmpty()) {
            if (buildHeaders <= 0 || QFileInfo::exists(build)) {
                std::fprintf(stderr, "need a new FILE and a positive number of HEADERS\n");
                return 2;
            }
            buildSource(build, buildHeaders);
            return 0;
        }
        return runOnFile(QFileInfo(source).absoluteFilePath(), date, qtyDecimals, QFileInfo(out).absoluteFilePath());
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
}
