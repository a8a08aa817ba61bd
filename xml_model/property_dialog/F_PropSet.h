#pragma once
// The property dialog: the window in which a user edits a property set
// document one layer at a time. A layer list chooses the layer; the field
// grid (GridSub) shows the display attributes of its fields, the layer grid
// (GridMain) the attributes of the layer itself; a toolbar switches between
// browsing and editing, saves, reloads, sorts and closes. Every save writes
// into the caller's document at once (the dialog's property set holds that
// document object itself).
//
// The window object lives as long as the dialog: unloading hides it, and the
// property set, the lock list, the lock-by-user value, the save path and the
// last size stay for the next ShowSet. Tproperty.ShowSet reaches it through
// the library's dialog factory, which this file installs when the library
// loads.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/toolbar/ImageList.h"
#include "xml_model/PropSetDialog.h"
#include "xml_model/Tproperty.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace forms {
class ComboBox;
class CommandButton;
class HostedControl;
class TabStrip;
}  // namespace forms
namespace grid {
class GridView;
}
namespace toolbar {
class ImageToolbar;
}

namespace lxdom {

class PropSetGrids;

class F_PropSet : public forms::Form {
    Q_OBJECT
public:
    explicit F_PropSet(QWidget *parent = nullptr);
    ~F_PropSet() override;

    // Shows the dialog modally on the document and returns when it closes;
    // at once, after a message, when the document holds no layer "0".
    void ShowSet(msxml::Document &vPropertyDom, const QString &vLayerLockstring, enmLockbyuser vFieldLockbyuser,
                 const QString &vPropertySavepath);
    // The property set's document: the one last passed to ShowSet.
    msxml::Document PropDom() const { return PropertySet.Dom(); }
    // Editing modes of the grids (0 none, 2 keyboard and mouse); each loads
    // the window first.
    void setGridMainEditable(int32_t mode);
    void setGridSubEditable(int32_t mode);

    // Controls, from the top.
    toolbar::ImageToolbar *TbHead = nullptr;
    forms::HostedControl *MIHead = nullptr;
    forms::ComboBox *TopComb = nullptr;
    forms::TabStrip *MainTab = nullptr;
    grid::GridView *GridSub = nullptr;
    grid::GridView *GridMain = nullptr;
    forms::CommandButton *Command1 = nullptr;
    forms::CommonDialog CommonDialog1;
    toolbar::ImageList ImgLstEnb{32, 32};
    toolbar::ImageList ImgLstDsb{32, 32};

    // State that survives unloading.
    Tproperty PropertySet;
    QString LayerLockString() const { return layerLock_; }
    enmLockbyuser LockByUser() const { return lockByUser_; }
    QString SavePath() const { return savePath_; }

    // The grids' procedures, over the two grids and the property set.
    PropSetGrids &grids() { return *grids_; }

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void TopComb_Click();
    void TbHead_ButtonClick(const QString &key);
    void MainTab_Click();
    void GridMain_AfterRowColChange();
    void GridMain_BeforeEdit(int row, bool &cancel);
    void Command1_Click();
    void GridSub_MouseMove(int16_t button, float x, float y);
    void GridSub_AfterRowMove(int from, int to);
    void GridMain_MouseMove(float x, float y);
    void Form_Resize();

    void loadCurrentLayer();
    bool layerLocked() const;
    void setEditMode(bool edit);
    void enterEdit();
    void leaveEdit();

    std::unique_ptr<PropSetGrids> grids_;
    QString layerLock_;
    enmLockbyuser lockByUser_ = isAdminUser;
    QString savePath_;
    int32_t lastWidth_ = 0;
    int32_t lastHeight_ = 0;
    bool resizing_ = false;
    bool exitWithoutSaving_ = false;
    bool locked_ = false;
};

}  // namespace lxdom
