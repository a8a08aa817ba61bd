#pragma once
// A toolbar of image buttons addressed by key, as the system's dialogs put
// one along their top edge: each button shows a picture of the window's image
// list and, while disabled, the picture at the same position of a second list
// of disabled looks; it has a tool tip and no caption; separators lie between
// groups. A click raises ButtonClick with the button's key. Each button's
// face is a ButtonFace, as on every toolbar of the system.
//
// Errors: a key used twice raises 457; a key the bar does not hold raises
// 35601 ("找不到元素"); an image position the list does not hold raises 35601
// when the button is added.
#include "platform/toolbar/ImageList.h"
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <vector>

class QAction;
class QToolButton;

namespace toolbar {

class ImageToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit ImageToolbar(const QString &name, QWidget *parent = nullptr);

    // The image lists the buttons take their pictures from; the bar keeps
    // the pointers, the window keeps the lists. The icon size follows the
    // enabled list's image size.
    void setImageList(const ImageList *enabled);
    void setDisabledImageList(const ImageList *disabled);

    // Appends a button showing image `image` (position from 1) of the lists.
    void addButton(const QString &key, const QString &toolTip, int image);
    void addSeparator();

    // Buttons and separators, in order.
    int ButtonCount() const { return int(items_.size()); }
    // The key of the item at position i (from 1); "" for a separator.
    QString buttonKey(int i) const;
    bool isSeparator(int i) const;

    bool buttonEnabled(const QString &key) const;
    void setButtonEnabled(const QString &key, bool enabled);
    QString buttonToolTip(const QString &key) const;
    QAction *buttonAction(const QString &key) const;
    // The button widget a user clicks.
    QToolButton *buttonWidget(const QString &key) const;

signals:
    void ButtonClick(const QString &key);

private:
    struct Item {
        QString key;
        QAction *action = nullptr;  // a separator's action too
        int image = 0;
        QString toolTip;
    };
    const Item &item(const QString &key) const;
    void applyFace(const Item &item);

    const ImageList *enabled_ = nullptr;
    const ImageList *disabled_ = nullptr;
    std::vector<Item> items_;
};

}  // namespace toolbar
