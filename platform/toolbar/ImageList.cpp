/*
 * Keeps pictures in the order they were added, each with an optional key matched without regard to
 * case. Add appends a picture and returns its position. Lookups by position (from 1) go through
 * entry, lookups by key through indexOf, and both raise 35601 through notFound when nothing
 * matches.
 */
#include "platform/toolbar/ImageList.h"
#include "platform/vb/Error.h"

namespace toolbar {

namespace {

[[noreturn]] void notFound(const QString &what)
{
    throw vb::Error(kElementNotFound, QStringLiteral("找不到元素: %1").arg(what));
}

}  // namespace

ImageList::ImageList(int imageWidth, int imageHeight) : size_(imageWidth, imageHeight) {}

int ImageList::Add(automation::PictureRef picture, const QString &key)
{
    if (!picture || picture->isNone())
        throw vb::Error(automation::kInvalidPicture, QStringLiteral("无效图片"));
    // An empty key never counts as taken, so pictures without a key may repeat.
    if (!key.isEmpty() && indexOf(key) != 0)
        throw vb::Error(vb::err::KeyAlreadyExists);
    entries_.push_back({std::move(picture), key});
    // The new position is the count after the push: the third picture added returns 3.
    return Count();
}

const ImageList::Entry &ImageList::entry(int index) const
{
    if (index < 1 || index > Count())
        notFound(QString::number(index));
    return entries_[std::size_t(index - 1)];
}

automation::PictureRef ImageList::ListImages(int index) const { return entry(index).picture; }

automation::PictureRef ImageList::ListImages(const QString &key) const
{
    const int i = indexOf(key);
    if (i == 0)
        notFound(key);
    return entries_[std::size_t(i - 1)].picture;
}

int ImageList::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}

QString ImageList::key(int index) const { return entry(index).key; }

}  // namespace toolbar
