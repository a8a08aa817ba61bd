// A second process using the report library's work folder, for the tests of
// what becomes of the folder when a process ends:
//   report_work_folder_helper          makes its folder, writes a page into it,
//                                      prints the folder and ends normally
//   report_work_folder_helper killed   the same, then ends at once without
//                                      unloading anything (as when killed)
//   report_work_folder_helper handed   the same, then exports a page into the
//                                      folder and sends the mail, both handed
//                                      to an opener that only prints
//                                      "opened <path>", and ends at once
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    const bool killed = argc > 1 && std::strcmp(argv[1], "killed") == 0;
    const bool handed = argc > 1 && std::strcmp(argv[1], "handed") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    if (killed) ::_exit(0);
    if (handed) {
        greport::ExportPlatform p;
        p.systemColor = [](int) { return QColor(Qt::white); };
        p.twipsPerPixelX = [] { return 15.0; };
        p.openFile = [](const QString &path) {
            std::printf("opened %s\n", QFile::encodeName(path).constData());
            return true;
        };
        greport::setExportPlatform(p);
        greport::RS().ReportCaption = QStringLiteral("交出");
        grid::GridModel g;
        g.setRows(2);
        g.setCols(2);
        g.setTextMatrix(1, 1, QStringLiteral("12"));
        try {
            greport::ExportRptHtml(folder + QStringLiteral("/导出.htm"), nullptr, &g, nullptr, true, true);
            greport::ExportRptHtml(greport::MailPageFile(), nullptr, &g, nullptr, false, true);
            greport::SendRptMail();
        } catch (const vb::Error &e) {
            std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
            return 4;
        }
    }
    return 0;
}
