/*
 * Keeps the buttons and separators in items_, in bar order, each with its action. applyFace
 * rebuilds a button's face from its image position in the enabled and disabled lists each time a
 * button is added or either list is set, so the lists may be set before or after the buttons.
 * Separators carry a null key and buttons a non-null one, which is how the lookups tell them
 * apart. A click emits ButtonClick with the key captured when the button was added.
 */
#include "platform/toolbar/ImageToolbar.h"
#include "platform/toolbar/ButtonFace.h"
#include "platform/vb/Error.h"
#include <QAction>
#include <QToolButton>

namespace toolbar {

ImageToolbar::ImageToolbar(const QString &name, QWidget *parent) : QToolBar(parent)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(buttonStyle(false, true));
}

void ImageToolbar::setImageList(const ImageList *enabled)
{
    enabled_ = enabled;
    if (enabled_)
        setIconSize(enabled_->imageSize());
    // Separators are skipped: their null key marks them, and they have no face.
    for (const Item &i : items_)
        if (!i.key.isNull()) applyFace(i);
}

void ImageToolbar::setDisabledImageList(const ImageList *disabled)
{
    disabled_ = disabled;
    for (const Item &i : items_)
        if (!i.key.isNull()) applyFace(i);
}

void ImageToolbar::addButton(const QString &key, const QString &toolTip, int image)
{
    for (const Item &i : items_)
        if (!i.key.isNull() && i.key.compare(key, Qt::CaseInsensitive) == 0)
            throw vb::Error(vb::err::KeyAlreadyExists);
    if (enabled_)
        enabled_->ListImages(image);  // raises for a position the list lacks
    Item it;
    // A null key becomes empty so the item is not taken for a separator.
    it.key = key.isNull() ? QStringLiteral("") : key;
    it.image = image;
    it.toolTip = toolTip;
    it.action = addAction(QString());
    it.action->setObjectName(key);
    applyFace(it);
    const QString clicked = it.key;
    connect(it.action, &QAction::triggered, this, [this, clicked] { emit ButtonClick(clicked); });
    items_.push_back(it);
}

void ImageToolbar::addSeparator()
{
    Item it;
    it.action = QToolBar::addSeparator();
    items_.push_back(it);
}

void ImageToolbar::applyFace(const Item &it)
{
    ButtonFace face;
    face.toolTip = it.toolTip;
    face.showCaption = false;
    // A position outside a list leaves that picture unset instead of raising, because the lists
    // may change after the button was added.
    if (enabled_ && it.image >= 1 && it.image <= enabled_->Count())
        face.picture = enabled_->ListImages(it.image);
    if (disabled_ && it.image >= 1 && it.image <= disabled_->Count())
        face.disabledPicture = disabled_->ListImages(it.image);
    applyButtonFace(it.action, face);
}

QString ImageToolbar::buttonKey(int i) const
{
    if (i < 1 || i > ButtonCount())
        throw vb::Error(kElementNotFound, QStringLiteral("找不到元素: %1").arg(i));
    return items_[size_t(i - 1)].key.isNull() ? QString() : items_[size_t(i - 1)].key;
}

bool ImageToolbar::isSeparator(int i) const
{
    // Called only for its range check, which raises 35601 before items_ is indexed.
    buttonKey(i);
    return items_[size_t(i - 1)].key.isNull();
}

const ImageToolbar::Item &ImageToolbar::item(const QString &key) const
{
    for (const Item &i : items_)
        if (!i.key.isNull() && i.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    throw vb::Error(kElementNotFound, QStringLiteral("找不到元素: %1").arg(key));
}

bool ImageToolbar::buttonEnabled(const QString &key) const { return item(key).action->isEnabled(); }
void ImageToolbar::setButtonEnabled(const QString &key, bool enabled) { item(key).action->setEnabled(enabled); }
QString ImageToolbar::buttonToolTip(const QString &key) const { return item(key).action->toolTip(); }
QAction *ImageToolbar::buttonAction(const QString &key) const { return item(key).action; }
QToolButton *ImageToolbar::buttonWidget(const QString &key) const
{
    return qobject_cast<QToolButton *>(widgetForAction(item(key).action));
}

}  // namespace toolbar
