#pragma once
// Everything a bar holds, without a window: its bands and tools, its texts,
// the user's customisations (band visibility, large icons, tool tips,
// shortcuts) and the layout the window built, which the customise dialog's
// reset buttons bring back. The bar widget (Bar) observes it and shows it;
// tests drive it directly.
//
// Customisations last as long as the bar; nothing is written to disk.
#include "platform/toolbar/Bands.h"
#include "platform/toolbar/BarTexts.h"
#include <QKeySequence>
#include <map>

namespace toolbar {

// What the bar widget follows.
class BarObserver {
public:
    virtual ~BarObserver() = default;
    // A band's place, caption, kind or visibility changed.
    virtual void bandChanged(Band &band) = 0;
    // A band's tools were added or changed kind, list, sub-band or form.
    virtual void bandRebuilt(Band &band) = 0;
    // A tool's face, state or value changed.
    virtual void toolChanged(Tool &tool) = 0;
    virtual void textsChanged() = 0;
    virtual void optionsChanged() = 0;
};

class BarModel {
public:
    BarModel();
    BarModel(const BarModel &) = delete;
    BarModel &operator=(const BarModel &) = delete;

    toolbar::Bands &bands() { return bands_; }
    const toolbar::Bands &bands() const { return bands_; }
    Band &Bands(const QString &name) const { return bands_.Item(name); }

    // The text table of the context menu and the customise dialog.
    void Localize(int id, const QString &text);
    const BarTexts &texts() const { return texts_; }

    // Options of the customise dialog.
    bool LargeIcons() const { return largeIcons_; }
    void setLargeIcons(bool v);
    bool ShowToolTips() const { return showToolTips_; }
    void setShowToolTips(bool v);
    bool ShowShortcutsInTips() const { return showShortcuts_; }
    void setShowShortcutsInTips(bool v);

    // Bands the user can show and hide (toolbars and status bands; drop-down
    // bands open from their tool and docked forms from their window's own
    // command, which fills them first).
    std::vector<Band *> userBands() const;
    // Tools a shortcut can be given to (buttons and drop-down buttons).
    std::vector<Tool *> commandTools(const Band &band) const;

    // Gives `tool` the shortcut; a tool that held the same keys loses them,
    // so a key always fires one command. Empty keys remove the shortcut.
    void assignShortcut(Tool &tool, const QKeySequence &keys);
    Tool *shortcutOwner(const QKeySequence &keys) const;

    // Notes the layout as the window built it, once: before the user's first
    // customisation.
    void rememberBuiltLayout();
    // Band visibility and options as built ("重置"); every shortcut as built
    // ("全部重置").
    void resetBands();
    void resetShortcuts();

    void setObserver(BarObserver *o) { observer_ = o; }
    BarObserver *observer() const { return observer_; }

private:
    toolbar::Bands bands_;
    BarTexts texts_;
    bool largeIcons_ = false;
    bool showToolTips_ = true;
    bool showShortcuts_ = false;
    BarObserver *observer_ = nullptr;

    struct Built {
        bool taken = false;
        std::map<const Band *, bool> visible;
        std::map<const Tool *, QKeySequence> shortcuts;
        bool largeIcons = false, showToolTips = true, showShortcuts = false;
    } built_;
};

}  // namespace toolbar
