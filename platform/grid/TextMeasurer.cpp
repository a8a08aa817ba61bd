#include "platform/grid/TextMeasurer.h"
#include "platform/automation/Font.h"
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <map>
#include <tuple>

namespace grid {

namespace {

// Characters that may stand alone at a line break: the full-width ones
// (Chinese, Japanese, Korean) break before and after themselves.
bool isFullWidth(char32_t ch) { return ch >= 0x1100; }

bool isBlank(QChar ch) { return ch == QLatin1Char(' ') || ch == QLatin1Char('\t'); }

// The text's paragraphs: split at "\r\n", "\n" and "\r".
QStringList paragraphs(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('\n') && ch != QLatin1Char('\r')) continue;
        out << text.mid(start, i - start);
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    out << text.mid(start);
    return out;
}

// The length of the code point starting at i (1, or 2 for a surrogate pair).
qsizetype pointLength(const QString &s, qsizetype i)
{
    return s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
}

}  // namespace

QStringList TextMeasurer::lines(const QString &text, const CellFont &font, int wrapWidth) const
{
    QStringList out;
    for (const QString &para : paragraphs(text)) {
        if (wrapWidth <= 0 || para.isEmpty()) {
            out << para;
            continue;
        }
        // Greedy: take characters while the line fits; at an overflow break
        // at the last opportunity on the line (after blanks, beside a
        // full-width character), else before the character that overflowed.
        // Widths add up character by character, which every measurer of
        // ours agrees with (no kerning across a break).
        qsizetype start = 0;
        while (start < para.size()) {
            double width = 0;
            qsizetype i = start;
            qsizetype lastBreak = -1;  // a line may end before this index
            while (i < para.size()) {
                const qsizetype n = pointLength(para, i);
                const char32_t ch = n == 2 ? QChar::surrogateToUcs4(para.at(i), para.at(i + 1)) : para.at(i).unicode();
                if (i > start && isFullWidth(ch)) lastBreak = i;
                const double w = lineWidth(QStringView(para).mid(i, n), font);
                if (i > start && !isBlank(para.at(i)) && width + w > wrapWidth) break;
                width += w;
                i += n;
                if (isFullWidth(ch) || (isBlank(para.at(i - 1)) && (i >= para.size() || !isBlank(para.at(i)))))
                    lastBreak = i;
            }
            qsizetype end = i;
            if (i < para.size() && lastBreak > start) end = lastBreak;
            QString line = para.mid(start, end - start);
            // Blanks at the break belong to neither line.
            while (!line.isEmpty() && isBlank(line.back())) line.chop(1);
            out << line;
            start = end;
            while (start < para.size() && isBlank(para.at(start))) ++start;
        }
    }
    if (out.isEmpty()) out << QString();
    return out;
}

QSizeF TextMeasurer::measure(const QString &text, const CellFont &font, int wrapWidth) const
{
    const QStringList ls = lines(text, font, wrapWidth);
    double widest = 0;
    for (const QString &l : ls) widest = std::max(widest, lineWidth(l, font));
    return {widest, ls.size() * lineHeight(font)};
}

// ---- with the installed fonts ----

namespace {
// The reference device: 1440 dots per inch, so one device unit is a twip.
QImage referenceDevice()
{
    QImage img(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = int(1440 / 0.0254 + 0.5);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    return img;
}

using FontKey = std::tuple<QString, double, bool, bool, bool, bool>;
FontKey keyOf(const CellFont &f) { return {f.name, f.size, f.bold, f.italic, f.underline, f.strikethrough}; }
}  // namespace

struct FontTextMeasurer::Cache {
    QMutex mutex;
    QImage device = referenceDevice();
    std::map<FontKey, QFontMetricsF> metrics;

    // Callers hold the mutex.
    const QFontMetricsF &of(const CellFont &f)
    {
        const FontKey key = keyOf(f);
        auto it = metrics.find(key);
        if (it == metrics.end()) {
            automation::Font font(f.name, f.size, f.bold, f.italic);
            font.setUnderline(f.underline);
            font.setStrikethrough(f.strikethrough);
            it = metrics.emplace(key, QFontMetricsF(font.toQFont(), &device)).first;
        }
        return it->second;
    }
};

FontTextMeasurer::FontTextMeasurer() : cache_(std::make_unique<Cache>()) {}
FontTextMeasurer::~FontTextMeasurer() = default;

double FontTextMeasurer::lineWidth(QStringView line, const CellFont &font) const
{
    QMutexLocker lock(&cache_->mutex);
    const QFontMetricsF &fm = cache_->of(font);
    // Character by character, as lines() adds them up.
    double w = 0;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        w += fm.horizontalAdvance(line.mid(i, n).toString());
        i += n;
    }
    return w;
}

double FontTextMeasurer::lineHeight(const CellFont &font) const
{
    QMutexLocker lock(&cache_->mutex);
    return cache_->of(font).height();
}

double FontTextMeasurer::ascent(const CellFont &font) const
{
    QMutexLocker lock(&cache_->mutex);
    return cache_->of(font).ascent();
}

// ---- without a font engine ----

double EstimateTextMeasurer::lineWidth(QStringView line, const CellFont &font) const
{
    const double em = font.size * 20;
    double w = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i).isLowSurrogate()) continue;
        w += isFullWidth(line.at(i).unicode()) || line.at(i).isHighSurrogate() ? em : em / 2;
    }
    return w;
}

double EstimateTextMeasurer::lineHeight(const CellFont &font) const { return font.size * 20 * 1.25; }
double EstimateTextMeasurer::ascent(const CellFont &font) const { return font.size * 20; }

TextMeasurerRef defaultTextMeasurer()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Shared while grids hold it, and gone with the last of them: font
        // metrics must not outlive the application's font engine.
        static QMutex mutex;
        static std::weak_ptr<const TextMeasurer> shared;
        QMutexLocker lock(&mutex);
        TextMeasurerRef fonts = shared.lock();
        if (!fonts) {
            fonts = std::make_shared<FontTextMeasurer>();
            shared = fonts;
        }
        return fonts;
    }
    static const TextMeasurerRef estimate = std::make_shared<EstimateTextMeasurer>();
    return estimate;
}

}  // namespace grid
