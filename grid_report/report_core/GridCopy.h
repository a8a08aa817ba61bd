#pragma once
// Turning the other grids a host may hand over into the flex grid that
// printing, paging and export work on. Sources are read by name.
#include "platform/automation/Dispatch.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"

namespace greport {

// A data grid ("DataGrid": DataSource, BackColor, Columns) into a data-bound
// staging grid: the staging grid is bound to the data grid's record set,
// then shows the data grid's columns first, in its order, with its captions,
// widths, visibility and alignments; the other fields stay hidden after them.
void DataGridToFlex(automation::Dispatchable &source, grid::GridObject &target);

// A hierarchical grid ("MSHFlexGrid") copied cell by cell into `target`,
// sizes, alignments, widths and hidden columns included; rows 250 twips high.
// The target is not cleared first.
void HFlexGridToFlex(automation::Dispatchable &source, grid::GridModel &target);

}  // namespace greport
