/*
 * Keeps the bar's fifty interface texts in a fixed array indexed by string id, filled with English
 * defaults when constructed. Localize and text both pass the id through checkId first, so a bad id
 * throws before the array is read or written.
 */
#include "platform/toolbar/BarTexts.h"
#include "platform/vb/Error.h"

namespace toolbar {

namespace {

// Valid ids run from 0 to textid::Count - 1; with Count at 50, id 50 or -1 throws
// vb::err::InvalidCall, and the message carries the rejected id and Count - 1 as the upper bound.
void checkId(int id)
{
    if (id < 0 || id >= textid::Count)
        throw vb::Error(vb::err::InvalidCall, QStringLiteral("工具栏文字编号 %1 不在 0 到 %2 之间").arg(id).arg(textid::Count - 1));
}

}  // namespace

BarTexts::BarTexts()
{
    // The English texts the bar shows until a window gives its own.
    static const std::pair<int, const char *> defaults[] = {
        {0, "Customize"},
        {1, "&Toolbars"},
        {2, "&New..."},
        {3, "New Toolbar"},
        {4, "&Toolbar name"},
        {5, "Rename"},
        {6, "Rename Toolbar"},
        {7, "Delete"},
        {8, "Delete Toolbar"},
        {9, "Toolbar"},
        {10, "&Reset..."},
        {11, "&Commands"},
        {12, "&Options"},
        {13, "&Large icons"},
        {14, "Show &ToolTips on toolbars"},
        {15, "Show s&hortcut keys in ToolTips"},
        {16, "&Menu animations"},
        {17, "(None)"},
        {18, "Random"},
        {19, "Unfold"},
        {20, "Slide"},
        {21, "&Keyboard"},
        {22, "Close"},
        {23, "OK"},
        {24, "Cancel"},
        {25, "Categories"},
        {26, "Commands"},
        {27, "Press &new shortcut key"},
        {28, "C&urrent keys"},
        {29, "Assign"},
        {30, "Remove"},
        {31, "Reset All"},
        {32, "Description"},
        {33, "&Customize..."},
        {34, "Shortcut keys"},
        {35, "Menus show recently used commands &first"},
        {36, "Show f&ull menus after a short delay"},
        {37, "&Reset my usage data"},
        {38, "Other"},
        {39, "Personalized Menus and Toolbars"},
        {40, "Description"},
        {41, "Toolbar properties"},
        {42, "Menu"},
        {43, "Popup"},
        {44, "Status bar"},
        {45, "Modify Selection"},
        {46, "Begin a Group"},
        {47, "Image and Text"},
        {48, "Text Only"},
        {49, "&Add or Remove Buttons..."},
    };
    // The defaults list each id from 0 to 49 once, so every slot starts with an English text; they
    // are plain ASCII, which is why fromLatin1 reads them.
    for (const auto &[id, text] : defaults)
        texts_[std::size_t(id)] = QString::fromLatin1(text);
}

void BarTexts::Localize(int id, const QString &text)
{
    checkId(id);
    // The size_t cast cannot wrap, because checkId has already thrown for negative ids.
    texts_[std::size_t(id)] = text;
}

QString BarTexts::text(int id) const
{
    checkId(id);
    // Returns a copy of the stored text, so a caller cannot change the table through it.
    return texts_[std::size_t(id)];
}

}  // namespace toolbar
