/*
 * Chooses the print service that the printing code uses: an installed one if any, otherwise one
 * system service created on first use. The system service reads Qt's printer list and sends output
 * to the named native printer. The file service turns each prepared printer into a new PDF file in
 * its folder.
 */
#include "platform/printdoc/PrintService.h"
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace printdoc {

namespace {

PrintService *&installed()
{
    static PrintService *s = nullptr;
    return s;
}

}  // namespace

PrintService::~PrintService() = default;

PrintService &PrintService::current()
{
    static SystemPrintService system;
    PrintService *s = installed();
    return s ? *s : system;
}

PrintService *PrintService::install(PrintService *service)
{
    PrintService *previous = installed();
    // Only the pointer is stored and nothing is owned. Returning the previous pointer lets
    // ScopedPrintService put it back.
    installed() = service;
    return previous;
}

QStringList SystemPrintService::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrintService::defaultPrinter() const
{
    const QString d = QPrinterInfo::defaultPrinterName();
    if (!d.isEmpty())
        return d;
    // With no system default, the first available printer is used; with no printers at all, the
    // result is "".
    const QStringList all = printerNames();
    return all.isEmpty() ? QString() : all.front();
}

void SystemPrintService::preparePrinter(QPrinter &printer, const QString &name)
{
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}

FilePrintService::FilePrintService(QStringList printers, QString folder, QString defaultPrinter)
    : printers_(std::move(printers)), folder_(std::move(folder)), default_(std::move(defaultPrinter))
{
}

void FilePrintService::preparePrinter(QPrinter &printer, const QString &name)
{
    QDir().mkpath(folder_);
    // The number counts every file this service has prepared, whichever printer it was for. If
    // "A-1.pdf" was written first, a print on printer B then writes "B-2.pdf".
    const QString file = QDir(folder_).filePath(name + QLatin1Char('-') + QString::number(files_.size() + 1) +
                                                QStringLiteral(".pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    files_ << file;
}

}  // namespace printdoc
