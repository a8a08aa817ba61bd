/*
 * Computes a grid layout for field editors. Fields are grouped into horizontal bands by their top
 * coordinate, ordered left to right within each band, and each band is packed into a row whose
 * editor widths come from per-field rates. parseIndexString and parseWidthString read the
 * '/'-separated rows of ','-separated items that layoutPass writes back. Geometry scales every
 * spacing by V. layoutPass normalizes the caller's rates vector in place.
 */
#include "field_editors/grid/GridLayout.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Variant.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace fieldgrid {

// Saturates to the int32 range so large V or row numbers cannot wrap.
int32_t clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Geometry::pitch() const { return clamp32(390 - 40 * int64_t(V)); }
int32_t Geometry::editorHeight() const { return clamp32(360 - 30 * int64_t(V)); }
int32_t Geometry::margin() const { return clamp32(360 - 30 * int64_t(V)); }
int32_t Geometry::gap() const { return clamp32(30 + 10 * int64_t(V)); }
// Row r starts r pitches below kFirstTop; with V 0 the pitch is 390.
int32_t Geometry::rowTop(int64_t r) const { return clamp32(kFirstTop + int64_t(pitch()) * r); }

std::vector<std::vector<int16_t>> parseIndexString(const QString &text)
{
    std::vector<std::vector<int16_t>> rows;
    for (const QString &row : vb::Split(text, QStringLiteral("/"))) {
        std::vector<int16_t> items;
        for (const QString &item : vb::Split(row, QStringLiteral(","))) {
            const int16_t i = vb::CInt(vb::Variant(item));
            if (i < 0)
                throw vb::Error(vb::err::SubscriptOutOfRange);
            items.push_back(i);
        }
        rows.push_back(std::move(items));
    }
    return rows;
}

// Rates are collected as one flat sequence across all rows, ignoring the '/' grouping, and reading
// stops once count values are taken.
std::vector<float> parseWidthString(const QString &text, int count)
{
    std::vector<float> rates;
    for (const QString &row : vb::Split(text, QStringLiteral("/")))
        for (const QString &item : vb::Split(row, QStringLiteral(","))) {
            if (int(rates.size()) >= count)
                return rates;
            rates.push_back(float(vb::Val(item)));
        }
    return rates;
}

QString cutToHundredths(float r)
{
    // Floors rather than rounds, so 0.337 gives 33 hundredths and prints as 0.33.
    const float hundredths = float(std::floor(r * 100.0f));
    return vb::CStr(float(hundredths / 100.0f));
}

std::vector<int> fieldsInRow(const std::vector<FieldPlace> &fields, int32_t rowTop, int32_t pitch)
{
    std::vector<int> row;
    const int64_t end = int64_t(rowTop) + pitch;
    // Produces 1-based field numbers.
    for (size_t m = 1; m <= fields.size(); ++m) {
        const int64_t top = fields[m - 1].top;
        // The first band also takes every field above it, so tops before kFirstTop land in row 0.
        const bool in = rowTop == kFirstTop ? top < end : (rowTop <= top && top < end);
        if (in)
            row.push_back(int(m));
    }
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
        const int32_t la = fields[size_t(a - 1)].left, lb = fields[size_t(b - 1)].left;
        // When two lefts are equal, the higher-numbered field comes first.
        return la != lb ? la < lb : a > b;
    });
    return row;
}

namespace {
// Whole twips, halves to even, as the toolkit's Long conversion rounds.
int32_t wholeTwips(double v) { return clamp32(int64_t(std::nearbyint(std::clamp(v, -9.0e18, 9.0e18)))); }
}  // namespace

// Takes fields by value and moves each placed field to its new spot. Its new row j never exceeds
// the current band s, so it never reappears in a later band.
LayoutResult layoutPass(std::vector<FieldPlace> fields, std::vector<float> &rates, int32_t panelWidth, const Geometry &g)
{
    LayoutResult out;
    const int count = int(fields.size());
    if (int(rates.size()) < count)
        rates.resize(size_t(count), 1.0f);
    const int64_t V = g.V;
    // With panelWidth 6000 and V 0, rw is 5280.
    int64_t rw = int64_t(panelWidth) - 720 + 60 * V;
    if (rw < 0)
        rw = 300;
    const int32_t P = g.pitch();
    int f = 0, b = 0, j = 0;
    int32_t lastTop = 0;
    std::vector<int> placement;
    for (int s = 0; s < kRowBands; ++s) {
        const std::vector<int> row = fieldsInRow(fields, g.rowTop(s), P);
        const int n = int(row.size());
        if (n == 0)
            continue;
        float sum = 0;
        for (int q = 0; q < n; ++q) {
            // Rates are consumed in placement order through b, not by field number, matching the
            // flat width string.
            float &r = rates[size_t(b + q)];
            if (r <= 0)
                r = 1;
            sum += r;
        }
        if (sum <= 0)
            sum = 1;
        for (int q = 0; q < n; ++q)
            rates[size_t(b + q)] /= sum;
        // j counts only non-empty bands, so empty bands are closed up.
        const int32_t R = g.rowTop(j);
        lastTop = R;
        double L = g.margin();
        for (int q = 0; q < n; ++q) {
            const int x = row[size_t(q)] - 1;
            const float r = rates[size_t(b + q)];
            out.indexString += QString::number(x) + QLatin1Char(',');
            out.widthString += cutToHundredths(r) + QLatin1Char(',');
            placement.push_back(x);
            // Rates 1 and 3 normalize to 0.25 and 0.75. With rw 5280, the editors get widths 1290
            // and 3930 at lefts 360 and 1680.
            double W = double(r) * double(rw) - 30.0 - 10.0 * double(V);
            if (!(W > 0))
                W = 300;
            Placement p;
            p.field = x;
            p.left = wholeTwips(L);
            p.top = R;
            p.width = wholeTwips(W);
            p.height = g.editorHeight();
            p.tabIndex = int(placement.size()) - 1;
            out.placed.push_back(p);
            fields[size_t(x)] = FieldPlace{p.top, p.left};
            // Advancing by the rounded full share, not the shrunken width, leaves the gap between
            // editors.
            L = double(wholeTwips(L + double(r) * double(rw)));
            if (++f == count) {
                out.complete = true;
                out.panelHeight = clamp32(int64_t(lastTop) + P + kFirstTop);
                out.tabOrder = placement;
                out.indexString.chop(1);
                out.widthString.chop(1);
                return out;
            }
        }
        b += n;
        // Replaces the row's trailing ',' with the row separator.
        out.indexString.chop(1);
        out.widthString.chop(1);
        out.indexString += QLatin1Char('/');
        out.widthString += QLatin1Char('/');
        ++j;
    }
    return out;
}

}  // namespace fieldgrid
