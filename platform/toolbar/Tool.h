#pragma once
// A tool of a band: a button, a picture button, a label, a text box, a combo
// box, a separator, a drop-down button that opens another band, or a window
// held in the band (kind 7). Its key is its name within the band. Setting a
// property from code changes what the bar shows and sends no notice: only
// the user's clicks and edits reach the window (Bar::ToolClick and the two
// change notices).
#include "platform/automation/Picture.h"
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace toolbar {

class Band;

enum class ToolType : int16_t {
    Button = 0,         // caption and picture
    PictureButton = 1,  // the picture alone; the caption names it in lists
    Label = 2,          // shows its caption
    TextBox = 3,        // Text, changed by the user: TextChange
    ComboBox = 4,       // an editable list: Text, ListIndex; ComboSelChange
    DropDown = 5,       // a split button: a click is a ToolClick, its arrow opens SubBand
    Separator = 6,
    Form = 7,           // holds a window (HostedForm); its band becomes a docked form band
};

class Tool {
public:
    Tool(Band &band, int32_t id, const QString &name);
    Tool(const Tool &) = delete;
    Tool &operator=(const Tool &) = delete;

    Band &band() const { return band_; }
    QString Name() const { return name_; }
    int32_t Id() const { return id_; }

    ToolType ControlType() const { return type_; }
    void setControlType(ToolType t);

    QString Caption() const { return caption_; }
    void setCaption(const QString &v);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString &v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    automation::PictureRef Picture() const { return picture_; }
    void setPicture(automation::PictureRef p);
    // The picture of the disabled look; without one the picture is greyed.
    automation::PictureRef DisabledPicture() const { return disabledPicture_; }
    void setDisabledPicture(automation::PictureRef p);
    QKeySequence Shortcut() const { return shortcut_; }
    void setShortcut(const QKeySequence &keys);

    // Text of a text box or combo box. A combo's text need not be one of its
    // items; its ListIndex follows the text (-1 when no item matches).
    QString Text() const { return text_; }
    void setText(const QString &v);
    // The chosen item of a combo, from 0; -1 none. Raises 380 outside the list.
    int ListIndex() const;
    void setListIndex(int index);
    void AddItem(const QString &item);
    int ListCount() const { return int(items_.size()); }
    // Raises 381 outside the list.
    QString List(int index) const;
    void Clear();
    const QStringList &items() const { return items_; }

    // The band a drop-down button opens.
    QString SubBand() const { return subBand_; }
    void setSubBand(const QString &bandName);

    // The window a form tool holds. The bar never deletes it: when the tool's
    // band or bar goes away the window is taken out, hidden and left to its
    // owner. Its size when it is handed over is the size its band takes.
    QWidget *HostedForm() const { return form_; }
    void setHostedForm(QWidget *form);
    QSize hostedFormSize() const { return formSize_; }

    // What the user did, told by the bar's widgets: the model follows
    // without notifying the widgets again.
    void userEditedText(const QString &text);

private:
    void changed();
    void rebuilt();

    Band &band_;
    int32_t id_;
    QString name_;
    ToolType type_ = ToolType::Button;
    QString caption_;
    QString toolTip_;
    bool enabled_ = true;
    bool visible_ = true;
    automation::PictureRef picture_;
    automation::PictureRef disabledPicture_;
    QKeySequence shortcut_;
    QString text_;
    QStringList items_;
    QString subBand_;
    QPointer<QWidget> form_;
    QSize formSize_;
};

// Run-time errors of property values and list positions.
constexpr int kInvalidPropertyValue = 380;
constexpr int kInvalidPropertyArrayIndex = 381;

}  // namespace toolbar
