// A second program that builds a new account set with Wizard::NewSetBuilder,
// so that a test can kill it (SIGKILL) in the middle of the work and look at
// what stays in the accounts folder.
//
//   newset_helper PROGRAM_FOLDER ACCOUNTS_FOLDER CURRENT TARGET blank
//   newset_helper PROGRAM_FOLDER ACCOUNTS_FOLDER CURRENT TARGET carry YYYY-MM-DD
//
// "blank" prepares a brand-new set with its waits stretched to seconds;
// "carry" carries the current set forward at the date. Each step is told on
// standard output ("work <name>", "preparing", "carrying", "done <status>")
// as it starts; every message box is answered with its default button. A
// blank set is completed (takes its name) only with a last argument
// "complete"; a carry-over that succeeds completes it itself.
#include "account_services/services/AccountContext.h"
#include "account_services/services/ContextFolders.h"
#include "account_services/wizard/NewSetBuilder.h"
#include "platform/forms/Delay.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/vb/Error.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) {
        std::fprintf(stderr, "usage: newset_helper PROGRAM ACCOUNTS CURRENT TARGET blank|carry [DATE] [complete]\n");
        return 2;
    }
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scoped(&messages);
    ModPub::setFrontWay(a[1]);
    ModPub::setBackWay(a[2]);
    ModPub::Context().CurrentFileName = a[3];
    try {
        Wizard::NewSetBuilder set;
        set.begin(ModPub::BackWay() + a[3], a[4]);
        say(QStringLiteral("work ") + set.workFileName());
        set.writeAccountRecord(QStringLiteral("新帐"), QStringLiteral("1"));
        const Wizard::NewSetOptions options;
        if (a[5] == QLatin1String("blank")) {
            say(QStringLiteral("preparing"));
            set.clearToBlankSet(options, [](double s) { forms::Delay(s * 10); });
        } else {
            set.prepareCarryOver(options, false, [](double) {});
            Wizard::CarryOverRequest request;
            request.date = QDate::fromString(a.value(6), Qt::ISODate);
            request.qtyDecimals = 2;
            int32_t waiting = 0;
            say(QStringLiteral("carrying"));
            const auto status = set.carryOver(request, waiting);
            if (status != Wizard::CarryOverStatus::Success) {
                say(QStringLiteral("done failed"));
                return 1;
            }
        }
        if (a.last() == QLatin1String("complete")) set.complete();
        say(QStringLiteral("done"));
        return 0;
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "%s\n", e.description().toUtf8().constData());
        return 1;
    }
}
