/*
 * Builds picture objects from files, Qt resources, QImages, QIcons and stored JSON, and converts
 * pixel sizes to HiMetric. Each non-empty picture takes a fresh handle from one process-wide
 * atomic counter, while an empty one keeps handle 0. readPicture decides between icon and bitmap,
 * and the icon constructor drops null images and keeps the largest as image_. toJson stores images
 * as base64 PNG, and fromJson decodes them again, raising 481 when nothing decodes.
 */
#include "platform/automation/Picture.h"
#include "platform/vb/Error.h"
#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace automation {

namespace {

// Starts at 1 so that no picture holding an image gets handle 0, which means "no picture";
// fetch_add keeps handles distinct across threads.
std::atomic<int32_t> g_nextHandle{1};

// Compares areas with a strict greater-than, so among equal areas the first image stays; with no
// non-empty image the result is a null QImage.
QImage largestImage(const std::vector<QImage> &images)
{
    QImage best;
    for (const QImage &img : images)
        if (img.width() * img.height() > best.width() * best.height())
            best = img;
    return best;
}

// Encodes into an in-memory buffer; PNG keeps the pixels unchanged for a later fromJson.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

[[noreturn]] void invalidPicture() { throw vb::Error(kInvalidPicture, QStringLiteral("无效图片")); }

// Reads every image of a file (an icon holds several sizes).
PictureRef readPicture(const QString &path)
{
    QImageReader reader(path);
    // Either the detected format or an ".ico" suffix in any case makes the file an icon.
    const bool isIcon = reader.format() == "ico" || QFileInfo(path).suffix().compare("ico", Qt::CaseInsensitive) == 0;
    if (isIcon) {
        std::vector<QImage> images;
        // Reads frame after frame and stops at the first unreadable one, keeping the frames read
        // before it.
        do {
            QImage img = reader.read();
            if (img.isNull())
                break;
            images.push_back(img);
        } while (reader.jumpToNextImage());
        // Raised only when not even the first frame could be read.
        if (images.empty())
            invalidPicture();
        return std::make_shared<Picture>(std::move(images));
    }
    QImage img = reader.read();
    if (img.isNull())
        invalidPicture();
    return std::make_shared<Picture>(img);
}

}  // namespace

double screenDpiX()
{
    // Without a QGuiApplication, for instance in a console test run, there is no screen to ask, so
    // the 96 dpi default is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->logicalDotsPerInchX();
    return 96.0;
}

double screenDpiY()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->logicalDotsPerInchY();
    return 96.0;
}

Picture::Picture() = default;

Picture::Picture(QImage image) : image_(std::move(image))
{
    // A null image leaves type None and handle 0, so it yields an empty picture rather than an
    // error.
    if (!image_.isNull()) {
        type_ = PictureType::Bitmap;
        assignHandle();
    }
}

Picture::Picture(std::vector<QImage> iconImages) : iconImages_(std::move(iconImages))
{
    // Null images are removed before choosing the largest, so an icon whose sizes all failed ends
    // up empty with handle 0.
    std::erase_if(iconImages_, [](const QImage &i) { return i.isNull(); });
    image_ = largestImage(iconImages_);
    if (!image_.isNull()) {
        type_ = PictureType::Icon;
        assignHandle();
    }
}

void Picture::assignHandle() { handle_ = g_nextHandle.fetch_add(1); }

PictureRef Picture::LoadPicture(const QString &path)
{
    // An empty path is not an error; it gives an empty picture.
    if (path.isEmpty())
        return std::make_shared<Picture>();
    QFileInfo fi(path);
    // A directory raises 53 just as a missing file does.
    if (!fi.exists() || !fi.isFile())
        throw vb::Error(vb::err::FileNotFound);
    return readPicture(path);
}

PictureRef Picture::fromResource(const QString &resourcePath)
{
    // A missing resource raises 481, unlike LoadPicture, which raises 53 for a missing file.
    if (!QFileInfo::exists(resourcePath))
        invalidPicture();
    return readPicture(resourcePath);
}

PictureRef Picture::fromImage(const QImage &image) { return std::make_shared<Picture>(image); }

PictureRef Picture::fromIcon(const QIcon &icon)
{
    std::vector<QImage> images;
    for (const QSize &s : icon.availableSizes())
        images.push_back(icon.pixmap(s).toImage());
    return std::make_shared<Picture>(std::move(images));
}

QSize Picture::pixelSize() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

// HiMetric = pixels × 2540 / dpi: 32 pixels at 96 dpi give 846.67, rounded to 847.
int32_t Picture::pixelsToHiMetric(int pixels) { return int32_t(std::lround(pixels * 2540.0 / screenDpiX())); }

int32_t Picture::Width() const { return int32_t(std::lround(pixelSize().width() * 2540.0 / screenDpiX())); }

// Height uses the vertical resolution, while Width and pixelsToHiMetric use the horizontal one.
int32_t Picture::Height() const { return int32_t(std::lround(pixelSize().height() * 2540.0 / screenDpiY())); }

std::vector<QImage> Picture::images() const
{
    if (type_ == PictureType::Icon)
        return iconImages_;
    // An empty picture has no images; a bitmap has its one image.
    if (image_.isNull())
        return {};
    return {image_};
}

QIcon Picture::icon() const
{
    QIcon icon;
    for (const QImage &img : images())
        icon.addPixmap(QPixmap::fromImage(img));
    return icon;
}

QJsonObject Picture::toJson() const
{
    QJsonObject o;
    // Metafile has no case of its own and falls to the default, so it is stored as a bitmap.
    switch (type_) {
    case PictureType::None:
        o.insert("kind", "none");
        break;
    case PictureType::Icon: {
        o.insert("kind", "icon");
        QJsonArray images;
        for (const QImage &img : iconImages_)
            images.append(QString::fromLatin1(pngOf(img).toBase64()));
        o.insert("images", images);
        break;
    }
    default:
        o.insert("kind", "bitmap");
        o.insert("data", QString::fromLatin1(pngOf(image_).toBase64()));
        break;
    }
    return o;
}

PictureRef Picture::fromJson(const QJsonObject &o)
{
    const QString kind = o.value("kind").toString();
    // A stored picture may name another resource of the program instead of
    // carrying its data.
    if (o.contains("resource"))
        return fromResource(o.value("resource").toString());
    // Reached only when no resource was named; a missing kind counts as none.
    if (kind == "none" || kind.isEmpty())
        return std::make_shared<Picture>();
    if (kind == "icon") {
        std::vector<QImage> images;
        for (const QJsonValue &v : o.value("images").toArray()) {
            QImage img = QImage::fromData(QByteArray::fromBase64(v.toString().toLatin1()));
            if (img.isNull())
                invalidPicture();
            images.push_back(img);
        }
        if (images.empty())
            invalidPicture();
        return std::make_shared<Picture>(std::move(images));
    }
    // Every other kind, "bitmap" included, is decoded from "data".
    QImage img = QImage::fromData(QByteArray::fromBase64(o.value("data").toString().toLatin1()));
    if (img.isNull())
        invalidPicture();
    return std::make_shared<Picture>(img);
}

}  // namespace automation
