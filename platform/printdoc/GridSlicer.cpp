#include "platform/printdoc/GridSlicer.h"
#include <algorithm>

namespace printdoc {

std::vector<Band> GridSlicer::slice(const SliceInput &in)
{
    std::vector<Band> out;
    const int rows = int(in.rowHeights.size());
    const int heads = std::clamp(in.headingRows, 0, rows);
    double headHeight = 0;
    for (int r = 0; r < heads; ++r)
        headHeight += in.rowHeights[size_t(r)];
    const double column = std::max(0.0, in.columnHeight);
    double space = in.firstSpace;
    bool atTop = in.firstAtTop;
    int advance = 0;
    int next = heads;
    bool first = true;

    if (rows == 0)
        return out;
    if (next >= rows) {  // headings only
        if (headHeight > space && !atTop) {
            advance = 1;
            space = column;
        }
        out.push_back({advance, heads > 0, next, next - 1, std::min(headHeight, std::max(space, 0.0)),
                       headHeight > space + 0.5});
        return out;
    }
    while (next < rows) {
        const double firstRow = in.rowHeights[size_t(next)];
        // Headings open the grid, and repeat where they leave room for a row.
        const bool withHeads = heads > 0 && (first || headHeight + firstRow <= column);
        const double top = withHeads ? headHeight : 0;
        if (top + firstRow > space + 0.5 && !atTop) {
            ++advance;
            space = column;
            atTop = true;
            continue;
        }
        Band b;
        b.advance = advance;
        b.headings = withHeads;
        b.body1 = next;
        double used = top;
        int r = next;
        while (r < rows && used + in.rowHeights[size_t(r)] <= space + 0.5)
            used += in.rowHeights[size_t(r++)];
        if (r == next) {  // taller than the whole column: alone, cut at the foot
            used = std::max(space, 0.0);
            b.cut = true;
            r = next + 1;
        }
        // Hidden rows right after the band take no room: they go with it.
        while (r < rows && in.rowHeights[size_t(r)] == 0)
            ++r;
        b.body2 = r - 1;
        b.height = used;
        out.push_back(b);
        next = r;
        first = false;
        advance = 1;
        space = column;
        atTop = true;
    }
    return out;
}

}  // namespace printdoc
