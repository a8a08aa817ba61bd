#pragma once
// The toolbar and docking bar of a window. It is a QMainWindow used as a
// child widget that fills its parent: bands of tools dock on its edges as
// QToolBars, bands holding a form dock as QDockWidgets (or float), drop-down
// bands open as popups under their tool, and the window's main control (the
// client area) takes the space in the middle.
//
//   auto *AB2 = new toolbar::Bar(this);
//   AB2->setClientArea(VP);
//   toolbar::Band &top = AB2->bands().Add("BandTop");
//   toolbar::Tool &print = top.tools().Add(1, "ToolPrint");
//   print.setCaption("打印");
//   connect(AB2, &toolbar::Bar::ToolClick, this, forms::guarded([this](toolbar::Tool *t) { ... }));
//
// Only the user's clicks and edits send notices: ToolClick for buttons,
// ComboSelChange when the user picks an item of a combo or confirms a typed
// text (Enter or leaving the box), TextChange when the user confirms a text
// box. Values set from code send nothing.
//
// A right click on the bar's bands or edges opens a menu of the bands by
// caption (ticked when visible) and the customise entry; the customise
// dialog shows and hides bands, sets the options and assigns shortcuts. Its
// texts come from the bar's text table (Localize).
#include "platform/toolbar/BarModel.h"
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

class QDockWidget;
class QToolBar;
class QFrame;
class QAction;

namespace toolbar {

class CustomizeDialog;

class Bar : public QMainWindow, private BarObserver {
    Q_OBJECT
public:
    explicit Bar(QWidget *parent = nullptr, const QString &name = QStringLiteral("ActiveBar"));
    ~Bar() override;

    BarModel &model() { return *model_; }
    const BarModel &model() const { return *model_; }
    toolbar::Bands &bands() { return model_->bands(); }
    Band &Bands(const QString &name) const { return model_->Bands(name); }

    // The window's main control; the bar owns it from here on.
    void setClientArea(QWidget *client);
    QWidget *clientArea() const { return client_; }

    // Lays the bands out again along their edges in the order of their
    // offsets, and reports the client area (ClientAreaResize).
    void RecalcLayout();
    void Refresh();
    // One text of the context menu and customise dialog; raises 5 for an id
    // outside 0 to 49.
    void Localize(int id, const QString &text) { model_->Localize(id, text); }

    // The context menu at a point of the bar (pixels).
    void showContextMenu(const QPoint &pos);
    // Opens the customise dialog (not modal) and returns it.
    CustomizeDialog *Customize();
    CustomizeDialog *customizeDialog() const { return dialog_; }

    // What shows a band or a tool (nullptr when nothing does).
    QToolBar *toolbarOf(const Band &band) const;
    QDockWidget *dockOf(const Band &band) const;
    QFrame *dropDownOf(const Band &band) const;
    QWidget *widgetOf(const Tool &tool) const;
    QAction *actionOf(const Tool &tool) const;
    // Opens the band a drop-down tool names, under the tool.
    void openDropDown(Tool &tool);

signals:
    void ToolClick(toolbar::Tool *tool);
    void ComboSelChange(toolbar::Tool *tool);
    void TextChange(toolbar::Tool *tool);
    // The client area in twips, in the coordinates of the bar's parent.
    void ClientAreaResize(int left, int top, int width, int height);

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct ToolView;
    struct BandView;

    void bandChanged(Band &band) override;
    void bandRebuilt(Band &band) override;
    void toolChanged(Tool &tool) override;
    void textsChanged() override;
    void optionsChanged() override;

    BandView *view(const Band &band) const;
    // A band whose tools change is built again once, not once per change:
    // when the bar is first shown, when anything asks for its widgets or lays
    // the bar out, or on the next turn of the event loop once the bar shows.
    void scheduleBuild(Band &band);
    bool buildPending(const Band &band) const;
    void buildPendingBands();
    void ensureBuilt() const;
    void destroyView(const Band &band);
    void buildView(Band &band);
    void fillToolbar(Band &band, BandView &v);
    void showTool(Tool &tool, ToolView &tv);
    void placeBands();
    void showBand(Band &band, BandView &v);
    void detachForm(BandView &v);
    void followParent();
    void reportClientArea();
    void userClicked(Tool *tool);
    void notify(void (Bar::*signal)(toolbar::Tool *), Tool *tool);
    int iconExtent() const;

    std::unique_ptr<BarModel> model_;
    std::map<const Band *, std::unique_ptr<BandView>> views_;
    QWidget *client_ = nullptr;
    QWidget *placeholder_ = nullptr;  // the client area until the window gives one
    QPointer<CustomizeDialog> dialog_;
    std::vector<Band *> pending_;  // to build, the most recently changed last
    bool buildQueued_ = false;
    bool dying_ = false;
    bool placing_ = false;
};

}  // namespace toolbar
