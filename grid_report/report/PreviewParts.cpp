/*
 * Implements the shared base of the preview windows: the print control sits inside the toolbar,
 * and the bar's clicks, the zoom changes and the user actions reach the window's handlers. Tool
 * clicks and the window's own deletion pass through PreviewBusy::runOrHold, so they wait for work
 * under way, and they check the window through a QPointer before acting. pause and
 * letMessagesThrough let messages flow, then turn an unloaded or deleted window into
 * PreviewAbandoned.
 */
#include "grid_report/report/PreviewParts.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "platform/forms/Delay.h"
#include "platform/forms/Guard.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QDir>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <cmath>

namespace greport {

PreviewWindow::PreviewWindow(const QString &name, QPointer<QWidget> ReportState::*slot, QWidget *parent)
    : forms::Form(name, parent), slot_(slot)
{
    AB2 = new toolbar::Bar(this, QStringLiteral("AB2"));
    AB2->setObjectName(QStringLiteral("AB2"));
    VP = new printdoc::PrintControl;
    VP->setObjectName(QStringLiteral("VP"));
    AB2->setClientArea(VP);
    addControl(AB2);
    addControl(VP);

    connect(AB2, &toolbar::Bar::ToolClick, this, forms::guarded([this](toolbar::Tool *t) { toolClick(t); }));
    connect(VP, &printdoc::PrintControl::AfterZoom, this, forms::guarded([this] { afterZoom(); }));
    connect(VP, &printdoc::PrintControl::AfterUserAction, this, forms::guarded([this] {
                if (!unloaded_)
                    CheckTool(*VP, *AB2);
            }));
    // The window goes once it is unloaded and no work of it waits.
    connect(this, &forms::Form::unloaded, this, [this] {
        if (RS().*slot_ == this)
            RS().*slot_ = nullptr;
        QPointer<PreviewWindow> self(this);
        PreviewBusy::runOrHold(QStringLiteral("delete:%1").arg(quintptr(this)), [self] {
            if (self)
                self->deleteLater();
        });
    });
}

PreviewWindow::~PreviewWindow()
{
    if (RS().*slot_ == this)
        RS().*slot_ = nullptr;
}

void PreviewWindow::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    // The bar covers the whole window; the print control sits inside it as the client area.
    AB2->setGeometry(rect());
}

void PreviewWindow::toolClick(toolbar::Tool *tool)
{
    if (!tool)
        return;
    const QString name = tool->Name();
    QPointer<PreviewWindow> self(this);
    // Keying by tool name keeps one pending click per tool, so the same tool clicked three times
    // during long work runs once afterwards.
    PreviewBusy::runOrHold(QStringLiteral("tool:") + name, [self, name] {
        if (self && !self->unloaded_)
            self->clickTool(name);
    });
}

void PreviewWindow::zoomComboChanged(const QString &text)
{
    // "150%" loses its sign and sets zoom 150; a text like "x%" fails IsNumeric and leaves the
    // zoom unchanged.
    if (text.endsWith(QLatin1Char('%'))) {
        const QString number = text.left(text.size() - 1);
        if (vb::IsNumeric(vb::Variant(number)))
            VP->setZoom(vb::CDbl(vb::Variant(number)));
    } else if (text == QStringLiteral("页宽")) {
        VP->setZoomMode(4);
    } else if (text == QStringLiteral("整页")) {
        VP->setZoomMode(3);
    }
}

void PreviewWindow::afterZoom()
{
    // settingText_ stays true for the write and returns to its earlier value at scope exit,
    // marking the new text as the window's own.
    const QScopedValueRollback<bool> own(settingText_, true);
    AB2->Bands(QStringLiteral("BandTop")).Tools(QStringLiteral("ToolZoom")).setText(vb::CStr(VP->Zoom()) + QLatin1Char('%'));
}

void PreviewWindow::pause(float seconds)
{
    // Messages handled during the wait may unload or delete the window. The QPointer sees a
    // deletion and unloaded_ sees an unload; either one ends the work through PreviewAbandoned.
    QPointer<PreviewWindow> self(this);
    WaitTime(seconds);
    if (!self || unloaded_)
        throw PreviewAbandoned{};
}

void PreviewWindow::letMessagesThrough()
{
    QPointer<PreviewWindow> self(this);
    forms::DoEvents();
    if (!self || unloaded_)
        throw PreviewAbandoned{};
}

bool PreviewWindow::askSaveName(const QString &title, const QString &name, QString &file)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The dialog adds the chosen type.
    CdgSave.setDialogTitle(title);
    CdgSave.setDefaultExt(QStringLiteral(".xls"));
    CdgSave.setFileName(folder + QLatin1Char('/') + MailPageName(name));
    CdgSave.setFilter(QStringLiteral("Excel文件(*.XLS)|*.xls|网页文件(*.htm)|*.htm"));
    // With CancelError set, a cancel surfaces as vb::Error cdlCancel and becomes false; any other
    // error propagates.
    CdgSave.setCancelError(true);
    try {
        CdgSave.ShowSave(this);
    } catch (const vb::Error &e) {
        if (e.number() == forms::cdlCancel)
            return false;
        throw;
    }
    file = CdgSave.FileName();
    // An accepted dialog with no file name also counts as no save.
    return !file.isEmpty();
}

void PreviewWindow::showPosition(printdoc::PrintControl &vp, toolbar::Bar &ab, int page, int count)
{
    toolbar::Band &top = ab.Bands(QStringLiteral("BandTop"));
    // The zoom is rounded first, so 99.6 shows as "100%", and a rounded 124 shows as the 页宽 item
    // instead of a percent.
    const double zoom = std::nearbyint(vp.Zoom());
    const QScopedValueRollback<bool> own(settingText_, true);
    top.Tools(QStringLiteral("ToolZoom"))
        .setText(zoom == 124 ? QStringLiteral("页宽") : vb::CStr(vb::Variant(zoom)) + QLatin1Char('%'));
    top.Tools(QStringLiteral("ToolPage")).setText(QStringLiteral("%1/%2").arg(page).arg(count));
    ab.Bands(QStringLiteral("BandBott"))
        .Tools(QStringLiteral("ToolPCount"))
        .setCaption(QStringLiteral("第%1页/共%2页").arg(page).arg(count));
}

toolbar::Tool &PreviewWindow::addTool(toolbar::Band &band, const QString &key, const QString &caption,
                                      const QString &tip, toolbar::ToolType type)
{
    // One counter across every band gives each tool and separator an id in the order added,
    // starting at 1.
    toolbar::Tool &t = band.tools().Add(nextToolId_++, key);
    t.setControlType(type);
    t.setCaption(caption);
    t.setToolTipText(tip);
    return t;
}

void PreviewWindow::addSeparator(toolbar::Band &band)
{
    band.tools().Add(nextToolId_++, QString()).setControlType(toolbar::ToolType::Separator);
}

void PreviewWindow::addZoomBox(toolbar::Band &band)
{
    toolbar::Tool &zoom = addTool(band, QStringLiteral("ToolZoom"), QStringLiteral("缩放比例"),
                                  QStringLiteral("缩放比例"), toolbar::ToolType::ComboBox);
    for (const char16_t *item : {u"25%", u"50%", u"75%", u"100%", u"200%", u"400%", u"页宽", u"整页"})
        zoom.AddItem(QString::fromUtf16(item));
}

void PreviewWindow::addStatusBand(const QString &hint)
{
    toolbar::Band &bott = AB2->bands().Add(QStringLiteral("BandBott"));
    bott.setType(toolbar::BandType::Status);
    bott.setDockingArea(toolbar::area::Bottom);
    auto label = [&](const QString &key, const QString &caption) {
        addTool(bott, key, caption, QString(), toolbar::ToolType::Label);
    };
    // Keyed labels are the ones later looked up by key, as showPosition does with ToolPCount;
    // unkeyed labels only show their fixed caption.
    label(QString(), QStringLiteral("打印机"));
    label(QStringLiteral("ToolPrinter"), QString());
    label(QString(), QStringLiteral("纸张"));
    label(QStringLiteral("ToolPaper"), QString());
    label(QString(), QStringLiteral("页码"));
    label(QStringLiteral("ToolPCount"), QString());
    label(QString(), QStringLiteral("日期"));
    label(QString(), QStringLiteral("2006-07-27"));
    label(QString(), hint);
}

}  // namespace greport
