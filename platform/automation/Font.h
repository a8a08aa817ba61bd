#pragma once
// Font objects: name, size in points, bold, italic, underline, strikethrough,
// weight and character set, assigned by reference like font objects on
// Windows. The name stays as given ("宋体", "黑体", "Arial"); only when a QFont
// is made for painting do the Windows names map to installed fonts with the
// same script (the CJK fonts installed with the project for 宋体 and 黑体).
#include "platform/vb/Variant.h"
#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace automation {

class Font;
using FontRef = std::shared_ptr<Font>;

class Font : public vb::Object {
public:
    // A new font object: 宋体, 9 points, regular, Chinese character set.
    Font();
    Font(const QString &name, double size, bool bold = false, bool italic = false);

    QString Name() const { return name_; }
    void setName(const QString &v) { name_ = v; }
    // Points; kept to four decimals, as Windows font objects keep sizes as
    // Currency.
    double Size() const { return size_; }
    void setSize(double v);
    bool Bold() const { return weight_ >= 600; }
    void setBold(bool v) { weight_ = v ? 700 : 400; }
    bool Italic() const { return italic_; }
    void setItalic(bool v) { italic_ = v; }
    bool Underline() const { return underline_; }
    void setUnderline(bool v) { underline_ = v; }
    bool Strikethrough() const { return strikethrough_; }
    void setStrikethrough(bool v) { strikethrough_ = v; }
    int16_t Weight() const { return weight_; }
    void setWeight(int16_t v) { weight_ = v; }
    int16_t Charset() const { return charset_; }
    void setCharset(int16_t v) { charset_ = v; }

    // A new object with the same values (font objects are shared by
    // reference; a control that keeps its own copy clones).
    FontRef clone() const;
    bool sameValueAs(const Font &o) const;

    // The QFont to paint with: its family is the stored name, with the
    // installed fonts that stand in for it as fallbacks.
    QFont toQFont() const;
    static FontRef fromQFont(const QFont &f);

    // Installed families that stand in for a Windows font name, best first;
    // empty for names without a mapping.
    static QStringList substitutesFor(const QString &windowsName);

    QJsonObject toJson() const;
    static FontRef fromJson(const QJsonObject &o);

private:
    QString name_;
    double size_ = 9;
    int16_t weight_ = 400;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
    int16_t charset_ = 134;
};

// Character sets of font objects, as on Windows.
constexpr int16_t kAnsiCharset = 0;
constexpr int16_t kDefaultCharset = 1;
constexpr int16_t kGb2312Charset = 134;

}  // namespace automation
