#pragma once
// The bar's customise dialog: four pages (the bands shown, the commands of
// each band with their descriptions, the display options, the shortcuts)
// and a close button. Every text comes from the bar's text table. It is not
// modal: the window stays usable while it is open, and what the user changes
// here shows at once.
#include <QDialog>

class QCheckBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace toolbar {

class BarModel;
class Band;
class Tool;

class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeDialog(BarModel &model, QWidget *parent);

    // Shows the bar's state again (after a change from elsewhere).
    void refresh();
    // Takes the texts of the bar's table again.
    void retranslate();

    QTabWidget *tabs() const { return tabs_; }

private:
    void fillBands();
    void fillCategories();
    void fillCommands();
    void fillKeyCommands();
    void showKeys();
    Tool *selectedCommand() const;
    Tool *selectedKeyCommand() const;

    BarModel &model_;
    bool filling_ = false;

    QTabWidget *tabs_;
    // 工具栏
    QListWidget *bandList_;
    QPushButton *resetButton_;
    // 命令
    QLabel *categoryLabel_, *commandLabel_, *descriptionLabel_, *descriptionText_;
    QListWidget *categoryList_, *commandList_;
    // 选项
    QCheckBox *largeIcons_, *showTips_, *showShortcuts_;
    // 快捷键
    QLabel *keysTitle_, *keyCommandLabel_, *keyEditLabel_, *currentKeysLabel_, *keyDescriptionLabel_, *keyDescription_;
    QListWidget *keyCommandList_, *currentKeys_;
    QKeySequenceEdit *keyEdit_;
    QPushButton *assignButton_, *removeButton_, *resetAllButton_;
    QPushButton *closeButton_;
};

// The name a command goes by in lists: its caption without the access-key
// mark, else its tool tip, else its key.
QString commandName(const Tool &tool);

}  // namespace toolbar
