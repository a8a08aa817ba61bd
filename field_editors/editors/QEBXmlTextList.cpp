/*
 * Turns a code chosen from a list into the stored value and shows that code's text. Three parts
 * work together: a hidden value box holding the code, a list text box holding the chosen row, and
 * a combo box whose rows BuildDownList makes from DownString. When the list text box gets the
 * focus, TextlistGotFocus selects the row matching the value. Enter, a mouse pick or losing the
 * focus copies a row back through CommitListValue, which splits the row at "|" into code and text.
 * keyboardPick_ is shared by the key handlers, the combo click and the commit, so stepping through
 * rows with keys commits nothing until Enter.
 */
#include "field_editors/editors/QEBXmlTextList.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/TextBox.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>

// Counts the code in code-page bytes, not characters. With width 4, "b" takes three blanks and
// becomes "b   ", while a code at or past the width comes back unchanged.
QString PadCode(const QString &code, int width)
{
    const int missing = width - text::gbkLength(code);
    return missing > 0 ? code + QString(missing, QLatin1Char(' ')) : code;
}

// The list kind and the key name "T_List" go to the base editor, which owns TextMask and
// TextValue.
QEBXmlTextList::QEBXmlTextList(QWidget *parent) : FieldEditor(QEBList, QStringLiteral("T_List"), parent)
{
    Comblist = part<forms::ComboBox>(QStringLiteral("Comblist"), this);
    Textlist = part<forms::TextBox>(QStringLiteral("Textlist"), this);
    // The list text box and the display box lie over the combo box, so only the part of the combo
    // box that LayoutParts leaves uncovered can be seen.
    Comblist->lower();
    TextMask->raise();
    // Tab goes from the display box to the list text box, then the combo box, then the value box,
    // the same order focusOrder reports.
    setTabOrder(TextMask, Textlist);
    setTabOrder(Textlist, Comblist);
    setTabOrder(Comblist, TextValue);
    // eventFilter watches all three: focus changes of the list text box, lock filtering on the
    // combo box, and Enter inside the dropped-down popup list.
    Textlist->installEventFilter(this);
    Comblist->installEventFilter(this);
    Comblist->view()->installEventFilter(this);
    connect(Comblist, &forms::ComboBox::Click, this, forms::guarded([this] { ComblistClick(); }));

    auto *listKeys = new forms::KeyAdapter(Textlist);
    // Any key other than Tab marks a keyboard pick. In a fixed list the key is swallowed (code set
    // to 0), and the focus and the popup move to the combo box, so a row is chosen rather than
    // typed.
    listKeys->KeyDown = [this](int16_t &code, int16_t) {
        if (code == 9)
            return;  // Tab leaves the field
        keyboardPick_ = true;
        if (freeEntry_)
            return;
        code = 0;
        Comblist->setFocus();
        Comblist->showPopup();
    };
    // In a fixed list every typed character is dropped, so the text only ever comes from a row. In
    // free entry, Enter commits the typed text and is swallowed, and other characters type
    // normally.
    listKeys->KeyPress = [this](int16_t &ascii) {
        if (!freeEntry_) {
            ascii = 0;
        } else if (ascii == 13) {
            CommitListValue();
            ascii = 0;
        }
    };
    auto *comboKeys = new forms::KeyAdapter(Comblist);
    // While the Locked value read from the bag is set, every key except Tab is swallowed. Enter
    // takes the current row through ComblistEnter and is then swallowed.
    comboKeys->KeyDown = [this](int16_t &code, int16_t) {
        if (comboLocked_ && code != 9) {
            code = 0;
            return;
        }
        keyboardPick_ = true;
        if (code == 13) {
            ComblistEnter();
            code = 0;
        }
    };
    // Lays out the parts at construction. With DownString still empty, BuildDownList only clears
    // the combo box.
    ApplyShowStyle();
}

// The code is padded to codeWidth_ and joined to the text, e.g. codes "现金", "1234" and "b" give
// width 4 and the row "b   |bee". A one-column list shows the bare code.
QString QEBXmlTextList::rowOf(int i) const
{
    return oneColumn_ ? itemCodes_.at(i) : PadCode(itemCodes_.at(i), codeWidth_) + QLatin1Char('|') + itemTexts_.at(i);
}

void QEBXmlTextList::BuildDownList()
{
    {
        // The blocker keeps the combo box's change signals from reaching the click handling while
        // the rows are removed.
        const QSignalBlocker block(Comblist);
        Comblist->Clear();
    }
    codeWidth_ = 0;
    // An empty DownString returns before freeEntry_ is read again, so the earlier free-entry
    // setting stays, as the tests see after "@" followed by an empty string.
    if (downString_.isEmpty())
        return;
    QString items = downString_;
    // A leading "@" turns on free entry. A DownString of "@" alone then returns with no rows.
    freeEntry_ = items.startsWith(QLatin1Char('@'));
    if (freeEntry_)
        items = items.mid(1);
    if (items.isEmpty())
        return;
    // Every part gets a slot, even an empty one, so item i always matches part i. The column count
    // is decided from the first part alone.
    const QStringList parts = items.split(QLatin1Char('/'));
    itemCodes_ = QStringList(parts.size(), QString());
    itemTexts_ = QStringList(parts.size(), QString());
    oneColumn_ = !parts.at(0).contains(QLatin1Char(':'));
    for (int i = 0; i < parts.size(); ++i) {
        // "A:x:y" splits into three pieces and ":no" has an empty code; neither branch that fills
        // a code applies to them, and parts with an empty code never become rows.
        const QStringList ct = parts.at(i).split(QLatin1Char(':'));
        if (parts.at(i).isEmpty()) {
            // an empty item has no code
        } else if (ct.size() == 2) {
            itemCodes_[i] = ct.at(0);
            itemTexts_[i] = ct.at(1);
        } else if (ct.size() == 1) {
            itemCodes_[i] = itemTexts_[i] = parts.at(i);
        }
        // Code widths are measured in code-page bytes and saturated to 16 bits; an empty code
        // counts 0.
        codeWidth_ = std::max<int16_t>(codeWidth_, fieldeditors::saturate16(text::gbkLength(itemCodes_.at(i))));
    }
    {
        // Adding rows takes no row: the list shows none until one is chosen.
        const QSignalBlocker block(Comblist);
        for (int i = 0; i < parts.size(); ++i)
            if (!itemCodes_.at(i).isEmpty())
                Comblist->AddItem(rowOf(i));
        Comblist->setCurrentIndex(-1);
    }
    // In a fixed list the first item's code becomes the value and its row the list text. No event
    // is raised and the display box is left as it was.
    if (!freeEntry_) {
        TextValue->setText(itemCodes_.at(0));
        Textlist->setText(rowOf(0));
    }
}

// Free entry copies the value into both boxes. A fixed list looks for the row whose whole code
// equals the value, ignoring case.
void QEBXmlTextList::TextlistGotFocus(bool fromLet)
{
    const QString value = TextValue->text();
    if (freeEntry_) {
        Textlist->setText(value);
        TextMask->setText(value);
        return;
    }
    if (kind_ != QEBList)
        return;
    int row = -1;
    // r counts only items with a code, because only those became combo rows. With codes "a", ""
    // and "c", item 2 is combo row 1. "B" finds "b", but "1" does not match "10".
    for (int i = 0, r = 0; i < itemCodes_.size(); ++i) {
        if (itemCodes_.at(i).isEmpty())
            continue;
        if (itemCodes_.at(i).compare(value, Qt::CaseInsensitive) == 0) {
            row = r;
            break;
        }
        ++r;
    }
    // With no match, a value set from code empties the list text box and shows the value as given.
    // A real focus-in leaves both boxes alone.
    if (row < 0) {
        if (fromLet) {
            Textlist->clear();
            TextMask->setText(value);
        }
        return;
    }
    // keyboardPick_ is held around the selection so that a Click the combo box raises is ignored
    // by ComblistClick.
    keyboardPick_ = true;
    Comblist->setCurrentIndex(row);
    keyboardPick_ = false;
    // The list text box gets the row text, which CommitListValue splits later.
    Textlist->setText(Comblist->List(row));
}

void QEBXmlTextList::CommitListValue()
{
    if (kind_ == QEBList && !freeEntry_) {
        const QString row = Textlist->text();
        // An empty list text, as after a value that is no code, commits nothing, so the value and
        // the display stay as they are.
        if (row.isEmpty())
            return;
        // "b   |bee" gives the code "b" once trimmed of its padding and the display text "bee". A
        // one-column row shows the code itself.
        const QStringList parts = row.split(QLatin1Char('|'));
        vb::step([&] {
            if (oneColumn_)
                TextMask->setText(parts.at(0));
            else if (parts.size() > 1)
                TextMask->setText(parts.at(1));
        });
        vb::step([&] {
            const QString code = vb::Trim(parts.at(0));
            // The event is raised only when the code changes, so committing the same row twice
            // raises it once.
            if (code != TextValue->text()) {
                TextValue->setText(code);
                raiseQEBAfterDataEdited();
                keyboardPick_ = false;
            }
        });
        vb::step([&] { TextMask->setVisible(true); });
    } else if (kind_ == QEBList) {
        const QString typed = Textlist->text();
        if (typed != TextMask->text() && typed != TextValue->text()) {
            TextMask->setText(typed);
            TextValue->setText(typed);
            raiseQEBAfterDataEdited();
        }
        TextMask->setVisible(true);
    }
    alignMask();
}

void QEBXmlTextList::TextlistLostFocus()
{
    // In a fixed list there is one round, skipped while keyboardPick_ is set, so moving to the
    // combo box after a key commits nothing. In free entry the second round always commits.
    const int rounds = freeEntry_ ? 2 : 1;
    for (int i = 0; i < rounds; ++i) {
        if (i == 0 && keyboardPick_)
            continue;
        CommitListValue();
        TextMask->setVisible(true);
        TextValue->setVisible(false);
    }
}

// A fixed list ignores clicks raised while stepping with keys. A mouse pick copies the row,
// commits it and hands the focus to the display box if that box is visible.
void QEBXmlTextList::ComblistClick()
{
    if (keyboardPick_ && !freeEntry_)
        return;
    Textlist->setText(Comblist->Text());
    CommitListValue();
    if (TextMask->isVisibleTo(this))
        TextMask->setFocus();
}

// Copies the row, moves the focus with takingRow_ set so eventFilter skips TextlistGotFocus,
// commits, and only then raises key 13. That gives the order "QEBAfterDataEdited", "QEBKeyDown
// 13".
void QEBXmlTextList::ComblistEnter()
{
    keyboardPick_ = false;
    Textlist->setText(Comblist->Text());
    Textlist->setVisible(true);
    // The row just copied is the one committed: taking the focus must not
    // select the value's row again.
    takingRow_ = true;
    if (Textlist->isVisibleTo(this))
        Textlist->setFocus();
    takingRow_ = false;
    CommitListValue();
    int16_t code = 13;
    raiseQEBKeyDown(code);
}

// Runs the focus-in and focus-out steps in turn. "B" selects "b   |bee", stores "b", shows "bee"
// and raises the event. "zz" empties the list text, which the commit then skips.
void QEBXmlTextList::setDataValue(const QString &v)
{
    TextValue->setText(v);
    TextlistGotFocus(true);
    TextlistLostFocus();
}

// In free entry, reading the display first copies the list text into it, so MaskValue follows
// typing before any commit.
QString QEBXmlTextList::MaskValue() const
{
    if (freeEntry_)
        TextMask->setText(Textlist->text());
    return TextMask->text();
}

QString QEBXmlTextList::ListValue() const { return Textlist->text(); }
void QEBXmlTextList::setListValue(const QString &v) { Textlist->setText(v); }

// The disabled combo box offers no row while locked. The "Locked" notice comes before the one
// raised by reapplying the lock style.
void QEBXmlTextList::setLocked(bool v)
{
    TextValue->setReadOnly(v);
    Comblist->setEnabled(!v);
    Textlist->setReadOnly(v);
    notify("Locked");
    setLockStyle(lockStyle_);
}

// The rows are rebuilt at once, so the value takes the first code before the "DownString" notice
// goes out.
void QEBXmlTextList::setDownString(const QString &v)
{
    downString_ = v;
    ApplyShowStyle();
    notify("DownString");
}

// Only the list kind shows these parts; the value box stays hidden because the list text box does
// the editing.
void QEBXmlTextList::ApplyShowStyle()
{
    if (kind_ != QEBList)
        return;
    TextValue->setVisible(false);
    Comblist->setVisible(true);
    Textlist->setVisible(true);
    TextMask->setVisible(true);
    BuildDownList();
}

// A read-only value box, as when locked, starts no edit, so a click leaves the display box shown.
void QEBXmlTextList::BeginEdit()
{
    if (TextValue->isReadOnly())
        return;
    hideMaskFocusing(Textlist);
}

void QEBXmlTextList::LayoutParts()
{
    FieldEditor::LayoutParts();
    const auto &v = places_.value;
    // The list text box is 255 twips narrower than the value area and 300 twips high. The combo
    // box spans the whole width beneath it, leaving its rightmost 255 twips uncovered.
    forms::setTwipsGeometry(Textlist, v.left, v.top, std::max(v.width - 255, 0), 300);
    forms::moveTwips(Comblist, v.left, v.top, v.width);
}

// At read step 10 the saved Locked sets comboLocked_, which then swallows combo keys, mouse
// presses and wheel turns. It is false when no Locked is stored.
void QEBXmlTextList::afterReadStep(int step, automation::PropertyBag &bag)
{
    if (step == 10)
        comboLocked_ = vb::CBool(bag.ReadProperty(QStringLiteral("Locked"), vb::Variant(false)));
}

QList<QWidget *> QEBXmlTextList::focusOrder() const { return {TextMask, Textlist, Comblist, TextValue}; }

// Events of the list text box always go on (return false) after the focus handling. takingRow_
// skips the focus-in that ComblistEnter causes.
bool QEBXmlTextList::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == Textlist) {
        if (t == QEvent::FocusIn && !takingRow_)
            forms::guard([this] { TextlistGotFocus(false); });
        else if (t == QEvent::FocusOut && leavesField(event))
            forms::guard([this] { TextlistLostFocus(); });
        return false;
    }
    if (watched == Comblist) {
        if (t == QEvent::FocusOut && leavesField(event))
            forms::guard([this] { TextMask->setVisible(true); });
        // Returning true drops presses and wheel turns, so a locked combo box neither opens nor
        // changes row.
        if (comboLocked_ && (t == QEvent::MouseButtonPress || t == QEvent::Wheel))
            return true;
        return false;
    }
    // Every key pressed in the open popup marks a keyboard pick, so the row changes it causes do
    // not commit through ComblistClick.
    if (watched == Comblist->view() && t == QEvent::KeyPress) {
        // With the list dropped down the keys go to the list; Enter takes the
        // highlighted row as Enter on the combo box does.
        auto *k = static_cast<QKeyEvent *>(event);
        keyboardPick_ = true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The row is read before the popup closes. A row of -1 (nothing highlighted) keeps the
            // current selection.
            const int row = Comblist->view()->currentIndex().row();
            forms::guard([&] {
                if (row >= 0)
                    Comblist->setCurrentIndex(row);
                Comblist->hidePopup();
                ComblistEnter();
            });
            // Enter is consumed so the popup does not handle it as well.
            return true;
        }
        return false;
    }
    return FieldEditor::eventFilter(watched, event);
}
