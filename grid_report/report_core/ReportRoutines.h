#pragma once
// Small routines of the shared report module that the report side and the
// bill side both call: the wait between a file write and its reader, the
// error record of the windows' handlers, twips as centimetres, the paper-size
// names, docked band flags, the platform family and the toolbar texts.
#include "platform/automation/Dispatch.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>

class QWidget;

namespace toolbar {
class Bar;
class Band;
}  // namespace toolbar

namespace greport {

// Waits the given seconds while the thread's event loop runs (timers, clicks
// and other handlers may run meanwhile and change the report state); 0 or
// less returns at once without handling anything.
void WaitTime(float Seconds);

// Stores in ReportState.ErrorText the three lines "错误过程:" proc,
// "错误号:" number and "错误提示:" message, each ended by a carriage return.
// ErrNo "0" takes the number, an empty ErrText the message of the error
// being handled (the exception the caller is handling, else the last error a
// skipped step left); that error is then cleared.
void SetErrText(const QString &ProcName, const QString &ErrNo, const QString &ErrText);

// Twips as centimetres, "#0.##" with a whole number losing its point (1134 ->
// "2", 1000 -> "1.76"). A value that is no number raises 13.
QString TwipToCm(const vb::Variant &twips);

// Fills ReportState.PaperNames with the names of the Windows paper numbers.
void InitPaperNames();

// The warning that the machine has no usable printer ("系统发现您还没有对系统
// 打印机进行配置…", "系统提示", exclamation), over `owner`. Shown once a
// process, whichever window asks first (the report preview's load, the bill
// preview's settings read): a host that previews and prints report after
// report and bill after bill on a machine without printers is told once,
// not stopped by the same box every time. Returns whether it was shown now.
bool WarnNoPrinter(QWidget *owner);
// For tests, each of which is a session of its own: the next call shows the
// warning again.
void ForgetNoPrinterWarning();

// Band.Flags = Band.Flags Or Flags, through the band's `Flags` by name; a band
// without it raises 438.
void AddBandFlags(int32_t Flags, automation::Dispatchable &Band);
void AddBandFlags(int32_t Flags, toolbar::Band &Band);

// 1 for the Windows 95 family, 2 for the NT family, 0 when unknown.
int32_t GetWinPlatform();

// Gives the bar's customise dialog and menus their Chinese texts: one call of
// the bar's `Localize`(id, text) by name per row of the table, in order; the
// first call the bar refuses ends it, and its error reaches the caller.
void LocalizeBar(automation::Dispatchable &Bar);
void LocalizeBar(toolbar::Bar &Bar);

// The toolbar texts in call order (id, text).
struct BarText {
    int id;
    const char16_t *text;
};
extern const BarText kBarTexts[40];

}  // namespace greport
