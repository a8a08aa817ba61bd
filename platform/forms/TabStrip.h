#pragma once
// A tab strip: a row of tabs along the top of its area and a frame around
// the rest, where the window lays the controls each tab brings to the front
// (the strip holds no pages of its own). Tabs are addressed by key or by
// position (from 1); SelectedKey is the selected tab's key. Click is raised
// whenever another tab becomes selected, by the user or by code.
//
// Errors: a key used twice raises 35602; a key or position the strip does not
// hold raises 35600.
#include "platform/forms/Control.h"
#include <QString>
#include <QWidget>

class QTabBar;

namespace forms {

constexpr int kTabKeyNotUnique = 35602;
constexpr int kTabIndexOutOfBounds = 35600;

class TabStrip : public Control<QWidget> {
    Q_OBJECT
public:
    explicit TabStrip(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    void addTab(const QString &key, const QString &caption, const QString &toolTip = QString());
    int TabCount() const;
    QString tabKey(int i) const;
    QString tabCaption(const QString &key) const;
    QString tabToolTip(const QString &key) const;

    QString SelectedKey() const;
    void setSelectedKey(const QString &key);
    int SelectedIndex() const;  // from 1; 0 without tabs

    QTabBar *tabBar() const { return bar_; }

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int indexOf(const QString &key) const;  // 0-based; raises when absent

    QTabBar *bar_;
};

}  // namespace forms
