/*
 * Builds the customise dialog's four tabs (bands shown, commands by band, display options,
 * shortcut keys) and a close button, and wires each control directly to the BarModel it was given.
 * refresh copies the model back into the widgets while filling_ is set, so the change notices that
 * copying causes never write into the model again. retranslate reads every label from the model's
 * text table. The command lists keep a raw Tool pointer in each item under kToolRole, next to the
 * tool's name under Qt::UserRole, and toolOf reads the pointer back.
 */
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/forms/Guard.h"
#include "platform/toolbar/BarModel.h"
#include "platform/toolbar/ButtonFace.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace toolbar {

namespace {

// One above Qt::UserRole, so the tool pointer and the band or tool name stored under Qt::UserRole
// live in separate roles of the same item.
constexpr int kToolRole = Qt::UserRole + 1;

// These helpers give each widget an object name, which findChild and style sheets can match.
QListWidget *listNamed(const char *name)
{
    auto *l = new QListWidget;
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel *labelNamed(const char *name)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *buttonNamed(const char *name)
{
    auto *b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A null item gives a null tool; any other item is assumed to carry the pointer commandItem
// stored, and the cast is not checked.
Tool *toolOf(const QListWidgetItem *item)
{
    return item ? static_cast<Tool *>(item->data(kToolRole).value<void *>()) : nullptr;
}

// The icon comes from the tool's picture and disabled picture, so the list shows the same face as
// the button.
QListWidgetItem *commandItem(Tool &t, const QString &text)
{
    auto *item = new QListWidgetItem(buttonIcon(t.Picture(), t.DisabledPicture()), text);
    item->setData(kToolRole, QVariant::fromValue(static_cast<void *>(&t)));
    item->setData(Qt::UserRole, t.Name());
    return item;
}

}  // namespace

// Caption "&Print" gives "Print"; a caption that is only "&" or blanks falls back to the tool tip,
// then to the tool's name. The check trims, but the returned text keeps its spaces.
QString commandName(const Tool &tool)
{
    QString name = tool.Caption();
    name.remove(QLatin1Char('&'));
    if (name.trimmed().isEmpty())
        name = tool.ToolTipText();
    if (name.trimmed().isEmpty())
        name = tool.Name();
    return name;
}

CustomizeDialog::CustomizeDialog(BarModel &model, QWidget *parent) : QDialog(parent), model_(model)
{
    setObjectName(QStringLiteral("Customize"));
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));

    // The bands shown.
    auto *bandsPage = new QWidget;
    bandsPage->setObjectName(QStringLiteral("toolbarsPage"));
    bandList_ = listNamed("bandList");
    resetButton_ = buttonNamed("resetButton");
    auto *bandsLayout = new QHBoxLayout(bandsPage);
    bandsLayout->addWidget(bandList_, 1);
    auto *bandButtons = new QVBoxLayout;
    bandButtons->addWidget(resetButton_);
    bandButtons->addStretch();
    bandsLayout->addLayout(bandButtons);

    // The commands of each band.
    auto *commandsPage = new QWidget;
    commandsPage->setObjectName(QStringLiteral("commandsPage"));
    categoryLabel_ = labelNamed("categoryLabel");
    commandLabel_ = labelNamed("commandLabel");
    descriptionLabel_ = labelNamed("descriptionLabel");
    descriptionText_ = labelNamed("descriptionText");
    descriptionText_->setWordWrap(true);
    descriptionText_->setFrameShape(QFrame::StyledPanel);
    categoryList_ = listNamed("categoryList");
    commandList_ = listNamed("commandList");
    auto *commandsLayout = new QGridLayout(commandsPage);
    commandsLayout->addWidget(categoryLabel_, 0, 0);
    commandsLayout->addWidget(commandLabel_, 0, 1);
    commandsLayout->addWidget(categoryList_, 1, 0);
    commandsLayout->addWidget(commandList_, 1, 1);
    commandsLayout->addWidget(descriptionLabel_, 2, 0);
    commandsLayout->addWidget(descriptionText_, 3, 0, 1, 2);

    // Display options.
    auto *optionsPage = new QWidget;
    optionsPage->setObjectName(QStringLiteral("optionsPage"));
    largeIcons_ = new QCheckBox;
    largeIcons_->setObjectName(QStringLiteral("largeIcons"));
    showTips_ = new QCheckBox;
    showTips_->setObjectName(QStringLiteral("showTips"));
    showShortcuts_ = new QCheckBox;
    showShortcuts_->setObjectName(QStringLiteral("showShortcuts"));
    auto *optionsLayout = new QVBoxLayout(optionsPage);
    optionsLayout->addWidget(largeIcons_);
    optionsLayout->addWidget(showTips_);
    optionsLayout->addWidget(showShortcuts_);
    optionsLayout->addStretch();

    // Shortcuts.
    auto *keysPage = new QWidget;
    keysPage->setObjectName(QStringLiteral("keyboardPage"));
    keysTitle_ = labelNamed("keysTitle");
    keyCommandLabel_ = labelNamed("keyCommandLabel");
    keyEditLabel_ = labelNamed("keyEditLabel");
    currentKeysLabel_ = labelNamed("currentKeysLabel");
    keyDescriptionLabel_ = labelNamed("keyDescriptionLabel");
    keyDescription_ = labelNamed("keyDescription");
    keyDescription_->setWordWrap(true);
    keyDescription_->setFrameShape(QFrame::StyledPanel);
    keyCommandList_ = listNamed("keyCommandList");
    currentKeys_ = listNamed("currentKeys");
    keyEdit_ = new QKeySequenceEdit;
    keyEdit_->setObjectName(QStringLiteral("keyEdit"));
    // Its label says what to do, in the window's language.
    if (auto *e = keyEdit_->findChild<QLineEdit *>())
        e->setPlaceholderText(QString());
    keyEditLabel_->setBuddy(keyEdit_);
    currentKeysLabel_->setBuddy(currentKeys_);
    assignButton_ = buttonNamed("assignButton");
    removeButton_ = buttonNamed("removeButton");
    resetAllButton_ = buttonNamed("resetAllButton");
    auto *keysLayout = new QGridLayout(keysPage);
    // Key grid: the command list fills column 0 from row 2 to row 6, the edit and the current keys
    // fill column 1, and the buttons in column 2 line up beside the edit and the keys list.
    keysLayout->addWidget(keysTitle_, 0, 0, 1, 3);
    keysLayout->addWidget(keyCommandLabel_, 1, 0);
    keysLayout->addWidget(keyCommandList_, 2, 0, 5, 1);
    keysLayout->addWidget(keyEditLabel_, 1, 1);
    keysLayout->addWidget(keyEdit_, 2, 1);
    keysLayout->addWidget(currentKeysLabel_, 3, 1);
    keysLayout->addWidget(currentKeys_, 4, 1, 3, 1);
    keysLayout->addWidget(assignButton_, 2, 2);
    keysLayout->addWidget(removeButton_, 4, 2);
    keysLayout->addWidget(resetAllButton_, 5, 2);
    keysLayout->addWidget(keyDescriptionLabel_, 7, 0);
    keysLayout->addWidget(keyDescription_, 8, 0, 1, 3);

    tabs_->addTab(bandsPage, QString());
    tabs_->addTab(commandsPage, QString());
    tabs_->addTab(optionsPage, QString());
    tabs_->addTab(keysPage, QString());

    closeButton_ = buttonNamed("closeButton");
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton_);
    auto *main = new QVBoxLayout(this);
    main->addWidget(tabs_);
    main->addLayout(bottom);

    // fillBands sets each item's text and check state, which also fires itemChanged; filling_
    // stops those programmatic changes from setting band visibility again.
    connect(bandList_, &QListWidget::itemChanged, this, forms::guarded([this](QListWidgetItem *item) {
        if (filling_)
            return;
        model_.Bands(item->data(Qt::UserRole).toString()).setVisible(item->checkState() == Qt::Checked);
    }));
    // Only the model is reset here; this lambda does not refill the dialog's lists.
    connect(resetButton_, &QPushButton::clicked, this, forms::guarded([this] { model_.resetBands(); }));
    // refresh calls fillCommands itself once filling_ is cleared, so the commands are filled once
    // per refresh and not on every row change that clearing the categories causes.
    connect(categoryList_, &QListWidget::currentRowChanged, this, forms::guarded([this] {
        if (!filling_)
            fillCommands();
    }));
    // Not guarded by filling_: it only reads the model, so running during a refill is harmless.
    connect(commandList_, &QListWidget::currentRowChanged, this, forms::guarded([this] {
        Tool *t = selectedCommand();
        descriptionText_->setText(t ? t->ToolTipText() : QString());
    }));
    // setChecked in refresh fires toggled whenever the state changes; filling_ keeps that from
    // calling the model setter.
    connect(largeIcons_, &QCheckBox::toggled, this, forms::guarded([this](bool on) {
        if (!filling_)
            model_.setLargeIcons(on);
    }));
    connect(showTips_, &QCheckBox::toggled, this, forms::guarded([this](bool on) {
        if (!filling_)
            model_.setShowToolTips(on);
    }));
    connect(showShortcuts_, &QCheckBox::toggled, this, forms::guarded([this](bool on) {
        if (!filling_)
            model_.setShowShortcutsInTips(on);
    }));
    // Only reads the model, so it needs no filling_ guard.
    connect(keyCommandList_, &QListWidget::currentRowChanged, this, forms::guarded([this] { showKeys(); }));
    connect(assignButton_, &QPushButton::clicked, this, forms::guarded([this] {
        Tool *t = selectedKeyCommand();
        const QKeySequence typed = keyEdit_->keySequence();
        // Does nothing without a selected command or when no keys were typed.
        if (!t || typed.isEmpty())
            return;
        // One key combination a command.
        model_.assignShortcut(*t, QKeySequence(typed[0]));
        // Clearing the edit lets the next assignment start from an empty sequence; showKeys then
        // lists the key just given.
        keyEdit_->clear();
        showKeys();
    }));
    connect(removeButton_, &QPushButton::clicked, this, forms::guarded([this] {
        if (Tool *t = selectedKeyCommand())
            model_.assignShortcut(*t, QKeySequence());
        showKeys();
    }));
    connect(resetAllButton_, &QPushButton::clicked, this, forms::guarded([this] {
        // Shortcuts of every tool return to their built state, but only the selected command's
        // keys are shown again.
        model_.resetShortcuts();
        showKeys();
    }));
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);

    // Labels first, then contents, so the texts are in place before the lists are filled.
    retranslate();
    refresh();
}

// The tab indices 0 to 3 follow the addTab order in the constructor. Both command labels share the
// Commands text, while the two description labels read different ids (SelectedDescription and
// Description).
void CustomizeDialog::retranslate()
{
    const BarTexts &t = model_.texts();
    setWindowTitle(t.text(textid::Customize));
    tabs_->setTabText(0, t.text(textid::ToolbarsPage));
    tabs_->setTabText(1, t.text(textid::CommandsPage));
    tabs_->setTabText(2, t.text(textid::OptionsPage));
    tabs_->setTabText(3, t.text(textid::KeyboardPage));
    resetButton_->setText(t.text(textid::Reset));
    categoryLabel_->setText(t.text(textid::Categories));
    commandLabel_->setText(t.text(textid::Commands));
    descriptionLabel_->setText(t.text(textid::SelectedDescription));
    largeIcons_->setText(t.text(textid::LargeIcons));
    showTips_->setText(t.text(textid::ShowToolTips));
    showShortcuts_->setText(t.text(textid::ShowShortcutsInTips));
    keysTitle_->setText(t.text(textid::ShortcutKeys));
    keyCommandLabel_->setText(t.text(textid::Commands));
    keyEditLabel_->setText(t.text(textid::PressNewShortcut));
    currentKeysLabel_->setText(t.text(textid::CurrentKeys));
    assignButton_->setText(t.text(textid::Assign));
    removeButton_->setText(t.text(textid::Remove));
    resetAllButton_->setText(t.text(textid::ResetAll));
    keyDescriptionLabel_->setText(t.text(textid::Description));
    closeButton_->setText(t.text(textid::Close));
}

// filling_ covers every fill that sets ticks, checks or rows, so none of their notices reaches the
// model. fillCommands and showKeys run after it is cleared, so they read the category and key
// command that the refill left selected.
void CustomizeDialog::refresh()
{
    filling_ = true;
    fillBands();
    largeIcons_->setChecked(model_.LargeIcons());
    showTips_->setChecked(model_.ShowToolTips());
    showShortcuts_->setChecked(model_.ShowShortcutsInTips());
    fillCategories();
    fillKeyCommands();
    filling_ = false;
    fillCommands();
    showKeys();
}

// Two lists match only with the same names in the same order: model [A, B] against items [A, B]
// keeps the items, while [A, C] rebuilds them all. Captions and ticks are written in both cases.
void CustomizeDialog::fillBands()
{
    const std::vector<Band *> bands = model_.userBands();
    // The same bands: only their ticks change (this runs inside the list's
    // own change notice, so its items must stay).
    bool same = bandList_->count() == int(bands.size());
    for (int i = 0; same && i < bandList_->count(); ++i)
        same = bandList_->item(i)->data(Qt::UserRole).toString() == bands[std::size_t(i)]->Name();
    if (!same) {
        bandList_->clear();
        for (Band *b : bands) {
            auto *item = new QListWidgetItem(bandList_);
            item->setData(Qt::UserRole, b->Name());
            // Checkable and selectable but not editable, so the user can tick a band but not
            // rename it.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < bandList_->count(); ++i) {
        QListWidgetItem *item = bandList_->item(i);
        item->setText(bands[std::size_t(i)]->Caption());
        item->setCheckState(bands[std::size_t(i)]->Visible() ? Qt::Checked : Qt::Unchecked);
    }
}

// Only bands with at least one command tool become categories. The selection is kept by row, not
// by band: with row 2 selected and two categories left, the clamp selects row 1.
void CustomizeDialog::fillCategories()
{
    const int row = categoryList_->currentRow();
    categoryList_->clear();
    for (const auto &b : model_.bands()) {
        if (model_.commandTools(*b).empty())
            continue;
        auto *item = new QListWidgetItem(b->Caption(), categoryList_);
        item->setData(Qt::UserRole, b->Name());
    }
    categoryList_->setCurrentRow(std::clamp(row, 0, categoryList_->count() - 1));
}

// The category's band is looked up by name; if no band has that name any longer, the list stays
// empty. The description is set here as well as in the row-change handler, so it also matches when
// the selection is restored.
void CustomizeDialog::fillCommands()
{
    const int row = commandList_->currentRow();
    commandList_->clear();
    if (QListWidgetItem *cat = categoryList_->currentItem())
        if (Band *b = model_.bands().find(cat->data(Qt::UserRole).toString()))
            for (Tool *t : model_.commandTools(*b))
                commandList_->addItem(commandItem(*t, commandName(*t)));
    commandList_->setCurrentRow(std::clamp(row, 0, commandList_->count() - 1));
    Tool *t = selectedCommand();
    descriptionText_->setText(t ? t->ToolTipText() : QString());
}

// Lists every command tool of every band, each labelled "band caption | command name", so tools of
// different bands with the same name can be told apart. The row is restored by index, as in
// fillCategories.
void CustomizeDialog::fillKeyCommands()
{
    const int row = keyCommandList_->currentRow();
    keyCommandList_->clear();
    for (const auto &b : model_.bands())
        for (Tool *t : model_.commandTools(*b))
            keyCommandList_->addItem(commandItem(*t, b->Caption() + QStringLiteral(" | ") + commandName(*t)));
    keyCommandList_->setCurrentRow(std::clamp(row, 0, keyCommandList_->count() - 1));
}

// A tool holds one key sequence, so the list shows at most one entry, in the platform's native
// spelling; with nothing selected, both the list and the description are empty.
void CustomizeDialog::showKeys()
{
    currentKeys_->clear();
    Tool *t = selectedKeyCommand();
    if (t && !t->Shortcut().isEmpty())
        currentKeys_->addItem(t->Shortcut().toString(QKeySequence::NativeText));
    keyDescription_->setText(t ? t->ToolTipText() : QString());
}

// Both return null when their list has no current item.
Tool *CustomizeDialog::selectedCommand() const { return toolOf(commandList_->currentItem()); }

Tool *CustomizeDialog::selectedKeyCommand() const { return toolOf(keyCommandList_->currentItem()); }

}  // namespace toolbar
