#include "platform/forms/Geometry.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QRect>
#include <QVariant>

namespace forms {

namespace {

// The twips last set and the pixel rectangle the widget had right after.
constexpr const char *kTwips = "_qeb_twips";
constexpr const char *kPixels = "_qeb_twips_px";

struct Stored {
    QRect twips;
    QRect pixels;
    bool valid = false;
};

Stored stored(const QWidget *w)
{
    const QVariant t = w->property(kTwips);
    const QVariant p = w->property(kPixels);
    if (!t.isValid() || !p.isValid())
        return {};
    return Stored{t.toRect(), p.toRect(), true};
}

}  // namespace

int32_t twipsLeft(const QWidget *w)
{
    const Stored s = stored(w);
    return s.valid && s.pixels.x() == w->geometry().x() ? s.twips.x() : Screen::twipsX(w->geometry().x());
}

int32_t twipsTop(const QWidget *w)
{
    const Stored s = stored(w);
    return s.valid && s.pixels.y() == w->geometry().y() ? s.twips.y() : Screen::twipsY(w->geometry().y());
}

int32_t twipsWidth(const QWidget *w)
{
    const Stored s = stored(w);
    return s.valid && s.pixels.width() == w->width() ? s.twips.width() : Screen::twipsX(w->width());
}

int32_t twipsHeight(const QWidget *w)
{
    const Stored s = stored(w);
    return s.valid && s.pixels.height() == w->height() ? s.twips.height() : Screen::twipsY(w->height());
}

void setTwipsGeometry(QWidget *w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    const QRect px(Screen::pixelsX(left), Screen::pixelsY(top), Screen::pixelsX(width), Screen::pixelsY(height));
    // QRect keeps (left, top, width, height) exactly as given. Recorded before
    // the move: a control that sizes itself inside its own resize event (a
    // minimum width) sets its geometry again from there, and that inner size
    // is the one that must stay.
    const QRect twips(left, top, width, height);
    w->setProperty(kTwips, twips);
    w->setProperty(kPixels, px);
    w->setGeometry(px);
    if (w->property(kTwips).toRect() == twips)
        w->setProperty(kPixels, w->geometry());
}

void setTwipsLeft(QWidget *w, int32_t v) { setTwipsGeometry(w, v, twipsTop(w), twipsWidth(w), twipsHeight(w)); }
void setTwipsTop(QWidget *w, int32_t v) { setTwipsGeometry(w, twipsLeft(w), v, twipsWidth(w), twipsHeight(w)); }
void setTwipsWidth(QWidget *w, int32_t v) { setTwipsGeometry(w, twipsLeft(w), twipsTop(w), v, twipsHeight(w)); }
void setTwipsHeight(QWidget *w, int32_t v) { setTwipsGeometry(w, twipsLeft(w), twipsTop(w), twipsWidth(w), v); }

void moveTwips(QWidget *w, int32_t left, std::optional<int32_t> top, std::optional<int32_t> width,
               std::optional<int32_t> height)
{
    setTwipsGeometry(w, left, top.value_or(twipsTop(w)), width.value_or(twipsWidth(w)),
                     height.value_or(twipsHeight(w)));
}

}  // namespace forms
