#pragma once
// The grid file ("vfg"): the grid's own binary format, written and read by
// GridModel::SaveGrid/LoadGrid. The layout is described in README.md.
#include "platform/grid/GridLimits.h"
#include "platform/grid/GridModel.h"
#include <QByteArray>
#include <functional>

namespace grid {

class GridFile {
public:
    // The version written. Every reader reads every earlier version too: the
    // reader dispatches on the version a file names.
    static constexpr uint32_t kVersion = 1;

    // The file's bytes, handed to `sink` a piece at a time, in order. A grid
    // the reader would refuse (GridLimits.h: a text too long, a file of more
    // than `maxBytes`) raises vb::Error 380, before the end of the file
    // reaches the sink (SaveGrid then keeps the old file).
    static void write(const GridModel &model, const std::function<void(const char *, qsizetype)> &sink,
                      long long maxBytes = limits::kMaxFileBytes);
    // The whole file's bytes; a grid the reader would refuse raises 380.
    static QByteArray write(const GridModel &model);
    // Parses the bytes into a new grid and swaps it into `model`; on any
    // fault raises vb::Error 321 and leaves `model` unchanged.
    static void read(GridModel &model, const QByteArray &bytes);
};

}  // namespace grid
