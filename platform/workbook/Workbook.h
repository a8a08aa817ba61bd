#pragma once
// A spreadsheet workbook in the Office Open XML format (.xlsx), as the bill
// template import and export exchange it with users' spreadsheet programs.
// Only the first worksheet matters to them, so that is all a Workbook holds.
//
// Reading (open, fromBytes) takes any file of the format whatever its name:
// a workbook is outside input, so every part is bounded before it is read and
// anything damaged or hostile raises vb::Error 321 with the reason; no
// document type or entity is processed. Writing (save) goes through
// libxlsxwriter into a temporary file beside the target, renamed over it only
// once complete.
#include "platform/workbook/Worksheet.h"
#include <QByteArray>
#include <QString>

namespace workbook {

// The error number for a workbook the reader refuses.
constexpr int kRefused = 321;

class Workbook {
public:
    // A new workbook with one empty worksheet, in the writer's default font
    // (Calibri 11), rows 15 points and columns 8.43 characters.
    Workbook();

    // Reads the file. Raises 53 when it does not exist, 70/75/57 when it
    // cannot be read, 321 when it is no workbook the reader accepts.
    static Workbook open(const QString &path);
    // Reads a workbook held in memory; name is used in messages.
    static Workbook fromBytes(const QByteArray &bytes, const QString &name = QString());

    Worksheet &firstWorksheet() { return sheet_; }
    const Worksheet &firstWorksheet() const { return sheet_; }
    // The name of the first worksheet ("Sheet1" for a new workbook).
    const QString &sheetName() const { return sheetName_; }

    // Writes the workbook as .xlsx. Raises vb::Error naming the file (76 folder
    // missing, 70 no permission, 75 not a file, 61 disk full, 57 other
    // failures) and leaves an existing file untouched on any failure.
    void save(const QString &path) const;

private:
    friend class XlsxReader;
    Worksheet sheet_;
    QString sheetName_ = QStringLiteral("Sheet1");
};

}  // namespace workbook
