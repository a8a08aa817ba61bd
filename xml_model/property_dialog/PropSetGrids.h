#pragma once
// The two grids of the property dialog without their window: the field grid
// (one row per field of the current layer, one column per field attribute)
// and the layer grid (one row per layer attribute), their layout, the value
// lists of the attributes with named choices, and the procedures that fill
// the grids from the dialog's property set and write them back. The dialog
// window (F_PropSet) runs these procedures from its handlers; tests drive
// them directly on two grid models.
//
// Fields are addressed by their "F" element, never by name: a row keeps the
// position of its element among the layer's fields as its RowData, so names
// that start with a digit or repeat load and save their own element.
#include "platform/grid/GridModel.h"
#include "xml_model/PropertyTypes.h"
#include "xml_model/Tproperty.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace lxdom {

// The value lists of the field grid's columns with named choices.
enum class ValueList : int {
    None,
    Formattype,
    Parttype,
    Aligntype,
    PropertyType,
    ActiveXtype,
    SortOrder,
    CalculationType,
};

// The stored strings and captions of a list, value 0 first.
std::span<const VocabularyEntry> vocabularyOf(ValueList list);
// Stored string -> list value: the position of the first exact (case
// sensitive) match, 100 when none matches.
int32_t listValueOf(ValueList list, const QString &stored);
// List value -> stored string: the entry at that position, "无" for any
// other value.
QString storedStringOf(ValueList list, int32_t value);
// The grid's numbered list: "#0*1;0<tab>无格式|#1;1<tab>日期格式|...".
QString comboListOf(ValueList list);

// Plain lists of the layer grid's value cell.
QString TrueFalseList();   // "True|False"
QString GridViewNames();   // "QEBNormalView|...|QEBPropertyTreeView"
QString GridStyleNames();  // "QEBNormalStyle|QEBLightStyle|QEBColorStyle"

class PropSetGrids {
public:
    static constexpr int kFieldCols = 37;
    static constexpr int kLayerRows = 27;  // the header and layer attributes 1 to 26
    static constexpr int32_t kNotInList = 100;

    // One column of the field grid.
    struct FieldColumn {
        const char16_t *header;
        int width;             // twips
        int dataType;          // grid::DataType
        int32_t property;      // QEBFieldPropertytype; -1 for the display position
        const char16_t *toolTip;  // nullptr: none
        ValueList list;
    };
    static const FieldColumn &fieldColumn(int c);
    // One row of the layer grid (rows 1 to 26, layer attribute r).
    struct LayerRow {
        const char16_t *caption;
        const char16_t *toolTip;
    };
    static const LayerRow &layerRow(int r);

    // Rows of the layer grid whose value cell takes no typing in edit mode:
    // the ones rebuilt from the field grid, the field count and the colour
    // (set by its button).
    static bool isReadOnlyLayerRow(int r);
    // The plain list the layer grid's value cell offers on row r ("" none).
    static QString layerRowList(int r);
    // The tool tip the field grid shows over column c's header; nullopt where
    // it leaves the tool tip as it is (column 2, outside the columns).
    static std::optional<QString> fieldToolTip(int c);
    // The tool tip the layer grid shows over row r's caption; nullopt outside
    // rows 1 to 26.
    static std::optional<QString> layerToolTip(int r);

    PropSetGrids(grid::GridModel &fieldGrid, grid::GridModel &layerGrid, Tproperty &property);

    void InitFieldGrid();
    void InitLayerGrid();
    void InitComboLists();
    // Fills both grids from the property set's current layer. A display
    // order (IndexOrderstring) that names a field that is not there, or one
    // twice, stops the load: both grids are left without values (header
    // rows only) and false is returned; saving is refused until a load
    // succeeds.
    bool LoadGrids();
    // Writes both grids into the current layer; false at the first write
    // that fails (what was written stays) or after a failed load.
    bool SaveGrids();
    // Renumbers the display positions (column 2) in the grid's current
    // order and rebuilds the layer rows derived from the fields.
    void CollectLayerStrings();
    // Sorts the field grid's rows ascending by a column (numbers as numbers).
    void sortFieldRows(int col);

    // Whether the last LoadGrids filled the grids.
    bool loaded() const { return loaded_; }

    // The text SaveGrids writes from field row r, column c.
    QString saveText(int r, int c) const;

private:
    grid::GridModel &fields_;
    grid::GridModel &layer_;
    Tproperty &prop_;
    bool loaded_ = false;
};

}  // namespace lxdom
