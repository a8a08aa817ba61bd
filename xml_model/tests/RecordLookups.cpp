// Lookups a host makes one at a time in a record set, in a process of its
// own, so that the heap is a host's and not what earlier tests left of it
// (where a query's scratch would find room among freed blocks and never
// reach the top of the heap).
//
//   QEBLXDom_lookups id|value|delete ROWS [LOOKUPS]
//
// Makes a record set of ROWS rows whose field a holds "v" and the row's
// number, every seventh row marked deleted; then LOOKUPS (default ROWS; deleting: every row the short pass left)
// records, scattered, found by id (SetRecord), by the value of a
// (SetRecordByFilter) or deleted by id (DelRecord, marked and removed in
// turns), after a short pass of the same kind (100 lookups) that is not
// counted. Prints "cpu: N us" (Growth.h) and "user: U us system: S us" for
// the counted pass; exits 3 on a wrong answer.
#include "xml_model/TXmlRecords.h"
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

long long cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

long long usOf(const timeval &t) { return (long long)t.tv_sec * 1000000LL + t.tv_usec; }

void check(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "wrong answer\n");
        std::exit(3);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s id|value|delete ROWS [LOOKUPS]\n", argv[0]);
        return 2;
    }
    const char *mode = argv[1];
    const long long n = std::atoll(argv[2]);
    const long long lookups = argc > 3 ? std::atoll(argv[3]) : n;
    if (n < 8 || lookups < 1)
        return 2;
    lxdom::TXmlRecords r;
    r.Initialize();
    r.setSchemaString(QStringLiteral("a,b,c,d,e/g"));
    int32_t count = int32_t(n);
    check(r.CreatRecords(count));
    for (long long k = 0; k < n; ++k) {
        r.SetRecord(QString::number(k), lxdom::QEBBookMark);
        r.EditFieldValue(QStringLiteral("a"), QStringLiteral("v") + QString::number(k), true);
    }
    for (long long k = 0; k < n; k += 7)
        r.DelRecord(false, QString::number(k), lxdom::QEBBookMark);
    // 7919 is a prime: each of n places once for n not a multiple of it.
    const auto at = [n](long long i) { return (i * 7919) % n; };
    long long next = 0;
    const auto pass = [&](long long count) {
        for (long long i = 0; i < count; ++i, ++next) {
            const long long k = at(next);
            const QString id = QString::number(k);
            if (std::strcmp(mode, "id") == 0) {
                check(r.SetRecord(id, lxdom::QEBID) == (k % 7 != 0));
            } else if (std::strcmp(mode, "value") == 0) {
                check(r.SetRecordByFilter(QStringLiteral("a=v") + id) == (k % 7 != 0));
            } else {
                check(r.DelRecord(next % 2 == 0, id, lxdom::QEBID));
            }
        }
    };
    pass(std::min(100LL, lookups));
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const long long start = cpuNow();
    // Deletions go on with the rows the short pass left.
    pass(std::strcmp(mode, "delete") == 0 ? n - next : lookups);
    const long long cpu = cpuNow() - start;
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("user: %lld us system: %lld us\n", usOf(after.ru_utime) - usOf(before.ru_utime),
                usOf(after.ru_stime) - usOf(before.ru_stime));
    std::printf("cpu: %lld us\n", cpu);
    return 0;
}
