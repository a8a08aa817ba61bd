#pragma once
// The bill preview's read of the report settings file, run at the start of
// every sheet it builds: the bill keys of the bill's current section (the
// report name) and its defaults section (name & "Default") into the report
// state and the preview's printer, then the sheet count. It has no window of
// its own: the preview keeps one reader, and with it the record of the
// missing-file warning it has shown, so a bill of many sheets warns once,
// not at every sheet; the missing-printer warning is the library's one
// warning, shown once a process (WarnNoPrinter).
#include <QPointer>
#include <QWidget>

namespace greport {

class PrinterSettings;

class BillSettingsReader {
public:
    // `printer`: the preview's printer (null: the printer keys are skipped);
    // `owner`: the window the warnings show over (may be null).
    explicit BillSettingsReader(PrinterSettings *printer = nullptr, QWidget *owner = nullptr);

    void setPrinter(PrinterSettings *printer) { printer_ = printer; }

    // The read. False when no settings file is named: then nothing was read
    // or changed, the page count included. Every other step stands alone: a
    // value that does not convert, or that the printer refuses, leaves its
    // target as it was and the next key is read.
    bool LoadPrintSettings();

    // Whether the missing-file warning has been shown by this reader.
    bool noFileWarned() const { return noFileWarned_; }

    // A bill sheet never takes more lines than this (a hand-edited count
    // with blank filling would insert that many rows).
    static constexpr int32_t kMaxRowsPerSheet = 10000;

private:
    PrinterSettings *printer_;
    QPointer<QWidget> owner_;
    bool noFileWarned_ = false;
};

}  // namespace greport
