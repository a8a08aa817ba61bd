#pragma once
// Bill templates exchanged with workbook files, without a window: a workbook
// opened and its template area found (or the reason why it cannot be
// imported), the area built into a template grid, and a template written into
// a workbook file. The conversions themselves live in TemplateWorkbook; the
// designer's tools (F_ShtModel) drive these and show what they report.
//
// Progress goes to a callback after every row (total, done): the designer
// shows its progress bar and lets events run there, so the callback may
// raise to stop the exchange. Whatever fails reaches the caller as a
// run-time error (vb::Error).
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/grid/GridModel.h"
#include "platform/workbook/Workbook.h"
#include <QString>
#include <memory>
#include <optional>

namespace sheet {

// The workbook in work and, after a load, its template area.
struct ExchangeBook {
    workbook::Workbook book;
    std::optional<workbook::Area> area;
};

// Why a search's template area cannot be imported, in the words the user
// reads; empty when it can.
QString importRefusal(const AreaSearch &s);

// Opens the workbook and searches its first worksheet for the template area.
// The area is checked before anything is built from it (markers far apart
// would ask for more than a bill template holds): `refused` gets the reason
// when it cannot be imported, and the book then has no area.
std::shared_ptr<ExchangeBook> openExchangeBook(const QString &file, QString &refused);

// Builds the book's area into `target`, which keeps its own appearance
// (cells, sizes and merges are replaced). Nothing happens without an area.
void importTemplate(const ExchangeBook &book, grid::GridModel &target, const RowDone &progress);

// Writes template `g` into the book's first worksheet, in the workbook form
// when `imported` (a template that came from a workbook), else in the
// designer's form, and saves the book as `file`. An existing file is replaced
// only by a complete one.
void exportTemplate(const grid::GridModel &g, ExchangeBook &book, const QString &file, bool imported,
                    const RowDone &progress);

}  // namespace sheet
