#pragma once
// Picture objects: a bitmap or an icon, or none. A picture "has a picture"
// when its Handle is not 0; an empty picture (LoadPicture("") or Nothing
// assigned to an image) has handle 0. Width and Height are in HiMetric
// (hundredths of a millimetre) at the screen's resolution, as picture
// objects on Windows report them; pixelSize() gives the pixels.
#include "platform/vb/Variant.h"
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace automation {

class Picture;
using PictureRef = std::shared_ptr<Picture>;

class Picture : public vb::Object {
public:
    enum class PictureType : int16_t { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

    Picture();  // an empty picture
    explicit Picture(QImage image);
    // An icon made of its images, one a size.
    explicit Picture(std::vector<QImage> iconImages);

    // The language's LoadPicture: "" gives an empty picture; a file that does
    // not exist raises 53, one that holds no readable picture raises 481. An
    // ".ico" file gives an icon, anything else a bitmap.
    static PictureRef LoadPicture(const QString &path = QString());
    // A picture from the program's resources (a Qt resource path such as
    // ":/waiting/101.bmp"); raises 481 when there is none.
    static PictureRef fromResource(const QString &resourcePath);
    static PictureRef fromImage(const QImage &image);
    static PictureRef fromIcon(const QIcon &icon);

    int32_t Handle() const { return handle_; }
    PictureType Type() const { return type_; }
    bool isNone() const { return handle_ == 0; }
    int32_t Width() const;   // HiMetric
    int32_t Height() const;  // HiMetric
    QSize pixelSize() const;

    // The image (for an icon, its largest image); null for an empty picture.
    const QImage &image() const { return image_; }
    // The images of an icon, one a size (a bitmap's one image otherwise).
    std::vector<QImage> images() const;
    // The icon with all its sizes; for a bitmap an icon made of the image.
    // Needs the GUI application.
    QIcon icon() const;

    // Stored form inside a property bag: the kind and the image data as PNG.
    QJsonObject toJson() const;
    // Raises 481 for data that hold no picture.
    static PictureRef fromJson(const QJsonObject &o);

    // HiMetric of a pixel length at the screen's horizontal resolution.
    static int32_t pixelsToHiMetric(int pixels);

private:
    void assignHandle();

    PictureType type_ = PictureType::None;
    QImage image_;
    std::vector<QImage> iconImages_;
    int32_t handle_ = 0;
};

// The screen's logical resolution in dots per inch (96 when there is no screen).
double screenDpiX();
double screenDpiY();

// Run-time error numbers of pictures.
constexpr int kInvalidPicture = 481;

}  // namespace automation
