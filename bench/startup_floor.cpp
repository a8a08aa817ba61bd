// The floor of the start-up benchmark: a Qt window with one Chinese label,
// from the process's start to its first paint.
#include "bench/FirstPaint.h"
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::QuitAfterFirstPaint quit(app);
    QLabel label(QStringLiteral("报表打印"));
    label.show();
    app.exec();
    return bench::reportPainted(quit);
}
