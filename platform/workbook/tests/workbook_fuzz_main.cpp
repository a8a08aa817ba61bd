// Fuzz entry point of the workbook reader: reads one workbook (the path given,
// else standard input) and prints whether it was read. Exit code 0 for a read
// workbook, 1 for a refused one; anything else (a crash, a hang, an exception
// other than the reader's error) is a fault of the reader. The last line
// gives the process's own peak memory, for a caller that measures it.
#include "platform/testing/ChildRun.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QFile f;
    const bool fromFile = argc > 1;
    if (fromFile) f.setFileName(QString::fromLocal8Bit(argv[1]));
    if (fromFile ? !f.open(QIODevice::ReadOnly) : !f.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read input\n");
        return 2;
    }
    const QByteArray bytes = f.readAll();
    try {
        const workbook::Workbook book = workbook::Workbook::fromBytes(bytes, fromFile ? f.fileName() : QString());
        const workbook::Worksheet &sheet = book.firstWorksheet();
        // Touch what the template import reads, so a read but inconsistent
        // sheet shows up.
        const workbook::Area used = sheet.usedRange();
        for (int r = used.row; r <= std::min(used.lastRow(), used.row + 200); ++r) {
            (void)sheet.rowHeight(r);
            for (int c = used.column; c <= std::min(used.lastColumn(), used.column + 50); ++c) {
                (void)sheet.value(r, c);
                (void)sheet.format(r, c);
                (void)sheet.mergeArea(r, c);
                (void)sheet.columnWidth(c);
            }
        }
        (void)sheet.find(QStringLiteral("[开始]"));
        std::printf("read: %d x %d\n", used.rows, used.columns);
        qebtest::printOwnPeak();
        return 0;
    } catch (const vb::Error &e) {
        std::printf("refused: %s\n", e.what());
        qebtest::printOwnPeak();
        return 1;
    }
}
