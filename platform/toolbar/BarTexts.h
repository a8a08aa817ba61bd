#pragma once
// The texts of the bar's own user interface (the context menu and the
// customise dialog), by string id 0 to 49. They start in English; a window
// replaces them with its own language through Localize. Every id is kept and
// can be read back, also those that name nothing this bar shows (menus, new
// toolbars, menu animations).
#include <QString>
#include <array>

namespace toolbar {

namespace textid {
constexpr int Customize = 0;           // the dialog's caption
constexpr int ToolbarsPage = 1;
constexpr int NewToolbar = 2;
constexpr int NewToolbarCaption = 3;
constexpr int ToolbarName = 4;
constexpr int Rename = 5;
constexpr int Delete = 7;
constexpr int Reset = 10;
constexpr int CommandsPage = 11;
constexpr int OptionsPage = 12;
constexpr int LargeIcons = 13;
constexpr int ShowToolTips = 14;
constexpr int ShowShortcutsInTips = 15;
constexpr int MenuAnimations = 16;
constexpr int AnimationNone = 17;
constexpr int AnimationRandom = 18;
constexpr int AnimationUnfold = 19;
constexpr int AnimationSlide = 20;
constexpr int KeyboardPage = 21;
constexpr int Close = 22;
constexpr int Ok = 23;
constexpr int Cancel = 24;
constexpr int Categories = 25;
constexpr int Commands = 26;
constexpr int PressNewShortcut = 27;
constexpr int CurrentKeys = 28;
constexpr int Assign = 29;
constexpr int Remove = 30;
constexpr int ResetAll = 31;
constexpr int Description = 32;
constexpr int CustomizeMenuItem = 33;  // the context menu's entry
constexpr int ShortcutKeys = 34;
constexpr int SelectedDescription = 40;
constexpr int Count = 50;
}  // namespace textid

class BarTexts {
public:
    BarTexts();

    // Raises 5 for an id outside 0 to 49; the table is then unchanged.
    void Localize(int id, const QString &text);
    // Raises 5 for an id outside 0 to 49.
    QString text(int id) const;

private:
    std::array<QString, textid::Count> texts_;
};

}  // namespace toolbar
