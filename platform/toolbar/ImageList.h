#pragma once
// A list of button images of one size, by position (from 1) or by key, as a
// window keeps the pictures of its toolbar buttons: the enabled looks in one
// list and, where it draws them itself, the disabled looks in a second list
// of the same order. Shared by every toolbar of the system.
//
// Errors: a key used twice raises 457; a position outside the list or a key
// it does not hold raises 35601 ("找不到元素"); an empty picture raises 481.
#include "platform/automation/Picture.h"
#include <QIcon>
#include <QSize>
#include <QString>
#include <vector>

namespace toolbar {

constexpr int kElementNotFound = 35601;

class ImageList {
public:
    // Image size in pixels.
    explicit ImageList(int imageWidth = 16, int imageHeight = 16);

    int ImageWidth() const { return size_.width(); }
    int ImageHeight() const { return size_.height(); }
    QSize imageSize() const { return size_; }

    // Appends a picture, with an optional key; returns its position.
    int Add(automation::PictureRef picture, const QString &key = QString());
    int Count() const { return int(entries_.size()); }
    void Clear() { entries_.clear(); }

    automation::PictureRef ListImages(int index) const;
    automation::PictureRef ListImages(const QString &key) const;
    // The position of a key (0 when the list does not hold it).
    int indexOf(const QString &key) const;
    QString key(int index) const;

private:
    struct Entry {
        automation::PictureRef picture;
        QString key;
    };
    const Entry &entry(int index) const;

    QSize size_;
    std::vector<Entry> entries_;
};

}  // namespace toolbar
