#pragma once
// The printers of the system. A program uses the system's print service
// (CUPS through Qt); tests install one of their own, as they do with the
// message and dialog services, so no test needs or touches a real printer.
#include <QString>
#include <QStringList>

class QPrinter;

namespace printdoc {

class PrintService {
public:
    virtual ~PrintService();
    virtual QStringList printerNames() const = 0;
    // The system's current printer; "" when there is none.
    virtual QString defaultPrinter() const = 0;
    // Readies `printer` to print on the printer `name` (one of printerNames()).
    virtual void preparePrinter(QPrinter &printer, const QString &name) = 0;

    static PrintService &current();
    // Installs a service (nullptr: the system's); returns the previous one.
    static PrintService *install(PrintService *service);
};

class ScopedPrintService {
public:
    explicit ScopedPrintService(PrintService *service) : previous_(PrintService::install(service)) {}
    ~ScopedPrintService() { PrintService::install(previous_); }
    ScopedPrintService(const ScopedPrintService &) = delete;
    ScopedPrintService &operator=(const ScopedPrintService &) = delete;

private:
    PrintService *previous_;
};

// The system's printers (QPrinterInfo).
class SystemPrintService : public PrintService {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
    void preparePrinter(QPrinter &printer, const QString &name) override;
};

// Printers that print into PDF files in a folder: each print run on printer
// P writes "<folder>/<P>-<n>.pdf" (n counts runs from 1). For tests and
// demonstrations without a printer.
class FilePrintService : public PrintService {
public:
    FilePrintService(QStringList printers, QString folder, QString defaultPrinter = QString());
    QStringList printerNames() const override { return printers_; }
    QString defaultPrinter() const override { return default_; }
    void preparePrinter(QPrinter &printer, const QString &name) override;
    // The files written so far, in order.
    const QStringList &files() const { return files_; }

private:
    QStringList printers_;
    QString folder_, default_;
    QStringList files_;
};

}  // namespace printdoc
