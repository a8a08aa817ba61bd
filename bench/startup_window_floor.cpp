// A second reference of the start-up benchmark: a blank Qt window of the
// report preview's size (960 × 680) whose page area shows its vertical scroll
// bar, as the preview's does at its first paint, from the process's start to
// its first paint. What it costs beyond the one-label window is Qt's own for
// a window that size: its backing store, and the thread pool Qt's raster
// engine starts to fill a gradient taller than 96 lines (the scroll bar's).
#include "bench/FirstPaint.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::QuitAfterFirstPaint quit(app);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("报表打印")));
    auto *page = new QAbstractScrollArea;
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(page, 1);
    window.resize(960, 680);
    window.show();
    app.exec();
    return bench::reportPainted(quit);
}
