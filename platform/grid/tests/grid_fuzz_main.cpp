// Fuzz entry point of the grid file reader: loads one file (the path given,
// else standard input) into a grid and prints whether it loaded. Exit code 0
// for a loaded file, 1 for a refused one; anything else (a crash, a hang, an
// exception other than the reader's error) is a fault of the reader.
#include "platform/grid/GridModel.h"
#include "platform/vb/Error.h"
#include <QByteArray>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QFile f;
    const bool fromFile = argc > 1;
    if (fromFile)
        f.setFileName(QString::fromLocal8Bit(argv[1]));
    if (fromFile ? !f.open(QIODevice::ReadOnly) : !f.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read input\n");
        return 2;
    }
    const QByteArray bytes = f.readAll();
    grid::GridModel model;
    try {
        model.loadGridData(bytes);
    } catch (const vb::Error &e) {
        std::printf("refused: %s\n", e.what());
        return 1;
    }
    // Touch what a view would read, so a loaded but inconsistent grid shows up.
    for (int r = 0; r < model.Rows() && r < 200; ++r)
        for (int c = 0; c < model.Cols() && c < 50; ++c) (void)model.cellRender(r, c);
    std::printf("loaded: %d x %d\n", model.Rows(), model.Cols());
    return 0;
}
