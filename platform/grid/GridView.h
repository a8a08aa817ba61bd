#pragma once
// GridView: the flex grid's window over a GridModel. It paints only the cells
// in sight (no widget per cell), so a grid of 100,000 rows scrolls as freely
// as one of ten; fixed rows and columns stay in place as headers while the
// rest scrolls by whole rows and columns.
//
// What the view adds to the model:
// - painting: fonts, colours, borders, merged ranges, check boxes, word wrap,
//   the grid lines (`GridLines`, `GridLinesFixed`), `BorderStyle`, the
//   selection as `HighLight` asks, the focus frame, outline buttons;
// - the user's work: the current cell and the selection by mouse and keys
//   (`SelectionMode`), column widths dragged at a header line
//   (`AllowUserResizing`), columns moved by dragging their header and sorted
//   by a header click (`ExplorerBar`), rows moved by dragging (`RowMoving`),
//   editing in place with a line editor, a drop-down list (the cell's
//   `ComboList` or the column's `ColComboList`) or a check box, as
//   `Editable` allows;
// - the grid's events as signals with the arguments hosts know: mouse
//   positions in twips of the grid (its top-left corner is 0, 0), buttons 1
//   left, 2 right, 4 middle, shift 1 Shift, 2 Ctrl, 4 Alt.
//
// Every setting that is stored with the grid (colours, lines, `Editable`,
// `ExplorerBar`, `Redraw` ...) lives in the model; the view follows the
// model's change notifications. With `Redraw` off the model sends none, so a
// batch of changes costs no painting; the view repaints once when drawing is
// switched back on.
//
// No error leaves the view's event handlers: a failing handler of a host is
// reported through the forms toolkit's error reporter.
#include "platform/grid/GridModel.h"
#include <QAbstractScrollArea>
#include <QCursor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

class QComboBox;
class QLineEdit;

namespace grid {

class GridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A view with a model of its own.
    explicit GridView(QWidget *parent = nullptr);
    // A view over a model the caller keeps alive while the view lives.
    explicit GridView(GridModel *model, QWidget *parent = nullptr);
    ~GridView() override;

    GridModel &model() { return *model_; }
    const GridModel &model() const { return *model_; }

    // ---- Scrolling ----
    // The first scrollable row and column in sight. Setting them scrolls.
    // Every scroll, by the user or by code, raises BeforeScroll first.
    int TopRow() const { return topRow_; }
    void setTopRow(int r);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int c);
    // The last row / column at least partly in sight.
    int BottomRow() const;
    int RightCol() const;
    // Scrolls the least needed to bring the cell into sight.
    void ShowCell(int r, int c);

    // ---- Pointer and cell positions (twips, relative to the grid) ----
    // The row and column under the mouse pointer at the last mouse event;
    // -1 outside the cells.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // The current cell's rectangle (its merged range when merged), brought
    // into sight first, as the grid does before it reports where a cell is.
    int32_t CellLeft();
    int32_t CellTop();
    int32_t CellWidth();
    int32_t CellHeight();

    // The grid's tool tip ("" none); hosts change it while the pointer moves.
    QString ToolTipText() const;
    void setToolTipText(const QString &v);

    // ---- Row moving ----
    // When on, the user drags a scrollable row to another place by its cell
    // in a fixed column (by any of its cells in a grid without fixed
    // columns); the model's RowPosition does the move and the moved row
    // becomes the current row (a press without a drag makes the pressed row
    // current). Off by default.
    bool RowMoving() const { return rowMoving_; }
    void setRowMoving(bool v) { rowMoving_ = v; }
    // Lets the user drag row r from wherever the pointer is, whatever
    // RowMoving says: called from a BeforeMouseDown, MouseDown or MouseMove
    // handler while the left button is down, it starts the drag (showing
    // `cursor` while it lasts, when one is given) and returns at once: true
    // when a drag started, false without the left button down, for a fixed
    // row or while another row drag runs. The drop moves the row
    // (RowPosition) to the row under the pointer and makes it current; a
    // drop on a fixed row or outside the rows moves nothing. Every end of
    // the drag sends AfterRowMove(from, to), also when nothing moved
    // (to = from): the release, and the view being hidden. Deleting the view
    // ends the drag without it. A press whose BeforeMouseDown handler
    // started a drag gets no further handling from the grid. A row outside
    // the grid raises 381.
    bool DragRow(int r, const QCursor &cursor = QCursor());

    // ---- Editing ----
    // Opens the editor of the current cell as F2 does (BeforeEdit first).
    // Nothing happens on a fixed cell or with Editable 0.
    void EditCell();
    // Closes an open editor: keeps its text (AfterEdit follows) or, with
    // `cancel`, drops it.
    void FinishEditing(bool cancel = false);
    bool isEditing() const;
    // The open editor (a QLineEdit or a QComboBox) or nullptr.
    QWidget *editorWidget() const;
    // The text in the open editor ("" when none is open).
    QString EditText() const;
    void setEditText(const QString &v);

    // The cell rectangle (merged range) in the view's own pixels, as painted
    // now; empty when the cell is out of sight.
    QRect cellRect(int r, int c) const;

signals:
    // Before an editor opens (or a check box toggles); set cancel to refuse.
    void BeforeEdit(int Row, int Col, bool &Cancel);
    // After an edit has been stored in the cell.
    void AfterEdit(int Row, int Col);
    // The current cell changed (by the user or by code).
    void AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
    // A character typed while no editor is open; set it to 0 to drop it.
    void KeyPress(int16_t &KeyAscii);
    // A mouse button pressed, before the grid handles it; Cancel stops the
    // grid's own handling (selection, resizing, moving, editing).
    void BeforeMouseDown(int16_t Button, int16_t Shift, float X, float Y, bool &Cancel);
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void Click();
    void DblClick();
    // A row drag (DragRow, or RowMoving's) ended: row From is now at To
    // (To = From when nothing moved).
    void AfterRowMove(int From, int To);
    // The user sorted by clicking a header: the column and the sort code.
    void AfterSort(int Col, int Order);
    // The user dragged column Col (its index before the move) to Position.
    void AfterMoveColumn(int Col, int Position);
    // The user resized a column (Row -1) or a row (Col -1).
    void AfterUserResize(int Row, int Col);
    // The user collapsed or expanded a node row: State 2 collapsed, 0 expanded.
    void AfterCollapse(int Row, int State);
    // The grid is about to scroll; set Cancel to stay where it is.
    void BeforeScroll(int OldTopRow, int OldLeftCol, int NewTopRow, int NewLeftCol, bool &Cancel);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Drag;
    void init();
    void connectModel();
    void onLayoutChanged();
    void onSelectionChanged();
    void applyAppearance();
    void updateScrollBars();
    void scrollTo(int top, int left);
    void onScrollBar();

    // Geometry in view pixels.
    int px(int twipsX) const;
    int py(int twipsY) const;
    int fixedWidthPx() const;
    int fixedHeightPx() const;
    int scrollXPx() const;
    int scrollYPx() const;
    int rowTopPx(int r) const;   // screen y of row r
    int colLeftPx(int c) const;  // screen x of column c
    int rowAtPx(int y) const;    // -1 outside
    int colAtPx(int x) const;
    QRect rangeRect(int r1, int c1, int r2, int c2) const;
    int maxTopRow() const;
    int maxLeftCol() const;
    int firstScrollRow() const;
    int firstScrollCol() const;
    bool hasScrollableCells() const;

    // User actions.
    void handlePress(QMouseEvent *e);
    void handleMove(QMouseEvent *e);
    void handleRelease(QMouseEvent *e);
    void handleKey(QKeyEvent *e);
    void moveCurrent(int r, int c, bool extend);
    void checkRowColChange();
    int nextVisibleRow(int r, int step) const;
    int nextVisibleCol(int c, int step) const;
    int resizeColumnAt(const QPoint &pos) const;
    bool outlineButtonAt(const QPoint &pos, int r, int c) const;
    void sortByHeader(int c);

    // Editing.
    bool canEdit(int r, int c) const;
    void beginEdit(const QString &typed, bool byMouse);
    void toggleCheck(int r, int c);
    void commitEdit(const QString &value);
    void closeEditor();
    QString editorValue() const;

    void updateMouseCell(const QPoint &viewportPos);
    QPointF twipsOf(const QPoint &viewportPos) const;

    std::unique_ptr<GridModel> ownModel_;
    GridModel *model_ = nullptr;
    int topRow_ = 1;
    int leftCol_ = 1;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    int lastRow_ = -1;
    int lastCol_ = -1;
    bool rowMoving_ = false;
    bool leftHeld_ = false;       // the left button went down on the grid and is not released yet
    bool dragRowRan_ = false;     // DragRow started a drag while the current press was being handled
    QPoint lastMousePos_;         // viewport position of the last mouse event
    int quietRowCol_ = 0;
    bool releaseEndsDblClick_ = false;
    bool settingBars_ = false;
    int sortCol_ = -1;
    int sortOrder_ = 0;
    std::unique_ptr<Drag> drag_;

    QPointer<QLineEdit> lineEditor_;
    QPointer<QComboBox> comboEditor_;
    int editRow_ = -1;
    int editCol_ = -1;
    bool closingEditor_ = false;
};

}  // namespace grid
