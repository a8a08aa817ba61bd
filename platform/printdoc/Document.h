#pragma once
// The composed print document: pages of placed items, in twips from the
// sheet's top-left corner. The preview, the printer and PDF files draw these
// pages as they are (PageRenderer); tests read them to check a composition.
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/grid/GridTypes.h"
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace grid {
class GridModel;
}

namespace printdoc {

enum class ItemKind {
    Text,     // a line of a paragraph, or a free text (Text)
    Space,    // a blank paragraph: room of its font's height, nothing drawn
    Line,     // DrawLine
    Picture,  // DrawPicture
    Grid,     // a band of a rendered grid
    Header,   // a line of a page header part
    Footer,   // a line of a page footer part
    Border,   // the page frame line under the header or over the footer
};

// Rows of a grid band drawn one under the other from `top`: the heading rows
// of a continued grid, then a run of its body rows.
struct BandRows {
    int row1 = 0, row2 = -1;
    double top = 0;
};

struct PageItem {
    ItemKind kind = ItemKind::Text;
    QString text;
    grid::CellFont font;
    automation::OleColor color = 0;
    // Text: the unturned box of the text (its left, top, width and line
    // height); the other kinds: where they are drawn. A grid band: the clip.
    QRectF rect;
    // Free text: the point it turns about (CurrentX, CurrentY).
    QPointF anchor;
    int angle = 0;   // tenths of a degree, anticlockwise, 0 to 3599
    int align = 0;   // 0 left, 1 centre, 2 right
    int part = -1;   // header and footer lines: 0 left, 1 centre, 2 right
    QLineF line;     // Line and Border
    automation::PictureRef picture;
    // Grid band: a copy of the grid as it was rendered, its columns, and the
    // row blocks; the grid's left edge is rect.left().
    std::shared_ptr<const grid::GridModel> grid;
    std::vector<BandRows> blocks;
    int col1 = 0, col2 = -1;
};

struct Page {
    double width = 0, height = 0;  // twips, as the sheet lies
    std::vector<PageItem> items;
    // Header and footer lines per part (left, centre, right) as printed.
    std::array<QStringList, 3> header, footer;

    // Items of one kind, in the order they were placed.
    std::vector<const PageItem *> itemsOf(ItemKind kind) const;
    // The texts of the Text items, in order.
    QStringList texts() const;
};

using PageRef = std::shared_ptr<const Page>;

}  // namespace printdoc
