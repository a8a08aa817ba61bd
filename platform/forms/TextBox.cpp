/*
 * Validates and applies the text box's properties on top of QLineEdit, and routes pasting through
 * one place. Each setter raises kInvalidPropertyValue on a negative or out-of-range value before
 * changing anything. The Sel* pair works on the caret: SelStart moves it and drops any selection,
 * and SelLength then selects forward from there. Ctrl+V and the paste item of the context menu
 * both end in pasteFirstLine, so a paste only keeps the clipboard text up to its first line break.
 */
#include "platform/forms/TextBox.h"
#include "platform/forms/Label.h"
#include "platform/vb/Error.h"
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace forms {

TextBox::TextBox(const QString &name, QWidget *parent, int16_t index) : Control<QLineEdit>(name, parent, index) {}

void TextBox::setMaxLength(int32_t v)
{
    if (v < 0)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    maxLength_ = v;
    // MaxLength keeps reading 0, while the widget gets 32767, QLineEdit's own default limit.
    QLineEdit::setMaxLength(v == 0 ? 32767 : v);
}

void TextBox::setAlignment(int16_t v)
{
    if (v < vbLeftJustify || v > vbCenter)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    alignment_ = v;
    // Vertical centring is kept whatever horizontal alignment is chosen.
    QLineEdit::setAlignment(Qt::AlignVCenter |
                            (v == vbRightJustify ? Qt::AlignRight : v == vbCenter ? Qt::AlignHCenter : Qt::AlignLeft));
}

// With no selection the caret position is the start.
int32_t TextBox::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void TextBox::setSelStart(int32_t v)
{
    if (v < 0)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    // The old selection is dropped first so that the caret alone decides the start; a start past
    // the end clamps, e.g. 10 on "abc" gives 3.
    deselect();
    setCursorPosition(std::min<int32_t>(v, int32_t(text().size())));
}

int32_t TextBox::SelLength() const { return int32_t(selectedText().size()); }

void TextBox::setSelLength(int32_t v)
{
    if (v < 0)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    const int start = SelStart();
    // The length is clamped to what follows the start: on "hello" with start 3, a length of 10
    // selects 2.
    setSelection(start, std::min<int>(v, int(text().size()) - start));
}

void TextBox::setFont(automation::FontRef f)
{
    font_ = std::move(f);
    // Without a font the widget goes back to a default QFont.
    QLineEdit::setFont(font_ ? font_->toQFont() : QFont());
}

void TextBox::pasteFirstLine()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    qsizetype lineEnd = 0;
    // Finds the first CR or LF: for "a\r\nb" lineEnd stops at 1 and only "a" is inserted.
    while (lineEnd < clip.size() && clip[lineEnd] != u'\r' && clip[lineEnd] != u'\n')
        ++lineEnd;
    if (lineEnd == clip.size())
        paste();  // the toolkit's own paste, one step of undo
    else
        insert(clip.left(lineEnd));
}

void TextBox::keyPressEvent(QKeyEvent *e)
{
    // Handled before the base class so the toolkit's own multi-line paste never runs.
    if (e->matches(QKeySequence::Paste)) {
        pasteFirstLine();
        e->accept();
        return;
    }
    Control<QLineEdit>::keyPressEvent(e);
}

void TextBox::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste item pastes as Ctrl+V does. The toolkit connects it
    // by name in some versions and by member in others.
    for (QAction *a : menu->actions())
        if (QObject::disconnect(a, &QAction::triggered, this, &QLineEdit::paste) ||
            QObject::disconnect(a, SIGNAL(triggered()), this, SLOT(paste())))
            connect(a, &QAction::triggered, this, &TextBox::pasteFirstLine);
    menu->popup(e->globalPos());
}

}  // namespace forms
