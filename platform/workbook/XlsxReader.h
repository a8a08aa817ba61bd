#pragma once
// The .xlsx reader behind Workbook::open and Workbook::fromBytes. Internal to
// the workbook layer.
#include "platform/workbook/Workbook.h"

namespace workbook {

class XlsxReader {
public:
    // Bounds of what the reader takes in, whatever a file claims.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;
    static constexpr quint64 kMaxPartBytes = quint64(256) << 20;
    static constexpr quint64 kMaxTotalBytes = quint64(512) << 20;
    // Compression ratio allowed for parts above 1 MiB (what a workbook's
    // repetitive XML reaches is far below it; a compression bomb far above).
    static constexpr double kMaxRatio = 200;
    static constexpr qint64 kMaxEntries = 10000;
    // Bounds of what the first worksheet and the shared strings may make,
    // whatever their bytes: a bill template's area holds at most 65,536
    // cells and a bill workbook a few thousand rows, while a sheet part of
    // 256 MiB could list 67 million cells. Cells and rows are counted as the
    // part is read (given or not, stored or not), so a part beyond them is
    // refused as soon as it passes them.
    static constexpr qint64 kMaxCellElements = qint64(1) << 21;  // <c> in the sheet
    static constexpr qint64 kMaxRowElements = 1048576;           // <row> in the sheet
    static constexpr qint64 kMaxSharedStrings = qint64(1) << 21;
    static constexpr qint64 kMaxMergedAreas = 1048576;
    // UTF-16 units of all texts read (shared strings, inline strings,
    // formula texts, error values), counted as the file writes them: 64 MiB
    // of text.
    static constexpr quint64 kMaxTextUnits = quint64(32) << 20;
    // The parts the reader keeps little of (workbook, relationships, styles,
    // comments): a workbook's styles stay a few megabytes (a spreadsheet
    // program holds at most 64,000 cell formats), a template's comments a
    // handful.
    static constexpr quint64 kMaxWholePartBytes = quint64(16) << 20;

    // The bounds above as one set; tests read with smaller ones.
    struct Limits {
        qint64 cellElements = kMaxCellElements;
        qint64 rowElements = kMaxRowElements;
        qint64 sharedStrings = kMaxSharedStrings;
        qint64 mergedAreas = kMaxMergedAreas;
        quint64 textUnits = kMaxTextUnits;
    };

    static Workbook read(const QByteArray &bytes, const QString &name);
    static Workbook read(const QByteArray &bytes, const QString &name, const Limits &limits);

private:
    class Impl;
};

}  // namespace workbook
