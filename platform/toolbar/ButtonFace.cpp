/*
 * Turns a ButtonFace into what Qt draws: an icon with optional disabled images, a tool button
 * style and the tool tip text; applyButtonFace puts all of these on one QAction.
 */
#include "platform/toolbar/ButtonFace.h"
#include <QAction>
#include <QPixmap>

namespace toolbar {

QIcon buttonIcon(const automation::PictureRef &picture, const automation::PictureRef &disabled)
{
    // With no picture the icon is empty, even when a disabled picture is set.
    if (!picture || picture->isNone())
        return QIcon();
    QIcon icon = picture->icon();
    // Each image of the disabled picture becomes a Disabled-mode pixmap; without them Qt greys the
    // normal pixmaps.
    if (disabled && !disabled->isNone())
        for (const QImage &img : disabled->images())
            icon.addPixmap(QPixmap::fromImage(img), QIcon::Disabled);
    return icon;
}

Qt::ToolButtonStyle buttonStyle(bool showCaption, bool hasPicture)
{
    if (!hasPicture)
        return Qt::ToolButtonTextOnly;
    return showCaption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
}

QString shownToolTip(const ButtonFace &face)
{
    QString tip = face.toolTip;
    if (face.shortcutInToolTip && !face.shortcut.isEmpty()) {
        const QString keys = face.shortcut.toString(QKeySequence::NativeText);
        // Tip "Print" with Ctrl+P gives "Print (Ctrl+P)"; an empty tip gives "Ctrl+P" alone.
        tip = tip.isEmpty() ? keys : QStringLiteral("%1 (%2)").arg(tip, keys);
    }
    return tip;
}

void applyButtonFace(QAction *action, const ButtonFace &face)
{
    action->setText(face.caption);
    action->setIconText(face.caption);
    action->setToolTip(shownToolTip(face));
    action->setIcon(buttonIcon(face.picture, face.disabledPicture));
    action->setShortcut(face.shortcut);
}

}  // namespace toolbar
