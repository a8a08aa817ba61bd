// Draws the pictures of the waiting window: the four animation frames (named
// by their resource ids 101 to 104, 64 x 63 pixels, 24 bits a pixel), the
// background behind the text (186 x 63 pixels, the size of Image1) and the
// program's icon (16, 32 and 48 pixels). The program embeds the files this
// tool wrote into waiting/resources; run it again after changing a drawing:
//
//   MakeWaitingArt <folder>
//
// The emblem is an accounts file (a cylinder) inside a ring of four arcs; the
// dark arc with its arrow head moves a quarter turn clockwise from frame to
// frame, so the four frames read as work going round.
#include <QBrush>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextStream>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

const QColor kArcIdle(176, 188, 210);
const QColor kArcActive(28, 78, 158);

QPointF onCircle(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// The accounts file: a golden cylinder with two bands, centred in `box`.
void paintCylinder(QPainter &p, const QRectF &box)
{
    const double w = box.width();
    const double h = box.height();
    const double rimH = h * 0.28;
    const QRectF top(box.left(), box.top(), w, rimH);
    const QRectF bottom(box.left(), box.bottom() - rimH, w, rimH);

    QLinearGradient side(box.topLeft(), box.topRight());
    side.setColorAt(0.0, QColor(196, 138, 34));
    side.setColorAt(0.45, QColor(250, 212, 112));
    side.setColorAt(1.0, QColor(176, 116, 24));

    QPainterPath body;
    body.moveTo(top.left(), top.center().y());
    body.lineTo(bottom.left(), bottom.center().y());
    body.arcTo(bottom, 180, 180);
    body.lineTo(top.right(), top.center().y());
    body.arcTo(top, 0, -180);
    body.closeSubpath();

    const QPen outline(QColor(120, 78, 12), std::max(1.0, w / 22.0));
    p.setPen(outline);
    p.setBrush(side);
    p.drawPath(body);

    // Two bands, as the sections of a ledger file.
    p.setBrush(Qt::NoBrush);
    for (double f : {0.38, 0.64}) {
        const QRectF band(box.left(), box.top() + (h - rimH) * f, w, rimH);
        p.drawArc(band, 180 * 16, 180 * 16);
    }

    QLinearGradient lid(top.topLeft(), top.bottomRight());
    lid.setColorAt(0.0, QColor(255, 238, 176));
    lid.setColorAt(1.0, QColor(232, 184, 72));
    p.setBrush(lid);
    p.drawEllipse(top);
}

// The ring of four arcs around the cylinder; `active` is the dark arc (0 at
// the top, counting clockwise), -1 makes all four dark (the icon).
void paintRing(QPainter &p, QPointF centre, double radius, double width, int active)
{
    for (int k = 0; k < 4; ++k) {
        const bool dark = active < 0 || k == active;
        const double start = 90.0 - k * 90.0 - 8.0;  // degrees, counter-clockwise from 3 o'clock
        const double span = -62.0;                   // clockwise
        QPen pen(dark ? kArcActive : kArcIdle, width, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        p.drawArc(r, int(start * 16), int(span * 16));
        if (!dark)
            continue;
        // Arrow head at the leading (clockwise) end of the arc.
        const double endDeg = start + span;
        const double a = endDeg * std::numbers::pi / 180.0;
        const QPointF at = onCircle(centre, radius, endDeg);
        const QPointF along(std::sin(a), std::cos(a));    // clockwise tangent
        const QPointF outward(std::cos(a), -std::sin(a));  // radial
        const double s = width * 1.25;
        QPolygonF head;
        head << at + along * (s * 1.4) << at + outward * s << at - outward * s;
        p.setPen(Qt::NoPen);
        p.setBrush(pen.color());
        p.drawPolygon(head);
    }
}

void paintEmblem(QPainter &p, const QRectF &area, int active)
{
    const QPointF centre = area.center();
    const double unit = std::min(area.width(), area.height());
    paintRing(p, centre, unit * 0.38, std::max(1.5, unit * 0.075), active);
    const double cw = unit * 0.36;
    const double ch = unit * 0.42;
    paintCylinder(p, QRectF(centre.x() - cw / 2, centre.y() - ch / 2, cw, ch));
}

QImage frame(int index)
{
    QImage img(64, 63, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 63);
    back.setColorAt(0.0, QColor(238, 242, 250));
    back.setColorAt(1.0, QColor(204, 214, 232));
    p.fillRect(img.rect(), back);
    QRadialGradient glow(QPointF(32, 31.5), 30);
    glow.setColorAt(0.0, QColor(255, 255, 255, 170));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    paintEmblem(p, QRectF(0, 0, 64, 63), index);
    p.end();
    return img.convertToFormat(QImage::Format_RGB888);
}

// The background behind the text: the frames' colours carried on, with a
// light inset where the message stands (right of a 17-pixel margin).
QImage background()
{
    QImage img(186, 63, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 63);
    back.setColorAt(0.0, QColor(238, 242, 250));
    back.setColorAt(1.0, QColor(204, 214, 232));
    p.fillRect(img.rect(), back);
    p.setPen(QPen(QColor(255, 255, 255, 190), 1));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRoundedRect(QRectF(13.5, 26.5, 168, 27), 4, 4);
    p.setPen(QPen(QColor(168, 182, 208), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12.5, 25.5, 170, 29), 4.5, 4.5);
    // A fine rule under the top edge ties the picture to the frames.
    p.setPen(QPen(QColor(150, 164, 192), 1));
    p.drawLine(QPointF(12, 12.5), QPointF(183, 12.5));
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.drawLine(QPointF(12, 13.5), QPointF(183, 13.5));
    p.end();
    return img.convertToFormat(QImage::Format_RGB888);
}

QImage iconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintEmblem(p, QRectF(0, 0, size, size).adjusted(-size * 0.08, -size * 0.08, size * 0.08, size * 0.08), -1);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

bool save(const QImage &img, const QString &path, const char *format)
{
    QImageWriter w(path, format);
    if (w.write(img))
        return true;
    QTextStream(stderr) << path << ": " << w.errorString() << '\n';
    return false;
}

void putLE(QByteArray &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// An icon file with one 32-bit entry a size. Qt's icon writer keeps only one
// image, so the file is laid out here: the directory, then each entry as a
// bitmap of twice the height (colour rows bottom-up, then the mask rows).
bool saveIcon(const std::vector<QImage> &images, const QString &path)
{
    QByteArray dirBytes;
    QByteArray data;
    putLE(dirBytes, 0, 2);
    putLE(dirBytes, 1, 2);  // icon
    putLE(dirBytes, uint32_t(images.size()), 2);
    const uint32_t firstOffset = 6 + 16 * uint32_t(images.size());
    for (const QImage &source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width();
        const int h = img.height();
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray entry;
        putLE(entry, 40, 4);
        putLE(entry, uint32_t(w), 4);
        putLE(entry, uint32_t(2 * h), 4);
        putLE(entry, 1, 2);
        putLE(entry, 32, 2);
        putLE(entry, 0, 4);
        putLE(entry, uint32_t(w * h * 4 + maskStride * h), 4);
        putLE(entry, 0, 4);
        putLE(entry, 0, 4);
        putLE(entry, 0, 4);
        putLE(entry, 0, 4);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x)
                putLE(entry, img.pixel(x, y), 4);  // 0xAARRGGBB stored as B, G, R, A
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(img.pixel(x, y)) == 0)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            entry += row;
        }
        dirBytes.append(char(w >= 256 ? 0 : w));
        dirBytes.append(char(h >= 256 ? 0 : h));
        dirBytes.append('\0');
        dirBytes.append('\0');
        putLE(dirBytes, 1, 2);
        putLE(dirBytes, 32, 2);
        putLE(dirBytes, uint32_t(entry.size()), 4);
        putLE(dirBytes, firstOffset + uint32_t(data.size()), 4);
        data += entry;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(dirBytes + data) != dirBytes.size() + data.size()) {
        QTextStream(stderr) << path << ": " << f.errorString() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: MakeWaitingArt <folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        QTextStream(stderr) << dir.path() << ": cannot create the folder\n";
        return 1;
    }
    bool ok = true;
    for (int k = 0; k < 4; ++k)
        ok = save(frame(k), dir.filePath(QString::number(101 + k) + QStringLiteral(".bmp")), "bmp") && ok;
    ok = save(background(), dir.filePath(QStringLiteral("background.bmp")), "bmp") && ok;

    ok = saveIcon({iconImage(16), iconImage(32), iconImage(48)}, dir.filePath(QStringLiteral("QEBWaiting.ico"))) && ok;
    return ok ? 0 : 1;
}
