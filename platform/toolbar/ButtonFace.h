#pragma once
// What a toolbar button shows, written once for every toolbar of the system
// (the docking bar's tools and the image-button toolbars of the dialogs): a
// caption, a tool tip, a picture and, where the window draws one, a picture
// of its disabled look. Without a disabled picture the button greys its
// picture itself.
#include "platform/automation/Picture.h"
#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <Qt>

class QAction;

namespace toolbar {

struct ButtonFace {
    QString caption;
    QString toolTip;
    automation::PictureRef picture;
    automation::PictureRef disabledPicture;
    bool showCaption = true;  // false: the picture alone (the caption stays for lists)
    QKeySequence shortcut;
    bool shortcutInToolTip = false;
};

// The icon of a picture and of its disabled look; an empty icon when there is
// no picture. Needs the GUI application.
QIcon buttonIcon(const automation::PictureRef &picture, const automation::PictureRef &disabled = {});

// How a button with or without caption and picture is drawn: the caption
// beside the picture, the picture alone or the caption alone.
Qt::ToolButtonStyle buttonStyle(bool showCaption, bool hasPicture);

// The tool tip as shown: the tip, followed by the shortcut in brackets when
// asked for and there is one.
QString shownToolTip(const ButtonFace &face);

// Puts the face on an action: text, tool tip, icon and shortcut. The
// caption's "&" marks its access key as on every button.
void applyButtonFace(QAction *action, const ButtonFace &face);

}  // namespace toolbar
