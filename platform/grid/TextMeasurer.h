#pragma once
// interface: ready
//
// TextMeasurer: how the grid measures and breaks cell texts. AutoSize, the
// wrapped row heights and the painter's line breaks all go through one
// measurer, at one reference resolution (1440 dots per inch, so a device
// unit is a twip), whatever device the grid is finally drawn on. The painter
// draws the lines the measurer broke, one by one, so a text breaks into the
// same lines on the screen, in the preview and on paper: a row sized to fit
// on screen is never clipped on paper.
//
// A grid holds one measurer (GridModel::setTextMeasurer); the print document
// hands its grids the same one it lays its own text out with. Measurers are
// shared and immutable (std::shared_ptr<const TextMeasurer>), so one may
// serve several grids at once.
#include "platform/grid/GridTypes.h"
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

namespace grid {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Width in twips of one line of text (no line breaks in it) in `font`.
    virtual double lineWidth(QStringView line, const CellFont &font) const = 0;
    // Height in twips of one line in `font` (ascent, descent and leading):
    // the step from one line of a cell to the next.
    virtual double lineHeight(const CellFont &font) const = 0;
    // Distance in twips from a line's top to its base line.
    virtual double ascent(const CellFont &font) const = 0;

    // The lines `text` is shown in: split at line breaks ("\r\n", "\n" or
    // "\r"), and, when wrapWidth > 0, each broken greedily so that it fits
    // into wrapWidth twips: after a blank or beside a full-width (Chinese)
    // character where possible, anywhere within a word too long for a line.
    // A line always keeps at least one character. Blanks at a break are
    // dropped. An empty text gives one empty line.
    QStringList lines(const QString &text, const CellFont &font, int wrapWidth) const;
    // The size of `text` in twips: its widest line by its number of lines
    // times lineHeight.
    QSizeF measure(const QString &text, const CellFont &font, int wrapWidth = 0) const;
};

using TextMeasurerRef = std::shared_ptr<const TextMeasurer>;

// Measures with the installed fonts (Qt's font metrics at 1440 dpi). Needs a
// QGuiApplication.
class FontTextMeasurer : public TextMeasurer {
public:
    FontTextMeasurer();
    ~FontTextMeasurer() override;
    double lineWidth(QStringView line, const CellFont &font) const override;
    double lineHeight(const CellFont &font) const override;
    double ascent(const CellFont &font) const override;

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// Measures without a font engine (a program without a QGuiApplication): a
// full-width character is as wide as the font is high, a half-width one half
// of that; a line is 1.25 times the font's size.
class EstimateTextMeasurer : public TextMeasurer {
public:
    double lineWidth(QStringView line, const CellFont &font) const override;
    double lineHeight(const CellFont &font) const override;
    double ascent(const CellFont &font) const override;
};

// The measurer a grid starts with: FontTextMeasurer when a QGuiApplication
// exists, else EstimateTextMeasurer. One shared instance per kind.
TextMeasurerRef defaultTextMeasurer();

}  // namespace grid
