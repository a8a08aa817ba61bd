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

    static Workbook read(const QByteArray &bytes, const QString &name);

private:
    class Impl;
};

}  // namespace workbook
