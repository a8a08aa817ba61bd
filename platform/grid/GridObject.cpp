/*
 * Exposes a GridModel to scripts as an automation object named by kTypeName and kClassId, and
 * registers a factory so a script can create one by that name. buildTypeInfo maps each scripted
 * property and method to a model call. Arguments are read by position through argInt, argIntOr,
 * argStr and value, which raise 449 when a required one is missing. A GridObject either owns a
 * fresh model (the factory and the constructor) or points at a model, and optionally a view, that
 * is owned elsewhere (of()). Members that need a window go through the view and raise 438 without
 * one. The type table is built once and shared by every instance.
 */
#include "platform/grid/GridObject.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/grid/GridView.h"
#include "platform/jet/Recordset.h"

namespace grid {

using automation::Args;
using automation::DISPID_UNKNOWN;
namespace co = automation::coerce;

// The name and class id that the registration below offers the object under; the name also heads
// the type info that buildTypeInfo builds.
const QString GridObject::kTypeName = QStringLiteral("VSFlexGrid");
const QString GridObject::kClassId = QStringLiteral("{5C1E6B2A-7D43-4F0E-9A61-0B2D8E4C3F71}");

namespace {

// A namespace-scope object, so the factory is registered during static initialisation, before any
// script runs. Each object it creates owns a new GridModel, starting as the model's constructor
// sets it up (50 rows, 10 columns, one fixed row and one fixed column).
const automation::ClassRegistration registration(GridObject::kTypeName, GridObject::kClassId,
                                                 [] { return vb::ObjectRef(std::make_shared<GridObject>()); });

// Arguments by position; a missing one raises 449 (argument not optional).
int argInt(const Args &a, size_t i)
{
    // Position i is zero-based. Any value present is coerced with co::toLong; only a missing
    // position raises 449.
    if (i >= a.size()) throw vb::Error(449, QStringLiteral("缺少参数"));
    return co::toLong(a[i]);
}
int argIntOr(const Args &a, size_t i, int dflt)
{
    // A Variant of type Error at position i counts as absent, just like a position past the end;
    // both give dflt.
    return i < a.size() && a[i].type() != vb::VarType::Error ? co::toLong(a[i]) : dflt;
}
QString argStr(const Args &a, size_t i)
{
    // The text counterpart of argInt: a missing position raises 449, a present one is coerced with
    // co::toString.
    if (i >= a.size()) throw vb::Error(449, QStringLiteral("缺少参数"));
    return co::toString(a[i]);
}
// The new value of a property let: the last argument.
const vb::Variant &value(const Args &a)
{
    // A property let passes its indexes first and the new value last, so the value is always
    // a.back(), whatever the number of indexes.
    if (a.empty()) throw vb::Error(449, QStringLiteral("缺少参数"));
    return a.back();
}

using B = automation::TypeInfoBuilder<GridObject>;
using Get = std::function<vb::Variant(GridObject &)>;
using Let = std::function<void(GridObject &, const vb::Variant &)>;

// A whole-grid property of the model: int, bool, colour or text.
template <class V>
void modelProperty(B &b, const char *name, V (GridModel::*get)() const, void (GridModel::*set)(V),
                   int32_t id = DISPID_UNKNOWN)
{
    // The getter converts the model's value with co::from. Passing a null setter registers an
    // empty Let, which makes the property read-only. The id is DISPID_UNKNOWN unless one is given;
    // of the calls below, only Editable passes one (71).
    b.property(QString::fromLatin1(name), id, Get([get](GridObject &o) { return co::from((o.model().*get)()); }),
               set ? Let([set](GridObject &o, const vb::Variant &v) { (o.model().*set)(co::to<V>(v)); }) : Let());
}
void textProperty(B &b, const char *name, QString (GridModel::*get)() const, void (GridModel::*set)(const QString &))
{
    // Unlike modelProperty, this always registers a setter. The new value is coerced with
    // co::toString before it reaches the model.
    b.property(QString::fromLatin1(name), DISPID_UNKNOWN, Get([get](GridObject &o) { return vb::Variant((o.model().*get)()); }),
               Let([set](GridObject &o, const vb::Variant &v) { (o.model().*set)(co::toString(v)); }));
}
// A property of one row or column: Name(i).
template <class V, class S>
void indexed(B &b, const char *name, V (GridModel::*get)(int) const, void (GridModel::*set)(int, S))
{
    // Argument 0 is the row or column index and the new value is the last argument. std::decay_t
    // turns a setter parameter such as const QString & into QString for the coercion. For example,
    // ColKey(2) = "x" arrives as [2, "x"] and calls setColKey(2, "x").
    b.indexedProperty(
        QString::fromLatin1(name), DISPID_UNKNOWN,
        [get](GridObject &o, Args &a) { return co::from((o.model().*get)(argInt(a, 0))); },
        [set](GridObject &o, Args &a) { (o.model().*set)(argInt(a, 0), co::to<std::decay_t<S>>(value(a))); });
}

// Builds the table of scripted members: each entry is a name plus a getter and/or setter or a
// method body that forwards to model() or view().
automation::TypeInfo buildTypeInfo()
{
    B b(GridObject::kTypeName);
    // Size and structure.
    modelProperty<int>(b, "Rows", &GridModel::Rows, &GridModel::setRows);
    modelProperty<int>(b, "Cols", &GridModel::Cols, &GridModel::setCols);
    modelProperty<int>(b, "FixedRows", &GridModel::FixedRows, &GridModel::setFixedRows);
    modelProperty<int>(b, "FixedCols", &GridModel::FixedCols, &GridModel::setFixedCols);
    // The row index is optional; -1 makes the model append after the last row.
    b.method(QStringLiteral("AddItem"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().AddItem(argStr(a, 0), argIntOr(a, 1, -1));
        return vb::Variant();
    });
    b.method(QStringLiteral("RemoveItem"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().RemoveItem(argInt(a, 0));
        return vb::Variant();
    });
    // Both arguments are optional; with none, the call clears texts, formatting and data
    // everywhere.
    b.method(QStringLiteral("Clear"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().Clear(argIntOr(a, 0, ClearEverywhere), argIntOr(a, 1, ClearEverything));
        return vb::Variant();
    });
    modelProperty<int>(b, "Redraw", &GridModel::Redraw, &GridModel::setRedraw);
    // Cells.
    b.indexedProperty(
        QStringLiteral("TextMatrix"), DISPID_UNKNOWN,
        [](GridObject &o, Args &a) { return vb::Variant(o.model().TextMatrix(argInt(a, 0), argInt(a, 1))); },
        [](GridObject &o, Args &a) { o.model().setTextMatrix(argInt(a, 0), argInt(a, 1), co::toString(value(a))); });
    // Registered with a getter only, so ValueMatrix can be read but not written.
    b.indexedProperty(QStringLiteral("ValueMatrix"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        return vb::Variant(o.model().ValueMatrix(argInt(a, 0), argInt(a, 1)));
    });
    // Cell(setting, r1, c1[, r2, c2]); written with the value last.
    b.indexedProperty(
        QStringLiteral("Cell"), DISPID_UNKNOWN,
        [](GridObject &o, Args &a) { return o.model().Cell(argInt(a, 0), argIntOr(a, 1, o.model().Row()), argIntOr(a, 2, o.model().Col())); },
        [](GridObject &o, Args &a) {
            // Every argument except the last is an index; the last is the new value. For example,
            // Cell(s, 2, 3) = v arrives as [s, 2, 3, v], giving n = 3.
            const size_t n = a.size() - 1;  // the value is last
            // The indexes are copied apart so that argIntOr's size check stops before the value.
            // Without the copy, Cell(s) = v would read v as the row. Row and column default to the
            // current cell, and r2/c2 to -1, which the model reads as the same as r1/c1.
            Args idx(a.begin(), a.begin() + qsizetype(n));
            o.model().setCell(argInt(idx, 0), argIntOr(idx, 1, o.model().Row()), argIntOr(idx, 2, o.model().Col()),
                              argIntOr(idx, 3, -1), argIntOr(idx, 4, -1), value(a));
        });
    textProperty(b, "Text", &GridModel::Text, &GridModel::setText);
    // Rows and columns.
    b.indexedProperty(
        QStringLiteral("ColWidth"), DISPID_UNKNOWN,
        [](GridObject &o, Args &a) { return vb::Variant(int32_t(o.model().ColWidth(argInt(a, 0)))); },
        // A scaled width arrives as a quotient: rounded once, half to even.
        [](GridObject &o, Args &a) { o.model().setColWidth(argInt(a, 0), co::toDouble(value(a))); });
    // The setter takes a double, so a scaled height (a quotient) is rounded once, half to even,
    // inside the model; the getter returns whole twips as int32.
    b.indexedProperty(
        QStringLiteral("RowHeight"), DISPID_UNKNOWN,
        [](GridObject &o, Args &a) { return vb::Variant(int32_t(o.model().RowHeight(argInt(a, 0)))); },
        [](GridObject &o, Args &a) { o.model().setRowHeight(argInt(a, 0), co::toDouble(value(a))); });
    // From here each row or column setting is registered with indexed, which takes the index from
    // argument 0.
    indexed<bool, bool>(b, "ColHidden", &GridModel::ColHidden, &GridModel::setColHidden);
    indexed<bool, bool>(b, "RowHidden", &GridModel::RowHidden, &GridModel::setRowHidden);
    indexed<QString, const QString &>(b, "ColFormat", &GridModel::ColFormat, &GridModel::setColFormat);
    indexed<QString, const QString &>(b, "ColKey", &GridModel::ColKey, &GridModel::setColKey);
    indexed<QString, const QString &>(b, "ColComboList", &GridModel::ColComboList, &GridModel::setColComboList);
    indexed<int, int>(b, "ColAlignment", &GridModel::ColAlignment, &GridModel::setColAlignment);
    indexed<int, int>(b, "FixedAlignment", &GridModel::FixedAlignment, &GridModel::setFixedAlignment);
    indexed<int, int>(b, "ColSort", &GridModel::ColSort, &GridModel::setColSort);
    indexed<int, int>(b, "ColDataType", &GridModel::ColDataType, &GridModel::setColDataType);
    indexed<int, int>(b, "ColPosition", &GridModel::ColPosition, &GridModel::setColPosition);
    indexed<bool, bool>(b, "MergeRow", &GridModel::MergeRow, &GridModel::setMergeRow);
    indexed<bool, bool>(b, "MergeCol", &GridModel::MergeCol, &GridModel::setMergeCol);
    indexed<bool, bool>(b, "IsSubtotal", &GridModel::IsSubtotal, &GridModel::setIsSubtotal);
    indexed<int, int>(b, "RowOutlineLevel", &GridModel::RowOutlineLevel, &GridModel::setRowOutlineLevel);
    indexed<vb::Variant, const vb::Variant &>(b, "ColData", &GridModel::ColData, &GridModel::setColData);
    indexed<vb::Variant, const vb::Variant &>(b, "RowData", &GridModel::RowData, &GridModel::setRowData);
    // Read-only; it reads the model's ColIsVisible, which is the negation of ColHidden.
    b.indexedProperty(QStringLiteral("ColIsVisible"), DISPID_UNKNOWN,
                      [](GridObject &o, Args &a) { return vb::Variant(o.model().ColIsVisible(argInt(a, 0))); });
    // Reading RowPosition(r) returns r itself without asking the model. Writing it moves row r,
    // with all its settings, to the given position.
    b.indexedProperty(
        QStringLiteral("RowPosition"), DISPID_UNKNOWN, [](GridObject &, Args &a) { return vb::Variant(int32_t(argInt(a, 0))); },
        [](GridObject &o, Args &a) { o.model().setRowPosition(argInt(a, 0), co::toLong(value(a))); });
    // Returns the first column whose key matches case-sensitively, or -1 when none does.
    b.method(QStringLiteral("ColIndex"), DISPID_UNKNOWN,
             [](GridObject &o, Args &a) { return vb::Variant(int32_t(o.model().ColIndex(argStr(a, 0)))); });
    modelProperty<int>(b, "RowHeightMin", &GridModel::RowHeightMin, &GridModel::setRowHeightMin);
    modelProperty<int>(b, "RowHeightMax", &GridModel::RowHeightMax, &GridModel::setRowHeightMax);
    // Current cell and selection.
    modelProperty<int>(b, "Row", &GridModel::Row, &GridModel::setRow);
    modelProperty<int>(b, "Col", &GridModel::Col, &GridModel::setCol);
    modelProperty<int>(b, "RowSel", &GridModel::RowSel, &GridModel::setRowSel);
    modelProperty<int>(b, "ColSel", &GridModel::ColSel, &GridModel::setColSel);
    // The last two corners are optional; -1 makes the model use r1/c1.
    b.method(QStringLiteral("Select"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().Select(argInt(a, 0), argInt(a, 1), argIntOr(a, 2, -1), argIntOr(a, 3, -1));
        return vb::Variant();
    });
    textProperty(b, "ComboList", &GridModel::ComboList, &GridModel::setComboList);
    // FillStyle decides whether the Cell* setters that follow change only the current cell (0) or
    // every cell of the selection (1).
    modelProperty<int>(b, "FillStyle", &GridModel::FillStyle, &GridModel::setFillStyle);
    modelProperty<int>(b, "CellAlignment", &GridModel::CellAlignment, &GridModel::setCellAlignment);
    modelProperty<OleColor>(b, "CellBackColor", &GridModel::CellBackColor, &GridModel::setCellBackColor);
    modelProperty<OleColor>(b, "CellForeColor", &GridModel::CellForeColor, &GridModel::setCellForeColor);
    textProperty(b, "CellFontName", &GridModel::CellFontName, &GridModel::setCellFontName);
    modelProperty<double>(b, "CellFontSize", &GridModel::CellFontSize, &GridModel::setCellFontSize);
    modelProperty<bool>(b, "CellFontBold", &GridModel::CellFontBold, &GridModel::setCellFontBold);
    modelProperty<bool>(b, "CellFontItalic", &GridModel::CellFontItalic, &GridModel::setCellFontItalic);
    modelProperty<bool>(b, "CellFontUnderline", &GridModel::CellFontUnderline, &GridModel::setCellFontUnderline);
    modelProperty<bool>(b, "CellFontStrikethru", &GridModel::CellFontStrikethru, &GridModel::setCellFontStrikethru);
    // All seven arguments are required; a missing one raises 449 before any border changes. A
    // width of -1 leaves that edge unchanged.
    b.method(QStringLiteral("CellBorder"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().CellBorder(argInt(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3), argInt(a, 4), argInt(a, 5),
                             argInt(a, 6));
        return vb::Variant();
    });
    // Merging.
    modelProperty<int>(b, "MergeCells", &GridModel::MergeCells, &GridModel::setMergeCells);
    // The range comes back through argument positions 2 to 5, which are written in place after the
    // call. The resize ensures a call made with only the row and column still has those four
    // slots.
    b.method(QStringLiteral("GetMergedRange"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        int r1, c1, r2, c2;
        o.model().GetMergedRange(argInt(a, 0), argInt(a, 1), r1, c1, r2, c2);
        a.resize(std::max<size_t>(a.size(), 6));
        a[2] = vb::Variant(int32_t(r1));
        a[3] = vb::Variant(int32_t(c1));
        a[4] = vb::Variant(int32_t(r2));
        a[5] = vb::Variant(int32_t(c2));
        return vb::Variant();
    });
    // Sorting, outline, auto-size.
    b.property(QStringLiteral("Sort"), DISPID_UNKNOWN, Get(),
               Let([](GridObject &o, const vb::Variant &v) { o.model().setSort(co::toLong(v)); }));
    modelProperty<int>(b, "OutlineBar", &GridModel::OutlineBar, &GridModel::setOutlineBar);
    modelProperty<int>(b, "OutlineCol", &GridModel::OutlineCol, &GridModel::setOutlineCol);
    b.method(QStringLiteral("Outline"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().Outline(argInt(a, 0));
        return vb::Variant();
    });
    // The last column is optional; -1 makes the model auto-size column c1 only.
    b.method(QStringLiteral("AutoSize"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().AutoSize(argInt(a, 0), argIntOr(a, 1, -1));
        return vb::Variant();
    });
    modelProperty<bool>(b, "AutoResize", &GridModel::AutoResize, &GridModel::setAutoResize);
    modelProperty<int>(b, "AutoSizeMode", &GridModel::AutoSizeMode, &GridModel::setAutoSizeMode);
    // Appearance.
    modelProperty<OleColor>(b, "BackColor", &GridModel::BackColor, &GridModel::setBackColor);
    modelProperty<OleColor>(b, "ForeColor", &GridModel::ForeColor, &GridModel::setForeColor);
    modelProperty<OleColor>(b, "BackColorFixed", &GridModel::BackColorFixed, &GridModel::setBackColorFixed);
    modelProperty<OleColor>(b, "ForeColorFixed", &GridModel::ForeColorFixed, &GridModel::setForeColorFixed);
    modelProperty<OleColor>(b, "BackColorSel", &GridModel::BackColorSel, &GridModel::setBackColorSel);
    modelProperty<OleColor>(b, "ForeColorSel", &GridModel::ForeColorSel, &GridModel::setForeColorSel);
    modelProperty<OleColor>(b, "BackColorBkg", &GridModel::BackColorBkg, &GridModel::setBackColorBkg);
    modelProperty<OleColor>(b, "GridColor", &GridModel::GridColor, &GridModel::setGridColor);
    modelProperty<OleColor>(b, "GridColorFixed", &GridModel::GridColorFixed, &GridModel::setGridColorFixed);
    modelProperty<OleColor>(b, "SheetBorder", &GridModel::SheetBorder, &GridModel::setSheetBorder);
    modelProperty<int>(b, "GridLines", &GridModel::GridLines, &GridModel::setGridLines);
    modelProperty<int>(b, "GridLinesFixed", &GridModel::GridLinesFixed, &GridModel::setGridLinesFixed);
    modelProperty<int>(b, "BorderStyle", &GridModel::BorderStyle, &GridModel::setBorderStyle);
    modelProperty<bool>(b, "WordWrap", &GridModel::WordWrap, &GridModel::setWordWrap);
    textProperty(b, "FontName", &GridModel::FontName, &GridModel::setFontName);
    modelProperty<double>(b, "FontSize", &GridModel::FontSize, &GridModel::setFontSize);
    modelProperty<bool>(b, "FontBold", &GridModel::FontBold, &GridModel::setFontBold);
    modelProperty<int>(b, "ExplorerBar", &GridModel::ExplorerBar, &GridModel::setExplorerBar);
    modelProperty<int>(b, "SelectionMode", &GridModel::SelectionMode, &GridModel::setSelectionMode);
    modelProperty<int>(b, "AllowUserResizing", &GridModel::AllowUserResizing, &GridModel::setAllowUserResizing);
    // The only property registered with an explicit dispatch id.
    modelProperty<int>(b, "Editable", &GridModel::Editable, &GridModel::setEditable, 71);
    modelProperty<int>(b, "HighLight", &GridModel::HighLight, &GridModel::setHighLight);
    modelProperty<int>(b, "ScrollBars", &GridModel::ScrollBars, &GridModel::setScrollBars);
    // Width is stored in twips; the view keeps it in step with the window.
    modelProperty<int>(b, "Width", &GridModel::Width, &GridModel::setWidth);
    // Binding and the grid file.
    b.objectProperty<DataSource>(QStringLiteral("DataSource"), DISPID_UNKNOWN, &GridObject::boundSource,
                                 &GridObject::setBoundSource);
    // Saves with the model's default file-size limit; `what` defaults to 0 (everything).
    b.method(QStringLiteral("SaveGrid"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().SaveGrid(argStr(a, 0), argIntOr(a, 1, 0));
        return vb::Variant();
    });
    b.method(QStringLiteral("LoadGrid"), DISPID_UNKNOWN, [](GridObject &o, Args &a) {
        o.model().LoadGrid(argStr(a, 0), argIntOr(a, 1, 0));
        return vb::Variant();
    });
    // The window's members (raise 438 on a grid without a window).
    auto view = [](GridObject &o) -> GridView & {
        if (!o.view()) throw vb::Error(vb::err::NoSuchMember);
        return *o.view();
    };
    b.property(QStringLiteral("MouseRow"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).MouseRow())); }));
    b.property(QStringLiteral("MouseCol"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).MouseCol())); }));
    b.property(QStringLiteral("CellLeft"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).CellLeft()); }));
    b.property(QStringLiteral("CellTop"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).CellTop()); }));
    b.property(QStringLiteral("CellWidth"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).CellWidth()); }));
    b.property(QStringLiteral("CellHeight"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).CellHeight()); }));
    b.property(QStringLiteral("TopRow"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).TopRow())); }),
               Let([view](GridObject &o, const vb::Variant &v) { view(o).setTopRow(co::toLong(v)); }));
    b.property(QStringLiteral("LeftCol"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).LeftCol())); }),
               Let([view](GridObject &o, const vb::Variant &v) { view(o).setLeftCol(co::toLong(v)); }));
    b.property(QStringLiteral("BottomRow"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).BottomRow())); }));
    b.property(QStringLiteral("RightCol"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(int32_t(view(o).RightCol())); }));
    b.method(QStringLiteral("ShowCell"), DISPID_UNKNOWN, [view](GridObject &o, Args &a) {
        view(o).ShowCell(argInt(a, 0), argInt(a, 1));
        return vb::Variant();
    });
    b.property(QStringLiteral("ToolTipText"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).ToolTipText()); }),
               Let([view](GridObject &o, const vb::Variant &v) { view(o).setToolTipText(co::toString(v)); }));
    // Any arguments passed are ignored.
    b.method(QStringLiteral("EditCell"), DISPID_UNKNOWN, [view](GridObject &o, Args &) {
        view(o).EditCell();
        return vb::Variant();
    });
    b.property(QStringLiteral("EditText"), DISPID_UNKNOWN, Get([view](GridObject &o) { return vb::Variant(view(o).EditText()); }),
               Let([view](GridObject &o, const vb::Variant &v) { view(o).setEditText(co::toString(v)); }));
    automation::TypeInfo info = b.build();
    return info;
}

}  // namespace

// The object owns its model, and model_ points into own_, so model() works from the moment of
// construction.
GridObject::GridObject() : own_(std::make_unique<GridModel>()), model_(own_.get()) {}
GridObject::~GridObject() = default;

// The constructor's own model is destroyed here and model_ is pointed at `model`, which the caller
// keeps alive. This object never deletes it.
std::shared_ptr<GridObject> GridObject::of(GridModel &model)
{
    auto o = std::make_shared<GridObject>();
    o->own_.reset();
    o->model_ = &model;
    return o;
}

// Like of(GridModel&), but the window members also work, because view_ is set.
std::shared_ptr<GridObject> GridObject::of(GridView &view)
{
    auto o = of(view.model());
    o->view_ = &view;
    return o;
}

// Every scripted model member goes through here, so each one raises 91 when no model is set rather
// than dereferencing null.
GridModel &GridObject::model() const
{
    if (!model_) throw vb::Error(91, QStringLiteral("网格已不存在"));
    return *model_;
}

// Null when the object was not made from a view, which is what makes the view lambda raise 438.
GridView *GridObject::view() const { return view_.data(); }

std::shared_ptr<DataSource> GridObject::boundSource() const { return source_; }

void GridObject::setBoundSource(std::shared_ptr<DataSource> source)
{
    // Nothing unbinds: the grid keeps what it shows.
    source_ = std::move(source);
    // The grid is filled from the record set once, at assignment time. source_ is kept so that
    // reading DataSource returns the same object. Assigning nothing stores the empty pointer but
    // leaves the cells as they are.
    if (source_) model().bindRecordset(source_->recordset());
}

const automation::TypeInfo &GridObject::typeInfo() const
{
    // A function-local static, so the table is built on the first call only; C++ initialises it
    // once even when first calls come from several threads at the same time. Every GridObject then
    // shares this one table.
    static const automation::TypeInfo info = [] {
        automation::TypeInfo t = buildTypeInfo();
        return t;
    }();
    return info;
}

}  // namespace grid
