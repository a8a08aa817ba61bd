#pragma once
// A list box: a list of texts, one chosen (ListIndex, -1 none; Text is the
// chosen item's text). Click comes whenever an item is chosen: the user's
// press on an item (also the one already chosen), a move of the choice by the
// keys, and setListIndex from code, as the language's list box does.
#include "platform/forms/Control.h"
#include <QListWidget>

namespace forms {

class ListBox : public Control<Colored<QListWidget>> {
    Q_OBJECT
public:
    explicit ListBox(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    void AddItem(const QString &item);
    void Clear();
    int32_t ListCount() const { return count(); }
    int32_t ListIndex() const { return currentRow(); }
    // Raises 380 outside -1 to ListCount - 1.
    void setListIndex(int32_t i);
    // Raises 381 outside the list.
    QString List(int32_t i) const;
    QString Text() const;
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // The colour behind the items (the list's base), as well as the window's.
    void setBackColor(automation::OleColor c);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

}  // namespace forms
