#pragma once
// The grid file ("vfg"): the grid's own binary format, written and read by
// GridModel::SaveGrid/LoadGrid. The layout is described in README.md.
#include "platform/grid/GridModel.h"
#include <QByteArray>

namespace grid {

class GridFile {
public:
    // Current version written; older versions are read when they exist.
    static constexpr uint32_t kVersion = 1;
    // Bounds that a file must keep.
    static constexpr long long kMaxCells = 20'000'000;
    static constexpr int kMaxStringBytes = 16 * 1024 * 1024;

    static QByteArray write(const GridModel &model);
    // Parses the bytes into a new grid and swaps it into `model`; on any
    // fault raises vb::Error 321 and leaves `model` unchanged.
    static void read(GridModel &model, const QByteArray &bytes);
};

}  // namespace grid
