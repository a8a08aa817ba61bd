/*
 * Shows up to 72 field editors on a scrollable panel and keeps them laid out in rows. Each field
 * is shown by an editor taken from one of six pools, kept per kind and keyed by element number.
 * Element 0 of each pool lives as long as the grid, and other elements are created and destroyed
 * as fields load or change kind. The stored layout texts (index, width, caption, key name, style)
 * are applied only while redraw is on. setQEBTextCount reapplies them in a fixed order, and
 * SetPosition ends that order by running fieldgrid::layoutPass on the editors' current places,
 * then writing back the geometry, tab order and layout texts. Editor events are routed through
 * EditorKeys to the field handlers, which emit a signal, raise an automation event and read back
 * the arguments a handler may have changed.
 */
#include "field_editors/grid/QEBXmlGridtext.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/ControlFocus.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ManualDrag.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ScrollBar.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

using automation::OleColor;
using fieldgrid::clamp32;

namespace {

// The pool names, indexed by kind. Together with an element number they make each editor's object
// name, so a kind must lie within these six entries.
const char *const kPoolNames[6] = {"QEBXmlTextBox", "QEBXmlTextDate", "QEBXmlTextBoolBox",
                                   "QEBXmlTextBoolSlt", "QEBXmlTextList", "QEBXmlTextCmd"};
// Holds the element number on each editor, so fieldOfEditor can rebuild the editor's EditorKeys
// key.
const char *const kElementProperty = "qebElement";
// Set by SetPosition from the layout pass's tab index and read back by tabIndexOf.
const char *const kTabIndexProperty = "TabIndex";

// The error raised for any index or tab position outside the current tables.
vb::Error subscript() { return vb::Error(vb::err::SubscriptOutOfRange); }

// The toolkit's Long conversion: halves to even.
int32_t roundLong(double v) { return vb::CLng(v); }

// Kind and slot are joined with no separator, for example kind 2 and slot 5 give "T25". Filing in
// rebuildEditorKeys and lookup in fieldOfEditor build the key the same way.
QString key(int32_t kind, int slot) { return QStringLiteral("T%1%2").arg(kind).arg(slot); }

}  // namespace

QEBXmlGridtext::QEBXmlGridtext(QWidget *parent) : QWidget(parent)
{
    // The grid itself takes no focus; only the field editors do, and their focus events drive the
    // current-field handling.
    setFocusPolicy(Qt::NoFocus);
    // A new grid is 4800 by 1800 twips, and the panel starts at the same size.
    forms::setTwipsGeometry(this, 0, 0, 4800, 1800);
    Pic = new forms::PictureBox(QStringLiteral("Pic"), this);
    Pic->setBorderStyle(0);
    forms::setTwipsGeometry(Pic, 0, 0, 4800, 1800);
    // The scroll bar stays hidden until SetScrollRange finds the panel taller than the control.
    ScrollBar = new forms::ScrollBar(QStringLiteral("ScrollBar"), this);
    ScrollBar->hide();
    connect(ScrollBar, &forms::ScrollBar::Change, this, forms::guarded([this] { ScrollBar_Change(); }));
    connect(Pic, &forms::PictureBox::MouseDown, this,
            forms::guarded([this](int16_t b, int16_t, float, float) { Pic_MouseDown(b); }));
    // Drops on the panel go to Pic_DragDrop, which is how an editor dragged in set mode is moved.
    auto *drop = new forms::DropTarget(Pic);
    drop->DragDrop = [this](QWidget *source, float x, float y) { Pic_DragDrop(source, x, y); };
    // Element 0 of every pool exists from the start; the text editor's is the
    // one field a new grid has.
    for (int k = 0; k < 6; ++k)
        createElement(k, 0);
    // The text editor's element 0 is the only field shown, so FieldEditors and WidthRates each
    // start with one entry (rate 1).
    pools_[0][0]->show();
    FieldEditors = {pools_[0][0]};
    WidthRates.assign(1, 1.0f);
    paintSurface();
}

QEBXmlGridtext::~QEBXmlGridtext()
{
    // Unloading the editors moves the focus out of the grid: from here on no
    // field raises anything (ControlFocus and the editors ask tearingDown).
    forms::beginTeardown(this);
    // Terminate.
    vb::step([this] { UnloadCtl(); });
    // With EditorKeys emptied, fieldOfEditor returns -1 for every editor, so a late editor event
    // finds no field.
    FieldEditors.assign(1, nullptr);
    TabOrder.clear();
    EditorKeys.clear();
    RowFields.clear();
}

// ---- editor pools ------------------------------------------------------------------

FieldEditor *QEBXmlGridtext::createElement(int kind, int number)
{
    // Any kind that none of the first five cases names gets a command editor.
    FieldEditor *e = nullptr;
    switch (kind) {
    case QEBtextbox: e = new QEBXmlTextBox(Pic); break;
    case QEBDateSelect: e = new QEBXmlTextDate(Pic); break;
    case QEBBoolBox: e = new QEBXmlTextBoolBox(Pic); break;
    case QEBBoolSelect: e = new QEBXmlTextBoolSlt(Pic); break;
    case QEBList: e = new QEBXmlTextList(Pic); break;
    default: e = new QEBXmlTextCmd(Pic); break;
    }
    // The name combines the pool's name with the element number, so editors of one pool differ by
    // number.
    e->setObjectName(forms::elementName(QString::fromLatin1(kPoolNames[kind]), int16_t(number)));
    e->setProperty(kElementProperty, number);
    e->hide();
    // The width starts at 3600 twips. The height is the view type's editor height when positive,
    // otherwise 360; view type 3, for example, gives 360 - 90 = 270.
    forms::setTwipsGeometry(e, 0, 0, 3600, geometry().editorHeight() > 0 ? geometry().editorHeight() : 360);
    // Callers create only numbers the pool lacks: the constructor creates element 0, and loading
    // and replacing check the pool first.
    pools_[size_t(kind)][number] = e;
    connectEditor(e);
    return e;
}

void QEBXmlGridtext::destroyElement(int kind, int number)
{
    // Element 0 is never destroyed, because UnloadCtl only hides it and loading reuses it. A
    // number the pool lacks is ignored.
    auto &p = pools_[size_t(kind)];
    const auto it = p.find(number);
    if (it == p.end() || number == 0)
        return;
    FieldEditor *e = it->second;
    // Taken out of the pool first, so no later lookup or load hands it out again.
    p.erase(it);
    // The editor may be running the handler that got us here: it goes once
    // the event loop is back.
    e->hide();
    // Cut from the grid's handlers, so signals it sends before deletion reach no field handler.
    e->disconnect(this);
    e->deleteLater();
}

// Returns the lowest element number of pool `kind` that no field but `exceptField` holds. Example:
// fields 0 and 2 use text slots 0 and 1, so replacing field 1 with a text editor gets 2, while
// replacing field 2 gets 1 back.
int QEBXmlGridtext::lowestFreeElement(int kind, int exceptField) const
{
    // Element numbers in use are those the fields hold; a hidden editor is
    // not a free one while a field still shows through it.
    std::vector<bool> used(size_t(fieldgrid::kMaxFields + 2), false);
    for (size_t i = 0; i < EditorSlots.size() && i < FieldKinds.size(); ++i)
        if (int(i) != exceptField && poolOf(FieldKinds[i]) == kind && EditorSlots[i] < int(used.size()))
            used[size_t(EditorSlots[i])] = true;
    // Fields number at most kMaxFields, so at most that many entries are marked and the search
    // stops within the 74 entries.
    int n = 0;
    while (used[size_t(n)])
        ++n;
    return n;
}

void QEBXmlGridtext::connectEditor(FieldEditor *e)
{
    // The focus relay calls back with the editor, and each callback looks its field up again,
    // because reloads and replacements change which field an editor shows.
    auto *focus = new forms::ControlFocus(e);
    focus->GotFocus = [this, e] {
        const int i = fieldOfEditor(e);
        if (i >= 0)
            FieldGotFocus(i);
    };
    focus->LostFocus = [this, e] {
        const int i = fieldOfEditor(e);
        if (i >= 0)
            FieldLostFocus(i);
    };
    // Up, Down and Enter key codes reach MoveFieldFocus; it ignores every other code.
    connect(e, &FieldEditor::QEBKeyDown, this, [this](int16_t &code) { MoveFieldFocus(code); });
    // Command editors report selection by click or key, and every other kind reports a finished
    // edit.
    if (e->ownKind() != QEBCmdButton) {
        connect(e, &FieldEditor::QEBAfterDataEdited, this, [this, e] {
            int16_t i = int16_t(fieldOfEditor(e));
            if (i < 0)
                return;
            // Each event is emitted as a signal and then raised as an automation event. The tab
            // index a handler leaves in the arguments becomes CurrentTabIndex.
            QString k = FieldEditors[size_t(i)]->KeyName();
            emit QEBAfterDataEdited(CurrentTabIndex, i, k);
            automation::Args a{vb::Variant(CurrentTabIndex), vb::Variant(int16_t(i)), vb::Variant(k)};
            raiseEvent(kEventQEBAfterDataEdited, a);
            CurrentTabIndex = automation::coerce::toInteger(a[0]);
        });
    } else {
        connect(e, &FieldEditor::DoCmdSelect, this, [this, e] {
            int16_t i = int16_t(fieldOfEditor(e));
            if (i < 0)
                return;
            // The field's anchor in control coordinates (see FieldAnchor) goes out with the event.
            const Anchor an = FieldAnchor(i);
            int32_t vx = an.x, vy = an.y;
            QString k = FieldEditors[size_t(i)]->KeyName();
            emit QEBDoCmdSelect(vx, vy, CurrentTabIndex, i, k);
            automation::Args a{vb::Variant(vx), vb::Variant(vy), vb::Variant(CurrentTabIndex), vb::Variant(int16_t(i)),
                               vb::Variant(k)};
            raiseEvent(kEventQEBDoCmdSelect, a);
            CurrentTabIndex = automation::coerce::toInteger(a[2]);
        });
        connect(e, &FieldEditor::DoKeySelect, this, [this, e](int16_t &ascii) {
            int16_t i = int16_t(fieldOfEditor(e));
            if (i < 0)
                return;
            const Anchor an = FieldAnchor(i);
            int32_t vx = an.x, vy = an.y;
            QString k = FieldEditors[size_t(i)]->KeyName();
            emit QEBDoKeySelect(vx, vy, CurrentTabIndex, i, k, ascii);
            automation::Args a{vb::Variant(vx),    vb::Variant(vy), vb::Variant(CurrentTabIndex), vb::Variant(int16_t(i)),
                               vb::Variant(k), vb::Variant(ascii)};
            raiseEvent(kEventQEBDoKeySelect, a);
            CurrentTabIndex = automation::coerce::toInteger(a[2]);
            // The key code a handler leaves goes back to the editor through the reference.
            ascii = automation::coerce::toInteger(a[5]);
        });
    }
    // Mouse presses go to FieldMouseDown, which either starts a design drag or raises
    // QEBMouseDown.
    connect(e, &FieldEditor::MouseDown, this, [this, e](int16_t &button, int16_t &, float &x, float &y) {
        const int i = fieldOfEditor(e);
        if (i >= 0)
            FieldMouseDown(i, button, x, y);
    });
}

// The field of an editor whose event arrived: one keyed lookup by the
// editor's own kind and element number. -1 when the editor holds no field.
int QEBXmlGridtext::fieldOfEditor(FieldEditor *e) const
{
    const QVariant element = e->property(kElementProperty);
    if (!element.isValid())
        return -1;
    // The key is built from the editor's own ShowStyle and its element number.
    const auto it = EditorKeys.constFind(key(e->ShowStyle(), element.toInt()));
    if (it == EditorKeys.constEnd())
        return -1;
    const int i = it.value();
    // The field must still be shown by this very editor, so a key left from an earlier load or
    // replacement gives -1.
    if (i < 0 || i >= int(FieldEditors.size()) || FieldEditors[size_t(i)] != e)
        return -1;
    return i;
}

// Raises the subscript error for an index outside FieldEditors and ObjectVariableNotSet for an
// entry that UnloadCtl emptied.
FieldEditor *QEBXmlGridtext::fieldEditor(int i) const
{
    if (i < 0 || i >= int(FieldEditors.size()))
        throw subscript();
    FieldEditor *e = FieldEditors[size_t(i)];
    if (!e)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return e;
}

// An editor that SetPosition never placed has no such property and reads as tab index 0.
int QEBXmlGridtext::tabIndexOf(const QWidget *editor) { return editor->property(kTabIndexProperty).toInt(); }

// A border takes 30 twips off each inner size: a 4800-twip-wide control with a border leaves 4770.
int32_t QEBXmlGridtext::innerWidth() const { return forms::twipsWidth(this) - (borderStyle_ ? 30 : 0); }
int32_t QEBXmlGridtext::innerHeight() const { return forms::twipsHeight(this) - (borderStyle_ ? 30 : 0); }

// ---- surface -----------------------------------------------------------------------

void QEBXmlGridtext::paintSurface()
{
    // The border is drawn as a one-pixel margin, so turning it on or off changes the inner area.
    setContentsMargins(borderStyle_ ? QMargins(1, 1, 1, 1) : QMargins());
    forms::applyColors(this, backColor_, automation::systemColorRef(automation::syscolor::ButtonText), true);
}

void QEBXmlGridtext::setAppearance(int16_t v)
{
    appearance_ = v;
    notify("Appearance");
}

void QEBXmlGridtext::setBackColor(OleColor v)
{
    // The color goes to the surface, to every field editor and to the panel.
    backColor_ = v;
    paintSurface();
    SetFieldsBackColor(v);
    notify("BackColor");
}

void QEBXmlGridtext::setBorderStyle(int16_t v)
{
    borderStyle_ = v;
    paintSurface();
    notify("BorderStyle");
}

namespace {
// The view types of the enumeration: 0, 2 and 3. The value enters the
// layout as a height and a margin of 360 - 30 * V, so another one overflows
// the layout (a negative one) or empties the layout strings (a large one).
bool isViewType(int32_t v) { return v == QEBXmlGridtext::QEBLowView || v == QEBXmlGridtext::QEBMidView || v == QEBXmlGridtext::QEBHeightView; }
}  // namespace

void QEBXmlGridtext::setViewType(int32_t v)
{
    // Any other value raises error 380 and leaves the view type as it was. The layout is not
    // redone here.
    if (!isViewType(v))
        throw vb::Error(380, QStringLiteral("属性值无效"));
    viewType_ = v;
    notify("ViewType");
}

void QEBXmlGridtext::setCaptionWidth(int16_t v)
{
    // A negative width counts as 0. It reaches every field through fieldEditor, which raises for a
    // field without an editor.
    captionWidth_ = v < 0 ? int16_t(0) : v;
    notify("CaptionWidth");
    for (int i = 0; i < count_; ++i)
        fieldEditor(i)->setCaptionWidth(captionWidth_);
}

// Enabled and grid visibility live on the panel, not on the grid widget.
bool QEBXmlGridtext::Enabled() const { return Pic->Enabled(); }

void QEBXmlGridtext::setEnabled(bool v)
{
    Pic->QWidget::setEnabled(v);
    notify("Enabled");
}

// Text appearance is held by command element 0, which exists from construction on.
int16_t QEBXmlGridtext::TextAppearance() const { return pools_[QEBCmdButton].at(0)->Appearance(); }

void QEBXmlGridtext::setTextAppearance(int16_t v)
{
    FieldEditor *cmd0 = pools_[QEBCmdButton].at(0);
    // Clamped to 0 or 1, then read back from the editor and spread to every field.
    cmd0->setAppearance(std::clamp<int16_t>(v, 0, 1));
    SetFieldsAppearance(cmd0->Appearance());
    notify("TextAppearance");
}

bool QEBXmlGridtext::QEBGridVisible() const { return Pic->Visible(); }

void QEBXmlGridtext::setQEBGridVisible(bool v)
{
    Pic->setVisible(v);
    notify("QEBGridVisible");
}

// isSet_ turns on design handling: dragging, caption prompts and the layout prompts. Turning it
// off restores the panel color the drag replaced.
void QEBXmlGridtext::setIsSet(bool v)
{
    isSet_ = v;
    if (!v)
        Pic->setBackColor(SavedBackColor);
}

void QEBXmlGridtext::setQEBRedraw(bool v)
{
    redraw_ = v;
    // Turning redraw back on reapplies every stored text through setQEBTextCount with the current
    // count.
    if (v)
        setQEBTextCount(int16_t(count_));
}

// ---- layout strings ----------------------------------------------------------------

void QEBXmlGridtext::setTextIndexString(const QString &v)
{
    // The whole text is read before anything is stored or moved: a bad item
    // raises and leaves the previous text and layout, so it never reaches
    // the property bag.
    const auto rows = fieldgrid::parseIndexString(v);
    // The text is kept even while redraw is off, so a later setQEBTextCount applies it.
    storedIndexString_ = v;
    if (!redraw_)
        return;
    const fieldgrid::Geometry g = geometry();
    // Positions here only seed the layout pass, which bands by Top and orders by Left. With view
    // type 0, row 1 column 2 gets Top 80 + 390 = 470 and Left 360 * 3 = 1080.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int i = rows[r][c];
            // Field numbers beyond the current count are skipped, not raised.
            if (i > count_ - 1)
                continue;
            FieldEditor *e = fieldEditor(i);
            forms::setTwipsTop(e, g.rowTop(int64_t(r)));
            forms::setTwipsLeft(e, clamp32(int64_t(g.margin()) * int64_t(c + 1)));
        }
    // SetPosition computes the real sizes and rewrites the stored index text from the outcome.
    SetPosition();
    notify("TextIndexString");
}

void QEBXmlGridtext::setTextWidthString(const QString &v)
{
    // Every field's rate goes back to 1 first. While redraw is off the rates stay at 1 and only
    // the text is kept.
    if (int(WidthRates.size()) < count_)
        WidthRates.resize(size_t(count_), 1.0f);
    std::fill(WidthRates.begin(), WidthRates.begin() + count_, 1.0f);
    storedWidthString_ = v;
    if (!redraw_)
        return;
    // Items beyond the field count are dropped, and fields without an item keep 1. With three
    // fields, "2,1" gives rates 2, 1, 1.
    const std::vector<float> rates = fieldgrid::parseWidthString(v, count_);
    std::copy(rates.begin(), rates.end(), WidthRates.begin());
    SetPosition();
    notify("TextWidthString");
}

void QEBXmlGridtext::setTextCaptionString(const QString &v)
{
    storedCaptionString_ = v;
    if (!redraw_)
        return;
    // Each field first gets a default caption ending in its index, and the text's parts then
    // replace them from field 0 on.
    for (int i = 0; i < count_; ++i)
        fieldEditor(i)->setTitleCaption(QStringLiteral("标题") + QString::number(i));
    if (!v.isEmpty()) {
        const QStringList parts = vb::Split(v, QStringLiteral("/"));
        // Parts beyond the field count are ignored. Fields without a part keep the default.
        for (int i = 0; i < std::min<int>(int(parts.size()), count_); ++i)
            fieldEditor(i)->setTitleCaption(parts[i]);
    }
    notify("CaptionString");
}

QString QEBXmlGridtext::TextCaptionString()
{
    QStringList parts;
    for (int i = 0; i < count_; ++i)
        parts << fieldEditor(i)->TitleCaption();
    // The getter builds the text from the editors and refreshes the stored copy, so the saved text
    // matches what is shown.
    storedCaptionString_ = parts.join(QLatin1Char('/'));
    return storedCaptionString_;
}

void QEBXmlGridtext::setTextKeyNameString(const QString &v)
{
    storedKeyNameString_ = v;
    if (!redraw_)
        return;
    for (int i = 0; i < count_; ++i) {
        FieldEditor *e = fieldEditor(i);
        // Defaults first: a key name ending in the index, and not required.
        e->setKeyName(QStringLiteral("KeyName") + QString::number(i));
        e->setIsNotNull(false);
    }
    if (!v.isEmpty()) {
        const QStringList parts = vb::Split(v, QStringLiteral("/"));
        for (int i = 0; i < std::min<int>(int(parts.size()), count_); ++i) {
            FieldEditor *e = fieldEditor(i);
            QString part = parts[i];
            // A trailing "*" marks a required field and is not part of the name: "Code*" gives key
            // "Code" with IsNotNull set.
            const bool required = part.endsWith(QLatin1Char('*'));
            if (required)
                part.chop(1);
            e->setIsNotNull(required);
            e->setKeyName(part);
        }
    }
    notify("KeyNameString");
}

QString QEBXmlGridtext::TextKeyNameString()
{
    QStringList parts;
    for (int i = 0; i < count_; ++i) {
        FieldEditor *e = fieldEditor(i);
        // Written back in the same form the setter reads, with "*" after each required key.
        parts << e->KeyName() + (e->IsNotNull() ? QStringLiteral("*") : QString());
    }
    storedKeyNameString_ = parts.join(QLatin1Char('/'));
    return storedKeyNameString_;
}

void QEBXmlGridtext::setTextStyleString(const QString &text)
{
    // Never fails: a part that does not read as a number leaves kind 0. The
    // count's let passes the stored text itself, emptied below: read a copy.
    const QString v = text;
    storedStyleString_.clear();
    // Every field goes back to kind 0, with "0/" stored per field: three fields give "0/0/0/".
    FieldKinds.assign(size_t(std::max(count_, 0)), 0);
    for (int i = 0; i < count_; ++i)
        storedStyleString_ += QStringLiteral("0/");
    if (!v.isEmpty()) {
        storedStyleString_.clear();
        QStringList parts = vb::Split(v, QStringLiteral("/"));
        // The get ends every kind with "/": that last "/" closes the list and
        // names no further field, so a text naming fewer kinds than fields
        // reads back as it was saved instead of gaining a "0/" each load.
        if (v.endsWith(QLatin1Char('/')))
            parts.removeLast();
        for (int i = 0; i < std::min<int>(int(parts.size()), count_); ++i) {
            // A part that does not read as a number keeps kind 0, and the stored text then writes
            // it as 0: "1/x/" becomes "1/0/".
            vb::step([&] { FieldKinds[size_t(i)] = vb::CInt(vb::Variant(parts[i])); });
            storedStyleString_ += QString::number(FieldKinds[size_t(i)]) + QLatin1Char('/');
        }
    }
    notify("TextStyle");
    if (redraw_) {
        // New kinds need other editors, so the fields are reloaded and then placed.
        vb::step([&] { ReloadFields(count_); });
        vb::step([&] { SetPosition(); });
    }
}

// ---- loading and placing ------------------------------------------------------------

void QEBXmlGridtext::UnloadCtl()
{
    // Field entries are emptied first, so every field access raises until the next load.
    for (auto &e : FieldEditors)
        e = nullptr;
    EditorSlots.assign(1, 0);
    // The numbers are gathered before any are destroyed, because destroyElement erases from the
    // pool being walked.
    static const int order[6] = {QEBtextbox, QEBBoolSelect, QEBBoolBox, QEBCmdButton, QEBDateSelect, QEBList};
    for (int k : order) {
        std::vector<int> numbers;
        for (const auto &[n, e] : pools_[size_t(k)])
            if (n != 0)
                numbers.push_back(n);
        for (int n : numbers)
            vb::step([&] { destroyElement(k, n); });
    }
    // Each pool's element 0 is only hidden and stays for the next load.
    for (int k : order)
        vb::step([&] { pools_[size_t(k)].at(0)->hide(); });
    EditorKeys.clear();
    TabOrder.clear();
    if (!FieldEditors.empty())
        FieldEditors[0] = nullptr;
    RowFields.clear();
}

void QEBXmlGridtext::LoadFieldControls()
{
    const int n = count_;
    // The tables are rebuilt to the current count, and kinds missing from the style text count as
    // 0.
    FieldEditors.assign(size_t(n), nullptr);
    EditorSlots.assign(size_t(n), 0);
    EditorKeys.clear();
    if (int(FieldKinds.size()) < n)
        FieldKinds.resize(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const int k = poolOf(FieldKinds[size_t(i)]);
        // The lowest number no earlier field of this load holds: element 0
        // for the first field of a kind, then 1, 2, ...
        std::vector<int> taken;
        for (int j = 0; j < i; ++j)
            if (poolOf(FieldKinds[size_t(j)]) == k)
                taken.push_back(EditorSlots[size_t(j)]);
        int slot = 0;
        while (std::find(taken.begin(), taken.end(), slot) != taken.end())
            ++slot;
        // Element 0 always exists, and other numbers are created only when the pool lacks them.
        // Four fields of one pool take slots 0, 1, 2 and 3.
        if (slot != 0 && !pools_[size_t(k)].count(slot))
            createElement(k, slot);
        EditorSlots[size_t(i)] = slot;
    }
    // Editors are bound only once every needed element exists.
    for (int i = 0; i < n; ++i) {
        FieldEditors[size_t(i)] = pools_[size_t(poolOf(FieldKinds[size_t(i)]))].at(EditorSlots[size_t(i)]);
    }
    // The keys are rebuilt so that events from the newly bound editors find their fields.
    rebuildEditorKeys();
}

void QEBXmlGridtext::rebuildEditorKeys()
{
    // A kind outside 0 to 5 is shown by a text editor and filed under the
    // text editors' kind, so its events find it.
    EditorKeys.clear();
    for (size_t i = 0; i < EditorSlots.size() && i < FieldKinds.size() && i < FieldEditors.size(); ++i)
        EditorKeys.insert(key(poolOf(FieldKinds[i]), EditorSlots[i]), int(i));
}

void QEBXmlGridtext::ReloadFields(int32_t count)
{
    // A count of 0 or less hides the panel and leaves the editors as they were.
    if (count <= 0) {
        Pic->hide();
        return;
    }
    try {
        UnloadCtl();
        LoadFieldControls();
        // The panel stays hidden while the editors are set up, so only the finished state shows.
        Pic->hide();
        const fieldgrid::Geometry g = geometry();
        for (int i = 0; i < count; ++i) {
            FieldEditor *e = fieldEditor(i);
            // One field per row to start with: with view type 0, field 2 gets Top 80 + 2 * 390 =
            // 860.
            forms::setTwipsTop(e, g.rowTop(i));
            e->setTitleCaption(QStringLiteral("标题") + QString::number(i));
            e->setKeyName(QStringLiteral("字段") + QString::number(i));
            e->show();
        }
        Pic->show();
    } catch (const std::exception &) {
        forms::MsgBox(QStringLiteral("请您在请除控件后再加载!"), forms::vbCritical, QStringLiteral("系统提示"));
        Pic->show();
    }
}

void QEBXmlGridtext::SetPosition()
{
    if (!redraw_)
        return;
    // The panel is as wide as the control, also while the control is not
    // shown (a hidden widget hears of no resize).
    forms::setTwipsWidth(Pic, std::max(innerWidth(), 0));
    // The editors' current Top and Left, in field order, are the layout pass's only input.
    std::vector<fieldgrid::FieldPlace> places;
    for (int i = 0; i < count_; ++i) {
        FieldEditor *e = fieldEditor(i);
        places.push_back({forms::twipsTop(e), forms::twipsLeft(e)});
    }
    // The pass may widen WidthRates and leaves each placed field's share of its row in it.
    const fieldgrid::LayoutResult r = fieldgrid::layoutPass(places, WidthRates, forms::twipsWidth(Pic), geometry());
    for (const fieldgrid::Placement &p : r.placed) {
        FieldEditor *e = fieldEditor(p.field);
        // A negative height is clamped to 0 before it reaches the editor.
        forms::setTwipsGeometry(e, p.left, p.top, p.width, std::max(p.height, 0));
        e->setProperty(kTabIndexProperty, p.tabIndex);
    }
    // The texts are rewritten even by an incomplete pass, so the saved layout matches what was
    // placed.
    storedIndexString_ = r.indexString;
    storedWidthString_ = r.widthString;
    // Panel height, tab order and scroll range change only when every field was placed.
    if (r.complete) {
        forms::setTwipsHeight(Pic, std::max(r.panelHeight, 0));
        TabOrder = r.tabOrder;
        SetScrollRange();
    }
    // Ends the drag color that FieldMouseDown set.
    Pic->setBackColor(SavedBackColor);
}

void QEBXmlGridtext::SetScrollRange()
{
    const int32_t h = innerHeight();
    const int32_t ph = forms::twipsHeight(Pic);
    // When the panel fits, the scroll bar goes away and the panel returns to the top.
    if (h >= ph) {
        ScrollBar->hide();
        forms::setTwipsTop(Pic, 0);
        return;
    }
    // The range is the part of the panel that does not fit. With an inner height of 1800 and a
    // panel of 2600, the maximum is 800, a page is 1800 and a step is one row pitch (390 at view
    // type 0).
    ScrollBar->setMax(vb::CInt(double(ph - h)));
    ScrollBar->setMin(0);
    ScrollBar->setLargeChange(std::max<int32_t>(vb::CInt(double(h)), 1));
    ScrollBar->setSmallChange(std::max<int32_t>(geometry().pitch(), 1));
    // The change handling runs also when the value is 0 already.
    if (ScrollBar->Value() == 0)
        ScrollBar_Change();
    else
        ScrollBar->setValue(0);
    ScrollBar->show();
}

void QEBXmlGridtext::SetFieldsBackColor(OleColor c)
{
    // Only the current fields get the color, and emptied entries are skipped.
    for (int i = 0; i < std::min<int>(count_, int(FieldEditors.size())); ++i)
        if (FieldEditor *e = FieldEditors[size_t(i)])
            e->setBackColor(c);
    Pic->setBackColor(c);
}

void QEBXmlGridtext::SetFieldsAppearance(int16_t a)
{
    for (int i = 0; i < std::min<int>(count_, int(FieldEditors.size())); ++i)
        if (FieldEditor *e = FieldEditors[size_t(i)])
            e->setAppearance(a);
}

void QEBXmlGridtext::ReplaceFieldControl(int16_t i, int32_t k)
{
    // A kind outside 0 to 5 raises before anything changes.
    if (k < 0 || k > 5)
        throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    FieldEditor *old = fieldEditor(i);
    // Everything the new editor takes over is read before the old editor is hidden or destroyed.
    const int32_t left = forms::twipsLeft(old), width = forms::twipsWidth(old), top = forms::twipsTop(old);
    const bool isNotNull = old->IsNotNull();
    const QString keyName = old->KeyName();
    const int16_t captionWidth = old->CaptionWidth();
    const bool visible = !old->isHidden();
    const QString caption = old->TitleCaption();
    const int oldPool = poolOf(FieldKinds[size_t(i)]);
    const int oldSlot = EditorSlots[size_t(i)];
    // Element 0 is only hidden, since each pool keeps its element 0.
    if (oldSlot == 0)
        old->hide();
    else
        destroyElement(oldPool, oldSlot);
    FieldEditors[size_t(i)] = nullptr;
    // The field being replaced does not count as holding a slot, so its own number can come back
    // when it stays in the same pool.
    const int slot = lowestFreeElement(int(k), i);
    // An existing element is reused, and otherwise one is created, hidden.
    FieldEditor *e = pools_[size_t(k)].count(slot) ? pools_[size_t(k)].at(slot) : createElement(int(k), slot);
    if (slot == 0)
        e->show();
    FieldEditors[size_t(i)] = e;
    FieldKinds[size_t(i)] = k;
    EditorSlots[size_t(i)] = slot;
    // The style text is rebuilt from all kinds, so saving keeps the replacement.
    storedStyleString_.clear();
    for (int j = 0; j < count_ && j < int(FieldKinds.size()); ++j)
        storedStyleString_ += QString::number(FieldKinds[size_t(j)]) + QLatin1Char('/');
    // Rekeyed so that the new editor's events find field i.
    rebuildEditorKeys();
    // Top, Left and width carry over, and the height stays as createElement set it. The old
    // visibility decides at the end whatever was shown here.
    forms::setTwipsTop(e, top);
    forms::setTwipsLeft(e, left);
    forms::setTwipsWidth(e, std::max(width, 0));
    forms::setTwipsTop(e, top);
    e->setIsNotNull(isNotNull);
    e->setKeyName(keyName);
    e->setCaptionWidth(captionWidth);
    e->setVisible(visible);
    e->setTitleCaption(caption);
}

// ---- field access -------------------------------------------------------------------

int QEBXmlGridtext::findKeyName(const QString &vKeyName)
{
    const int n = std::min<int>(count_, int(FieldEditors.size()));
    // An editor that cannot be read matches nothing.
    const auto matches = [&](int i) {
        return i >= 0 && i < n && FieldEditors[size_t(i)] && FieldEditors[size_t(i)]->KeyName() == vKeyName;
    };
    // The last match is tried first, then the fields after it, then those before it going down.
    // With five fields, LastKeyIndex 3 and the key on field 1, the tries are 3, 4, 2, 1, and 1 is
    // remembered.
    if (matches(LastKeyIndex))
        return LastKeyIndex;
    for (int i = LastKeyIndex + 1; i < n; ++i)
        if (matches(i))
            return LastKeyIndex = int16_t(i);
    for (int i = std::min<int>(LastKeyIndex, n) - 1; i >= 0; --i)
        if (matches(i))
            return LastKeyIndex = int16_t(i);
    // No match shows a message and gives -1. With duplicate names, the first one found in this
    // order wins.
    forms::MsgBox(QStringLiteral("您输入的[") + vKeyName + QStringLiteral("]为非法字段名称！"), forms::vbOKOnly,
                  QStringLiteral("系统提示 "));
    return -1;
}

int16_t QEBXmlGridtext::QEBTextIndexByKeyName(const QString &vKeyName)
{
    const int i = findKeyName(vKeyName);
    // An unknown name gives 0, the same as field 0, after the message.
    return int16_t(i < 0 ? 0 : i);
}

int QEBXmlGridtext::resolve(const QString &vIndexOrKeyName)
{
    const vb::Variant text(vIndexOrKeyName);
    // Numeric text is taken as an index, rounding as CInt does ("2.5" gives 2). It is not
    // range-checked here.
    if (vb::IsNumeric(text))
        return vb::CInt(text);
    const int i = findKeyName(vIndexOrKeyName);
    // After the message the member fails as a bad index does.
    if (i < 0)
        throw subscript();
    return i;
}

QEBXmlGridtext::Anchor QEBXmlGridtext::FieldAnchor(int i) const
{
    const FieldEditor *e = fieldEditor(i);
    const double x = double(forms::twipsLeft(e)) + forms::twipsLeft(Pic);
    // The anchor lies one editor height (360 - 30 V) below the editor's top, on screen. With view
    // type 0, Top 470 and the panel scrolled to -390, y is 470 - 390 + 360 = 440.
    const double y = double(forms::twipsTop(e)) + forms::twipsTop(Pic) + (360.0 - 30.0 * double(viewType_));
    return {roundLong(x), roundLong(y)};
}

void QEBXmlGridtext::QEBTextSetFocusByTabIndex(int16_t vTabIndex)
{
    vb::step([&] {
        // The range check runs inside the step, so a bad tab position is handled like any other
        // failing step.
        if (vTabIndex < 0 || vTabIndex >= int(TabOrder.size()))
            throw subscript();
        fieldEditor(TabOrder[size_t(vTabIndex)])->SetFocus();
    });
}

void QEBXmlGridtext::QEBTextSetFocusByIndex(const QString &vIndexOrKeyName)
{
    vb::step([&] { fieldOf(vIndexOrKeyName)->SetFocus(); });
}

QString QEBXmlGridtext::QEBTextTabIndex(const QString &v) { return QString::number(tabIndexOf(fieldOf(v))); }

QString QEBXmlGridtext::QEBTextIndex(int16_t vTabIndex) const
{
    // Gives the field index at a tab position, as text.
    if (vTabIndex < 0 || vTabIndex >= int(TabOrder.size()))
        throw subscript();
    return QString::number(TabOrder[size_t(vTabIndex)]);
}

QString QEBXmlGridtext::QEBTextKeyname(int16_t vIndex) const { return fieldEditor(vIndex)->KeyName(); }
QString QEBXmlGridtext::QEBTextCaption(const QString &v) { return fieldOf(v)->TitleCaption(); }
QString QEBXmlGridtext::QEBTextDataValue(const QString &v) { return fieldOf(v)->DataValue(); }
int32_t QEBXmlGridtext::QEBTextWidth(const QString &v) { return forms::twipsWidth(fieldOf(v)); }
bool QEBXmlGridtext::QEBTextIsNotNull(const QString &v) { return fieldOf(v)->IsNotNull(); }
int32_t QEBXmlGridtext::ShowStyle(const QString &v) { return fieldOf(v)->ShowStyle(); }
int32_t QEBXmlGridtext::LocationX(const QString &v) { return FieldAnchor(resolve(v)).x; }
int32_t QEBXmlGridtext::LocationY(const QString &v) { return FieldAnchor(resolve(v)).y; }
QString QEBXmlGridtext::QEBTextMaskValue(const QString &v) { return fieldOf(v)->MaskValue(); }
int32_t QEBXmlGridtext::QEBTextLockStyle(const QString &v) { return fieldOf(v)->LockStyle(); }
QString QEBXmlGridtext::QEBTextDownstring(const QString &v) { return fieldOf(v)->DownString(); }
QString QEBXmlGridtext::QEBTextBoolLmtstring(const QString &v) { return fieldOf(v)->BoolLmtString(); }
QString QEBXmlGridtext::QEBTextListValue(const QString &v) { return fieldOf(v)->ListValue(); }
QString QEBXmlGridtext::QEBTextVisible(const QString &v)
{
    // Visibility comes back as the text "True" or "False", not as a Boolean.
    return fieldOf(v)->isHidden() ? QStringLiteral("False") : QStringLiteral("True");
}
bool QEBXmlGridtext::QEBTextLocked(const QString &v) { return fieldOf(v)->Locked(); }

bool QEBXmlGridtext::EditQEBTextDataValue(const QString &vDataValue, const QString &v)
{
    fieldOf(v)->setDataValue(vDataValue);
    return true;
}
bool QEBXmlGridtext::EditQEBTextMaskValue(const QString &vMaskValue, const QString &v)
{
    fieldOf(v)->setMaskValue(vMaskValue);
    return true;
}
bool QEBXmlGridtext::EditQEBTextListValue(const QString &vListValue, const QString &v)
{
    fieldOf(v)->setListValue(vListValue);
    return true;
}
bool QEBXmlGridtext::EditQEBTextCaption(const QString &vCaption, const QString &v)
{
    fieldOf(v)->setTitleCaption(vCaption);
    return true;
}
bool QEBXmlGridtext::EditQEBTextVisible(bool vVisible, const QString &v)
{
    fieldOf(v)->setVisible(vVisible);
    return true;
}
int32_t QEBXmlGridtext::EditQEBTextLockStyle(int32_t vLockStyle, const QString &v)
{
    FieldEditor *e = fieldOf(v);
    e->setLockStyle(vLockStyle);
    // Gives the lock style the editor holds after setting, which may differ from the value passed.
    return e->LockStyle();
}
bool QEBXmlGridtext::EditQEBTextLocked(bool vLocked, const QString &v)
{
    fieldOf(v)->setLocked(vLocked);
    return true;
}
bool QEBXmlGridtext::EditQEBTextIsNotNull(bool vIsNotNull, const QString &v)
{
    fieldOf(v)->setIsNotNull(vIsNotNull);
    return true;
}

void QEBXmlGridtext::EditQEBTextState(int32_t vShowStyle, const QString &vKeyName, const QString &vCaption,
                                      int16_t vIndex, const QString &vDownstring, const QString &vBoolLmtstring,
                                      int32_t vLocationX, int32_t vLocationY)
{
    // A new kind replaces the editor and reruns the layout before the rest is applied. That is why
    // the editor is fetched again below.
    if (fieldEditor(vIndex)->ShowStyle() != vShowStyle) {
        ReplaceFieldControl(vIndex, vShowStyle);
        SetPosition();
    }
    FieldEditor *e = fieldEditor(vIndex);
    e->setDownString(vDownstring);
    e->setBoolLmtString(vBoolLmtstring);
    e->setShowStyle(vShowStyle);
    // The inverse of LocationY for every view type.
    if (vLocationY != 0)
        forms::setTwipsTop(e, clamp32(int64_t(vLocationY) - forms::twipsTop(Pic) - (360 - 30 * int64_t(viewType_))));
    if (vLocationX != 0)
        forms::setTwipsLeft(e, clamp32(int64_t(vLocationX) - forms::twipsLeft(Pic)));
    // An empty key name keeps the old one, while the caption is always set.
    if (!vKeyName.isEmpty())
        e->setKeyName(vKeyName);
    e->setTitleCaption(vCaption);
}

void QEBXmlGridtext::setQEBTextCount(int16_t v)
{
    // Both texts are copied first, because reapplying the style below runs SetPosition, which
    // rewrites the stored texts.
    const QString widthText = storedWidthString_;
    const QString indexText = storedIndexString_;
    // A negative count raises before anything changes.
    if (v < 0)
        throw subscript();
    WidthRates.resize(size_t(v) + 1, 0.0f);
    // The count is capped at 72 fields.
    count_ = std::min<int32_t>(v, fieldgrid::kMaxFields);
    notify("QEBTextCount");
    SavedBackColor = Pic->BackColor();
    // Style (which reloads the editors), captions, key names, appearance and color are reapplied
    // in this order only while redraw is on.
    if (redraw_) {
        setTextStyleString(storedStyleString_);
        setTextCaptionString(storedCaptionString_);
        setTextKeyNameString(storedKeyNameString_);
        SetFieldsAppearance(TextAppearance());
        SetFieldsBackColor(backColor_);
    }
    LastKeyIndex = 0;
    if (int(WidthRates.size()) < count_)
        WidthRates.resize(size_t(count_), 1.0f);
    std::fill(WidthRates.begin(), WidthRates.begin() + count_, 1.0f);
    // The saved width text is read again for the new count, and the index text is applied last;
    // its SetPosition places everything.
    if (!widthText.isEmpty()) {
        const std::vector<float> rates = fieldgrid::parseWidthString(widthText, count_);
        std::copy(rates.begin(), rates.end(), WidthRates.begin());
    }
    setTextIndexString(indexText);
}

// ---- focus, keys and events -----------------------------------------------------------

void QEBXmlGridtext::setCaptionColor(int field, OleColor c)
{
    if (field >= 0 && field < int(FieldEditors.size()) && FieldEditors[size_t(field)])
        FieldEditors[size_t(field)]->setForeColor(c);
}

void QEBXmlGridtext::scrollTo(double v)
{
    // Kept within the scroll bar's range.
    const int32_t value = std::clamp(roundLong(v), ScrollBar->Min(), ScrollBar->Max());
    ScrollBar->setValue(value);
}

void QEBXmlGridtext::FieldGotFocus(int i)
{
    FieldEditor *e = fieldEditor(i);
    // The tab position comes from the editor's stored TabIndex, as the last SetPosition gave it.
    CurrentTabIndex = int16_t(tabIndexOf(e));
    // The caption of the field entered before goes back to normal, when it
    // is still a field.
    if (CurrentField >= 0 && CurrentField < int(FieldEditors.size()) && FieldEditors[size_t(CurrentField)]) {
        const int t = tabIndexOf(FieldEditors[size_t(CurrentField)]);
        if (t >= 0 && t < int(TabOrder.size()))
            setCaptionColor(TabOrder[size_t(t)], kCaptionColor);
    }
    // The field marked current is the one at the entered tab position, or the field itself when
    // that position is outside the tab order.
    int now = i;
    if (CurrentTabIndex >= 0 && CurrentTabIndex < int(TabOrder.size()))
        now = TabOrder[size_t(CurrentTabIndex)];
    setCaptionColor(now, kCurrentCaptionColor);
    CurrentField = int16_t(i);
    if (FieldEditor *n = now >= 0 && now < int(FieldEditors.size()) ? FieldEditors[size_t(now)].data() : nullptr) {
        // A field whose top is within 200 twips of the bottom edge is scrolled up until its top
        // sits 400 twips above that edge: h 1800, value 0 and t 1700 scroll to 300, clamped to the
        // range.
        const int32_t h = innerHeight();
        const double t = double(forms::twipsTop(n)) + forms::twipsTop(Pic);
        if (h - t <= 200)
            scrollTo(ScrollBar->Value() - h + t + 400);
        // A field above the first row's Top is scrolled down until its top shows at 79.
        if (double(forms::twipsTop(n)) + forms::twipsTop(Pic) < 80)
            scrollTo(double(forms::twipsTop(n)) - 79);
    }
    int16_t index = int16_t(i);
    QString k = e->KeyName();
    // A handler can change the tab position, which is read back.
    emit AfterRowChange(CurrentTabIndex, index, k);
    automation::Args a{vb::Variant(CurrentTabIndex), vb::Variant(index), vb::Variant(k)};
    raiseEvent(kEventAfterRowChange, a);
    CurrentTabIndex = automation::coerce::toInteger(a[0]);
}

void QEBXmlGridtext::FieldLostFocus(int i)
{
    FieldEditor *e = fieldEditor(i);
    CurrentTabIndex = int16_t(tabIndexOf(e));
    // The caption of the field at the tab position being left goes back to the normal color.
    if (CurrentTabIndex >= 0 && CurrentTabIndex < int(TabOrder.size()))
        setCaptionColor(TabOrder[size_t(CurrentTabIndex)], kCaptionColor);
    int16_t index = int16_t(i);
    QString k = e->KeyName();
    emit BeforeRowChange(CurrentTabIndex, index, k);
    automation::Args a{vb::Variant(CurrentTabIndex), vb::Variant(index), vb::Variant(k)};
    raiseEvent(kEventBeforeRowChange, a);
    CurrentTabIndex = automation::coerce::toInteger(a[0]);
}

void QEBXmlGridtext::MoveFieldFocus(int16_t k)
{
    int step;
    // 38 is Up and moves back. 40 (Down) and 13 (Enter) move forward. Any other key is left alone.
    if (k == 38)
        step = -1;
    else if (k == 40 || k == 13)
        step = 1;
    else
        return;
    const int items = int(TabOrder.size());
    // At most count + 1 tries, so a grid whose fields are all hidden stops instead of looping.
    // Positions wrap: with three tab positions, moving down from 2 reaches 0.
    for (int steps = 0; steps <= count_; ++steps) {
        CurrentTabIndex = int16_t(CurrentTabIndex + step);
        if (CurrentTabIndex < 0)
            CurrentTabIndex = int16_t(items - 1);
        if (CurrentTabIndex > items - 1)
            CurrentTabIndex = 0;
        bool moved = false;
        // A failing step is skipped; a field whose visibility cannot be read
        // counts as visible.
        vb::step([&] {
            if (CurrentTabIndex < 0 || CurrentTabIndex >= items)
                throw subscript();
            FieldEditor *e = fieldEditor(TabOrder[size_t(CurrentTabIndex)]);
            if (!e->isHidden()) {
                moved = true;
                e->SetFocus();
            }
        });
        if (moved)
            return;
    }
}

void QEBXmlGridtext::FieldMouseDown(int i, int16_t &Button, float X, float Y)
{
    FieldEditor *e = fieldEditor(i);
    // In set mode a press starts a manual drag, remembers where on the editor it was made and
    // marks the panel with the drag color.
    if (isSet_) {
        forms::Drag(e, forms::vbBeginDrag);
        DragOffsetX = roundLong(X);
        DragOffsetY = roundLong(Y);
        Pic->setBackColor(kDragColor);
        // A right press (button 2) also asks for a new caption, and an empty answer keeps the old
        // one.
        if (Button != 2)
            return;
        const QString old = e->TitleCaption();
        e->setTitleCaption(forms::InputBox(QStringLiteral("请输入字段[") + e->KeyName() + QStringLiteral("]的标题:"),
                                           QStringLiteral("系统提示"), old));
        if (e->TitleCaption().isEmpty())
            e->setTitleCaption(old);
        return;
    }
    const Anchor an = FieldAnchor(i);
    int32_t vx = an.x, vy = an.y;
    // Outside set mode the press focuses the field and raises QEBMouseDown. A handler's changes to
    // the button and tab position are read back.
    e->SetFocus();
    FieldGotFocus(i);
    int16_t index = int16_t(i);
    QString k = e->KeyName();
    emit QEBMouseDown(vx, vy, Button, CurrentTabIndex, index, k);
    automation::Args a{vb::Variant(vx),   vb::Variant(vy), vb::Variant(Button), vb::Variant(CurrentTabIndex),
                       vb::Variant(index), vb::Variant(k)};
    raiseEvent(kEventQEBMouseDown, a);
    Button = automation::coerce::toInteger(a[2]);
    CurrentTabIndex = automation::coerce::toInteger(a[3]);
}

void QEBXmlGridtext::Pic_DragDrop(QWidget *Source, float X, float Y)
{
    // Only editors on this panel are moved.
    if (!Source || Source->parentWidget() != Pic)
        return;
    // Placed so the point that was pressed lands on the drop point. SetPosition then turns the new
    // place into a row and an order.
    forms::setTwipsLeft(Source, roundLong(double(X) - DragOffsetX));
    forms::setTwipsTop(Source, roundLong(double(Y) - DragOffsetY));
    Pic->setBackColor(SavedBackColor);
    SetPosition();
}

void QEBXmlGridtext::Pic_MouseDown(int16_t Button)
{
    // Only a right press in set mode opens the three layout prompts.
    if (!isSet_ || Button != 2)
        return;
    const QString title = QStringLiteral("系统提示");
    const QString index = TextIndexString();
    const QString a1 = forms::InputBox(QStringLiteral("请输入文本框字段次序:"), title, index);
    // An empty or unchanged answer leaves that text alone.
    if (!a1.isEmpty() && a1 != index) {
        // A text the grid cannot read is refused with its reason; the other
        // two prompts still open.
        try {
            setTextIndexString(a1);
        } catch (const vb::Error &err) {
            forms::MsgBox(QStringLiteral("字段次序") + a1 + QStringLiteral("不正确：") + err.description(),
                          forms::vbExclamation, title);
        }
    }
    const QString caption = TextCaptionString();
    const QString a2 = forms::InputBox(QStringLiteral("请输入文本框标题字符串:"), title, caption);
    if (!a2.isEmpty() && a2 != caption)
        setTextCaptionString(a2);
    const QString width = TextWidthString();
    const QString a3 = forms::InputBox(QStringLiteral("请输入文本框宽度字符串:"), title, width);
    if (!a3.isEmpty() && a3 != width)
        setTextWidthString(a3);
}

void QEBXmlGridtext::ScrollBar_Change()
{
    // The panel moves up by the scroll value, so value 300 puts its top at -300.
    forms::setTwipsTop(Pic, -ScrollBar->Value());
    emit QEBScrollChange();
    raiseEvent(kEventQEBScrollChange);
}

// ---- life cycle ------------------------------------------------------------------------

void QEBXmlGridtext::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    forms::guard([this] {
        // The stored color is refreshed from the panel, and the 300-twip scroll bar stands at the
        // right edge at full inner height.
        Pic->setBackColor(backColor_);
        SavedBackColor = Pic->BackColor();
        const int32_t w = innerWidth(), h = innerHeight();
        forms::setTwipsWidth(Pic, std::max(w, 0));
        forms::setTwipsGeometry(ScrollBar, w - 300, 0, 300, std::max(h, 0));
        SetPosition();
    });
}

void QEBXmlGridtext::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!redraw_)
        return;
    forms::guard([this] {
        SetFieldsBackColor(backColor_);
        // Field 0's caption width, as loaded, is spread to every field.
        const int16_t cw = fieldEditor(0)->CaptionWidth();
        for (int i = 0; i < count_; ++i)
            fieldEditor(i)->setCaptionWidth(cw);
    });
}

void QEBXmlGridtext::InitProperties()
{
    captionWidth_ = 1000;
    WidthRates.assign(1, 1.0f);
}

void QEBXmlGridtext::ReadProperties(automation::PropertyBag &bag)
{
    const auto read = [&](const char *k, const vb::Variant &def) { return bag.ReadProperty(QString::fromLatin1(k), def); };
    // A saved view type that is none of the three loads as the default.
    viewType_ = QEBLowView;
    vb::step([&] {
        const int32_t v = vb::CLng(read("ViewType", vb::Variant(int32_t(0))));
        if (isViewType(v))
            viewType_ = v;
    });
    WidthRates.assign(1, 1.0f);
    // Text appearance goes to command element 0, where TextAppearance reads it.
    pools_[QEBCmdButton].at(0)->setAppearance(vb::CInt(read("TextAppearance", vb::Variant(int16_t(1)))));
    SavedBackColor = Pic->BackColor();
    Pic->setVisible(vb::CBool(read("QEBGridVisible", vb::Variant(false))));
    // The saved caption width reaches field 0 now and the other fields when the grid is shown.
    fieldEditor(0)->setCaptionWidth(vb::CInt(read("CaptionWidth", vb::Variant(int16_t(1000)))));
    appearance_ = vb::CInt(read("Appearance", vb::Variant(int16_t(1))));
    backColor_ = OleColor(vb::CLng(read("BackColor", vb::Variant(int32_t(0x8000000F)))));
    borderStyle_ = vb::CInt(read("BorderStyle", vb::Variant(int16_t(0))));
    paintSurface();
    // The texts are stored before the count, so that setQEBTextCount applies all of them.
    storedCaptionString_ = vb::CStr(read("CaptionString", vb::Variant(QString())));
    storedKeyNameString_ = vb::CStr(read("KeyNameString", vb::Variant(QString())));
    storedStyleString_ = vb::CStr(read("TextStyle", vb::Variant(QString())));
    storedIndexString_ = vb::CStr(read("TextIndexString", vb::Variant(QString())));
    storedWidthString_ = vb::CStr(read("TextWidthString", vb::Variant(QString())));
    const int16_t count = vb::CInt(read("QEBTextCount", vb::Variant(int16_t(0))));
    try {
        setQEBTextCount(count);
    } catch (const vb::Error &) {
        // A layout an older grid saved unread keeps the fields one per row:
        // the host form still loads.
        storedIndexString_.clear();
        vb::step([&] { setQEBTextCount(count); });
    }
    // Read again for the grid's own value, with a negative width counting as 0.
    captionWidth_ = std::max<int16_t>(vb::CInt(read("CaptionWidth", vb::Variant(int16_t(1000)))), 0);
    Pic->QWidget::setEnabled(vb::CBool(read("Enabled", vb::Variant(true))));
    SetFieldsAppearance(TextAppearance());
    SetFieldsBackColor(backColor_);
}

void QEBXmlGridtext::WriteProperties(automation::PropertyBag &bag)
{
    // Each default matches the one ReadProperties uses for the same name.
    const auto w = [&](const char *k, const vb::Variant &v, const vb::Variant &def) {
        bag.WriteProperty(QString::fromLatin1(k), v, def);
    };
    w("TextAppearance", vb::Variant(TextAppearance()), vb::Variant(int16_t(1)));
    // The capped count is saved, at most 72.
    w("QEBTextCount", vb::Variant(int16_t(count_)), vb::Variant(int16_t(0)));
    w("QEBGridVisible", vb::Variant(Pic->Visible()), vb::Variant(false));
    w("BackColor", vb::Variant(int32_t(backColor_)), vb::Variant(int32_t(0x8000000F)));
    w("BorderStyle", vb::Variant(borderStyle_), vb::Variant(int16_t(0)));
    w("Appearance", vb::Variant(appearance_), vb::Variant(int16_t(1)));
    w("CaptionWidth", vb::Variant(fieldEditor(0)->CaptionWidth()), vb::Variant(int16_t(1000)));
    w("CaptionString", vb::Variant(storedCaptionString_), vb::Variant(QString()));
    w("KeyNameString", vb::Variant(storedKeyNameString_), vb::Variant(QString()));
    w("TextStyle", vb::Variant(storedStyleString_), vb::Variant(QString()));
    // The index and width texts are saved as the last layout pass wrote them.
    w("TextIndexString", vb::Variant(storedIndexString_), vb::Variant(QString()));
    w("TextWidthString", vb::Variant(storedWidthString_), vb::Variant(QString()));
    w("CaptionWidth", vb::Variant(captionWidth_), vb::Variant(int16_t(1000)));
    w("Enabled", vb::Variant(Pic->Enabled()), vb::Variant(true));
    w("ViewType", vb::Variant(viewType_), vb::Variant(int32_t(0)));
}
