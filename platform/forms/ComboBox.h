#pragma once
// A drop-down list: a combo box whose items are texts. ListIndex selects an
// item (-1 none); Click is raised whenever the selection changes to an item,
// by the user or by setListIndex, as the list box of the language does.
#include "platform/forms/Control.h"
#include <QComboBox>

namespace forms {

class ComboBox : public Control<QComboBox> {
    Q_OBJECT
public:
    explicit ComboBox(const QString &name, QWidget *parent = nullptr, int16_t index = -1)
        : Control<QComboBox>(name, parent, index)
    {
        connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0)
                emit Click();
        });
    }

    void AddItem(const QString &item) { addItem(item); }
    void Clear() { clear(); }
    int32_t ListCount() const { return count(); }
    int32_t ListIndex() const { return currentIndex(); }
    void setListIndex(int32_t i) { setCurrentIndex(i); }
    QString List(int32_t i) const { return itemText(i); }
    QString Text() const { return currentText(); }

signals:
    void Click();
};

}  // namespace forms
