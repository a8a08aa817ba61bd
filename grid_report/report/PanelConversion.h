#pragma once
// Turning a field grid or a collection of captions into rows of a report
// grid: a caption and its value sit side by side, each over a number of
// narrow columns in proportion to its width, equal texts merged.
//
// GridText, the text of one report row: items "width:text" joined by "^";
// even items are captions, the odd item after each its value.
// CaptionItem, an element of a collection part: "caption^value^width".
#include "platform/grid/GridModel.h"
#include "platform/vb/Variant.h"
#include <QString>

namespace greport {

// The width of each of `columnCount` columns over `gridWidth` twips.
int columnWidthFor(int gridWidth, int columnCount);

// A field grid (read by name) into `grid`. A source with fields is set to
// Nothing afterwards. Errors reach the caller with the grid as far as built.
void TextPanelToGrid(vb::Variant &source, grid::GridModel &grid, bool framed, int columnCount);
// A collection of CaptionItem texts into `grid` (8500 twips wide). A source
// with elements is set to Nothing afterwards.
void CollectionToGrid(vb::Variant &source, grid::GridModel &grid, bool framed, int columnCount);
// One GridText spread over the columns of row `row`; framed gives every
// cell a box, unframed underlines the values that show something.
void RowFromText(grid::GridModel &grid, int row, const QString &text, bool framed);

}  // namespace greport
