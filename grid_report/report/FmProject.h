#pragma once
// Docked forms and the analysis panel.
//
// IWillDockToActiveBar: a form that can dock itself into a window's bar as a
// band of its own holding the form's window. FmProject "在线分析(OLAP)": the
// analysis panel of the report preview - a copy of the report's main grid
// with an outline bar and sorting and moving of columns from the header;
// each change there is copied back into the report's main grid and the
// preview is rebuilt. The two grids exchange their contents through the grid
// file "TmpRpt.vfg" in the report folder.
//
// The panel is one per thread and belongs to the report state, not to a
// preview: a closing preview lets it go, the next docks the same object.
#include "platform/forms/Form.h"
#include "platform/vb/Variant.h"

namespace toolbar {
class Bar;
}
namespace grid {
class GridView;
class GridModel;
}  // namespace grid

namespace greport {

class IWillDockToActiveBar {
public:
    virtual ~IWillDockToActiveBar();
    // Builds a band named after the form in `ActiveBar`, holding the form.
    // The result is empty.
    virtual vb::Variant DockYourselfTo(toolbar::Bar &ActiveBar, bool parmIsVisible, int16_t paramDockingarea,
                                       int16_t paramGrabHandleStyle, int32_t paramDockingOffset) = 0;
};

// The docking every such form does: a band named and captioned after `form`
// (flag 2048) holding one form tool numbered `toolId`, named after the form
// with "IWillDockToActiveBarTool_". Errors reach the caller.
void dockFormToBar(forms::Form &form, toolbar::Bar &bar, bool visible, int16_t dockingArea, int16_t grabHandleStyle,
                   int32_t dockingOffset, int32_t toolId);

// The exchange file of the panel: the report folder & "/TmpRpt.vfg"; an
// empty report folder is the private work folder, never the root.
QString projectExchangeFile();

}  // namespace greport

class FmProject : public forms::Form, public greport::IWillDockToActiveBar {
    Q_OBJECT
public:
    // The thread's panel, created (and loaded) on first use.
    static FmProject *instance();
    static FmProject *current();

    static const QString kToolSuffix;  // "IWillDockToActiveBarTool_"

    FmProject();
    ~FmProject() override;

    vb::Variant DockYourselfTo(toolbar::Bar &ActiveBar, bool parmIsVisible, int16_t paramDockingarea,
                               int16_t paramGrabHandleStyle, int32_t paramDockingOffset) override;

    toolbar::Bar *ActiveBar = nullptr;
    grid::GridView *VSFlexGrid1 = nullptr;

    // Copies the panel's grid into the report's main grid and rebuilds the
    // preview (after a sort, a column move, a resize or a fold in the panel).
    void ApplyProjectGrid();

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void gridChanged();
};
