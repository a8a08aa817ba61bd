/*
 * Holds a font's values and converts them to and from QFont and JSON. Every constructor and
 * setSize pass the size through roundSize, so stored sizes keep at most four decimals. The name
 * stays as given; only toQFont maps a Windows name through substitutesFor to installed families,
 * which it adds after the name as fallbacks. fromJson starts from a default Font, so any key the
 * object lacks keeps its default, and it reads a "bold" flag only when "weight" is absent.
 */
#include "platform/automation/Font.h"
#include <algorithm>
#include <cmath>

namespace automation {

namespace {

// The families that stand in for the Windows fonts the product names. Serif
// CJK faces come first for the Song faces, sans faces for the Hei faces; the
// WenQuanYi face that the project installs closes every CJK list, so Chinese
// text always has glyphs.
const QStringList kSongSubstitutes{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
const QStringList kHeiSubstitutes{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                  QStringLiteral("Droid Sans Fallback")};
const QStringList kKaiSubstitutes{QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("WenQuanYi Zen Hei")};
const QStringList kSansSubstitutes{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                   QStringLiteral("WenQuanYi Zen Hei")};
const QStringList kSerifSubstitutes{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                                    QStringLiteral("WenQuanYi Zen Hei")};
const QStringList kMonoSubstitutes{QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                                   QStringLiteral("WenQuanYi Zen Hei Mono")};

// Rounds to four decimals, so 9.123456 becomes round(91234.56) / 10000 = 9.1235; sameValueAs
// relies on sizes already being rounded this way.
double roundSize(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

// Only the name is set here; size 9, weight 400 and charset 134 come from the member initialisers.
Font::Font() : name_(QStringLiteral("宋体")) {}

// Bold maps to weight 700 and regular to 400; Bold() reports true from 600 up, so a bold font
// reads back as bold.
Font::Font(const QString &name, double size, bool bold, bool italic)
    : name_(name), size_(roundSize(size)), weight_(bold ? 700 : 400), italic_(italic)
{
}

void Font::setSize(double v) { size_ = roundSize(v); }

// The copy is a separate shared object, so changing the clone leaves every holder of the original
// untouched.
FontRef Font::clone() const { return std::make_shared<Font>(*this); }

bool Font::sameValueAs(const Font &o) const
{
    // Names compare without case, so "Arial" and "ARIAL" match; sizes compare exactly, which works
    // because both were rounded, e.g. 9.00001 was stored as 9.
    return name_.compare(o.name_, Qt::CaseInsensitive) == 0 && size_ == o.size_ && weight_ == o.weight_ &&
           italic_ == o.italic_ && underline_ == o.underline_ && strikethrough_ == o.strikethrough_ &&
           charset_ == o.charset_;
}

QStringList Font::substitutesFor(const QString &windowsName)
{
    // Trimmed and lower-cased before lookup, so " SimSun " finds "simsun"; the Chinese entries are
    // unchanged by toLower.
    const QString n = windowsName.trimmed().toLower();
    static const QStringList song{"宋体", "新宋体", "simsun", "nsimsun", "仿宋", "仿宋_gb2312", "fangsong",
                                  "fangsong_gb2312", "宋体-方正超大字符集"};
    static const QStringList hei{"黑体", "simhei", "微软雅黑", "microsoft yahei", "幼圆", "youyuan"};
    static const QStringList kai{"楷体", "楷体_gb2312", "kaiti", "kaiti_gb2312"};
    static const QStringList sans{"arial", "ms sans serif", "tahoma", "verdana", "microsoft sans serif"};
    static const QStringList serif{"times new roman", "ms serif"};
    static const QStringList mono{"courier new", "courier", "fixedsys"};
    if (song.contains(n))
        return kSongSubstitutes;
    if (hei.contains(n))
        return kHeiSubstitutes;
    if (kai.contains(n))
        return kKaiSubstitutes;
    if (sans.contains(n))
        return kSansSubstitutes;
    if (serif.contains(n))
        return kSerifSubstitutes;
    if (mono.contains(n))
        return kMonoSubstitutes;
    // For an unmapped name toQFont gets no fallbacks and relies on the stored name alone.
    return {};
}

QFont Font::toQFont() const
{
    QFont f;
    // The stored name comes first, so an installed font with exactly that name wins over any
    // substitute.
    QStringList families{name_};
    families += substitutesFor(name_);
    f.setFamilies(families);
    // A size of 0 or below leaves QFont's default point size in place.
    if (size_ > 0)
        f.setPointSizeF(size_);
    // Windows weights run 100 to 900 like CSS weights, which Qt 6 uses as well.
    f.setWeight(QFont::Weight(std::clamp<int>(weight_, 1, 1000)));
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikethrough_);
    return f;
}

FontRef Font::fromQFont(const QFont &q)
{
    // The first entry of families() is preferred, with family() used when no list was set; a
    // non-positive point size, as a pixel-sized QFont reports, becomes 9.
    auto f = std::make_shared<Font>(q.families().isEmpty() ? q.family() : q.families().front(),
                                    q.pointSizeF() > 0 ? q.pointSizeF() : 9);
    // The Qt weight is copied as is; Qt 6 weights run from 1 to 1000, which fit in int16_t.
    f->setWeight(int16_t(q.weight()));
    f->setItalic(q.italic());
    f->setUnderline(q.underline());
    f->setStrikethrough(q.strikeOut());
    return f;
}

QJsonObject Font::toJson() const
{
    QJsonObject o;
    o.insert("name", name_);
    o.insert("size", size_);
    // Only the weight is written, never a bold flag; fromJson derives bold from it.
    o.insert("weight", weight_);
    o.insert("italic", italic_);
    o.insert("underline", underline_);
    o.insert("strikethrough", strikethrough_);
    o.insert("charset", charset_);
    return o;
}

FontRef Font::fromJson(const QJsonObject &o)
{
    auto f = std::make_shared<Font>();
    // A missing name or size keeps the default font's value, 9 points for the size.
    f->setName(o.value("name").toString(f->Name()));
    f->setSize(o.value("size").toDouble(f->Size()));
    // "weight" wins when present; otherwise {"bold": true} gives weight 700 and a missing flag
    // gives 400.
    if (o.contains("weight"))
        f->setWeight(int16_t(o.value("weight").toInt(400)));
    else
        f->setBold(o.value("bold").toBool(false));
    f->setItalic(o.value("italic").toBool(false));
    f->setUnderline(o.value("underline").toBool(false));
    f->setStrikethrough(o.value("strikethrough").toBool(false));
    // A missing charset gives kGb2312Charset, 134.
    f->setCharset(int16_t(o.value("charset").toInt(kGb2312Charset)));
    return f;
}

}  // namespace automation
