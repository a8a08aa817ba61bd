// A host program as one is written: its form holds the window and, declared
// after it, the list its handlers write to, so the list is destroyed before
// the window. The form goes while the focus is in a field of its field grid,
// once for a field of each kind. Built with the address sanitizer, a handler
// run while the window is being destroyed writes into the freed list and the
// sanitizer ends the program with an error there; without it the program
// counts the handlers run and fails when one ran while the form went (if the
// freed memory lets it get that far).
//   field_grid_teardown_host [rounds]
#include "TeardownForm.h"
#include "field_editors/grid/QEBXmlGridtext.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/ScriptedMessageService.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Qt and its font libraries keep memory until the process ends; leaks are
// not what this program looks for. Any undefined behaviour ends it.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
extern "C" const char *__ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

int handlersRun = 0;

struct HostForm {
    HostForm()
    {
        window = std::make_unique<QWidget>();
        const teardown::FormWindow placed = teardown::placeGrid(window.get());
        other = placed.other;
        grid = placed.grid;
        QObject::connect(grid, &QEBXmlGridtext::AfterRowChange,
                         [this](int16_t &, int16_t &, QString &key) {
                             ++handlersRun;
                             rows << QStringLiteral("in ") + key;
                         });
        QObject::connect(grid, &QEBXmlGridtext::BeforeRowChange,
                         [this](int16_t &, int16_t &, QString &key) {
                             ++handlersRun;
                             rows << QStringLiteral("out ") + key;
                         });
        QObject::connect(grid, &QEBXmlGridtext::QEBAfterDataEdited,
                         [this](int16_t &, int16_t &, QString &key) {
                             ++handlersRun;
                             rows << QStringLiteral("edited ") + key;
                         });
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
    QEBXmlGridtext *grid = nullptr;
    QStringList rows;  // after the window: destroyed before it
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages(&messages);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    for (int round = 0; round < rounds; ++round) {
        for (int field = 0; field < 6; ++field) {
            auto form = std::make_unique<HostForm>();
            form->window->show();
            if (!QTest::qWaitForWindowExposed(form->window.get()))
                return std::fprintf(stderr, "the window was not shown\n"), 1;
            form->window->activateWindow();
            if (!QTest::qWaitForWindowActive(form->window.get()))
                return std::fprintf(stderr, "the window did not become active\n"), 1;
            form->grid->QEBTextSetFocusByIndex(QString::number(field));
            QCoreApplication::processEvents();
            form->other->setFocus();
            form->grid->QEBTextSetFocusByIndex(QString::number(field));
            QCoreApplication::processEvents();
            if (form->rows.size() < 3 || !form->grid->isAncestorOf(QApplication::focusWidget()))
                return std::fprintf(stderr, "field %d: the focus did not come into the grid\n", field), 1;
            const int before = handlersRun;
            form.reset();
            if (handlersRun != before)
                return std::fprintf(stderr, "field %d: a handler ran while the form went\n", field), 1;
        }
    }
    std::puts("the form went with the focus in a field of each kind, and no handler ran on the way");
    return 0;
}
