// The bar's model: tools, their collection, bands, the band collection and
// the bar model itself, which notifies the bar widget of every change.
#include "platform/toolbar/BarModel.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Error.h"

namespace toolbar {

namespace {

[[noreturn]] void missing(const QString &what, const QString &name)
{
    throw vb::Error(vb::err::InvalidCall, QStringLiteral("%1“%2”不存在").arg(what, name));
}

}  // namespace

// ---- Tool

Tool::Tool(Band &band, int32_t id, const QString &name) : band_(band), id_(id), name_(name) {}

// Changes that only alter a tool's look go to toolChanged. rebuilt is used instead where the
// band's widgets must be made again.
void Tool::changed()
{
    if (BarObserver *o = band_.model().observer())
        o->toolChanged(*this);
}

void Tool::rebuilt()
{
    if (BarObserver *o = band_.model().observer())
        o->bandRebuilt(band_);
}

void Tool::setControlType(ToolType t)
{
    // Setting the same kind again sends no rebuild.
    if (t == type_)
        return;
    type_ = t;
    rebuilt();
}

void Tool::setCaption(const QString &v)
{
    caption_ = v;
    changed();
}

void Tool::setToolTipText(const QString &v)
{
    toolTip_ = v;
    changed();
}

void Tool::setEnabled(bool v)
{
    enabled_ = v;
    changed();
}

void Tool::setVisible(bool v)
{
    visible_ = v;
    changed();
}

void Tool::setPicture(automation::PictureRef p)
{
    picture_ = std::move(p);
    changed();
}

void Tool::setDisabledPicture(automation::PictureRef p)
{
    disabledPicture_ = std::move(p);
    changed();
}

void Tool::setShortcut(const QKeySequence &keys)
{
    shortcut_ = keys;
    changed();
}

void Tool::setText(const QString &v)
{
    text_ = v;
    changed();
}

// Matches the text against the items exactly and with case, and the first match wins. With items
// 25% and 50% and text 50% this gives 1; a typed text that is no item gives -1.
int Tool::ListIndex() const { return int(items_.indexOf(text_)); }

void Tool::setListIndex(int index)
{
    // Valid values run from -1 to ListCount()-1, and -1 empties the text. Anything else raises 380
    // and leaves the text untouched.
    if (index < -1 || index >= ListCount())
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("列表位置 %1 无效").arg(index));
    text_ = index < 0 ? QString() : items_.at(index);
    changed();
}

void Tool::AddItem(const QString &item)
{
    items_.append(item);
    rebuilt();
}

QString Tool::List(int index) const
{
    if (index < 0 || index >= ListCount())
        throw vb::Error(kInvalidPropertyArrayIndex, QStringLiteral("列表位置 %1 无效").arg(index));
    return items_.at(index);
}

void Tool::Clear()
{
    items_.clear();
    rebuilt();
}

void Tool::setSubBand(const QString &bandName)
{
    subBand_ = bandName;
    rebuilt();
}

void Tool::setHostedForm(QWidget *form)
{
    if (form_ == form)
        return;
    // The bar takes the old window out when it rebuilds the band.
    form_ = form;
    formSize_ = form ? form->size() : QSize();
    rebuilt();
}

// No changed() here, so text the user typed does not bounce back to the widget that reported it.
void Tool::userEditedText(const QString &text) { text_ = text; }

// ---- Tools

Tool &Tools::Add(int32_t id, const QString &key)
{
    const QString folded = vb::Collection::foldedKey(key);
    // Keys are folded before the check, so ToolPrint and toolprint collide. An empty key is never
    // indexed and may repeat.
    if (!key.isEmpty() && keys_.contains(folded))
        throw vb::Error(vb::err::KeyAlreadyExists, QStringLiteral("工具“%1”已存在").arg(key));
    tools_.push_back(std::make_unique<Tool>(band_, id, key));
    if (!key.isEmpty()) {
        // If the hash insert throws, the tool just pushed is removed, so the vector and the index
        // never disagree.
        try {
            keys_.insert(folded, tools_.back().get());
        } catch (...) {
            tools_.pop_back();
            throw;
        }
    }
    if (BarObserver *o = band_.model().observer())
        o->bandRebuilt(band_);
    return *tools_.back();
}

Tool *Tools::find(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    return keys_.value(vb::Collection::foldedKey(key));
}

Tool &Tools::Item(const QString &key) const
{
    if (Tool *t = find(key))
        return *t;
    // missing raises vb::err::InvalidCall with the kind of object and the name in the message.
    missing(QStringLiteral("工具"), key);
}

// ---- Band

Band::Band(BarModel &model, const QString &name) : model_(model), name_(name), caption_(name), tools_(*this) {}

void Band::changed()
{
    if (BarObserver *o = model_.observer())
        o->bandChanged(*this);
}

void Band::setCaption(const QString &v)
{
    caption_ = v;
    changed();
}

void Band::setType(BandType t)
{
    type_ = t;
    // Changing the type always rebuilds, even when the value is unchanged.
    if (BarObserver *o = model_.observer())
        o->bandRebuilt(*this);
}

BandType Band::kind() const
{
    // A drop-down band, whether by area or by type, wins over a form tool: a toolbar-type band
    // moved to area::DropDown reports DropDown. Otherwise a band holding any form tool reports
    // DockedForm whatever its type.
    if (area_ == area::DropDown || type_ == BandType::DropDown)
        return BandType::DropDown;
    if (type_ == BandType::DockedForm || formTool())
        return BandType::DockedForm;
    return type_;
}

Tool *Band::formTool() const
{
    for (const auto &t : tools_)
        if (t->ControlType() == ToolType::Form)
            return t.get();
    return nullptr;
}

void Band::setDockingArea(int16_t v)
{
    // A value outside Top..DropDown raises 380 before anything changes.
    if (v < area::Top || v > area::DropDown)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("停靠位置 %1 无效").arg(v));
    // Only moving into or out of the drop-down area changes kind(), which needs a rebuild. Moving
    // from Top to Bottom sends bandChanged; moving from Top to DropDown sends bandRebuilt.
    const bool kindChanges = (v == area::DropDown) != (area_ == area::DropDown);
    area_ = v;
    if (kindChanges) {
        if (BarObserver *o = model_.observer())
            o->bandRebuilt(*this);
    } else {
        changed();
    }
}

void Band::setDockingOffset(int32_t v)
{
    offset_ = v;
    changed();
}

void Band::setVisible(bool v)
{
    visible_ = v;
    changed();
}

// ---- Bands

Band &Bands::Add(const QString &name)
{
    // An empty name is refused because find treats an empty name as absent, so such a band could
    // never be reached.
    if (name.isEmpty())
        throw vb::Error(vb::err::InvalidCall, QStringLiteral("工具栏必须有名称"));
    const QString folded = vb::Collection::foldedKey(name);
    if (names_.contains(folded))
        throw vb::Error(vb::err::KeyAlreadyExists, QStringLiteral("工具栏“%1”已存在").arg(name));
    bands_.push_back(std::make_unique<Band>(model_, name));
    try {
        names_.insert(folded, bands_.back().get());
    } catch (...) {
        bands_.pop_back();
        throw;
    }
    if (BarObserver *o = model_.observer())
        o->bandRebuilt(*bands_.back());
    return *bands_.back();
}

Band *Bands::find(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return names_.value(vb::Collection::foldedKey(name));
}

Band &Bands::Item(const QString &name) const
{
    if (Band *b = find(name))
        return *b;
    missing(QStringLiteral("工具栏"), name);
}

// ---- BarModel

BarModel::BarModel() : bands_(*this) {}

void BarModel::Localize(int id, const QString &text)
{
    texts_.Localize(id, text);
    if (observer_)
        observer_->textsChanged();
}

void BarModel::setLargeIcons(bool v)
{
    largeIcons_ = v;
    if (observer_)
        observer_->optionsChanged();
}

void BarModel::setShowToolTips(bool v)
{
    showToolTips_ = v;
    if (observer_)
        observer_->optionsChanged();
}

void BarModel::setShowShortcutsInTips(bool v)
{
    showShortcuts_ = v;
    if (observer_)
        observer_->optionsChanged();
}

std::vector<Band *> BarModel::userBands() const
{
    std::vector<Band *> out;
    // Only bands whose kind is Toolbar or Status are returned. Drop-down and docked-form bands are
    // left out of the user's lists and of resetBands.
    for (const auto &b : bands_)
        if (b->kind() == BandType::Toolbar || b->kind() == BandType::Status)
            out.push_back(b.get());
    return out;
}

std::vector<Tool *> BarModel::commandTools(const Band &band) const
{
    std::vector<Tool *> out;
    for (const auto &t : band.tools()) {
        const ToolType k = t->ControlType();
        // Labels, text boxes, combo boxes, separators and form tools are not commands.
        if (k == ToolType::Button || k == ToolType::PictureButton || k == ToolType::DropDown)
            out.push_back(t.get());
    }
    return out;
}

Tool *BarModel::shortcutOwner(const QKeySequence &keys) const
{
    // An empty sequence has no owner, so assigning an empty sequence clears only the tool it is
    // given.
    if (keys.isEmpty())
        return nullptr;
    // Bands and then their tools are searched in order, and the first holder is returned.
    for (const auto &b : bands_)
        for (const auto &t : b->tools())
            if (t->Shortcut() == keys)
                return t.get();
    return nullptr;
}

void BarModel::assignShortcut(Tool &tool, const QKeySequence &keys)
{
    // The sequence is taken from its previous owner first, so after this call only this tool holds
    // it. Both changes go through setShortcut and notify.
    if (Tool *other = shortcutOwner(keys); other && other != &tool)
        other->setShortcut(QKeySequence());
    tool.setShortcut(keys);
}

void BarModel::rememberBuiltLayout()
{
    // Only the first call records. Later calls keep the first snapshot, so resets always return to
    // that layout.
    if (built_.taken)
        return;
    built_.taken = true;
    for (const auto &b : bands_) {
        built_.visible[b.get()] = b->Visible();
        for (const auto &t : b->tools())
            built_.shortcuts[t.get()] = t->Shortcut();
    }
    built_.largeIcons = largeIcons_;
    built_.showToolTips = showToolTips_;
    built_.showShortcuts = showShortcuts_;
}

void BarModel::resetBands()
{
    if (!built_.taken)
        return;
    // Bands added after the snapshot have no entry and keep their visibility. Each restored band
    // notifies through setVisible.
    for (Band *b : userBands())
        if (auto it = built_.visible.find(b); it != built_.visible.end())
            b->setVisible(it->second);
    // The three options are written directly and announced once below, not through their setters.
    largeIcons_ = built_.largeIcons;
    showToolTips_ = built_.showToolTips;
    showShortcuts_ = built_.showShortcuts;
    if (observer_)
        observer_->optionsChanged();
}

void BarModel::resetShortcuts()
{
    if (!built_.taken)
        return;
    for (const auto &b : bands_)
        for (const auto &t : b->tools()) {
            auto it = built_.shortcuts.find(t.get());
            // Tools added after the snapshot have no recorded sequence and lose their shortcut.
            t->setShortcut(it != built_.shortcuts.end() ? it->second : QKeySequence());
        }
}

}  // namespace toolbar
