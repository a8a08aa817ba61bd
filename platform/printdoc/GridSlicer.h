#pragma once
// Plans a grid into bands down the columns and pages of the document.
// Breaks fall between rows. The heading rows (the grid's fixed rows) open
// the grid and repeat atop every column and page it continues on, as long as
// they leave room for a body row. A band that does not fit in what is left
// of a column moves to the next one; a row taller than a whole column starts
// a fresh column alone and is cut at the column's foot. Hidden rows take no
// room. Works on heights alone, so it runs without a grid or a window.
#include <vector>

namespace printdoc {

struct SliceInput {
    std::vector<int> rowHeights;  // twips as drawn (0 for a hidden row)
    int headingRows = 0;          // the first rows that repeat
    double firstSpace = 0;        // room from the current position to the column's foot
    bool firstAtTop = true;       // the current position is at the column's top
    double columnHeight = 0;      // room of a whole column
};

struct Band {
    int advance = 0;        // columns to move on before this band (0: where the last one ended)
    bool headings = false;  // the heading rows stand atop the band
    int body1 = 0, body2 = -1;  // the body rows of the band (body2 < body1: none)
    double height = 0;      // drawn height, up to the column's foot when cut
    bool cut = false;       // the band's last row is cut at the column's foot
};

class GridSlicer {
public:
    static std::vector<Band> slice(const SliceInput &in);
};

}  // namespace printdoc
