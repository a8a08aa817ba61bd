#pragma once
// The limits of a grid, one set for the model, the grid file's writer and
// its reader: the model refuses to grow past them, the writer refuses to
// write what the reader would refuse, and the reader refuses what lies
// beyond them.
#include <cstdint>

namespace grid::limits {

// Rows × Cols (a grid without rows counts its columns, and one without
// columns its rows).
constexpr long long kMaxCells = 20'000'000;
// Widths, heights, `RowHeightMin`/`RowHeightMax` and `Width`, in twips.
constexpr int kMaxTwips = 1'000'000;
// A text (or byte array) in the grid file, in bytes of UTF-8.
constexpr uint32_t kMaxStringBytes = 16u * 1024 * 1024;
// Font sizes, in points (0 < size <= this).
constexpr double kMaxFontSize = 1638;
// `RowOutlineLevel`.
constexpr int kMaxOutlineLevel = 255;
// `ColDataType` codes.
constexpr int kMaxDataType = 31;
// A whole grid file.
constexpr long long kMaxFileBytes = 1LL << 31;

}  // namespace grid::limits
