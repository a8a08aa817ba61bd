/*
 * Turns a template-area search into the refusal text the user reads, and wraps the workbook's
 * open, import and export so that any failure inside them reaches the caller as a run-time error
 * through vb::asRunTimeError. openExchangeBook has to run first: it sets the book's area only when
 * the refusal comes back empty. importTemplate does nothing without that area, so a refused
 * workbook can never be built into a grid.
 */
#include "grid_report/bill/ExcelExchange.h"
#include "platform/vb/Error.h"

namespace sheet {

QString importRefusal(const AreaSearch &s)
{
    using Outcome = AreaSearch::Outcome;
    // Missing breaks out to the generic message after the switch. Any outcome that no case returns
    // for gets that same text.
    switch (s.outcome) {
    case Outcome::Found:
        return QString();
    case Outcome::Missing:
        break;
    case Outcome::Reversed:
        // The end marker's cell name comes first in the text and the start marker's second, to
        // match the %1 and %2 in the message.
        return QStringLiteral("在你所选定的Excel文件第一页中[结束]标志（%1）位于[开始]标志（%2）的上方或左方，"
                              "[结束]应在表格右下角，请打开文件仔细检查一下！")
            .arg(workbook::cellName(s.end.row, s.end.column), workbook::cellName(s.start.row, s.start.column));
    case Outcome::TooLarge:
        return QStringLiteral("在你所选定的Excel文件第一页中[开始]与[结束]之间的区域有%1行%2列，超出了票据模版所能容纳的范围"
                              "（最多%3行、%4列、共%5个单元格，每格文字最多%6个字符、全部文字最多%7个字符），请打开文件仔细检查一下！")
            .arg(s.area.rows)
            .arg(s.area.columns)
            .arg(kMaxTemplateRows)
            .arg(kMaxTemplateColumns)
            .arg(kMaxTemplateCells)
            .arg(kMaxTemplateCellText)
            .arg(kMaxTemplateText);
    }
    return QStringLiteral("在你所选定的Excel文件第一页中系统没有发现标志正确的[开始]与[结束]标志，请打开文件仔细检查一下！");
}

std::shared_ptr<ExchangeBook> openExchangeBook(const QString &file, QString &refused)
{
    return vb::asRunTimeError([&] {
        // The area starts empty and is copied in only after the search passes, so a refused book
        // still opens but cannot be imported.
        auto book = std::make_shared<ExchangeBook>(ExchangeBook{workbook::Workbook::open(file), {}});
        const AreaSearch found = searchTemplateArea(book->book.firstWorksheet());
        refused = importRefusal(found);
        if (refused.isEmpty())
            book->area = found.area;
        return book;
    });
}

void importTemplate(const ExchangeBook &book, grid::GridModel &target, const RowDone &progress)
{
    if (!book.area)
        return;
    // The template is read from the book's first worksheet, the same one openExchangeBook
    // searched.
    vb::asRunTimeError([&] { readTemplate(book.book.firstWorksheet(), *book.area, target, progress); });
}

void exportTemplate(const grid::GridModel &g, ExchangeBook &book, const QString &file, bool imported,
                    const RowDone &progress)
{
    vb::asRunTimeError([&] {
        workbook::Worksheet &ws = book.book.firstWorksheet();
        // The imported flag picks the workbook form or the designer's form. The book is saved only
        // after one of them has written the whole sheet.
        if (imported)
            writeImportedTemplate(g, ws, progress);
        else
            writeDesignedTemplate(g, ws, progress);
        book.book.save(file);
    });
}

}  // namespace sheet
