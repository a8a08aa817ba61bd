#pragma once
// Inner storage of GridModel, shared by the model, the sort and the grid file.
// Not part of the layer's interface.
#include "platform/grid/GridModel.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace grid {

constexpr int kDefaultRowHeight = 300;   // twips (20 pixels)
constexpr int kDefaultColWidth = 960;    // twips (64 pixels)
constexpr int kNoAlignment = -1;

// What only some cells carry: the data slot and formatting of their own.
struct CellExtra {
    vb::Variant data;
    bool hasBack = false, hasFore = false, hasFont = false;
    OleColor back = 0, fore = 0;
    CellFont font;
    int alignment = kNoAlignment;
    CellBorders borders;

    bool hasFormat() const { return hasBack || hasFore || hasFont || alignment != kNoAlignment || borders != CellBorders{}; }
    bool isBlank() const { return data.isEmpty() && !hasFormat(); }
    void clearFormat()
    {
        hasBack = hasFore = hasFont = false;
        back = fore = 0;
        font = CellFont{};
        alignment = kNoAlignment;
        borders = CellBorders{};
    }
};

// A cell's extra part, shared: cells that carry the same extra part (a whole
// table in one font, a bill's lines made from one pattern line, a model and
// the print layer's copy of it) point to one record, which never changes
// while it is shared. A change makes a new record (ExtraEdit in the model).
// Never blank: a cell without an extra part holds none.
class ExtraRef {
public:
    ExtraRef() = default;
    explicit ExtraRef(CellExtra value) : p_(new Node(std::move(value))) {}
    ExtraRef(const ExtraRef &o) noexcept : p_(o.p_) { retain(); }
    ExtraRef(ExtraRef &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ExtraRef &operator=(const ExtraRef &o) noexcept
    {
        if (p_ != o.p_) {
            o.retain();
            release();
            p_ = o.p_;
        }
        return *this;
    }
    ExtraRef &operator=(ExtraRef &&o) noexcept
    {
        if (this != &o) {
            release();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~ExtraRef() { release(); }

    const CellExtra *get() const { return p_ ? &p_->value : nullptr; }
    const CellExtra &operator*() const { return p_->value; }
    const CellExtra *operator->() const { return &p_->value; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset()
    {
        release();
        p_ = nullptr;
    }

private:
    struct Node {
        explicit Node(CellExtra v) : value(std::move(v)) {}
        std::atomic<uint32_t> refs{1};
        const CellExtra value;
    };
    void retain() const
    {
        if (p_) p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
    }
    Node *p_ = nullptr;
};

struct CellRec {
    QString text;
    ExtraRef x;
};

struct RowRec {
    std::vector<CellRec> cells;
    int height = -1;  // -1: the default height
    bool hidden = false;
    bool mergeRow = false;
    bool subtotal = false;
    bool collapsed = false;
    int level = 0;
    vb::Variant data;
};

struct ColRec {
    int width = -1;  // -1: the default width
    bool hidden = false;
    bool mergeCol = false;
    QString key;
    vb::Variant data;
    QString format;
    int alignment = General;
    int fixedAlignment = -1;
    int sort = SortNone;
    int dataType = DTEmpty;
    QString comboList;
    // The combo list parsed once, for as long as comboList is what it was
    // parsed from.
    mutable std::shared_ptr<const ComboList> parsedCombo;
    mutable QString parsedFrom;
    const ComboList &combo() const
    {
        if (!parsedCombo || parsedFrom != comboList) {
            parsedCombo = std::make_shared<const ComboList>(ComboList::parse(comboList));
            parsedFrom = comboList;
        }
        return *parsedCombo;
    }
};

// Merged ranges found so far, so that a pass over the cells computes each
// range once. Every change that can move a range (texts, merge flags, the
// merge setting, rows, columns, fixed counts) bumps the generation, which
// forgets them all at once. Each cell keeps the generation and index of the
// range it lies in, in one array row by row (`stride` cells a row, at least
// the grid's columns; rows only down to the lowest range kept), so a pass
// over the cells reads it in order. Only ranges of more than one cell are
// kept: a lone cell is found at once.
struct MergeCache {
    struct Span {
        int r1, c1, r2, c2;
    };
    uint32_t generation = 1;
    std::vector<Span> spans;
    size_t stride = 0;
    std::vector<std::pair<uint32_t, int32_t>> cells;

    void invalidate()
    {
        spans.clear();
        if (++generation == 0) {  // after four thousand million changes: start afresh
            cells.clear();
            stride = 0;
            generation = 1;
        }
    }
    const Span *find(int r, int c) const
    {
        const size_t at = size_t(r) * stride + size_t(c);
        if (size_t(c) >= stride || at >= cells.size()) return nullptr;
        const auto &e = cells[at];
        return e.first == generation ? &spans[size_t(e.second)] : nullptr;
    }
    void add(const Span &s, int cols)
    {
        if (stride < size_t(cols)) {
            // Columns came since the last range was kept (so every entry is
            // of an older generation): laid out afresh, at least twice as
            // wide, so columns added one by one lay it out a few times only.
            stride = std::max(size_t(cols), stride * 2);
            cells.clear();
        }
        const size_t need = (size_t(s.r2) + 1) * stride;
        if (cells.size() < need) cells.resize(std::max(need, cells.size() + cells.size() / 2), {0u, 0});
        const auto index = int32_t(spans.size());
        spans.push_back(s);
        for (int r = s.r1; r <= s.r2; ++r)
            for (int c = s.c1; c <= s.c2; ++c) cells[size_t(r) * stride + size_t(c)] = {generation, index};
    }
};

struct GridData {
    std::vector<RowRec> rows;
    std::vector<ColRec> cols;
    int fixedRows = 1, fixedCols = 1;
    int row = 1, col = 1, rowSel = 1, colSel = 1;
    QString comboList;  // current cell's editor list
    int fillStyle = 0;
    int mergeCells = MergeNever;
    int rowHeightMin = 0, rowHeightMax = 0;

    OleColor backColor = automation::systemColorRef(automation::syscolor::Window);
    OleColor foreColor = automation::systemColorRef(automation::syscolor::WindowText);
    OleColor backColorFixed = automation::systemColorRef(automation::syscolor::ButtonFace);
    OleColor foreColorFixed = automation::systemColorRef(automation::syscolor::ButtonText);
    OleColor backColorSel = automation::systemColorRef(automation::syscolor::Highlight);
    OleColor foreColorSel = automation::systemColorRef(automation::syscolor::HighlightText);
    OleColor backColorBkg = automation::systemColorRef(automation::syscolor::AppWorkspace);
    OleColor gridColor = automation::RGB(192, 192, 192);
    OleColor gridColorFixed = automation::RGB(128, 128, 128);
    OleColor sheetBorder = automation::systemColorRef(automation::syscolor::WindowFrame);
    int gridLines = GridFlat;
    int gridLinesFixed = GridInset;
    int borderStyle = 1;
    bool wordWrap = false;
    bool autoResize = true;
    int autoSizeMode = AutoSizeColWidth;
    int explorerBar = ExNone;
    int selectionMode = SelFree;
    int allowUserResizing = ResizeNone;
    int outlineBar = 0;
    int outlineCol = 0;
    int editable = EditNone;
    int highLight = 1;
    int scrollBars = 3;
    CellFont font;
    int width = 4800;

    // Not content: the drawing switch and its pending notification, the
    // measurer, and the geometry caches.
    int redraw = 1;
    bool pending = false;
    TextMeasurerRef measurer;
    // outlineDirty: rows came, went, moved or changed their outline;
    // rowsDirty: row sizes changed (or the outline did).
    mutable bool outlineDirty = true, rowsDirty = true, colsDirty = true;
    mutable std::vector<int> rowTops;        // rows + 1 prefix sums
    mutable std::vector<int> colLefts;       // cols + 1 prefix sums
    mutable std::vector<char> collapsedOut;  // rows hidden by a collapsed node
    mutable MergeCache merges;

    int rowCount() const { return int(rows.size()); }
    int colCount() const { return int(cols.size()); }
    void ensureOutline() const;
    void ensureRowGeometry() const;
    void ensureColGeometry() const;
    int rowHeightOf(int r) const;
    int colWidthOf(int c) const;
};

// Sorts rows first..last (inclusive) by the key columns (each with its code).
void sortRows(GridData &d, int first, int last, const std::vector<std::pair<int, int>> &keys);

}  // namespace grid
