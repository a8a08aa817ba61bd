/*
 * Draws the property dialog's pictures with QPainter instead of loading them. Each drawing is
 * written on a 32-unit canvas that paint() scales to the requested pixel size. greyed() derives
 * each toolbar image's disabled look from its enabled image. propSetButtonPictures pairs the eight
 * kDrawings entries with their grey versions and adds a drag cursor; the window icon and banner
 * reuse the small table drawing at 16, 32 and 48 pixels.
 */
#include "xml_model/property_dialog/PropSetPictures.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace lxdom {

namespace {

using Draw = std::function<void(QPainter &)>;

// Draws on a 32 x 32 canvas scaled to the image's size.
QImage paint(int size, const Draw &draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialized, so the canvas is cleared before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, size 16 gives scale 0.5, so a 24-unit rectangle covers 12 pixels.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    return img;
}

QImage greyed(const QImage &src)
{
    // Converted to non-premultiplied ARGB so setPixel takes plain colour values alongside the
    // halved alpha.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Maps grey levels into 128 to 213: black (0) becomes 128 and white (255) becomes 128
            // + 85 = 213; alpha is then halved.
            const int g = 128 + qGray(c) / 3;
            img.setPixel(x, y, qRgba(g, g, g, qAlpha(c) / 2));
        }
    return img;
}

// Round caps and joins keep thick strokes smooth at small sizes.
QPen pen(QColor c, qreal w = 2.5) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Fills a triangle whose point is at tip, 7 units long and 10 wide, pointing along angleDeg; with
// y downwards, 0 points right, 90 down, 180 left and -90 up.
void arrowHead(QPainter &p, QPointF tip, qreal angleDeg, QColor c)
{
    // save/restore keeps the translation and rotation from affecting the caller's later strokes.
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-7, -5);
    head.lineTo(-7, 5);
    head.closeSubpath();
    p.fillPath(head, c);
    p.restore();
}

const QColor kBlue(30, 90, 180), kGreen(40, 140, 60), kRed(190, 40, 40), kDark(60, 60, 60), kGold(210, 160, 40);

// A small table: the dialog's subject.
void table(QPainter &p)
{
    p.setPen(pen(kDark, 1.5));
    p.setBrush(QColor(255, 255, 240));
    p.drawRect(QRectF(4, 6, 24, 20));
    // The blue header band is inset by 0.75 units so it stays inside the border stroke.
    p.fillRect(QRectF(4.75, 6.75, 22.5, 5), kBlue);
    for (qreal y : {16.0, 21.0}) p.drawLine(QPointF(4, y), QPointF(28, y));
    p.drawLine(QPointF(12, 6), QPointF(12, 26));
}

// The order must match the toolbar order listed for PropSetButtonPictures, since index i fills
// enabled[i] and disabled[i].
const Draw kDrawings[8] = {
    // reread: a circular arrow
    [](QPainter &p) {
        p.setPen(pen(kGreen, 3));
        // Qt arc angles are in sixteenths of a degree: start 60°, span 280°, leaving an 80° gap
        // where the arrowhead sits.
        p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 280 * 16);
        arrowHead(p, QPointF(22, 8), 30, kGreen);
    },
    // edit: a pencil over a sheet
    [](QPainter &p) {
        p.setPen(pen(kDark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 4, 17, 23));
        p.setPen(pen(kGold, 4));
        p.drawLine(QPointF(12, 24), QPointF(26, 9));
        p.setPen(pen(kDark, 2));
        p.drawLine(QPointF(10, 27), QPointF(12, 24));
    },
    // save: a diskette
    [](QPainter &p) {
        p.setPen(pen(kDark, 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 5, 14, 8));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(10, 18, 12, 9));
    },
    // undo: an arrow turning back
    [](QPainter &p) {
        p.setPen(pen(kRed, 3));
        QPainterPath path;
        path.moveTo(9, 12);
        path.lineTo(20, 12);
        path.cubicTo(28, 12, 28, 25, 20, 25);
        path.lineTo(12, 25);
        p.drawPath(path);
        arrowHead(p, QPointF(5, 12), 180, kRed);
    },
    // sort: bars of growing length and an arrow down
    [](QPainter &p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) p.fillRect(QRectF(4, 6 + i * 6, 6 + i * 4, 3.5), kBlue);
        p.setPen(pen(kDark, 2.5));
        p.drawLine(QPointF(25, 5), QPointF(25, 22));
        arrowHead(p, QPointF(25, 28), 90, kDark);
    },
    // order: a table with a row moving
    [](QPainter &p) {
        table(p);
        p.setPen(pen(kRed, 2.5));
        p.drawLine(QPointF(18, 18.5), QPointF(18, 28));
        arrowHead(p, QPointF(18, 31), 90, kRed);
    },
    // field lock: a padlock
    [](QPainter &p) {
        p.setPen(pen(kDark, 3));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(10, 4, 12, 14), 0, 180 * 16);
        p.drawLine(QPointF(10, 11), QPointF(10, 15));
        p.drawLine(QPointF(22, 11), QPointF(22, 15));
        p.setPen(pen(kDark, 1.5));
        p.setBrush(kGold);
        p.drawRoundedRect(QRectF(7, 14, 18, 14), 2, 2);
    },
    // exit: a door and an arrow out
    [](QPainter &p) {
        p.setPen(pen(kDark, 1.5));
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(5, 4, 13, 24));
        p.setPen(pen(kRed, 3));
        p.drawLine(QPointF(13, 16), QPointF(24, 16));
        arrowHead(p, QPointF(29, 16), 0, kRed);
    },
};

}  // namespace

PropSetButtonPictures propSetButtonPictures()
{
    PropSetButtonPictures out;
    // Each of the eight drawings is painted once and greyed from that same image.
    for (size_t i = 0; i < 8; ++i) {
        const QImage img = paint(32, kDrawings[i]);
        out.enabled[i] = automation::Picture::fromImage(img);
        out.disabled[i] = automation::Picture::fromImage(greyed(img));
    }
    // A row held by the pointer: a bar and an arrow up and down.
    out.dragCursor = automation::Picture::fromImage(paint(32, [](QPainter &p) {
        // Alpha 170 leaves the dragged-row bar partly see-through.
        p.fillRect(QRectF(3, 13, 26, 6), QColor(30, 90, 180, 170));
        p.setPen(pen(kDark, 2));
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        arrowHead(p, QPointF(16, 2), -90, kDark);
        arrowHead(p, QPointF(16, 30), 90, kDark);
    }));
    return out;
}

automation::PictureRef propSetWindowIcon()
{
    std::vector<QImage> images;
    // Three sizes of the same table drawing, so the platform can pick the one closest to its need.
    for (int size : {16, 32, 48}) images.push_back(paint(size, table));
    return std::make_shared<automation::Picture>(std::move(images));
}

automation::PictureRef propSetBannerPicture()
{
    return std::make_shared<automation::Picture>(std::vector<QImage>{paint(16, table)});
}

}  // namespace lxdom
