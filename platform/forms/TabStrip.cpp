/*
 * Implements a tab strip as a plain widget holding a QTabBar. Each tab keeps a key in its data,
 * matched without regard to case, and the widget paints a tab-widget frame under the bar. Lookups
 * by key go through indexOf, which raises when no tab matches. Public indexes count from 1, while
 * the bar's count from 0.
 */
#include "platform/forms/TabStrip.h"
#include "platform/vb/Error.h"
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace forms {

TabStrip::TabStrip(const QString &name, QWidget *parent, int16_t index)
    : Control<QWidget>(name, parent, index), bar_(new QTabBar(this))
{
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            emit Click();
    });
}

int TabStrip::indexOf(const QString &key) const
{
    for (int i = 0; i < bar_->count(); ++i)
        if (bar_->tabData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    throw vb::Error(kTabIndexOutOfBounds, QStringLiteral("索引超出范围: %1").arg(key));
}

void TabStrip::addTab(const QString &key, const QString &caption, const QString &toolTip)
{
    // Empty keys skip the uniqueness check, so several tabs may have no key at all.
    if (!key.isEmpty()) {
        for (int i = 0; i < bar_->count(); ++i)
            if (bar_->tabData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
                throw vb::Error(kTabKeyNotUnique, QStringLiteral("键不唯一: %1").arg(key));
    }
    const int i = bar_->addTab(caption);
    bar_->setTabData(i, key);
    bar_->setTabToolTip(i, toolTip);
    // The bar is in no layout, so it is sized to its hint by hand after each tab is added.
    bar_->resize(bar_->sizeHint().width(), bar_->sizeHint().height());
    update();
}

int TabStrip::TabCount() const { return bar_->count(); }

QString TabStrip::tabKey(int i) const
{
    // Indexes count from 1: with 3 tabs, 1 to 3 are valid, and 3 reads bar tab 2.
    if (i < 1 || i > bar_->count())
        throw vb::Error(kTabIndexOutOfBounds, QStringLiteral("索引超出范围: %1").arg(i));
    return bar_->tabData(i - 1).toString();
}

QString TabStrip::tabCaption(const QString &key) const { return bar_->tabText(indexOf(key)); }
QString TabStrip::tabToolTip(const QString &key) const { return bar_->tabToolTip(indexOf(key)); }

QString TabStrip::SelectedKey() const
{
    const int i = bar_->currentIndex();
    return i < 0 ? QString() : bar_->tabData(i).toString();
}

void TabStrip::setSelectedKey(const QString &key) { bar_->setCurrentIndex(indexOf(key)); }

int TabStrip::SelectedIndex() const { return bar_->currentIndex() + 1; }

void TabStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    // The frame starts one pixel above the bar's bottom, so its top edge runs under the tabs.
    opt.rect = rect().adjusted(0, bar_->height() - 1, 0, 0);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = bar_->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

void TabStrip::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The bar is kept no wider than the widget, so it never spills past it.
    bar_->resize(qMin(width(), bar_->sizeHint().width()), bar_->sizeHint().height());
}

}  // namespace forms
