#pragma once
// A band of the bar: a toolbar, a status band, a drop-down band (opened by a
// drop-down tool) or a docked form band (a band holding a form tool). Its
// settings are kept as set; the bar shows them.
//
// DockingArea: 0 top, 1 bottom, 2 left, 3 right, 4 floating, 5 drop-down.
// A form band floats in area 4; a toolbar in area 4 stays at the top (a
// floating toolbar is only what the user makes of it by dragging). Area 5
// makes any band a drop-down band. The user may drag bands to another edge;
// DockingArea then reads the new edge.
#include "platform/toolbar/Tools.h"
#include <QString>
#include <cstdint>

namespace toolbar {

class BarModel;

enum class BandType : int16_t { Toolbar = 0, Status = 1, DropDown = 2, DockedForm = 3 };

namespace area {
constexpr int16_t Top = 0;
constexpr int16_t Bottom = 1;
constexpr int16_t Left = 2;
constexpr int16_t Right = 3;
constexpr int16_t Floating = 4;
constexpr int16_t DropDown = 5;
}  // namespace area

class Band {
public:
    Band(BarModel &model, const QString &name);
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BarModel &model() const { return model_; }
    QString Name() const { return name_; }

    QString Caption() const { return caption_; }
    void setCaption(const QString &v);
    // The kind the window gave the band (Toolbar until set).
    BandType Type() const { return type_; }
    void setType(BandType t);
    // The kind the bar shows: a drop-down band when its area is 5 or its type
    // says so; a docked form band when it holds a form tool; otherwise Type.
    BandType kind() const;

    int16_t DockingArea() const { return area_; }
    // Raises 380 outside 0 to 5.
    void setDockingArea(int16_t v);
    // Order along its edge: lower offsets first.
    int32_t DockingOffset() const { return offset_; }
    void setDockingOffset(int32_t v);
    // Kept and read back; they change nothing the bar shows.
    int16_t GrabHandleStyle() const { return grabHandleStyle_; }
    void setGrabHandleStyle(int16_t v) { grabHandleStyle_ = v; }
    int32_t Flags() const { return flags_; }
    void setFlags(int32_t v) { flags_ = v; }

    bool Visible() const { return visible_; }
    void setVisible(bool v);

    toolbar::Tools &tools() { return tools_; }
    const toolbar::Tools &tools() const { return tools_; }
    Tool &Tools(const QString &key) const { return tools_.Item(key); }

    // The form tool of a docked form band (nullptr when none).
    Tool *formTool() const;

    // The user dragged the band to another edge or floated it.
    void userMovedTo(int16_t area) { area_ = area; }

private:
    friend class toolbar::Tools;
    void changed();

    BarModel &model_;
    QString name_;
    QString caption_;
    BandType type_ = BandType::Toolbar;
    int16_t area_ = area::Top;
    int32_t offset_ = 0;
    int16_t grabHandleStyle_ = 0;
    int32_t flags_ = 0;
    bool visible_ = true;
    toolbar::Tools tools_;
};

}  // namespace toolbar
