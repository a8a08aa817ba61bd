#pragma once
// Turning the other grids a host may hand over into the flex grid that
// printing, paging and export work on. Sources are read by name.
#include "platform/automation/Dispatch.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"

#include <QHash>
#include <QString>
#include <vector>

namespace greport {

// A grid's columns by key, each key's in the grid's order, found once: the
// first column of a key, and after each column the next of its key. Laying
// out columns by key then costs what the columns do, not columns times keys.
class ColumnsByKey {
public:
    template <typename KeyOf>
    ColumnsByKey(int cols, KeyOf keyOf) : next_(std::size_t(cols), -1)
    {
        for (int c = cols - 1; c >= 0; --c) {
            const QString key = keyOf(c);
            const auto it = first_.find(key);
            if (it == first_.end()) {
                first_.insert(key, c);
            } else {
                next_[std::size_t(c)] = *it;
                *it = c;
            }
        }
    }
    // Where the key's first column is kept (null for a key no column has); a
    // caller that takes columns in turn moves it on past those taken, to -1
    // past the last.
    int *first(const QString &key)
    {
        const auto it = first_.find(key);
        return it == first_.end() ? nullptr : &*it;
    }
    int next(int col) const { return next_[std::size_t(col)]; }

private:
    QHash<QString, int> first_;
    std::vector<int> next_;
};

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
