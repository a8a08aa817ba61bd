#include "controls/value_bar/VBarRules.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <cmath>

namespace valuebar {

Layout layout(int32_t width, int32_t height)
{
    Layout l;
    l.controlWidth = width <= 1000 ? 1000 : width;
    const int32_t w = l.controlWidth - kFrameLeft - 700;
    l.frameWidth = w < 150 ? 150 : w;
    const int32_t h = height - 2 * kFrameTop;
    l.frameHeight = h < 200 ? 200 : h;
    l.maxY = l.frameHeight * 0.1;
    l.minY = l.frameHeight * 0.9;
    l.upperCaptionTop = l.maxY + kFrameTop - 60;
    l.lowerCaptionTop = l.minY + kFrameTop - 60;
    l.valueLabelsLeft = double(l.frameWidth) + kFrameLeft + 100;
    l.realLabelTop = l.frameHeight / 2.0 + kFrameTop;
    return l;
}

Reading reload(double maxValue, double minValue, double realValue, int16_t formatValue, const Layout &l)
{
    using vb::step;
    Reading r;
    const double mx = maxValue;
    double mn = minValue;
    double v = 0;
    step([&] { v = vb::Round(realValue, formatValue); });
    if (mx < mn || std::fabs(mx - mn) < 0.1)
        return r;
    if (mn < 0)
        mn = 0;
    r.shown = true;
    // The limits are Singles: their captions are the Singles' own text, so
    // 10.3 reads 10.3 and not the 10.3000001907349 it widens to.
    r.maxCaption = vb::CStr(float(mx));
    r.realCaption = vb::CStr(v);
    r.minCaption = vb::CStr(float(mn));

    // Whole twips, halves to even; out of range raises 6 and the step fails.
    const auto whole = [](double x) { return vb::CLng(x); };
    int32_t d = 0, e = 0;
    if (v <= mn) {
        step([&] { e = whole(vb::Divide(l.maxY, mn) * v); });
        step([&] { d = whole(l.frameHeight - e); });
        r.color = kLowColor;
        r.image = kLow;
    } else {
        // Percent 0 lies on the lower line, 100 on the upper one; the bar is
        // held inside the frame.
        const auto percent = [](double x) { return vb::CInt(vb::Int(x)); };
        int16_t top = 0, bottom = 0, p = 0;
        step([&] { top = percent(vb::Divide(0 - l.minY, l.maxY - l.minY) * 100); });
        step([&] { bottom = percent(vb::Divide(l.frameHeight - l.minY, l.maxY - l.minY) * 100); });
        step([&] { p = percent(vb::Divide(v - mn, mx - mn) * 100); });
        if (p < bottom)
            p = bottom;
        if (p > top)
            p = top;
        step([&] { d = whole(l.minY - (l.minY - l.maxY) * p / 100); });
        step([&] { e = whole(l.frameHeight - d); });
        if (e < 0)
            e = 0;
        if (v < mx) {
            r.color = kNormalColor;
            r.image = kNormal;
        } else {
            r.color = kHighColor;
            r.image = kHigh;
        }
    }
    r.top = d;
    r.height = e;
    return r;
}

}  // namespace valuebar
