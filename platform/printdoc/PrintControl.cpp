#include "platform/printdoc/PrintControl.h"
#include "platform/forms/CommonDialog.h"
#include "platform/grid/GridPainter.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PreviewWidget.h"
#include "platform/printdoc/PrintProgress.h"
#include "platform/printdoc/PrintService.h"
#include "platform/text/TextFileWriter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace printdoc {

namespace {

constexpr int kPrinterError = 482;

int wholeNumber(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        throw vb::Error(vb::err::TypeMismatch);
    return PageSetup::toTwips(v);
}

// Twips in one unit of a page layout.
double twipsPerUnit(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return 1440 / 25.4;
    case QPageLayout::Inch: return 1440;
    case QPageLayout::Pica: return 240;
    case QPageLayout::Didot: return 1440 / 25.4 * 0.375;
    case QPageLayout::Cicero: return 1440 / 25.4 * 4.5;
    case QPageLayout::Point:
    default: return 20;
    }
}

[[noreturn]] void fileError(int errnoValue, const QString &file)
{
    text::raiseFileError(errnoValue, QStringLiteral("无法写入文件"), file);
}

// The PDF file of a print into a file. Writes go straight to the disk, and
// the first failure (a full disk) is kept: the PDF writer itself does not
// look at what its writes return.
class PdfFile : public QFile {
public:
    int failure = 0;  // errno of the first write that failed

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 n = QFile::writeData(data, len);
        if (n != len && failure == 0)
            failure = errno != 0 ? errno : EIO;
        return n;
    }
};

}  // namespace

// A print job: the printer, or the PDF file, with its painter begun, and the
// progress box. The box belongs to the control's window, so it is watched: a
// window deleted while the job prints takes the box with it.
//
// A print into a file writes a new file beside the chosen one, which takes
// the chosen name only when the job is complete: a job that is cancelled,
// stopped or fails (a full disk) leaves the file of that name as it was and
// no half document under it.
struct PrintControl::PrintJob {
    QPrinter printer{QPrinter::HighResolution};
    QString target, temp;  // the chosen file and the new one (while it is written)
    PdfFile file;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    QPointer<PrintProgress> box;
    QString where;
    int printed = 0;       // pages printed so far
    bool stopped = false;  // cancelled or killed: prints nothing more

    ~PrintJob()
    {
        // A file is only kept by finish().
        discard();
        finish();
    }
    bool toFile() const { return !temp.isEmpty(); }
    QPagedPaintDevice &device() { return pdf ? static_cast<QPagedPaintDevice &>(*pdf) : printer; }

    // Readies the new file for `chosen`; raises vb::Error naming `chosen`
    // when it cannot be written there.
    void openFile(const QString &chosen)
    {
        const QFileInfo info(chosen);
        const QByteArray chosenName = QFile::encodeName(chosen);
        if (info.isDir())
            fileError(EISDIR, chosen);
        // A file marked read-only is not replaced.
        if (info.exists() && ::access(chosenName.constData(), W_OK) != 0)
            fileError(errno, chosen);
        // A short name: a chosen name near the longest one allowed still has
        // room beside it.
        int fd = -1;
        for (int attempt = 0; fd < 0; ++attempt) {
            temp = info.absolutePath() + QStringLiteral("/.qeb-%1.pdf")
                                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && (errno != EEXIST || attempt > 16)) {
                const int e = errno;
                temp.clear();
                fileError(e, chosen);
            }
        }
        // A replaced file keeps its permissions.
        struct stat old {};
        if (::stat(chosenName.constData(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            discard();
            fileError(EIO, chosen);
        }
        target = chosen;
        pdf = std::make_unique<QPdfWriter>(&file);
    }
    // Drops the new file; the chosen one stays as it was.
    void discard()
    {
        if (!toFile())
            return;
        if (painter.isActive())
            painter.end();
        file.close();
        ::unlink(QFile::encodeName(temp).constData());
        temp.clear();
    }
    // The new file, complete and on the disk, takes the chosen name.
    void commit()
    {
        int e = file.failure;
        if (e == 0 && ::fsync(file.handle()) != 0)
            e = errno;
        file.close();
        const QByteArray name = QFile::encodeName(temp);
        if (e == 0 && ::rename(name.constData(), QFile::encodeName(target).constData()) != 0)
            e = errno;
        temp.clear();
        if (e != 0) {
            ::unlink(name.constData());
            fileError(e, target);
        }
    }
    // Ends the job: what it printed goes out; a file takes its name. Raises
    // vb::Error when the file could not be written.
    void finish()
    {
        if (painter.isActive())
            painter.end();
        delete box.data();
        if (toFile())
            commit();
    }
    void abort()
    {
        stopped = true;
        if (toFile())
            discard();
        else if (painter.isActive())
            printer.abort();
        finish();
    }
};

grid::CellFont toCellFont(const automation::Font &f)
{
    return {f.Name(), f.Size(), f.Bold(), f.Italic(), f.Underline(), f.Strikethrough()};
}

automation::FontRef toFont(const grid::CellFont &f)
{
    auto out = std::make_shared<automation::Font>(f.name, f.size, f.bold, f.italic);
    out->setUnderline(f.underline);
    out->setStrikethrough(f.strikethrough);
    return out;
}

PrintControl::PrintControl(QWidget *parent) : QWidget(parent), preview_(new PreviewWidget(this))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(preview_);
    device_ = PrintService::current().defaultPrinter();
    c_.beforeHeader = [this](int page) { emit BeforeHeader(page); };
    c_.beforeFooter = [this](int page) { emit BeforeFooter(page); };
    connect(preview_, &PreviewWidget::zoomChanged, this, &PrintControl::AfterZoom);
    connect(preview_, &PreviewWidget::userAction, this, &PrintControl::AfterUserAction);
}

PrintControl::~PrintControl()
{
    // A job under way stops with its control.
    if (job_)
        job_->abort();
}

// ---- Printer and page ----

void PrintControl::setDevice(const QString &name)
{
    if (name == device_)
        return;
    const QStringList printers = PrintService::current().printerNames();
    for (const QString &p : printers) {
        if (p.compare(name, Qt::CaseInsensitive) == 0) {
            device_ = p;
            return;
        }
    }
    throw vb::Error(380, QStringLiteral("没有名为“%1”的打印机").arg(name));
}

void PrintControl::configurePrinter(QPrinter &printer) const
{
    const PageSetup &s = c_.setup();
    const QPageSize size(QSizeF(s.PaperWidth(), s.PaperHeight()) / 20.0, QPageSize::Point, QString(),
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(s.margin(Margin::Left) / 20.0, s.margin(Margin::Top) / 20.0,
                            s.margin(Margin::Right) / 20.0, s.margin(Margin::Bottom) / 20.0);
    printer.setPageLayout(QPageLayout(size, s.Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      margins, QPageLayout::Point));
    // After the layout: a new layout puts the printer back in its standard
    // mode, whose origin is the margins' corner, and the pages would print
    // shifted by the margins.
    printer.setFullPage(true);
    printer.setDocName(c_.docName);
}

void PrintControl::takePrinterChoice(const QPrinter &printer, bool margins)
{
    PageSetup &s = c_.setup();
    const QPageLayout layout = printer.pageLayout();
    QPrinter configured;
    configurePrinter(configured);
    // An untouched paper keeps its exact sheet; another one is looked up, in
    // the units it was defined in, so 100 mm stay 5669 twips.
    const QPageSize size = layout.pageSize();
    if (!size.isEquivalentTo(configured.pageLayout().pageSize())) {
        const double f = twipsPerUnit(QPageLayout::Unit(size.definitionUnits()));
        const QSizeF d = size.definitionSize();
        s.setSheet(QSize(int(std::nearbyint(d.width() * f)), int(std::nearbyint(d.height() * f))));
    }
    s.setOrientation(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    if (margins) {
        const QMarginsF m = layout.margins() * twipsPerUnit(layout.units());
        // Whole twips, halves to even; a margin the page cannot take stays.
        vb::step([&] { s.setMargin(Margin::Left, m.left()); });
        vb::step([&] { s.setMargin(Margin::Right, m.right()); });
        vb::step([&] { s.setMargin(Margin::Top, m.top()); });
        vb::step([&] { s.setMargin(Margin::Bottom, m.bottom()); });
    }
}

bool PrintControl::PrintDialog(int kind)
{
    if (kind != 0 && kind != 1)
        throw vb::Error(380);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    configurePrinter(*printer);
    forms::CommonDialog dlg;
    dlg.setPrinter(printer);
    const bool ok = kind == 0 ? dlg.ShowPrinter(window()) : dlg.ShowPageSetup(window());
    if (!ok)
        return false;
    if (kind == 0) {
        const QString chosen = !dlg.PrinterName().isEmpty() ? dlg.PrinterName() : printer->printerName();
        if (!chosen.isEmpty())
            vb::step([&] { setDevice(chosen); });
    }
    takePrinterChoice(*printer, kind == 1);
    return true;
}

// ---- Document ----

void PrintControl::refreshPreview() { preview_->setPages(c_.snapshot()); }

void PrintControl::Clear()
{
    c_.clear();
    refreshPreview();
}

void PrintControl::KillDoc()
{
    if (job_)
        job_->stopped = true;
    c_.clear();
    refreshPreview();
}

void PrintControl::StartDoc()
{
    c_.startDoc();
    refreshPreview();
}

void PrintControl::EndDoc()
{
    if (!c_.isOpen())
        return;
    c_.endDoc();
    refreshPreview();
}

void PrintControl::setColumns(const vb::Variant &v) { c_.setColumns(wholeNumber(v)); }

// ---- Text state ----

void PrintControl::setFontName(const QString &v)
{
    if (v.trimmed().isEmpty())
        throw vb::Error(380);
    c_.font.name = v;
}

void PrintControl::setFontSize(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        throw vb::Error(vb::err::TypeMismatch);
    const double size = vb::CDbl(v);
    if (!(size > 0 && size <= 1638))
        throw vb::Error(380);
    c_.font.size = size;
}

automation::FontRef PrintControl::Font() const { return toFont(c_.font); }

void PrintControl::setFont(const automation::Font &f)
{
    if (f.Name().trimmed().isEmpty() || !(f.Size() > 0))
        throw vb::Error(380);
    c_.font = toCellFont(f);
}

void PrintControl::setTextAlign(const vb::Variant &v)
{
    const int a = wholeNumber(v);
    if (a < 0 || a > 2)
        throw vb::Error(380);
    c_.align = a;
}

void PrintControl::setTextAngle(const vb::Variant &v)
{
    const int a = wholeNumber(v);
    if (a < -32768 || a > 32767)
        throw vb::Error(vb::err::Overflow);
    c_.angle = a;
}

automation::FontRef PrintControl::HdrFont() const { return toFont(c_.hdrFont); }

void PrintControl::setHdrFont(const automation::Font &f)
{
    if (f.Name().trimmed().isEmpty() || !(f.Size() > 0))
        throw vb::Error(380);
    c_.hdrFont = toCellFont(f);
}

void PrintControl::setPageBorder(const vb::Variant &v)
{
    const int b = wholeNumber(v);
    if (b < 0 || b > 3)
        throw vb::Error(380);
    c_.pageBorder = b;
}

// ---- Preview ----

double PrintControl::Zoom() const { return preview_->zoom(); }
void PrintControl::setZoom(double v) { preview_->setZoom(v); }
int PrintControl::ZoomMode() const { return preview_->zoomMode(); }
void PrintControl::setZoomMode(int v) { preview_->setZoomMode(v); }
int PrintControl::PreviewPage() const { return preview_->previewPage(); }
void PrintControl::setPreviewPage(int v) { preview_->setPreviewPage(v); }

// ---- Printing ----

void PrintControl::StartPrintRun()
{
    if (runOpen_)
        return;
    runOpen_ = true;
    job_.reset();
}

void PrintControl::EndPrintRun(bool complete)
{
    runOpen_ = false;
    if (const std::shared_ptr<PrintJob> job = std::exchange(job_, nullptr)) {
        if (job->stopped || (!complete && job->toFile()))
            job->abort();
        else
            job->finish();
    }
}

std::shared_ptr<PrintControl::PrintJob> PrintControl::openJob(bool showDialog, int pageCount, int &from, int &to)
{
    const QString noPrinter = QStringLiteral("没有可用的打印机，无法打印。请先在系统中添加打印机。");
    auto job = std::make_shared<PrintJob>();
    QPrinter &printer = job->printer;
    job->where = device_;
    if (showDialog) {
        auto chosen = std::make_shared<QPrinter>(QPrinter::HighResolution);
        configurePrinter(*chosen);
        forms::CommonDialog dlg;
        dlg.setPrinter(chosen);
        dlg.setMin(1);
        dlg.setMax(int16_t(std::min(pageCount, 32767)));
        if (!dlg.ShowPrinter(window()))
            return nullptr;
        takePrinterChoice(*chosen, false);
        if (dlg.FromPage() > 0) {
            from = std::clamp<int>(dlg.FromPage(), 1, pageCount) - 1;
            to = std::clamp<int>(std::max(dlg.ToPage(), dlg.FromPage()), from + 1, pageCount) - 1;
        }
        const QString file = chosen->outputFileName();
        if (!file.isEmpty()) {
            job->openFile(file);
            job->where = file;
        } else {
            job->where = !dlg.PrinterName().isEmpty() ? dlg.PrinterName() : chosen->printerName();
            if (job->where.isEmpty())
                throw vb::Error(kPrinterError, noPrinter);
            vb::step([&] { setDevice(job->where); });
            PrintService::current().preparePrinter(printer, job->where);
        }
        printer.setCopyCount(std::max<int>(1, dlg.Copies()));
    } else {
        if (device_.isEmpty())
            throw vb::Error(kPrinterError, noPrinter);
        PrintService::current().preparePrinter(printer, device_);
    }
    configurePrinter(printer);
    if (job->pdf) {
        // The printer's sheet, drawn from its corner as on paper.
        const QPageLayout layout = printer.pageLayout();
        job->pdf->setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0)));
        job->pdf->setResolution(1200);
        job->pdf->setTitle(c_.docName);
    }
    if (!job->painter.begin(&job->device()))
        throw vb::Error(kPrinterError, QStringLiteral("无法在“%1”上开始打印。").arg(job->where));
    return job;
}

bool PrintControl::PrintDoc(bool showDialog)
{
    // A snapshot: a Clear or StartDoc run by a timer while the progress box
    // processes events cannot change what is printing.
    const std::vector<PageRef> pages = c_.snapshot();
    if (pages.empty())
        return false;
    int from = 0, to = int(pages.size()) - 1;
    std::shared_ptr<PrintJob> job = job_;
    if (!job) {
        // Within a run only the first print chooses; a cancel stops the run.
        job = openJob(showDialog, int(pages.size()), from, to);
        if (!job) {
            if (runOpen_) {
                job_ = std::make_shared<PrintJob>();
                job_->stopped = true;
            }
            return false;
        }
        job_ = job;
    }
    if (job->stopped)
        return false;
    if (!job->box) {
        job->box = new PrintProgress(c_.docName, job->where, window());
        job->box->show();
    }

    // Messages flow between pages (the box's 取消, the window's timers); the
    // window may go meanwhile, this control with it.
    QPointer<PrintControl> self(this);
    bool done = true;
    try {
        for (int i = from; i <= to; ++i) {
            // A run counts the pages of its job.
            if (job->box)
                job->box->setPage(runOpen_ ? job->printed + 1 : i + 1);
            QCoreApplication::processEvents();
            if (!self) {
                job->abort();
                return false;
            }
            if (job->stopped || !job->box || job->box->cancelled()) {
                job->abort();
                done = false;
                break;
            }
            if (job->printed > 0)
                job->device().newPage();
            QPainter &p = job->painter;
            p.save();
            grid::GridPainter::scaleToTwips(p);
            PageRenderer::paint(p, *pages[size_t(i)]);
            p.restore();
            ++job->printed;
        }
    } catch (...) {
        job->abort();
        if (self && !runOpen_)
            job_.reset();
        throw;
    }
    if (!runOpen_) {
        job_.reset();
        job->finish();
    }
    return done;
}

}  // namespace printdoc
