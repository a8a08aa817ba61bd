/*
 * Gives the host's hierarchical grid and data-bound table two faces: late-bound automation objects
 * and the HostGrid interface. hostGridMembers registers the ten HostGrid reads by name for either
 * adapter, each forwarding to the virtual method, so a script and a C++ caller read the same
 * values. HierGridAdapter forwards every read to a GridModel it does not own. DataGridAdapter
 * builds its rows on first read from a GridModel bound to its data source's record set, with a
 * caption row on top. Each class's type info is built once, in a function-local static, and shared
 * by all its instances.
 */
#include "platform/grid/HostGridAdapters.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Error.h"

namespace grid {

using automation::Args;
using automation::DISPID_UNKNOWN;
namespace co = automation::coerce;

namespace {

// Raises 449 when argument i is absent, so a script call such as TextMatrix(1) fails before any
// grid is read; a present argument is coerced through toLong.
int requiredInt(const Args &a, size_t i)
{
    if (i >= a.size()) throw vb::Error(449, QStringLiteral("缺少参数"));
    return co::toLong(a[i]);
}

// The members every host grid answers by name (the HostGrid interface).
template <class T>
void hostGridMembers(automation::TypeInfoBuilder<T> &b)
{
    using Get = std::function<vb::Variant(T &)>;
    b.property(QStringLiteral("Rows"), DISPID_UNKNOWN, Get([](T &g) { return vb::Variant(int32_t(g.Rows())); }));
    b.property(QStringLiteral("Cols"), DISPID_UNKNOWN, Get([](T &g) { return vb::Variant(int32_t(g.Cols())); }));
    b.property(QStringLiteral("FixedRows"), DISPID_UNKNOWN, Get([](T &g) { return vb::Variant(int32_t(g.FixedRows())); }));
    b.property(QStringLiteral("FixedCols"), DISPID_UNKNOWN, Get([](T &g) { return vb::Variant(int32_t(g.FixedCols())); }));
    // Indexed reads take their arguments in order: TextMatrix is (row, column), and Cell below is
    // (setting, row, column).
    b.indexedProperty(QStringLiteral("TextMatrix"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return vb::Variant(g.TextMatrix(requiredInt(a, 0), requiredInt(a, 1))); });
    b.indexedProperty(QStringLiteral("ColWidth"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return vb::Variant(int32_t(g.ColWidth(requiredInt(a, 0)))); });
    b.indexedProperty(QStringLiteral("ColAlignment"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return vb::Variant(int32_t(g.ColAlignment(requiredInt(a, 0)))); });
    b.indexedProperty(QStringLiteral("ColIsVisible"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return vb::Variant(g.ColIsVisible(requiredInt(a, 0))); });
    b.indexedProperty(QStringLiteral("ColFormat"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return vb::Variant(g.ColFormat(requiredInt(a, 0))); });
    b.indexedProperty(QStringLiteral("Cell"), DISPID_UNKNOWN,
                      [](T &g, Args &a) { return g.Cell(requiredInt(a, 0), requiredInt(a, 1), requiredInt(a, 2)); });
}

// `Columns` and its items, as a host reads a data grid's columns.
class ColumnObject : public automation::Dispatchable {
public:
    // The column is taken by value, so the object shows the column as it was when Item was called.
    explicit ColumnObject(DataGridColumn c) : c_(std::move(c)) {}
    const automation::TypeInfo &typeInfo() const override
    {
        static const automation::TypeInfo info = [] {
            automation::TypeInfoBuilder<ColumnObject> b(QStringLiteral("Column"));
            using Get = std::function<vb::Variant(ColumnObject &)>;
            b.property(QStringLiteral("DataField"), DISPID_UNKNOWN, Get([](ColumnObject &o) { return vb::Variant(o.c_.DataField); }));
            // Width is stored as int twips but handed to scripts as a float.
            b.property(QStringLiteral("Width"), DISPID_UNKNOWN, Get([](ColumnObject &o) { return vb::Variant(float(o.c_.Width)); }));
            b.property(QStringLiteral("Caption"), DISPID_UNKNOWN, Get([](ColumnObject &o) { return vb::Variant(o.c_.Caption); }));
            b.property(QStringLiteral("Visible"), DISPID_UNKNOWN, Get([](ColumnObject &o) { return vb::Variant(o.c_.Visible); }));
            b.property(QStringLiteral("Alignment"), DISPID_UNKNOWN,
                       Get([](ColumnObject &o) { return vb::Variant(int32_t(o.c_.Alignment)); }));
            return b.build();
        }();
        return info;
    }

private:
    DataGridColumn c_;
};

class ColumnsObject : public automation::Dispatchable {
public:
    explicit ColumnsObject(std::vector<DataGridColumn> cols) : cols_(std::move(cols)) {}
    const automation::TypeInfo &typeInfo() const override
    {
        static const automation::TypeInfo info = [] {
            automation::TypeInfoBuilder<ColumnsObject> b(QStringLiteral("Columns"));
            using Get = std::function<vb::Variant(ColumnsObject &)>;
            b.property(QStringLiteral("Count"), DISPID_UNKNOWN,
                       Get([](ColumnsObject &o) { return vb::Variant(int32_t(o.cols_.size())); }));
            // Item takes a zero-based index: with three columns Item(0) to Item(2) are valid and
            // Item(3) or Item(-1) raises 9.
            b.method(QStringLiteral("Item"), 0, [](ColumnsObject &o, Args &a) {
                const int j = requiredInt(a, 0);
                if (j < 0 || size_t(j) >= o.cols_.size()) throw vb::Error(9, QStringLiteral("下标越界"));
                // Every Item call makes a new column object rather than returning a shared one.
                return vb::Variant(vb::ObjectRef(std::make_shared<ColumnObject>(o.cols_[size_t(j)])));
            });
            return b.build();
        }();
        return info;
    }

private:
    std::vector<DataGridColumn> cols_;
};

}  // namespace

// ---- the hierarchical grid ----

const QString HierGridAdapter::kTypeName = QStringLiteral("MSHFlexGrid");

// model_ is a QPointer, so it turns null when the model is destroyed, and model() then raises 91
// instead of reading freed memory.
HierGridAdapter::HierGridAdapter(GridModel &model) : model_(&model) {}

GridModel &HierGridAdapter::model() const
{
    if (!model_) throw vb::Error(91, QStringLiteral("网格已不存在"));
    return *model_;
}

int HierGridAdapter::Rows() const { return model().Rows(); }
int HierGridAdapter::Cols() const { return model().Cols(); }
int HierGridAdapter::FixedRows() const { return model().FixedRows(); }
int HierGridAdapter::FixedCols() const { return model().FixedCols(); }
QString HierGridAdapter::TextMatrix(int r, int c) const { return model().TextMatrix(r, c); }
int HierGridAdapter::ColWidth(int c) const { return model().ColWidth(c); }
int HierGridAdapter::ColAlignment(int c) const { return model().ColAlignment(c); }
bool HierGridAdapter::ColIsVisible(int c) const { return model().ColIsVisible(c); }
QString HierGridAdapter::ColFormat(int c) const { return model().ColFormat(c); }
vb::Variant HierGridAdapter::Cell(int setting, int r, int c) const { return model().Cell(setting, r, c); }

const automation::TypeInfo &HierGridAdapter::typeInfo() const
{
    // Built on the first call and shared by every HierGridAdapter; only the generic HostGrid
    // members are registered.
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<HierGridAdapter> b(kTypeName);
        hostGridMembers(b);
        return b.build();
    }();
    return info;
}

// ---- the data-bound table ----

const QString DataGridAdapter::kTypeName = QStringLiteral("DataGrid");

DataGridAdapter::DataGridAdapter(std::shared_ptr<DataSource> source, std::vector<DataGridColumn> columns,
                                 OleColor backColor)
    : source_(std::move(source)), columns_(std::move(columns)), backColor_(backColor)
{
}

DataGridAdapter::~DataGridAdapter() = default;

// Maps the table's codes to the grid's: 0 left, 1 right, 2 centre, 3 general; any other code gives
// -1 so the caller can keep its own value.
int DataGridAdapter::flexAlignment(int a)
{
    switch (a) {
    case 0: return LeftCenter;
    case 1: return RightCenter;
    case 2: return CenterCenter;
    case 3: return General;
    default: return -1;
    }
}

// Built on the first call and kept in the mutable records_, so later reads reuse the same model;
// with no source it stays an empty model.
const GridModel &DataGridAdapter::records() const
{
    if (!records_) {
        auto m = std::make_unique<GridModel>();
        if (source_) m->bindRecordset(source_->recordset());
        records_ = std::move(m);
    }
    return *records_;
}

const DataGridColumn &DataGridAdapter::column(int c) const
{
    if (c < 0 || size_t(c) >= columns_.size()) throw vb::Error(381, QStringLiteral("行号或列号无效"));
    return columns_[size_t(c)];
}

// Row r of the table is read from row r of the bound model; the max keeps at least the caption row
// when the model has no rows.
int DataGridAdapter::Rows() const { return std::max(1, records().Rows()); }
// The column count is the table's columns, not the record set's fields; a field no column names is
// never shown.
int DataGridAdapter::Cols() const { return int(columns_.size()); }

QString DataGridAdapter::TextMatrix(int r, int c) const
{
    const DataGridColumn &col = column(c);
    // The column is checked before the row; both failures raise 381.
    if (r < 0 || r >= Rows()) throw vb::Error(381, QStringLiteral("行号或列号无效"));
    // Row 0 is the header: it shows the caption and never touches the record set.
    if (r == 0) return col.Caption;
    const GridModel &m = records();
    // An empty DataField, or a field ColIndex cannot find (a negative index), gives an empty cell
    // rather than an error.
    const int field = col.DataField.isEmpty() ? -1 : m.ColIndex(col.DataField);
    return field < 0 ? QString() : m.TextMatrix(r, field);
}

int DataGridAdapter::ColWidth(int c) const { return column(c).Width; }

int DataGridAdapter::ColAlignment(int c) const
{
    const int a = flexAlignment(column(c).Alignment);
    // A code flexAlignment does not know, for example 5, gives -1 and falls back to General.
    return a < 0 ? int(General) : a;
}

bool DataGridAdapter::ColIsVisible(int c) const { return column(c).Visible; }
QString DataGridAdapter::ColFormat(int c) const
{
    // Called only for its range check, so a bad column raises 381 here as in the other column
    // reads.
    column(c);
    return QString();
}

vb::Variant DataGridAdapter::Cell(int setting, int r, int c) const
{
    // Only the text setting is answered; any other setting raises 380, while the value comes from
    // TextMatrix with its row and column checks.
    if (setting != CpText) throw vb::Error(380, QStringLiteral("属性值无效"));
    return TextMatrix(r, c);
}

const automation::TypeInfo &DataGridAdapter::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<DataGridAdapter> b(kTypeName);
        hostGridMembers(b);
        using Get = std::function<vb::Variant(DataGridAdapter &)>;
        b.property(QStringLiteral("DataSource"), DISPID_UNKNOWN,
                   Get([](DataGridAdapter &g) { return vb::Variant(vb::ObjectRef(g.dataSource())); }));
        b.property(QStringLiteral("BackColor"), DISPID_UNKNOWN,
                   Get([](DataGridAdapter &g) { return vb::Variant(int32_t(g.BackColor())); }));
        // Each read of Columns copies the column list into a new collection, so changes to one
        // collection never reach the adapter.
        b.property(QStringLiteral("Columns"), DISPID_UNKNOWN, Get([](DataGridAdapter &g) {
                       return vb::Variant(vb::ObjectRef(std::make_shared<ColumnsObject>(g.columns())));
                   }));
        return b.build();
    }();
    return info;
}

}  // namespace grid
