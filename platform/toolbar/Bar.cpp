/*
 * Shows a BarModel's bands as Qt widgets inside a QMainWindow that works as a child control
 * covering its parent: toolbars on the edges, drop-down bands as popup frames holding a toolbar,
 * and docked form bands as dock widgets holding a form. The model reports changes through the
 * observer calls; a band whose kind changes is queued in pending_ and rebuilt later, at the first
 * polish or through a queued call, and every lookup runs ensureBuilt first so it sees current
 * widgets. User clicks and edits go back out through guarded signals. When the user drags a band,
 * its new area is written into the model, while placing_ keeps the bar's own placement from being
 * mistaken for a drag and dying_ silences every callback once destruction has begun.
 */
#include "platform/toolbar/Bar.h"
#include "platform/forms/Control.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PopupMenu.h"
#include "platform/forms/Screen.h"
#include "platform/toolbar/ButtonFace.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/toolbar/SplitToolButton.h"
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace toolbar {

// For a drop-down tool, action is the toolbar's widget action; the button's own action is its
// defaultAction.
struct Bar::ToolView {
    QAction *action = nullptr;  // a button's action, a separator, or the action of a widget in the toolbar
    QWidget *widget = nullptr;  // the button, label or box
};

// A docked form band fills only dock; a drop-down band fills popup and a toolbar parented to it;
// every other kind fills only toolbar. The test "toolbar && !popup" therefore means a toolbar
// placed in the main window.
struct Bar::BandView {
    BandType kind = BandType::Toolbar;
    QToolBar *toolbar = nullptr;
    QDockWidget *dock = nullptr;
    QFrame *popup = nullptr;
    QSize formSize;  // the held form's own size, which the band takes
    // Form tools never get an entry here.
    std::map<const Tool *, ToolView> tools;
};

namespace {

// Floating, drop-down and any unknown area all come out as the top edge.
Qt::ToolBarArea qtToolBarArea(int16_t a)
{
    switch (a) {
    case area::Bottom: return Qt::BottomToolBarArea;
    case area::Left: return Qt::LeftToolBarArea;
    case area::Right: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;  // a toolbar never floats by itself
    }
}

// NoToolBarArea also maps to Top.
int16_t areaOf(Qt::ToolBarArea a)
{
    switch (a) {
    case Qt::BottomToolBarArea: return area::Bottom;
    case Qt::LeftToolBarArea: return area::Left;
    case Qt::RightToolBarArea: return area::Right;
    default: return area::Top;
    }
}

// Floating maps to the bottom; placeBands first docks a floating dock there before floating it.
Qt::DockWidgetArea qtDockArea(int16_t a)
{
    switch (a) {
    case area::Top: return Qt::TopDockWidgetArea;
    case area::Left: return Qt::LeftDockWidgetArea;
    case area::Right: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
    }
}

int16_t areaOf(Qt::DockWidgetArea a)
{
    switch (a) {
    case Qt::TopDockWidgetArea: return area::Top;
    case Qt::LeftDockWidgetArea: return area::Left;
    case Qt::RightDockWidgetArea: return area::Right;
    default: return area::Bottom;
    }
}

// A drop-down counts as a button for its face and shortcut, though it sits in the toolbar as a
// widget.
bool isButton(ToolType t) { return t == ToolType::Button || t == ToolType::PictureButton || t == ToolType::DropDown; }

// Whether `w` is `ancestor` or lies inside it.
bool within(const QWidget *w, const QWidget *ancestor)
{
    // A null widget, as childAt gives over empty space, is inside nothing.
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

}  // namespace

Bar::Bar(QWidget *parent, const QString &name) : QMainWindow(parent), model_(std::make_unique<BarModel>())
{
    setObjectName(name);
    // A main window by class, a child control by use.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // Only this own placeholder is ever deleted by setClientArea.
    placeholder_ = client_;
    // Without a main control of its own, the middle belongs to the controls
    // the window places there.
    client_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCentralWidget(client_);
    // Resizes and moves of the client trigger reportClientArea.
    client_->installEventFilter(this);
    model_->setObserver(this);
    if (parent) {
        // The parent's resizes are caught so the bar keeps covering it.
        parent->installEventFilter(this);
        followParent();
        // Under the window's other controls, which lie in the client area.
        lower();
    }
}

Bar::~Bar()
{
    // Set first, so signals fired while widgets are torn down, such as dock moves or focus loss,
    // change nothing.
    dying_ = true;
    // From here on, model changes no longer reach this bar.
    model_->setObserver(nullptr);
    if (dialog_)
        delete dialog_.data();
    // Held windows are their owners': take them out before the docks go.
    for (auto &[band, v] : views_)
        detachForm(*v);
    for (auto &[band, v] : views_) {
        delete v->popup;
        // A drop-down band's toolbar is a child of its popup and is deleted with it, so it must
        // not be deleted a second time.
        if (!v->popup)
            delete v->toolbar;
        delete v->dock;
    }
    views_.clear();
}

// ---- building what shows the bands

Bar::BandView *Bar::view(const Band &band) const
{
    auto it = views_.find(&band);
    return it == views_.end() ? nullptr : it->second.get();
}

void Bar::detachForm(BandView &v)
{
    if (!v.dock)
        return;
    if (QWidget *form = v.dock->widget()) {
        form->hide();
        // Back to a window of its own, as it was before it was docked.
        form->setParent(nullptr, Qt::Window);
    }
}

// The view leaves the map before its widgets are touched, so lookups made during the teardown find
// nothing.
void Bar::destroyView(const Band &band)
{
    auto it = views_.find(&band);
    if (it == views_.end())
        return;
    std::unique_ptr<BandView> v = std::move(it->second);
    views_.erase(it);
    detachForm(*v);
    // The widgets may be the senders of the call that got here: silence them
    // now and delete them later.
    for (auto &[tool, tv] : v->tools) {
        if (tv.widget)
            tv.widget->blockSignals(true);
        if (tv.action)
            tv.action->blockSignals(true);
    }
    if (v->toolbar) {
        removeToolBar(v->toolbar);
        v->toolbar->hide();
        // A toolbar inside a popup goes when the popup is deleted.
        if (!v->popup)
            v->toolbar->deleteLater();
    }
    if (v->popup) {
        v->popup->hide();
        v->popup->deleteLater();
    }
    if (v->dock) {
        removeDockWidget(v->dock);
        v->dock->hide();
        v->dock->deleteLater();
    }
}

void Bar::buildView(Band &band)
{
    // Callers destroy any earlier view first; this one replaces the map entry.
    auto v = std::make_unique<BandView>();
    v->kind = band.kind();
    if (v->kind == BandType::DockedForm) {
        v->dock = new QDockWidget(band.Caption(), this);
        v->dock->setObjectName(band.Name());
        v->dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        Tool *t = band.formTool();
        if (QWidget *form = t ? t->HostedForm() : nullptr) {
            v->formSize = t->hostedFormSize();
            v->dock->setWidget(form);
        }
        // While placeBands moves docks, placing_ keeps those moves from being written back;
        // NoDockWidgetArea arrives when a dock floats and is skipped.
        connect(v->dock, &QDockWidget::dockLocationChanged, this, [this, &band](Qt::DockWidgetArea a) {
            if (!dying_ && !placing_ && a != Qt::NoDockWidgetArea)
                band.userMovedTo(areaOf(a));
        });
        // Docking back is reported by dockLocationChanged, so only going afloat is recorded here.
        connect(v->dock, &QDockWidget::topLevelChanged, this, [this, &band](bool floating) {
            if (!dying_ && !placing_ && floating)
                band.userMovedTo(area::Floating);
        });
    } else {
        v->toolbar = new QToolBar(band.Caption());
        v->toolbar->setObjectName(band.Name());
        // 32-pixel icons with LargeIcons, otherwise 16.
        v->toolbar->setIconSize(QSize(iconExtent(), iconExtent()));
        if (v->kind == BandType::DropDown) {
            v->popup = new QFrame(this, Qt::Popup);
            v->popup->setObjectName(band.Name() + QStringLiteral("Popup"));
            v->popup->setFrameShape(QFrame::StyledPanel);
            auto *lay = new QHBoxLayout(v->popup);
            lay->setContentsMargins(1, 1, 1, 1);
            v->toolbar->setParent(v->popup);
            // Inside a popup the toolbar cannot be dragged away.
            v->toolbar->setMovable(false);
            lay->addWidget(v->toolbar);
        } else {
            v->toolbar->setParent(this);
            // The filter catches this toolbar's Move events to record drags, and its tool tips.
            v->toolbar->installEventFilter(this);
            if (v->kind == BandType::Status)
                v->toolbar->setFloatable(false);
        }
        fillToolbar(band, *v);
    }
    views_[&band] = std::move(v);
}

void Bar::fillToolbar(Band &band, BandView &v)
{
    QToolBar *tb = v.toolbar;
    for (const auto &owned : band.tools()) {
        Tool *t = owned.get();
        ToolView tv;
        switch (t->ControlType()) {
        case ToolType::Button:
        case ToolType::PictureButton: {
            tv.action = new QAction(tb);
            tv.action->setObjectName(t->Name());
            tb->addAction(tv.action);
            // The QToolButton the toolbar made for the action, so the event filter and the name
            // reach it.
            tv.widget = tb->widgetForAction(tv.action);
            connect(tv.action, &QAction::triggered, this, [this, t] { userClicked(t); });
            break;
        }
        case ToolType::DropDown: {
            auto *b = new SplitToolButton;
            auto *a = new QAction(b);
            a->setObjectName(t->Name());
            b->setDefaultAction(a);
            b->setIconSize(tb->iconSize());
            // Keeps the split button's icons the size of the toolbar's when LargeIcons changes.
            connect(tb, &QToolBar::iconSizeChanged, b, &QToolButton::setIconSize);
            connect(a, &QAction::triggered, this, [this, t] { userClicked(t); });
            connect(b, &SplitToolButton::arrowPressed, this, [this, t] {
                if (!dying_)
                    openDropDown(*t);
            });
            tv.widget = b;
            tv.action = tb->addWidget(b);
            // The shortcut lives on the button's own action.
            addAction(a);
            break;
        }
        case ToolType::Label: {
            auto *l = new QLabel;
            l->setMargin(2);
            tv.widget = l;
            tv.action = tb->addWidget(l);
            break;
        }
        case ToolType::TextBox: {
            auto *e = new QLineEdit;
            e->setFixedWidth(64);
            connect(e, &QLineEdit::editingFinished, this, [this, t, e] {
                // Enter or leaving the box confirms what the user typed; the
                // focus taken by its window being destroyed confirms nothing,
                // for the host's handler may already be gone.
                if (dying_ || forms::tearingDown(e) || !e->isModified())
                    return;
                // Cleared so that the next focus loss does not report the same text again.
                e->setModified(false);
                t->userEditedText(e->text());
                notify(&Bar::TextChange, t);
            });
            tv.widget = e;
            tv.action = tb->addWidget(e);
            break;
        }
        case ToolType::ComboBox: {
            auto *c = new QComboBox;
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(t->items());
            c->setMinimumContentsLength(6);
            connect(c, &QComboBox::activated, this, [this, t, c](int index) {
                // An editable combo also says so as its box loses the focus.
                if (dying_ || forms::tearingDown(c))
                    return;
                // Clearing the flag keeps the editingFinished handler below from reporting the
                // same text a second time.
                c->lineEdit()->setModified(false);
                t->userEditedText(c->itemText(index));
                notify(&Bar::ComboSelChange, t);
            });
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, t, c] {
                if (dying_ || forms::tearingDown(c) || !c->lineEdit()->isModified())
                    return;
                c->lineEdit()->setModified(false);
                t->userEditedText(c->currentText());
                notify(&Bar::ComboSelChange, t);
            });
            tv.widget = c;
            tv.action = tb->addWidget(c);
            break;
        }
        case ToolType::Separator:
            tv.action = tb->addSeparator();
            break;
        case ToolType::Form:
            // A form shows in its band's dock, not among tools.
            continue;
        }
        if (tv.widget) {
            tv.widget->setObjectName(t->Name());
            tv.widget->installEventFilter(this);
        }
        if (tv.action && isButton(t->ControlType()) && t->ControlType() != ToolType::DropDown)
            addAction(tv.action);
        v.tools[t] = tv;
        // The reference into the map stays valid, since std::map nodes do not move.
        showTool(*t, v.tools[t]);
    }
}

void Bar::showTool(Tool &t, ToolView &tv)
{
    const ToolType kind = t.ControlType();
    if (isButton(kind)) {
        // A drop-down's face goes on the button's own action, not on the widget action.
        QAction *a = kind == ToolType::DropDown ? static_cast<QToolButton *>(tv.widget)->defaultAction() : tv.action;
        ButtonFace face;
        face.caption = t.Caption();
        face.toolTip = t.ToolTipText();
        face.picture = t.Picture();
        face.disabledPicture = t.DisabledPicture();
        face.showCaption = kind != ToolType::PictureButton;
        face.shortcut = t.Shortcut();
        face.shortcutInToolTip = model_->ShowShortcutsInTips();
        applyButtonFace(a, face);
        a->setEnabled(t.Enabled());
        if (auto *b = qobject_cast<QToolButton *>(tv.widget))
            b->setToolButtonStyle(buttonStyle(face.showCaption, t.Picture() && !t.Picture()->isNone()));
        // For a drop-down this hides the widget action, and with it the whole split button.
        tv.action->setVisible(t.Visible());
        return;
    }
    if (tv.widget) {
        tv.widget->setToolTip(t.ToolTipText());
        tv.widget->setEnabled(t.Enabled());
    }
    if (auto *l = qobject_cast<QLabel *>(tv.widget))
        l->setText(t.Caption());
    if (auto *e = qobject_cast<QLineEdit *>(tv.widget); e && e->text() != t.Text()) {
        // Program-set text emits no signals and, with the modified flag left clear, is never
        // reported as the user's edit.
        const QSignalBlocker block(e);
        e->setText(t.Text());
        // Shown from its first character, as an edit box given its text by
        // the program is: a long figure is not seen by its last digits.
        e->home(false);
    }
    if (auto *c = qobject_cast<QComboBox *>(tv.widget)) {
        const QSignalBlocker block(c);
        // A non-negative index selects that item; a negative one, such as -1, shows Text as typed
        // text instead.
        const int index = t.ListIndex();
        if (index >= 0)
            c->setCurrentIndex(index);
        else
            c->setEditText(t.Text());
        c->lineEdit()->setModified(false);
        c->lineEdit()->home(false);
    }
    if (tv.action)
        tv.action->setVisible(t.Visible());
}

// ---- placing the bands

void Bar::placeBands()
{
    // Everything moved from here to the end is the bar's own doing, not a drag by the user.
    placing_ = true;
    std::vector<Band *> order;
    for (const auto &b : model_->bands())
        order.push_back(b.get());
    // Along each edge by offset; a status band lies outermost at its edge.
    std::stable_sort(order.begin(), order.end(), [](const Band *a, const Band *b) {
        // Status bands sort after all others, and each group runs by offset; the stable sort keeps
        // added order for equal offsets. Toolbar A at 2, status S at 0 and toolbar B at 1 give B,
        // A, S.
        const bool sa = a->kind() == BandType::Status, sb = b->kind() == BandType::Status;
        if (sa != sb)
            return !sa;
        return a->DockingOffset() < b->DockingOffset();
    });
    // All main toolbars come out first so that re-adding them rebuilds every edge's rows from
    // nothing.
    for (Band *b : order)
        if (BandView *v = view(*b); v && v->toolbar && !v->popup)
            removeToolBar(v->toolbar);
    std::map<Qt::ToolBarArea, int> used;
    for (Band *b : order) {
        BandView *v = view(*b);
        if (!v)
            continue;
        if (v->toolbar && !v->popup) {
            const Qt::ToolBarArea a = qtToolBarArea(b->DockingArea());
            // Each toolbar after the first on an edge starts a new row: two top toolbars give two
            // rows, one above the other.
            if (used[a]++ > 0)
                addToolBarBreak(a);
            addToolBar(a, v->toolbar);
        } else if (v->dock) {
            if (b->DockingArea() == area::Floating) {
                // A dock never added to the window must be added before it can float.
                if (dockWidgetArea(v->dock) == Qt::NoDockWidgetArea)
                    addDockWidget(Qt::BottomDockWidgetArea, v->dock);
                v->dock->setFloating(true);
            } else {
                // Docked again before being added to its area, so a dock that was floating lands
                // on the edge.
                v->dock->setFloating(false);
                addDockWidget(qtDockArea(b->DockingArea()), v->dock);
            }
        }
        showBand(*b, *v);
    }
    placing_ = false;
}

void Bar::showBand(Band &band, BandView &v)
{
    if (v.popup)
        return;  // opened by its tool
    if (v.toolbar) {
        v.toolbar->setWindowTitle(band.Caption());
        v.toolbar->setVisible(band.Visible());
        return;
    }
    if (!v.dock)
        return;
    v.dock->setWindowTitle(band.Caption());
    QWidget *form = v.dock->widget();
    // The form's size is applied only when the dock goes from hidden to shown with a form and a
    // recorded size; later shows keep whatever size the user gave it.
    const bool wasVisible = v.dock->isVisible();
    v.dock->setVisible(band.Visible());
    if (!band.Visible() || wasVisible || !form || v.formSize.isEmpty())
        return;
    // A band holding a form takes the form's size.
    form->show();
    if (v.dock->isFloating()) {
        // Never smaller than the dock's own minimum, title bar included.
        v.dock->resize(v.formSize.expandedTo(v.dock->minimumSizeHint()));
        const QRect w = window()->geometry();
        v.dock->move(w.center() - QPoint(v.dock->width() / 2, v.dock->height() / 2));
    } else if (band.DockingArea() == area::Left || band.DockingArea() == area::Right) {
        // Side docks take the form's width, top and bottom docks its height.
        resizeDocks({v.dock}, {v.formSize.width()}, Qt::Horizontal);
    } else {
        resizeDocks({v.dock}, {v.formSize.height()}, Qt::Vertical);
    }
}

void Bar::RecalcLayout()
{
    ensureBuilt();
    placeBands();
    // Activating the layout first makes the client's geometry current before it is reported.
    if (QLayout *l = layout())
        l->activate();
    reportClientArea();
}

void Bar::Refresh()
{
    ensureBuilt();
    for (auto &[band, v] : views_) {
        if (v->toolbar)
            v->toolbar->update();
        if (v->dock)
            v->dock->update();
    }
    update();
}

// ---- following the model

void Bar::bandChanged(Band &band)
{
    if (buildPending(band)) {
        // Its build places and shows it as it is then.
        if (dialog_)
            dialog_->refresh();
        return;
    }
    BandView *v = view(band);
    // A kind change needs new widgets: setting area 5 turns a toolbar into a drop-down band.
    if (!v || v->kind != band.kind()) {
        bandRebuilt(band);
        return;
    }
    // Re-placing happens only when the edge differs. A toolbar whose area becomes 4 still maps to
    // the top, so it is just shown again.
    if (v->toolbar && !v->popup && toolBarArea(v->toolbar) != qtToolBarArea(band.DockingArea()))
        placeBands();
    else if (v->dock && (band.DockingArea() == area::Floating) != v->dock->isFloating())
        placeBands();
    else if (v->dock && !v->dock->isFloating() && dockWidgetArea(v->dock) != qtDockArea(band.DockingArea()))
        placeBands();
    else
        showBand(band, *v);
    if (dialog_)
        dialog_->refresh();
}

void Bar::bandRebuilt(Band &band)
{
    scheduleBuild(band);
    if (dialog_)
        dialog_->refresh();
}

void Bar::scheduleBuild(Band &band)
{
    // Built in the order of their last change, as when each change built its band.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), &band), pending_.end());
    pending_.push_back(&band);
    // Before its first show the bar builds while it is polished for it.
    if (buildQueued_ || !testAttribute(Qt::WA_WState_Polished))
        return;
    buildQueued_ = true;
    // Queued, so changes made in one pass are built together after the current call, and no widget
    // is deleted while it is still sending.
    QMetaObject::invokeMethod(this, [this] { buildPendingBands(); }, Qt::QueuedConnection);
}

bool Bar::buildPending(const Band &band) const
{
    return std::find(pending_.begin(), pending_.end(), &band) != pending_.end();
}

void Bar::buildPendingBands()
{
    // Cleared first so a band scheduled during the build gets a new queued call.
    buildQueued_ = false;
    if (pending_.empty() || dying_)
        return;
    const std::vector<Band *> bands = std::move(pending_);
    // A moved-from vector is valid but unspecified, so it is emptied explicitly.
    pending_.clear();
    for (Band *b : bands) {
        destroyView(*b);
        buildView(*b);
    }
    placeBands();
}

void Bar::ensureBuilt() const
{
    if (!pending_.empty())
        const_cast<Bar *>(this)->buildPendingBands();
}

void Bar::toolChanged(Tool &tool)
{
    // A pending band's tools are skipped; its build shows them as they are then.
    if (BandView *v = buildPending(tool.band()) ? nullptr : view(tool.band()))
        if (auto it = v->tools.find(&tool); it != v->tools.end())
            showTool(tool, it->second);
    if (dialog_ && dialog_->isVisible())
        dialog_->refresh();
}

void Bar::textsChanged()
{
    if (dialog_)
        dialog_->retranslate();
}

int Bar::iconExtent() const { return model_->LargeIcons() ? 32 : 16; }

void Bar::optionsChanged()
{
    for (auto &[band, v] : views_) {
        if (v->toolbar)
            v->toolbar->setIconSize(QSize(iconExtent(), iconExtent()));
        for (auto &[tool, tv] : v->tools)
            showTool(*const_cast<Tool *>(tool), tv);
    }
    if (dialog_)
        dialog_->refresh();
}

// ---- lookups

QToolBar *Bar::toolbarOf(const Band &band) const
{
    ensureBuilt();
    BandView *v = view(band);
    return v ? v->toolbar : nullptr;
}

QDockWidget *Bar::dockOf(const Band &band) const
{
    ensureBuilt();
    BandView *v = view(band);
    return v ? v->dock : nullptr;
}

QFrame *Bar::dropDownOf(const Band &band) const
{
    ensureBuilt();
    BandView *v = view(band);
    return v ? v->popup : nullptr;
}

QWidget *Bar::widgetOf(const Tool &tool) const
{
    ensureBuilt();
    BandView *v = view(tool.band());
    if (!v)
        return nullptr;
    auto it = v->tools.find(&tool);
    return it == v->tools.end() ? nullptr : it->second.widget;
}

QAction *Bar::actionOf(const Tool &tool) const
{
    ensureBuilt();
    BandView *v = view(tool.band());
    if (!v)
        return nullptr;
    auto it = v->tools.find(&tool);
    if (it == v->tools.end())
        return nullptr;
    // A drop-down's own action, not the widget action placed in the toolbar.
    if (auto *b = qobject_cast<SplitToolButton *>(it->second.widget))
        return b->defaultAction();
    return it->second.action;
}

// ---- the user's actions

void Bar::notify(void (Bar::*signal)(toolbar::Tool *), Tool *tool)
{
    // The window's handler runs here; no error of it may leave the event.
    forms::guard([&] { emit(this->*signal)(tool); });
}

void Bar::userClicked(Tool *tool)
{
    if (dying_)
        return;
    // Choosing a tool inside an open drop-down closes it before the window hears of the click.
    if (BandView *v = view(tool->band()); v && v->popup)
        v->popup->hide();
    notify(&Bar::ToolClick, tool);
}

void Bar::openDropDown(Tool &tool)
{
    ensureBuilt();
    // A SubBand naming no band, or a band that is not a drop-down, opens nothing.
    Band *band = model_->bands().find(tool.SubBand());
    BandView *v = band ? view(*band) : nullptr;
    if (!v || !v->popup)
        return;
    QWidget *anchor = widgetOf(tool);
    v->popup->adjustSize();
    // Opens under the tool's bottom-left corner, or at the bar's top-left without the tool's
    // widget.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint(0, 0));
    v->popup->move(at);
    v->popup->show();
}

void Bar::showContextMenu(const QPoint &pos)
{
    model_->rememberBuiltLayout();
    forms::PopupMenu menu(QStringLiteral("BarMenu"), QString());
    // Each band gets a checkable item that toggles its Visible.
    for (Band *b : model_->userBands()) {
        forms::MenuItem *item = menu.addItem(QStringLiteral("band:") + b->Name(), b->Caption());
        item->setCheckable(true);
        item->setChecked(b->Visible());
        connect(item, &forms::MenuItem::Click, this, forms::guarded([b] { b->setVisible(!b->Visible()); }));
    }
    menu.addItem(QStringLiteral("separator"), QStringLiteral("-"));
    forms::MenuItem *custom = menu.addItem(QStringLiteral("customize"), model_->texts().text(textid::CustomizeMenuItem));
    connect(custom, &forms::MenuItem::Click, this, forms::guarded([this] { Customize(); }));
    // The menu takes the position in twips.
    menu.Popup(this, forms::Screen::twipsX(pos.x()), forms::Screen::twipsY(pos.y()));
}

CustomizeDialog *Bar::Customize()
{
    model_->rememberBuiltLayout();
    // The dialog is made once and kept; each call refreshes and raises it.
    if (!dialog_)
        dialog_ = new CustomizeDialog(*model_, this);
    dialog_->refresh();
    dialog_->show();
    dialog_->raise();
    return dialog_;
}

bool Bar::event(QEvent *e)
{
    // The first show polishes the bar: its bands are built then, once, with
    // every tool the window gave them.
    if (e->type() == QEvent::Polish)
        buildPendingBands();
    return QMainWindow::event(e);
}

void Bar::contextMenuEvent(QContextMenuEvent *e)
{
    ensureBuilt();
    // The client and the docked forms have menus of their own, if any.
    QWidget *under = childAt(e->pos());
    // The event is ignored so it can go on to the client or the form under the pointer.
    if (within(under, client_)) {
        e->ignore();
        return;
    }
    for (auto &[band, v] : views_)
        if (v->dock && v->dock->widget() && within(under, v->dock->widget())) {
            e->ignore();
            return;
        }
    e->accept();
    showContextMenu(e->pos());
}

// ---- geometry

void Bar::followParent()
{
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
}

void Bar::setClientArea(QWidget *client)
{
    if (!client || client == client_)
        return;
    QWidget *old = takeCentralWidget();
    // Only the bar's own placeholder is deleted; a client given earlier is just taken out.
    if (old && old == placeholder_)
        old->deleteLater();
    // Cleared so a later client never gets the caller's widget deleted.
    placeholder_ = nullptr;
    client_ = client;
    setCentralWidget(client);
    client->installEventFilter(this);
}

void Bar::reportClientArea()
{
    if (dying_ || !client_)
        return;
    // Coordinates are relative to the parent, or to the bar when it has none.
    QWidget *frame = parentWidget() ? parentWidget() : this;
    const QPoint topLeft = client_->mapTo(frame, QPoint(0, 0));
    const QSize size = client_->size();
    forms::guard([&] {
        emit ClientAreaResize(forms::Screen::twipsX(topLeft.x()), forms::Screen::twipsY(topLeft.y()),
                              forms::Screen::twipsX(size.width()), forms::Screen::twipsY(size.height()));
    });
}

bool Bar::eventFilter(QObject *watched, QEvent *e)
{
    if (dying_)
        return false;
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        followParent();
    else if (watched == client_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        reportClientArea();
    else if (e->type() == QEvent::ToolTip && !model_->ShowToolTips() && watched != parentWidget() && watched != client_)
        return true;  // the tools' tips only: the client keeps its own
    else if (e->type() == QEvent::Move && !placing_)
        if (auto *tb = qobject_cast<QToolBar *>(watched))
            for (auto &[band, v] : views_)
                if (v->toolbar == tb && !v->popup) {
                    const Qt::ToolBarArea a = toolBarArea(tb);
                    // A toolbar at the top may stand for area 4; leave it so.
                    if (a != Qt::NoToolBarArea && a != qtToolBarArea(band->DockingArea()))
                        const_cast<Band *>(band)->userMovedTo(areaOf(a));
                }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace toolbar
