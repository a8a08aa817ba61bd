// A second process using the report library's work folder, for the tests of
// what becomes of the folder when a process ends:
//   report_work_folder_helper          makes its folder, writes a page into it,
//                                      prints the folder and ends normally
//   report_work_folder_helper killed   the same, then ends at once without
//                                      unloading anything (as when killed)
#include "grid_report/report_core/WorkFolder.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    QString folder;
    try {
        folder = greport::privateWorkFolder();
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 2;
    }
    QFile page(folder + QStringLiteral("/报表.htm"));
    if (!page.open(QIODevice::WriteOnly) || page.write("<HTML></HTML>\r\n") < 0) return 3;
    page.close();
    std::printf("%s\n", QFile::encodeName(folder).constData());
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "killed") == 0) ::_exit(0);
    return 0;
}
