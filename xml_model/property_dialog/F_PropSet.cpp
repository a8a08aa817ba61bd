/*
 * Builds the property dialog's window in code: a toolbar, a banner, a layer list, a tab strip, two
 * overlapping grids and a hidden colour button, and routes each control's signals through
 * forms::guard into its handler. ShowSet loads the window, fills the layer list from the property
 * set and shows it modally. Choosing a layer loads both grids through PropSetGrids and sets which
 * commands are enabled. Edit, save and undo switch both grids between EditNone and EditKbdMouse,
 * and the Save button's enabled state marks edit mode, which the exit command reads. Form_Unload
 * also saves when both grids are editable. A factory registered during static initialisation gives
 * each dialog object one window, made on first use.
 */
#include "xml_model/property_dialog/F_PropSet.h"

#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/TabStrip.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/ImageToolbar.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "xml_model/property_dialog/PropSetGrids.h"
#include "xml_model/property_dialog/PropSetPictures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>

namespace lxdom {

namespace {

// Keys that MainTab_Click compares with MainTab->SelectedKey(); Form_Load selects kFieldTab while
// the tab's signals are blocked.
const QString kFieldTab = QStringLiteral("keyFieldpropertyset");
const QString kLayerTab = QStringLiteral("keyLayerpropertyset");
const QString kTitle = QStringLiteral("属性设置");

// Client area as designed, and the smallest the window may become.
constexpr int32_t kDesignWidth = 10680;
// All sizes are in twips; Form_Resize moves the tab and grids by the change from the last recorded
// size, starting from this design size.
constexpr int32_t kDesignHeight = 6600;
// Form_Resize sets the window back up to these whenever it becomes smaller.
constexpr int32_t kMinWidth = 1080;
constexpr int32_t kMinHeight = 2880;

// The "..." button covers the value cell from this far into it.
constexpr int32_t kColourButtonOffset = 3200;

// One toolbar entry; `image` is the picture number passed to addButton.
struct ButtonSpec {
    const char16_t *key;  // nullptr: a separator
    const char16_t *toolTip;
    int image;
};
// The toolbar in left-to-right order; the constructor adds a separator for each null key,
// Form_Load enables every entry that is not a separator, and TbHead_ButtonClick dispatches on
// these keys.
constexpr ButtonSpec kButtons[] = {
    {u"keyReread", u"重新读入", 1},
    {nullptr, nullptr, 0},
    {u"keyEdit", u"编辑", 2},
    {u"keySave", u"保存", 3},
    {u"keyUndo", u"取消", 4},
    {nullptr, nullptr, 0},
    {u"keySort", u"排序", 5},
    {u"keyOrder", u"顺序", 6},
    {nullptr, nullptr, 0},
    {u"keyFieldlocked", u"设置字段锁定信息", 7},
    {nullptr, nullptr, 0},
    {u"keyExit", u"退出", 8},
};

// The banner's settings saved with the window; ShowSet replaces its caption
// and picture.
automation::PropertyBag bannerBag()
{
    // The banner starts from these properties through the form data; ShowSet then sets its caption
    // to kTitle and its picture to the window's icon.
    automation::PropertyBag bag;
    auto font = std::make_shared<automation::Font>(QStringLiteral("宋体"), 12, true);
    font->setCharset(134);
    bag.WriteProperty(QStringLiteral("BorderStyle"), vb::Variant(int16_t(1)));
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(QStringLiteral("QEBMenuInfo")));
    bag.WriteProperty(QStringLiteral("Font"), vb::Variant(vb::ObjectRef(font)));
    bag.WriteProperty(QStringLiteral("ForeColor"), vb::Variant(int32_t(0x8000000E)));
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(QStringLiteral("QEBMenuInfo")));
    bag.WriteProperty(QStringLiteral("Picture"), vb::Variant(vb::ObjectRef(propSetBannerPicture())));
    bag.WriteProperty(QStringLiteral("HeightType"), vb::Variant(int32_t(1)));
    return bag;
}

// The colour dialog starts from the cell's colour when it holds a whole
// number (a system colour is shown as the colour it stands for), else from
// white.
automation::OleColor initialColour(const QString &cell)
{
    // Only one to ten digits pass, with an optional minus and surrounding blanks, so toLongLong
    // below cannot overflow; "12px", "0xFF" or an empty cell give white.
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d{1,10}\\s*$"));
    if (!whole.match(cell).hasMatch())
        return 0xFFFFFF;
    bool ok = false;
    const qlonglong v = cell.trimmed().toLongLong(&ok);
    // Keeps values from INT32_MIN to UINT32_MAX; a negative one is taken as its 32-bit pattern,
    // e.g. -1 becomes 0xFFFFFFFF, while 9999999999 gives white.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return 0xFFFFFF;
    // The value goes through QColor so that a stored system colour is replaced by its actual
    // colour; a value that yields no valid QColor also gives white.
    const QColor c = automation::toQColor(automation::OleColor(uint32_t(v)));
    return c.isValid() ? automation::fromQColor(c) : automation::OleColor(0xFFFFFF);
}

}  // namespace

F_PropSet::F_PropSet(QWidget *parent) : forms::Form(QStringLiteral("F_PropSet"), parent)
{
    setCaption(kTitle);
    setIcon(propSetWindowIcon());
    setWindowIcon(propSetWindowIcon()->icon());
    Move(0, 0, kDesignWidth, kDesignHeight);

    const auto pictures = propSetButtonPictures();
    // The eight enabled pictures get these keys (the sixth and seventh none), then the drag cursor
    // goes under "Cur", which GridSub_MouseMove fetches by that key.
    static const char16_t *const keys[] = {u"ref", u"edit", u"save", u"undo", u"sort", nullptr, nullptr, u"exit"};
    for (size_t i = 0; i < 8; ++i)
        ImgLstEnb.Add(pictures.enabled[i], keys[i] ? QString::fromUtf16(keys[i]) : QString());
    ImgLstEnb.Add(pictures.dragCursor, QStringLiteral("Cur"));
    for (size_t i = 0; i < 8; ++i) ImgLstDsb.Add(pictures.disabled[i]);

    TbHead = new toolbar::ImageToolbar(QStringLiteral("TbHead"), this);
    TbHead->setImageList(&ImgLstEnb);
    TbHead->setDisabledImageList(&ImgLstDsb);
    for (const ButtonSpec &b : kButtons) {
        if (b.key)
            TbHead->addButton(QString::fromUtf16(b.key), QString::fromUtf16(b.toolTip), b.image);
        else
            TbHead->addSeparator();
    }
    // The toolbar takes the top 600 twips; the banner starts right below it.
    forms::setTwipsGeometry(TbHead, 0, 0, kDesignWidth, 600);

    // The banner is a hosted control: its saved properties are put into the form data under
    // "MIHead" before host() creates it.
    automation::FormData data;
    data.setFormName(objectName());
    data.setControl(QStringLiteral("MIHead"), QString::fromLatin1(QEBMenuInfo::kTypeName), bannerBag());
    setFormData(std::move(data));
    MIHead = host(QStringLiteral("MIHead"), new QEBMenuInfo, QString::fromLatin1(QEBMenuInfo::kTypeName));
    // Vertical layout: toolbar 0–600, banner 600–1005, layer list 1035–1335, tab 1395–6570, grids
    // 1875–6585.
    MIHead->Move(0, 600, kDesignWidth, 405);

    TopComb = new forms::ComboBox(QStringLiteral("TopComb"), this);
    TopComb->setEditable(false);
    TopComb->Move(0, 1035, kDesignWidth, 300);

    MainTab = new forms::TabStrip(QStringLiteral("MainTab"), this);
    MainTab->Move(0, 1395, kDesignWidth, 5175);
    MainTab->addTab(kFieldTab, QStringLiteral("字段属性详细设置"), QStringLiteral("字段属性详细设置"));
    MainTab->addTab(kLayerTab, QStringLiteral("表属性详细设置"), QStringLiteral("表属性详细设置"));

    GridMain = new grid::GridView(this);
    GridMain->setObjectName(QStringLiteral("GridMain"));
    // Both grids fill nearly the same rectangle inside the tab; Form_Load and MainTab_Click choose
    // the visible one by raising it.
    forms::setTwipsGeometry(GridMain, 0, 1875, kDesignWidth, 4710);
    GridSub = new grid::GridView(this);
    GridSub->setObjectName(QStringLiteral("GridSub"));
    forms::setTwipsGeometry(GridSub, 15, 1875, kDesignWidth, 4710);

    // Stays hidden until GridMain_AfterRowColChange places it over the back-colour row in edit
    // mode.
    Command1 = new forms::CommandButton(QStringLiteral("Command1"), this);
    Command1->setCaption(QStringLiteral("..."));
    Command1->Move(0, 0, 465, 375);
    Command1->setVisible(false);

    // Made before the signals are connected, since every handler below reaches the grids through
    // grids_.
    grids_ = std::make_unique<PropSetGrids>(GridSub->model(), GridMain->model(), PropertySet);

    connect(TopComb, &forms::ComboBox::Click, this, forms::guarded([this] { TopComb_Click(); }));
    connect(TbHead, &toolbar::ImageToolbar::ButtonClick, this,
            forms::guarded([this](const QString &key) { TbHead_ButtonClick(key); }));
    connect(MainTab, &forms::TabStrip::Click, this, forms::guarded([this] { MainTab_Click(); }));
    connect(GridMain, &grid::GridView::AfterRowColChange, this,
            forms::guarded([this] { GridMain_AfterRowColChange(); }));
    // BeforeEdit hands out `cancel` by reference, so the guard runs inline, letting the handler
    // set it before the grid reads it.
    connect(GridMain, &grid::GridView::BeforeEdit, this,
            [this](int row, int, bool &cancel) { forms::guard([&] { GridMain_BeforeEdit(row, cancel); }); });
    connect(Command1, &QPushButton::clicked, this, forms::guarded([this] { Command1_Click(); }));
    connect(GridSub, &grid::GridView::MouseMove, this, [this](int16_t button, int16_t, float x, float y) {
        forms::guard([&] { GridSub_MouseMove(button, x, y); });
    });
    connect(GridSub, &grid::GridView::AfterRowMove, this,
            [this](int from, int to) { forms::guard([&] { GridSub_AfterRowMove(from, to); }); });
    connect(GridMain, &grid::GridView::MouseMove, this,
            [this](int16_t, int16_t, float x, float y) { forms::guard([&] { GridMain_MouseMove(x, y); }); });
}

// Defined here, where PropSetGrids is a complete type, as unique_ptr's deleter requires.
F_PropSet::~F_PropSet() = default;

// Load() comes first, so when it loads the window, Form_Load's reset of both grids to EditNone
// happens before the mode set here, not after it.
void F_PropSet::setGridMainEditable(int32_t mode)
{
    Load();
    GridMain->model().setEditable(mode);
}

void F_PropSet::setGridSubEditable(int32_t mode)
{
    Load();
    GridSub->model().setEditable(mode);
}

void F_PropSet::ShowSet(msxml::Document &vPropertyDom, const QString &vLayerLockstring,
                        enmLockbyuser vFieldLockbyuser, const QString &vPropertySavepath)
{
    // These fields outlive Unload and are read again by Form_Load and the lock checks on the next
    // show.
    savePath_ = vPropertySavepath;
    PropertySet.setDom(vPropertyDom);
    layerLock_ = vLayerLockstring;
    lockByUser_ = vFieldLockbyuser;

    Load();
    setCaption(QStringLiteral("属性设置——") + QStringLiteral("窗体为：") + PropertySet.FormName() +
               QStringLiteral("，控件为：") + PropertySet.OcxName() + QStringLiteral("，参数为：") +
               PropertySet.ActionString());
    if (auto *banner = MIHead->as<QEBMenuInfo>()) {
        banner->setCaption(kTitle);
        banner->setPicture(Icon());
    }

    // Counts layers by trying the indices "0", "1", … in turn; the first index that fails ends the
    // count, so layers after a gap are not listed.
    int32_t count = 0;
    while (PropertySet.SetLayer(QString::number(count), ByIndex)) ++count;
    if (count == 0) {
        forms::MsgBox(QStringLiteral("文件中不存在任何表的属性设置！") + QStringLiteral("\r\n") +
                          QStringLiteral("请重新读入文件。"),
                      forms::vbInformation + forms::vbOKOnly, forms::defaultMessageTitle(), this);
        Unload();
        return;
    }
    {
        // The list is filled with signals blocked and left at -1, so setListIndex(0) below is a
        // real change and loads layer 0 through TopComb_Click.
        const QSignalBlocker quiet(TopComb);
        TopComb->Clear();
        for (int32_t i = 0; i < count; ++i) {
            PropertySet.SetLayer(QString::number(i), ByIndex);
            TopComb->AddItem(PropertySet.LayerName());
        }
        TopComb->setListIndex(-1);
    }
    TopComb->setListIndex(0);
    // The modal show happens only if the window is still loaded after the first layer was loaded.
    if (isLoaded())
        ShowModal();
}

void F_PropSet::Form_Load()
{
    // Baseline for Form_Resize, which moves controls by the change from this size.
    lastWidth_ = Width();
    lastHeight_ = Height();
    // A loaded window starts as designed: browse mode, every command
    // enabled, the field tab in front.
    GridSub->model().setEditable(grid::EditNone);
    GridMain->model().setEditable(grid::EditNone);
    // Highlight 2 is the resting state; GridSub_MouseMove sets 0 when a drag starts and
    // GridSub_AfterRowMove sets 2 again.
    GridSub->model().setHighLight(2);
    for (int i = 1; i <= TbHead->ButtonCount(); ++i)
        if (!TbHead->isSeparator(i)) TbHead->setButtonEnabled(TbHead->buttonKey(i), true);
    TopComb->setEnabled(true);
    Command1->setVisible(false);
    {
        const QSignalBlocker quiet(MainTab);
        MainTab->setSelectedKey(kFieldTab);
    }
    GridMain->raise();
    GridSub->raise();
    GridSub->setToolTipText(QString());
    GridMain->setToolTipText(QString());

    grids_->InitFieldGrid();
    grids_->InitLayerGrid();
    grids_->InitComboLists();
    // The field-lock command is enabled only when the caller passed isAdminUser.
    TbHead->setButtonEnabled(QStringLiteral("keyFieldlocked"), lockByUser_ == isAdminUser);
}

// layerLock_ is a "|"-separated list of layer names; the current one is locked when it equals an
// item after both are trimmed, e.g. "A| B" locks "B" but not "b".
bool F_PropSet::layerLocked() const
{
    if (layerLock_.isEmpty())
        return false;
    const QString name = vb::Trim(TopComb->Text());
    const QStringList items = vb::Split(layerLock_, QStringLiteral("|"));
    for (const QString &item : items)
        if (vb::Trim(item) == name)
            return true;
    return false;
}

void F_PropSet::TopComb_Click()
{
    PropertySet.SetLayer(TopComb->Text(), ByName);
    loadCurrentLayer();
}

// Loads the current layer and sets the commands that depend on it: a layer
// that did not load offers no editing, and a locked one cannot be written,
// so neither grid edits it and there is nothing to save or undo.
void F_PropSet::loadCurrentLayer()
{
    // The lock is checked again on each load, because the list entry may have changed since the
    // last one.
    const bool ok = grids_->LoadGrids();
    locked_ = layerLocked();
    TbHead->setButtonEnabled(QStringLiteral("keyEdit"), ok && !locked_);
    if (!ok || locked_) {
        Command1->setVisible(false);
        GridSub->model().setEditable(grid::EditNone);
        GridMain->model().setEditable(grid::EditNone);
        TbHead->setButtonEnabled(QStringLiteral("keySave"), false);
        TbHead->setButtonEnabled(QStringLiteral("keyUndo"), false);
        TopComb->setEnabled(true);
    }
}

// Edit mode: Save and Undo take over from Edit, and the layer list is disabled so the layer cannot
// change while grids hold unsaved edits.
void F_PropSet::enterEdit()
{
    TbHead->setButtonEnabled(QStringLiteral("keyEdit"), false);
    TbHead->setButtonEnabled(QStringLiteral("keySave"), true);
    TbHead->setButtonEnabled(QStringLiteral("keyUndo"), true);
    TopComb->setEnabled(false);
    GridSub->model().setEditable(grid::EditKbdMouse);
    GridMain->model().setEditable(grid::EditKbdMouse);
}

// Grid editability is left as it is; each caller sets EditNone itself after saving or reloading.
void F_PropSet::leaveEdit()
{
    Command1->setVisible(false);
    TopComb->setEnabled(true);
    TbHead->setButtonEnabled(QStringLiteral("keyEdit"), true);
    TbHead->setButtonEnabled(QStringLiteral("keySave"), false);
    TbHead->setButtonEnabled(QStringLiteral("keyUndo"), false);
}

void F_PropSet::TbHead_ButtonClick(const QString &key)
{
    // Reread keeps the edit mode: loadCurrentLayer enables Edit for any loaded, unlocked layer, so
    // Edit is disabled again when the grids were being edited.
    if (key == QLatin1String("keyReread")) {
        const bool editing = GridSub->model().Editable() != grid::EditNone;
        loadCurrentLayer();
        if (grids_->loaded() && !locked_ && editing)
            TbHead->setButtonEnabled(QStringLiteral("keyEdit"), false);
    } else if (key == QLatin1String("keyEdit")) {
        enterEdit();
    } else if (key == QLatin1String("keySave")) {
        // Open cell edits are finished so SaveGrids sees them; SaveGrids runs while both grids are
        // still editable and only then are they set to EditNone.
        GridSub->FinishEditing();
        GridMain->FinishEditing();
        leaveEdit();
        grids_->SaveGrids();
        GridSub->model().setEditable(grid::EditNone);
        GridMain->model().setEditable(grid::EditNone);
    } else if (key == QLatin1String("keyUndo")) {
        // Undo finishes the open edits with true and then reloads the layer, so the grids show the
        // document's values again.
        GridSub->FinishEditing(true);
        GridMain->FinishEditing(true);
        leaveEdit();
        loadCurrentLayer();
        GridSub->model().setEditable(grid::EditNone);
        GridMain->model().setEditable(grid::EditNone);
    } else if (key == QLatin1String("keySort")) {
        grids_->sortFieldRows(1);
    } else if (key == QLatin1String("keyOrder")) {
        grids_->sortFieldRows(2);
    } else if (key == QLatin1String("keyExit")) {
        // An enabled Save means edit mode. Cancel keeps the window open; No sets
        // exitWithoutSaving_ so Form_Unload skips its own save, and the flag is cleared after
        // Unload so later unloads save again.
        if (TbHead->buttonEnabled(QStringLiteral("keySave"))) {
            GridSub->FinishEditing();
            GridMain->FinishEditing();
            const int32_t answer =
                forms::MsgBox(QStringLiteral("是否保存当前表的属性设置信息？"),
                              forms::vbYesNoCancel + forms::vbInformation + forms::vbDefaultButton1,
                              forms::defaultMessageTitle(), this);
            if (answer == forms::vbCancel)
                return;
            if (answer == forms::vbYes)
                grids_->SaveGrids();
            else
                exitWithoutSaving_ = true;
        }
        Unload();
        exitWithoutSaving_ = false;
    }
    // "keyFieldlocked" has no command.
}

void F_PropSet::MainTab_Click()
{
    // Runs the row-change handler first, which hides the colour button and shows it again only for
    // GridMain's back-colour row in edit mode.
    GridMain_AfterRowColChange();
    const QString key = MainTab->SelectedKey();
    if (key == kFieldTab) {
        GridSub->raise();
    } else if (key == kLayerTab) {
        // The layer grid's strings are collected before that grid is brought to the front.
        grids_->CollectLayerStrings();
        GridMain->raise();
    }
}

void F_PropSet::GridMain_AfterRowColChange()
{
    Command1->setVisible(false);
    grid::GridModel &m = GridMain->model();
    if (m.Editable() == grid::EditNone)
        return;
    const int row = m.Row();
    // The button covers the value cell from kColourButtonOffset onward: a cell 100 twips from the
    // grid's left edge and 4000 wide gives a button at grid left + 3300, 800 wide; a cell narrower
    // than 3200 gives width 0.
    if (row == l_BackColor) {
        const int32_t left = GridMain->CellLeft();
        const int32_t top = GridMain->CellTop();
        const int32_t width = GridMain->CellWidth();
        const int32_t height = GridMain->CellHeight();
        Command1->Move(forms::twipsLeft(GridMain) + left + kColourButtonOffset, forms::twipsTop(GridMain) + top,
                       std::max<int32_t>(0, width - kColourButtonOffset), height);
        Command1->setVisible(true);
        Command1->raise();
        Command1->setFocus();
    }
    // Each row change sets the grid's combo list to that row's list, including rows other than the
    // colour row.
    m.setComboList(PropSetGrids::layerRowList(row));
}

void F_PropSet::GridMain_BeforeEdit(int row, bool &cancel)
{
    // Derived rows take no typing while current; the grid stays in edit mode.
    if (PropSetGrids::isReadOnlyLayerRow(row))
        cancel = true;
}

void F_PropSet::Command1_Click()
{
    grid::GridModel &m = GridMain->model();
    // Without a back-colour row there is no cell to read or write.
    if (m.Rows() <= l_BackColor)
        return;
    CommonDialog1.setFlags(forms::cdlCCAnyColor);
    CommonDialog1.setColor(initialColour(m.TextMatrix(l_BackColor, 1)));
    // Only an accepted dialog writes the cell: the colour's value as decimal text, the form
    // initialColour reads back.
    if (CommonDialog1.ShowColor(this))
        m.setTextMatrix(l_BackColor, 1, QString::number(int64_t(CommonDialog1.Color())));
}

void F_PropSet::GridSub_MouseMove(int16_t button, float x, float y)
{
    (void)x;
    (void)y;
    grid::GridModel &m = GridSub->model();
    // Browse mode shows no tooltips and starts no drags.
    if (m.Editable() == grid::EditNone) {
        GridSub->setToolTipText(QString());
        return;
    }
    const int row = GridSub->MouseRow();
    const int col = GridSub->MouseCol();
    // A left-button move over the header row starts nothing; over a data row it starts a row drag
    // with the "Cur" picture as cursor.
    if (button == 1 && row == 0)
        return;
    if (button == 1 && row >= 1) {
        if (GridSub->DragRow(row, QCursor(QPixmap::fromImage(ImgLstEnb.ListImages(QStringLiteral("Cur"))->image()))))
            m.setHighLight(0);
    }
    // Tooltips appear only over the header row, chosen by column; a column with no tooltip keeps
    // the last text.
    if (row >= 1) {
        GridSub->setToolTipText(QString());
    } else if (const auto tip = PropSetGrids::fieldToolTip(col)) {
        GridSub->setToolTipText(*tip);
    }
}

void F_PropSet::GridSub_AfterRowMove(int, int)
{
    // The grid has moved the row (nothing for a drop on the header or
    // outside the rows) and made it current.
    GridSub->model().setHighLight(2);
}

void F_PropSet::GridMain_MouseMove(float x, float)
{
    const int col = GridMain->MouseCol();
    const grid::GridModel &m = GridMain->model();
    // Column 0, or a position left of column 0's width when the grid reports no column (col < 0),
    // shows the row's tooltip, e.g. while the mouse is past the last row.
    if (col == 0 || (col < 0 && x < m.ColWidth(0))) {
        if (const auto tip = PropSetGrids::layerToolTip(GridMain->MouseRow()))
            GridMain->setToolTipText(*tip);
    } else {
        GridMain->setToolTipText(QString());
    }
}

void F_PropSet::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    // setWidth and setHeight in Form_Resize raise this event again; resizing_ stops that from
    // running Form_Resize inside itself.
    if (!resizing_)
        forms::guard([this] { Form_Resize(); });
}

void F_PropSet::Form_Resize()
{
    // Skipped while minimised and before the constructor has made the grids.
    if (isMinimized() || !GridSub)
        return;
    resizing_ = true;
    // A window dragged to 900 twips wide is set to 1080, and the change below is measured from
    // 1080.
    if (Width() < kMinWidth)
        setWidth(kMinWidth);
    if (Height() < kMinHeight)
        setHeight(kMinHeight);
    resizing_ = false;
    // Sizes are 32-bit: a large screen passes 32767 twips.
    const int32_t dw = Width() - lastWidth_;
    const int32_t dh = Height() - lastHeight_;
    // Controls grow or shrink by the change and stop at zero: a change from 10680 to 12680 gives
    // dw 2000, so the layer list becomes 12680 wide.
    if (dw != 0 || dh != 0) {
        TopComb->setWidth(std::max<int32_t>(0, TopComb->Width() + dw));
        MainTab->setWidth(std::max<int32_t>(0, MainTab->Width() + dw));
        MainTab->setHeight(std::max<int32_t>(0, MainTab->Height() + dh));
        for (grid::GridView *g : {GridSub, GridMain}) {
            forms::setTwipsWidth(g, std::max<int32_t>(0, forms::twipsWidth(g) + dw));
            forms::setTwipsHeight(g, std::max<int32_t>(0, forms::twipsHeight(g) + dh));
        }
    }
    // The toolbar and banner follow the window's width directly rather than by the change.
    forms::setTwipsWidth(TbHead, Width());
    MIHead->setWidth(Width());
    lastWidth_ = Width();
    lastHeight_ = Height();
}

void F_PropSet::Form_Unload(int16_t &)
{
    GridSub->FinishEditing();
    GridMain->FinishEditing();
    // Saves on any unload, e.g. from the close box, when both grids are in edit mode, unless the
    // exit command was answered No.
    if (GridMain->model().Editable() != grid::EditNone && GridSub->model().Editable() != grid::EditNone &&
        !exitWithoutSaving_)
        grids_->SaveGrids();
}

namespace {

// This thread's dialog: the window, made on first use and kept while the
// dialog lives.
class PropSetWindowDialog : public PropSetDialog {
public:
    // Deletes the window only while the application object exists; when the dialog outlives it,
    // the window is not deleted here.
    ~PropSetWindowDialog() override
    {
        // After the program's application object has gone its windows may
        // no longer be deleted; the process is ending then anyway.
        if (window_ && QCoreApplication::instance())
            delete window_.data();
    }
    void ShowSet(msxml::Document &vPropertyDom, const QString &vLayerLockstring, enmLockbyuser vFieldLockbyuser,
                 const QString &vPropertySavepath) override
    {
        window().ShowSet(vPropertyDom, vLayerLockstring, vFieldLockbyuser, vPropertySavepath);
    }
    // Does not create the window; before the first ShowSet it gives an empty document.
    msxml::Document PropDom() const override { return window_ ? window_->PropDom() : msxml::Document(); }
    void setGridMainEditable(int32_t mode) override { window().setGridMainEditable(mode); }
    void setGridSubEditable(int32_t mode) override { window().setGridSubEditable(mode); }

private:
    // Widgets require a QApplication, so without one this raises ObjectVariableNotSet; otherwise
    // it makes the window on first use, and again if the QPointer was cleared because the window
    // was deleted elsewhere.
    F_PropSet &window()
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw vb::Error(vb::err::ObjectVariableNotSet);
        if (!window_)
            window_ = new F_PropSet;
        return *window_;
    }
    QPointer<F_PropSet> window_;
};

// Runs during static initialisation, before any caller asks for a dialog; each request then gets a
// new PropSetWindowDialog with its own window.
const bool factoryInstalled = [] {
    setPropSetDialogFactory([] { return std::make_shared<PropSetWindowDialog>(); });
    return true;
}();

}  // namespace

}  // namespace lxdom
