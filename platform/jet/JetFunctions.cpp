#include "platform/jet/JetFunctions.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Values.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <cmath>
#include <limits>
#include <new>
#include <sqlite3.h>

namespace jet {

namespace {

// The last run-time error a function reported on this thread: the engine
// carries only its text, and functionError() gives back its number.
thread_local std::optional<vb::Error> t_functionError;

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > std::numeric_limits<int>::max()) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs a function body with the run time's rules: a run-time error fails the
// statement with the error's description. No exception may pass through the
// engine's C frames.
template <class Body> void guarded(sqlite3_context *ctx, Body &&body)
{
    try {
        body();
    } catch (const vb::Error &e) {
        t_functionError = e;
        const QByteArray utf8 = e.description().toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The text form of an argument, as the language converts a value to a string
// (a whole number as its digits, a Double as CStr shows it, binary data as
// UTF-16 units).
QString textOf(sqlite3_value *v) { return vb::CStr(argumentValue(v)); }

// Whole numbers come back as INTEGER, so Len(Val(x)) counts no ".0".
void resultNumber(sqlite3_context *ctx, double d)
{
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// Len runs once per row in the filters of large imports, so whole numbers and
// plain ASCII texts are measured without building a string; both give what
// Len(CStr(x)) gives.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        int digits = 1;
        while (u >= 10) {
            u /= 10;
            ++digits;
        }
        sqlite3_result_int64(ctx, digits + (n < 0 ? 1 : 0));
        return;
    }
    case SQLITE_TEXT: {
        const auto *p = sqlite3_value_text(v);
        const int bytes = sqlite3_value_bytes(v);
        int i = 0;
        while (i < bytes && p[i] < 0x80) ++i;
        if (i == bytes) {
            sqlite3_result_int64(ctx, bytes);
            return;
        }
        break;
    }
    default: break;
    }
    guarded(ctx, [&] { sqlite3_result_int64(ctx, vb::Len(textOf(v))); });
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { resultNumber(ctx, vb::Val(textOf(argv[0]))); });
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { resultText(ctx, vb::Left(textOf(argv[0]), vb::CLng(argumentValue(argv[1])))); });
}

void fnSgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { sqlite3_result_int(ctx, vb::Sgn(vb::CDbl(argumentValue(argv[0])))); });
}

void fnIIf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const bool condition = sqlite3_value_type(argv[0]) != SQLITE_NULL && vb::CBool(argumentValue(argv[0]));
        sqlite3_result_value(ctx, condition ? argv[1] : argv[2]);
    });
}

void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Each argument is within the connection's length limit, their sum need
    // not be: stop as soon as the text passes it (UTF-8 takes at least one
    // byte a unit).
    const qsizetype limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    guarded(ctx, [&] {
        QString text;
        bool any = false;
        for (int i = 0; i < argc; ++i) {
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
            any = true;
            text += textOf(argv[i]);
            if (text.size() > limit) {
                sqlite3_result_error_toobig(ctx);
                return;
            }
        }
        if (any) resultText(ctx, text);
        else sqlite3_result_null(ctx);
    });
}

// Today and now come from the run time's clock, so a test that pins the clock
// pins the statements too.
void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] { resultText(ctx, vb::isoDateText(vb::Date())); });
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] {
        QString text = vb::isoDateText(vb::Now());
        if (text.size() == 10) text += QStringLiteral(" 00:00:00");
        resultText(ctx, text);
    });
}

// Hands its argument back unchanged and counts the call.
void fnCountRow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ++*static_cast<long long *>(sqlite3_user_data(ctx));
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

void countRowsThrough(Database &database, const QString &name, long long *counter)
{
    const QByteArray n = name.toUtf8();
    // Not deterministic: the engine must call it for every row, never once for all.
    const int rc = sqlite3_create_function(database.handle(), n.constData(), 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                           counter, counter ? fnCountRow : nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raiseEngine(database.handle(), rc, database.path());
}

std::optional<vb::Error> functionError(const QString &engineMessage)
{
    if (!t_functionError || t_functionError->description() != engineMessage) return std::nullopt;
    return t_functionError;
}

void registerJetFunctions(sqlite3 *db)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "Len", 1, pure, nullptr, fnLen, nullptr, nullptr);
    sqlite3_create_function(db, "Val", 1, pure, nullptr, fnVal, nullptr, nullptr);
    sqlite3_create_function(db, "Left", 2, pure, nullptr, fnLeft, nullptr, nullptr);
    sqlite3_create_function(db, "Sgn", 1, pure, nullptr, fnSgn, nullptr, nullptr);
    sqlite3_create_function(db, "IIf", 3, pure, nullptr, fnIIf, nullptr, nullptr);
    sqlite3_create_function(db, "Concat", -1, pure, nullptr, fnConcat, nullptr, nullptr);
    // Zero-argument forms only: date('now', ...) and the like keep the engine's meaning.
    sqlite3_create_function(db, "Date", 0, SQLITE_UTF8, nullptr, fnDate, nullptr, nullptr);
    sqlite3_create_function(db, "Now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr);
}

}  // namespace jet
