#include "platform/workbook/XlsxReader.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/workbook/ColumnWidth.h"
#include "platform/workbook/FileText.h"
#include "platform/workbook/XmlPull.h"
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <queue>
#include <string_view>
#include <zip.h>

namespace workbook {

namespace {

const char kStrictMain[] = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const char kStrictRelationships[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// ---- small helpers over pugixml, comparing names without their prefix ----

const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node &n, const char *local)
{
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0;
}

pugi::xml_node child(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (is(c, local)) return c;
    return {};
}

// An attribute by its local name; prefixed attributes (r:id) match too.
pugi::xml_attribute attr(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0) return a;
    return {};
}

QString text(const char *s) { return QString::fromUtf8(s); }

bool flagValue(const pugi::xml_attribute &a, bool absent)
{
    if (!a) return absent;
    const std::string_view v = a.value();
    return v == "1" || v == "true" || v == "on";
}

std::optional<double> numberOf(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> wholeOf(std::string_view s)
{
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// "B12" (or "$B$12") as a cell; nullopt for anything else or past the grid.
std::optional<CellRef> cellRefOf(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    long long column = 0;
    size_t letters = 0;
    for (; i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); ++i, ++letters) {
        if (letters == 3) return std::nullopt;
        column = column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    }
    if (letters == 0) return std::nullopt;
    if (i < s.size() && s[i] == '$') ++i;
    if (i >= s.size() || i + 7 < s.size()) return std::nullopt;
    long long row = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        row = row * 10 + (s[i] - '0');
    }
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return std::nullopt;
    return CellRef{int(row), int(column)};
}

// "A1:C3" (or a single cell) as the area; inverted = the second corner lies
// above or left of the first.
std::optional<Area> areaOf(std::string_view s, bool &inverted)
{
    inverted = false;
    const size_t colon = s.find(':');
    auto first = cellRefOf(s.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::string_view::npos) return Area{first->row, first->column, 1, 1};
    auto last = cellRefOf(s.substr(colon + 1));
    if (!last) return std::nullopt;
    inverted = last->row < first->row || last->column < first->column;
    return Area::spanning(*first, *last);
}

// Built-in number formats that show dates or times.
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date or time when it has a date or time part outside
// quoted texts, brackets and escaped characters.
bool dateFormatCode(const QString &code)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0) return false;
        } else if (ch == u'[') {
            i = code.indexOf(u']', i + 1);
            if (i < 0) return false;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else {
            switch (ch.toLower().unicode()) {
            case u'y': case u'm': case u'd': case u'h': case u's': return true;
            default: break;
            }
        }
    }
    return false;
}

struct Xf {
    int numFmt = 0;
    int font = 0;
    int border = 0;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
};

struct Rel {
    QString type;
    QString target;  // resolved part name
};

}  // namespace

class XlsxReader::Impl {
public:
    Impl(const QByteArray &bytes, QString name) : bytes_(bytes), name_(std::move(name)) {}
    ~Impl()
    {
        if (zip_) zip_discard(zip_);
    }

    Workbook run();

private:
    [[noreturn]] void refuse(const QString &why) const
    {
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：%2").arg(name_, why));
    }

    void sniff();
    void openZip();
    // The bytes of a part; nullopt when the package has none by that name.
    std::optional<std::vector<char>> part(const QString &partName);
    // Opens a part after checking its sizes; nullptr when there is none.
    // `whole`: the part is read whole into a document.
    zip_file_t *openPart(const QString &partName, quint64 &size, bool whole);
    size_t readPart(const QString &partName, zip_file_t *f, quint64 size, quint64 &got, char *buf, size_t room);
    // Reads a part as it inflates: body gets the reader at the root's start
    // and reads up to the root's end. False when the part is missing and not
    // required.
    bool pull(const QString &partName, bool required, const std::function<void(XmlPull &)> &body);
    // The text of a shared or inline string (the reader after its start):
    // runs joined, phonetic guides left out.
    QString pulledText(XmlPull &x);
    void countText(qsizetype units);
    bool parse(const QString &partName, pugi::xml_document &doc, std::vector<char> &buffer, bool required);
    std::vector<std::pair<QString, Rel>> relationships(const QString &partName);
    static QString resolve(const QString &base, const QString &target);

    void readStyles(const QString &partName);
    void readSharedStrings(const QString &partName);
    void readSheet(const QString &partName);
    void readComments(const QString &partName);
    void checkMerges(std::vector<Area> &areas);
    int formatOfXf(int xf);
    QString joinedText(const pugi::xml_node &n) const;
    QString dateText(double serial, bool &isDate) const;

    const QByteArray &bytes_;
    QString name_;
    zip_t *zip_ = nullptr;
    quint64 readSoFar_ = 0;
    quint64 textUnits_ = 0;

    Workbook book_;
    bool date1904_ = false;
    std::vector<QString> strings_;
    std::vector<Font> fonts_;
    std::vector<std::array<BorderStyle, 4>> borders_;
    std::vector<Xf> xfs_;
    std::vector<int> xfFormat_;  // worksheet format index of each xf, -1 until needed
    std::vector<char> xfIsDate_;
    std::map<int, QString> numFmts_;
    Font defaultFont_;
};

void XlsxReader::Impl::sniff()
{
    if (bytes_.isEmpty()) refuse(QStringLiteral("文件是空的"));
    static const char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (bytes_.startsWith(QByteArray(kCompound, 8))) {
        // Password-protected workbooks travel in the same container as the
        // legacy binary format; their directory names the encrypted package.
        const QByteArray marker = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
        if (bytes_.contains(marker))
            refuse(QStringLiteral("工作簿设有打开密码（已加密），请在电子表格程序中取消密码后另存为 .xlsx 再导入"));
        refuse(QStringLiteral("这是旧版二进制格式（.xls）的工作簿，请在电子表格程序中另存为 Excel 工作簿（.xlsx）后再导入"));
    }
    if (!bytes_.startsWith("PK"))
        refuse(QStringLiteral("不是 .xlsx 格式的工作簿（文件不是 zip 压缩包）"));
}

void XlsxReader::Impl::openZip()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        refuse(QStringLiteral("内存不足"));
    }
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_) {
        zip_source_free(source);
        const QString why = text(zip_error_strerror(&error));
        zip_error_fini(&error);
        refuse(QStringLiteral("zip 压缩包已损坏（%1）").arg(why));
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(zip_, 0);
    if (entries < 0 || entries > XlsxReader::kMaxEntries)
        refuse(QStringLiteral("压缩包内的条目过多（%1 个）").arg(entries));
}

zip_file_t *XlsxReader::Impl::openPart(const QString &partName, quint64 &size, bool whole)
{
    const QByteArray n = partName.toUtf8();
    const zip_int64_t index = zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE);
    if (index < 0) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        refuse(QStringLiteral("部件 %1 无法读取").arg(partName));
    if (st.size > XlsxReader::kMaxPartBytes)
        refuse(QStringLiteral("部件 %1 解压后有 %2 字节，超过上限 %3").arg(partName).arg(st.size).arg(XlsxReader::kMaxPartBytes));
    if (whole && st.size > XlsxReader::kMaxWholePartBytes)
        refuse(QStringLiteral("部件 %1 解压后有 %2 字节，超过整体读取的部件的上限 %3")
                   .arg(partName).arg(st.size).arg(XlsxReader::kMaxWholePartBytes));
    if (readSoFar_ + st.size > XlsxReader::kMaxTotalBytes)
        refuse(QStringLiteral("各部件解压后合计超过上限 %1 字节").arg(XlsxReader::kMaxTotalBytes));
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > (quint64(1) << 20)
        && double(st.size) > XlsxReader::kMaxRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
        refuse(QStringLiteral("部件 %1 的压缩比异常（%2 字节压缩为 %3 字节）").arg(partName).arg(st.size).arg(st.comp_size));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        refuse(QStringLiteral("部件 %1 已加密").arg(partName));
    zip_file_t *f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!f) refuse(QStringLiteral("部件 %1 无法解压（%2）").arg(partName, text(zip_strerror(zip_))));
    readSoFar_ += st.size;
    size = st.size;
    return f;
}

size_t XlsxReader::Impl::readPart(const QString &partName, zip_file_t *f, quint64 size, quint64 &got, char *buf, size_t room)
{
    // Reading on past the stated size catches a part longer than its entry
    // claims, and reading to the end makes libzip check the part's CRC.
    const zip_int64_t n = zip_fread(f, buf, room);
    if (n < 0) refuse(QStringLiteral("部件 %1 已损坏（%2）").arg(partName, text(zip_file_strerror(f))));
    got += quint64(n);
    if (got > size) refuse(QStringLiteral("部件 %1 比压缩包记录的长").arg(partName));
    if (n == 0 && got != size) refuse(QStringLiteral("部件 %1 比压缩包记录的短").arg(partName));
    return size_t(n);
}

std::optional<std::vector<char>> XlsxReader::Impl::part(const QString &partName)
{
    quint64 size = 0;
    zip_file_t *f = openPart(partName, size, true);
    if (!f) return std::nullopt;
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(f, zip_fclose);
    std::vector<char> data(size_t(size) + 1);
    quint64 got = 0;
    while (readPart(partName, f, size, got, data.data() + got, data.size() - size_t(got)) > 0) {
    }
    data.resize(size_t(got));
    return data;
}

bool XlsxReader::Impl::pull(const QString &partName, bool required, const std::function<void(XmlPull &)> &body)
{
    quint64 size = 0, got = 0;
    zip_file_t *f = openPart(partName, size, false);
    if (!f) {
        if (required) refuse(QStringLiteral("缺少部件 %1").arg(partName));
        return false;
    }
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(f, zip_fclose);
    XmlPull x([&](char *buf, size_t room) { return readPart(partName, f, size, got, buf, room); });
    try {
        if (x.next() != XmlPull::Event::Start) refuse(QStringLiteral("部件 %1 是空的").arg(partName));
        body(x);
        // What follows the root (comments, blanks) is read to the end, where
        // the part's length and CRC are checked.
        while (x.next() != XmlPull::Event::Done) {
        }
    } catch (const XmlPull::Malformed &m) {
        refuse(QStringLiteral("部件 %1 不是有效的 XML（%2，位置 %3）").arg(partName, text(m.what.c_str())).arg(m.offset));
    }
    return true;
}

bool XlsxReader::Impl::parse(const QString &partName, pugi::xml_document &doc, std::vector<char> &buffer, bool required)
{
    auto bytes = part(partName);
    if (!bytes) {
        if (required) refuse(QStringLiteral("缺少部件 %1").arg(partName));
        return false;
    }
    buffer = std::move(*bytes);
    // Default parsing expands only the five predefined entities and character
    // references; a document type declaration is skipped, never processed.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result r = doc.load_buffer_inplace(buffer.data(), buffer.size(), options);
    if (!r) refuse(QStringLiteral("部件 %1 不是有效的 XML（%2，位置 %3）").arg(partName, text(r.description())).arg(r.offset));
    if (!doc.document_element()) refuse(QStringLiteral("部件 %1 是空的").arg(partName));
    return true;
}

QString XlsxReader::Impl::resolve(const QString &base, const QString &target)
{
    QString path = target;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = base.lastIndexOf(u'/');
        path = (slash >= 0 ? base.left(slash + 1) : QString()) + path;
    }
    QStringList out;
    for (const QString &piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".")) continue;
        if (piece == QLatin1String("..")) {
            if (!out.isEmpty()) out.removeLast();
            continue;
        }
        out << piece;
    }
    return out.join(u'/');
}

std::vector<std::pair<QString, Rel>> XlsxReader::Impl::relationships(const QString &partName)
{
    const qsizetype slash = partName.lastIndexOf(u'/');
    const QString relsName = partName.left(slash + 1) + QStringLiteral("_rels/") + partName.mid(slash + 1)
                             + QStringLiteral(".rels");
    pugi::xml_document doc;
    std::vector<char> buffer;
    std::vector<std::pair<QString, Rel>> rels;
    if (!parse(relsName, doc, buffer, false)) return rels;
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (!is(r, "Relationship")) continue;
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const QString type = text(r.attribute("Type").value());
        if (type.startsWith(QLatin1String(kStrictRelationships)))
            refuse(QStringLiteral("这是“严格”变体的 Office Open XML 工作簿，请在电子表格程序中另存为普通的 Excel 工作簿（.xlsx）后再导入"));
        // The package root's own relationships resolve from the root.
        const QString base = slash < 0 ? QString() : partName;
        rels.push_back({text(r.attribute("Id").value()), Rel{type, resolve(base, text(r.attribute("Target").value()))}});
    }
    return rels;
}

QString XlsxReader::Impl::joinedText(const pugi::xml_node &n) const
{
    // Rich text runs are joined; phonetic guides (rPh) are not part of the value.
    QString s;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t")) {
            s += text(c.child_value());
        } else if (is(c, "r")) {
            if (pugi::xml_node t = child(c, "t")) s += text(t.child_value());
        }
    }
    return decodeFileText(s);
}

void XlsxReader::Impl::readStyles(const QString &partName)
{
    pugi::xml_document doc;
    std::vector<char> buffer;
    if (!parse(partName, doc, buffer, false)) return;
    const pugi::xml_node root = doc.document_element();

    if (pugi::xml_node fmts = child(root, "numFmts"))
        for (pugi::xml_node f = fmts.first_child(); f; f = f.next_sibling())
            if (is(f, "numFmt"))
                if (auto id = wholeOf(attr(f, "numFmtId").value()))
                    numFmts_[int(std::clamp<long long>(*id, -1, 1 << 20))] = text(attr(f, "formatCode").value());

    if (pugi::xml_node fonts = child(root, "fonts")) {
        for (pugi::xml_node f = fonts.first_child(); f; f = f.next_sibling()) {
            if (!is(f, "font")) continue;
            Font font;
            if (pugi::xml_node n = child(f, "name")) font.name = text(attr(n, "val").value());
            if (pugi::xml_node n = child(f, "sz"))
                if (auto v = numberOf(attr(n, "val").value()); v && *v >= kMinFontSize && *v <= kMaxFontSize) font.size = *v;
            if (pugi::xml_node n = child(f, "b")) font.bold = flagValue(attr(n, "val"), true);
            if (pugi::xml_node n = child(f, "i")) font.italic = flagValue(attr(n, "val"), true);
            if (pugi::xml_node n = child(f, "u")) {
                // An underline without a value is a single one.
                const pugi::xml_attribute v = attr(n, "val");
                font.underline = Underline::Single;
                if (v) parseUnderline(text(v.value()), font.underline);
            }
            fonts_.push_back(font);
        }
    }

    if (pugi::xml_node borders = child(root, "borders")) {
        for (pugi::xml_node b = borders.first_child(); b; b = b.next_sibling()) {
            if (!is(b, "border")) continue;
            std::array<BorderStyle, 4> edges{};
            auto edgeOf = [&](const char *name, Edge e) {
                if (pugi::xml_node n = child(b, name))
                    if (pugi::xml_attribute s = attr(n, "style")) parseBorderStyle(text(s.value()), edges[size_t(e)]);
            };
            edgeOf("start", Edge::Left);
            edgeOf("end", Edge::Right);
            edgeOf("left", Edge::Left);
            edgeOf("right", Edge::Right);
            edgeOf("top", Edge::Top);
            edgeOf("bottom", Edge::Bottom);
            borders_.push_back(edges);
        }
    }

    auto readXf = [&](const pugi::xml_node &x) {
        Xf xf;
        auto index = [&](const char *name, size_t count, const char *what) {
            const pugi::xml_attribute a = attr(x, name);
            if (!a) return 0;
            auto v = wholeOf(a.value());
            if (!v || *v < 0 || (*v > 0 && size_t(*v) >= count))
                refuse(QStringLiteral("样式引用了不存在的%1（编号 %2）").arg(QString::fromUtf8(what), text(a.value())));
            return int(*v);
        };
        xf.font = index("fontId", fonts_.size(), "字体");
        xf.border = index("borderId", borders_.size(), "边框");
        if (auto v = wholeOf(attr(x, "numFmtId").value())) xf.numFmt = int(std::clamp<long long>(*v, -1, 1 << 20));
        if (pugi::xml_node a = child(x, "alignment")) {
            if (pugi::xml_attribute h = attr(a, "horizontal")) parseHorizontal(text(h.value()), xf.horizontal);
            if (pugi::xml_attribute v = attr(a, "vertical")) parseVertical(text(v.value()), xf.vertical);
        }
        return xf;
    };

    // The workbook's default font is the font of its normal style.
    if (pugi::xml_node styleXfs = child(root, "cellStyleXfs"))
        if (pugi::xml_node x = child(styleXfs, "xf")) {
            const Xf normal = readXf(x);
            if (size_t(normal.font) < fonts_.size()) defaultFont_ = fonts_[size_t(normal.font)];
        }
    if (!child(root, "cellStyleXfs") && !fonts_.empty()) defaultFont_ = fonts_[0];

    if (pugi::xml_node cellXfs = child(root, "cellXfs"))
        for (pugi::xml_node x = cellXfs.first_child(); x; x = x.next_sibling())
            if (is(x, "xf")) xfs_.push_back(readXf(x));
}

int XlsxReader::Impl::formatOfXf(int xf)
{
    if (xfs_.empty()) return 0;
    int &index = xfFormat_[size_t(xf)];
    if (index < 0) {
        const Xf &x = xfs_[size_t(xf)];
        CellFormat f;
        f.font = size_t(x.font) < fonts_.size() ? fonts_[size_t(x.font)] : defaultFont_;
        f.horizontal = x.horizontal;
        f.vertical = x.vertical;
        if (size_t(x.border) < borders_.size()) f.edges = borders_[size_t(x.border)];
        index = xf == 0 ? 0 : book_.sheet_.addFormat(f);
    }
    return index;
}

void XlsxReader::Impl::countText(qsizetype units)
{
    textUnits_ += quint64(units);
    if (textUnits_ > XlsxReader::kMaxTextUnits)
        refuse(QStringLiteral("工作簿的文字合计多于 %1 个字符，超出了读取上限").arg(XlsxReader::kMaxTextUnits));
}

QString XlsxReader::Impl::pulledText(XmlPull &x)
{
    using Event = XmlPull::Event;
    std::string s;
    auto take = [&] {
        s += x.elementText();
        if (s.size() > XmlPull::kMaxToken) throw XmlPull::Malformed{"Token too long", 0};
    };
    for (Event e; (e = x.next()) != Event::End;) {
        if (e != Event::Start) continue;
        if (x.name() == "t") {
            take();
        } else if (x.name() == "r") {
            // A run's text is its first <t>.
            bool first = true;
            for (Event f; (f = x.next()) != Event::End;) {
                if (f != Event::Start) continue;
                if (first && x.name() == "t") {
                    take();
                    first = false;
                } else {
                    x.skipElement();
                }
            }
        } else {
            x.skipElement();  // phonetic guides (rPh) and the like
        }
    }
    QString t = decodeFileText(QString::fromUtf8(s.data(), qsizetype(s.size())));
    countText(t.size());
    return t;
}

void XlsxReader::Impl::readSharedStrings(const QString &partName)
{
    using Event = XmlPull::Event;
    pull(partName, false, [&](XmlPull &x) {
        for (Event e; (e = x.next()) != Event::End;) {
            if (e != Event::Start) continue;
            if (x.name() != "si") {
                x.skipElement();
                continue;
            }
            if (strings_.size() >= size_t(XlsxReader::kMaxSharedStrings))
                refuse(QStringLiteral("共享字符串多于 %1 个，超出了读取上限").arg(XlsxReader::kMaxSharedStrings));
            strings_.push_back(pulledText(x));
        }
    });
}

QString XlsxReader::Impl::dateText(double serial, bool &isDate) const
{
    isDate = false;
    double s = serial;
    QString leapDay;
    if (date1904_) {
        s += 1462;
    } else if (s >= 1 && s < 60) {
        // Day 1 of the 1900 system is 1900-01-01 and the system counts a
        // 29 February 1900 that never was (day 60); from day 61 on its days
        // are the run time's.
        s += 1;
    } else if (s >= 60 && s < 61) {
        leapDay = QStringLiteral("1900-02-29");
        s -= 60;
    }
    if (serial < 0 || !vb::isValidDateSerial(s)) return QString();
    isDate = true;
    const QString iso = vb::isoDateText(vb::DateValue{s});
    if (leapDay.isEmpty()) return iso;
    return iso.size() > 10 ? leapDay + iso.mid(10) : leapDay;
}

void XlsxReader::Impl::checkMerges(std::vector<Area> &areas)
{
    std::sort(areas.begin(), areas.end(), [](const Area &x, const Area &y) {
        return std::pair(x.row, x.column) < std::pair(y.row, y.column);
    });
    // A sweep down the rows: the areas still open at a row are disjoint in
    // their columns, so each new area needs comparing with its two neighbours.
    std::map<int, Area> open;
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> ends;
    for (const Area &a : areas) {
        while (!ends.empty() && ends.top().first < a.row) {
            open.erase(ends.top().second);
            ends.pop();
        }
        auto next = open.lower_bound(a.column);
        const Area *clash = nullptr;
        if (next != open.end() && next->first <= a.lastColumn()) clash = &next->second;
        if (!clash && next != open.begin() && std::prev(next)->second.lastColumn() >= a.column)
            clash = &std::prev(next)->second;
        if (clash)
            refuse(QStringLiteral("合并区域 %1:%2 与 %3:%4 重叠")
                       .arg(cellName(a.row, a.column), cellName(a.lastRow(), a.lastColumn()),
                            cellName(clash->row, clash->column), cellName(clash->lastRow(), clash->lastColumn())));
        open[a.column] = a;
        ends.push({a.lastRow(), a.column});
    }
}

namespace {

std::string_view valueOf(const std::string *a) { return a ? std::string_view(*a) : std::string_view(); }

QString textOf(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool flagValue(const std::string *a, bool absent)
{
    if (!a) return absent;
    return *a == "1" || *a == "true" || *a == "on";
}

}  // namespace

void XlsxReader::Impl::readSheet(const QString &partName)
{
    using Event = XmlPull::Event;
    Worksheet &sheet = book_.sheet_;
    const int digit = maxDigitWidth(defaultFont_);

    auto styleIndex = [&](std::string_view a) {
        auto v = wholeOf(a);
        const size_t count = std::max<size_t>(xfs_.size(), 1);
        if (!v || *v < 0 || size_t(*v) >= count)
            refuse(QStringLiteral("单元格样式编号 %1 超出范围（共 %2 个）").arg(textOf(a)).arg(count));
        return formatOfXf(int(*v));
    };

    sheet.defaultColumnWidth_ = charactersFromBase(8, digit);
    std::vector<Area> merges;
    // Each of these is read from its first element only.
    bool formatSeen = false, dimensionSeen = false, colsSeen = false, mergesSeen = false, dataSeen = false;

    auto readFormat = [&](XmlPull &x) {
        if (auto h = numberOf(valueOf(x.attribute("defaultRowHeight"))); h && *h >= 0 && *h <= kMaxRowHeight)
            sheet.defaultRowHeight_ = *h;
        sheet.rowsHiddenByDefault_ = flagValue(x.attribute("zeroHeight"), false);
        if (auto w = numberOf(valueOf(x.attribute("defaultColWidth"))); w && *w >= 0)
            sheet.defaultColumnWidth_ = std::min(charactersFromStored(*w, digit), kMaxColumnWidth);
        else if (auto b = numberOf(valueOf(x.attribute("baseColWidth"))); b && *b >= 0 && *b <= kMaxColumnWidth)
            sheet.defaultColumnWidth_ = charactersFromBase(*b, digit);
    };

    auto readColumns = [&](XmlPull &x) {
        std::bitset<kMaxColumns + 1> seen;
        for (Event e; (e = x.next()) != Event::End;) {
            if (e != Event::Start) continue;
            if (x.name() == "col") {
                const std::string_view min = valueOf(x.attribute("min")), max = valueOf(x.attribute("max"));
                auto first = wholeOf(min);
                auto last = wholeOf(max);
                if (!first || !last || *first < 1 || *last < *first || *last > kMaxColumns)
                    refuse(QStringLiteral("列定义 %1..%2 无效").arg(textOf(min), textOf(max)));
                const bool hidden = flagValue(x.attribute("hidden"), false);
                std::optional<double> width;
                if (auto w = numberOf(valueOf(x.attribute("width"))); w && *w >= 0)
                    width = std::min(charactersFromStored(*w, digit), kMaxColumnWidth);
                const std::string *s = x.attribute("style");
                const int style = s ? styleIndex(*s) : -1;
                for (long long i = *first; i <= *last; ++i) {
                    if (seen[size_t(i)]) refuse(QStringLiteral("列 %1 定义了不止一次").arg(columnName(int(i))));
                    seen[size_t(i)] = true;
                    Worksheet::Column &col = sheet.columns_[int(i)];
                    col.width = width.value_or(-1);
                    col.hidden = hidden;
                    col.format = style;
                }
            }
            x.skipElement();
        }
    };

    auto readMerges = [&](XmlPull &x) {
        for (Event e; (e = x.next()) != Event::End;) {
            if (e != Event::Start) continue;
            if (x.name() == "mergeCell") {
                const std::string_view ref = valueOf(x.attribute("ref"));
                bool inverted = false;
                auto a = areaOf(ref, inverted);
                if (!a) refuse(QStringLiteral("合并区域 %1 无效或超出工作表").arg(textOf(ref)));
                if (inverted) refuse(QStringLiteral("合并区域 %1 的首尾颠倒").arg(textOf(ref)));
                if (a->rows > 1 || a->columns > 1) {
                    if (merges.size() >= size_t(XlsxReader::kMaxMergedAreas))
                        refuse(QStringLiteral("合并区域多于 %1 个，超出了读取上限").arg(XlsxReader::kMaxMergedAreas));
                    merges.push_back(*a);
                }
            }
            x.skipElement();
        }
    };

    // Cells mostly come in order and are appended to their row. A new cell
    // that belongs before the row's last one is kept aside and merged in once
    // the sheet is read: inserting each into the row's vector would cost time
    // quadratic in the row's cells (a crafted row in descending order, or a
    // row given again and again with one cell each time).
    std::map<std::pair<int, int>, Worksheet::Cell> late;
    auto storedCell = [&late](Worksheet::Row &row, int rowIndex, int column) -> Worksheet::Cell * {
        auto &cells = row.cells;
        if (cells.empty() || cells.back().column < column) return nullptr;
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Worksheet::Cell &c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == column) return &*it;
        auto aside = late.find({rowIndex, column});
        return aside == late.end() ? nullptr : &aside->second;
    };
    auto cellAt = [&](Worksheet::Row &row, int rowIndex, int column) -> Worksheet::Cell & {
        if (Worksheet::Cell *c = storedCell(row, rowIndex, column)) return *c;
        auto &cells = row.cells;
        if (cells.empty() || cells.back().column < column) {
            cells.push_back(Worksheet::Cell{column, ValueKind::Empty, -1, QString()});
            return cells.back();
        }
        // Such a column never reaches the vector later, as the row's last
        // column only grows: the cells aside and the row's stay disjoint.
        Worksheet::Cell &aside = late[{rowIndex, column}];
        aside.column = column;
        return aside;
    };

    long long rowElements = 0, cellElements = 0;
    auto readData = [&](XmlPull &x) {
        int lastRow = 0;
        for (Event e; (e = x.next()) != Event::End;) {
            if (e != Event::Start) continue;
            if (x.name() != "row") {
                x.skipElement();
                continue;
            }
            if (++rowElements > XlsxReader::kMaxRowElements)
                refuse(QStringLiteral("工作表的行多于 %1 个，超出了读取上限").arg(XlsxReader::kMaxRowElements));
            int rowIndex = lastRow + 1;
            if (const std::string *ra = x.attribute("r")) {
                auto v = wholeOf(*ra);
                if (!v || *v < 1 || *v > kMaxRows) refuse(QStringLiteral("行号 %1 超出 1 到 %2").arg(textOf(*ra)).arg(kMaxRows));
                rowIndex = int(*v);
            }
            if (rowIndex > kMaxRows) refuse(QStringLiteral("行数超出 %1").arg(kMaxRows));
            lastRow = rowIndex;
            // A row is stored once it has something of its own: a height, a
            // format, or a cell.
            auto found = sheet.rows_.find(rowIndex);
            Worksheet::Row *row = found == sheet.rows_.end() ? nullptr : &found->second;
            auto rowToKeep = [&]() -> Worksheet::Row & {
                if (!row) row = &sheet.rows_[rowIndex];
                return *row;
            };
            const auto height = numberOf(valueOf(x.attribute("ht")));
            const bool hidden = flagValue(x.attribute("hidden"), false);
            const std::string *rs = x.attribute("s");
            const bool rowFormat = flagValue(x.attribute("customFormat"), false) && rs;
            if ((height && *height >= 0) || hidden || rowFormat || row) {
                Worksheet::Row &r = rowToKeep();
                if (height && *height >= 0) r.height = std::min(*height, kMaxRowHeight);
                r.hidden = hidden;
                if (r.hidden && r.height < 0) r.height = sheet.defaultRowHeight_;
                if (rowFormat) r.format = styleIndex(*rs);
            }

            int lastColumn = 0;
            for (Event ce; (ce = x.next()) != Event::End;) {
                if (ce != Event::Start) continue;
                if (x.name() != "c") {
                    x.skipElement();
                    continue;
                }
                if (++cellElements > XlsxReader::kMaxCellElements)
                    refuse(QStringLiteral("工作表的单元格多于 %1 个，超出了读取上限").arg(XlsxReader::kMaxCellElements));
                int column = lastColumn + 1;
                if (const std::string *ca = x.attribute("r")) {
                    auto ref = cellRefOf(*ca);
                    if (!ref) refuse(QStringLiteral("单元格引用 %1 无效或超出工作表").arg(textOf(*ca)));
                    if (ref->row != rowIndex)
                        refuse(QStringLiteral("单元格 %1 不在它所在的第 %2 行").arg(textOf(*ca)).arg(rowIndex));
                    column = ref->column;
                }
                if (column > kMaxColumns) refuse(QStringLiteral("列数超出 %1").arg(kMaxColumns));
                lastColumn = column;

                const std::string *sa = x.attribute("s");
                const int xf = sa ? int(wholeOf(*sa).value_or(-1)) : 0;
                const int format = sa ? styleIndex(*sa) : 0;
                const std::string type(valueOf(x.attribute("t")));
                ValueKind kind = ValueKind::Empty;
                QString value;

                // The cell's children: its value, its inline string.
                std::optional<std::string> raw;
                std::optional<QString> inlineText;
                for (Event ve; (ve = x.next()) != Event::End;) {
                    if (ve != Event::Start) continue;
                    if (x.name() == "v" && !raw) raw = x.elementText();
                    else if (x.name() == "is" && !inlineText) inlineText = pulledText(x);
                    else x.skipElement();
                }
                if (type == "inlineStr") {
                    if (inlineText) {
                        value = *inlineText;
                        kind = ValueKind::Text;
                    }
                } else {
                    if (!(type.empty() || type == "n" || type == "s" || type == "str" || type == "b" || type == "e" || type == "d"))
                        refuse(QStringLiteral("单元格 %1 的类型 %2 未知").arg(cellName(rowIndex, column), textOf(type)));
                    // A formula whose result was never calculated keeps an
                    // empty value ("<v></v>", as openpyxl writes every
                    // formula): the cell reads as empty, whatever its type.
                    if (raw && !raw->empty()) {
                        const QString rawText = textOf(*raw);
                        if (type == "s") {
                            auto i = wholeOf(*raw);
                            if (!i || *i < 0 || size_t(*i) >= strings_.size())
                                refuse(QStringLiteral("单元格 %1 引用的共享字符串 %2 不存在（共 %3 个）")
                                           .arg(cellName(rowIndex, column), rawText).arg(strings_.size()));
                            value = strings_[size_t(*i)];
                            kind = ValueKind::Text;
                        } else if (type == "str") {
                            value = decodeFileText(rawText);
                            countText(value.size());
                            kind = ValueKind::Text;
                        } else if (type == "b") {
                            const std::string_view b = *raw;
                            if (b != "0" && b != "1" && b != "true" && b != "false")
                                refuse(QStringLiteral("单元格 %1 的逻辑值 %2 无效").arg(cellName(rowIndex, column), rawText));
                            value = b == "1" || b == "true" ? QStringLiteral("True") : QStringLiteral("False");
                            kind = ValueKind::Boolean;
                        } else if (type == "e") {
                            value = rawText;
                            countText(value.size());
                            kind = ValueKind::Error;
                        } else if (type == "d") {
                            const QDateTime when = QDateTime::fromString(rawText.trimmed(), Qt::ISODateWithMs);
                            if (when.isValid()) {
                                const QTime t = when.time();
                                value = when.date().toString(Qt::ISODate);
                                if (t.hour() || t.minute() || t.second()) value += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
                                kind = ValueKind::Date;
                            } else {
                                value = rawText;
                                countText(value.size());
                                kind = ValueKind::Text;
                            }
                        } else {
                            auto number = numberOf(*raw);
                            if (!number) refuse(QStringLiteral("单元格 %1 的数值 %2 无效").arg(cellName(rowIndex, column), rawText));
                            bool isDate = false;
                            if (!xfs_.empty() && xfIsDate_[size_t(xf)]) value = dateText(*number, isDate);
                            if (isDate) {
                                kind = ValueKind::Date;
                            } else {
                                value = vb::CStr(*number);
                                kind = ValueKind::Number;
                            }
                        }
                    }
                }

                // A cell with neither a value nor a format other than the one
                // it shows without being stored (its row's, else its
                // column's, else the first) is not kept: a sheet of such
                // cells costs its scan, never its cells. It still empties a
                // cell given before at the same place.
                if (kind == ValueKind::Empty) {
                    int shown = 0;
                    if (row && row->format >= 0) {
                        shown = row->format;
                    } else if (auto col = sheet.columns_.find(column); col != sheet.columns_.end() && col->second.format >= 0) {
                        shown = col->second.format;
                    }
                    if (format == shown) {
                        if (Worksheet::Cell *earlier = row ? storedCell(*row, rowIndex, column) : nullptr) {
                            earlier->format = format;
                            earlier->kind = ValueKind::Empty;
                            earlier->value.clear();
                        }
                        continue;
                    }
                }
                Worksheet::Cell &cell = cellAt(rowToKeep(), rowIndex, column);
                cell.format = format;
                cell.kind = kind;
                cell.value = std::move(value);
            }
        }
    };

    pull(partName, true, [&](XmlPull &x) {
        if (x.name() != "worksheet") refuse(QStringLiteral("第一个工作表部件 %1 不是工作表").arg(partName));
        for (Event e; (e = x.next()) != Event::End;) {
            if (e != Event::Start) continue;
            const std::string_view n = x.name();
            if (n == "sheetFormatPr" && !formatSeen) {
                formatSeen = true;
                readFormat(x);
                x.skipElement();
            } else if (n == "dimension" && !dimensionSeen) {
                dimensionSeen = true;
                const std::string_view ref = valueOf(x.attribute("ref"));
                bool inverted = false;
                if (!areaOf(ref, inverted))
                    refuse(QStringLiteral("工作表范围 %1 超出 %2 行 × %3 列").arg(textOf(ref)).arg(kMaxRows).arg(kMaxColumns));
                x.skipElement();
            } else if (n == "cols" && !colsSeen) {
                colsSeen = true;
                readColumns(x);
            } else if (n == "mergeCells" && !mergesSeen) {
                mergesSeen = true;
                readMerges(x);
            } else if (n == "sheetData" && !dataSeen) {
                dataSeen = true;
                readData(x);
            } else {
                x.skipElement();
            }
        }
    });
    checkMerges(merges);
    sheet.setMergedAreas(std::move(merges));
    for (auto it = late.begin(); it != late.end();) {
        auto &cells = sheet.rows_[it->first.first].cells;
        const auto inOrder = std::ptrdiff_t(cells.size());
        for (const int rowIndex = it->first.first; it != late.end() && it->first.first == rowIndex; ++it)
            cells.push_back(std::move(it->second));
        std::inplace_merge(cells.begin(), cells.begin() + inOrder, cells.end(),
                           [](const Worksheet::Cell &a, const Worksheet::Cell &b) { return a.column < b.column; });
    }
}

void XlsxReader::Impl::readComments(const QString &partName)
{
    pugi::xml_document doc;
    std::vector<char> buffer;
    if (!parse(partName, doc, buffer, false)) return;
    const pugi::xml_node list = child(doc.document_element(), "commentList");
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
        if (!is(c, "comment")) continue;
        auto ref = cellRefOf(attr(c, "ref").value());
        if (!ref) refuse(QStringLiteral("批注位置 %1 无效").arg(text(attr(c, "ref").value())));
        QString t = joinedText(child(c, "text"));
        if (!t.isEmpty()) book_.sheet_.comments_[{ref->row, ref->column}] = t;
    }
}

Workbook XlsxReader::Impl::run()
{
    sniff();
    if (bytes_.size() > XlsxReader::kMaxFileBytes)
        refuse(QStringLiteral("文件超过 %1 字节").arg(XlsxReader::kMaxFileBytes));
    openZip();

    QString workbookPart;
    for (const auto &[id, rel] : relationships(QStringLiteral(".rels")))
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
            workbookPart = rel.target;
            break;
        }
    if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");

    pugi::xml_document wb;
    std::vector<char> wbBuffer;
    parse(workbookPart, wb, wbBuffer, true);
    const pugi::xml_node root = wb.document_element();
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.value(), kStrictMain) == 0)
            refuse(QStringLiteral("这是“严格”变体的 Office Open XML 工作簿，请在电子表格程序中另存为普通的 Excel 工作簿（.xlsx）后再导入"));
    if (!is(root, "workbook")) refuse(QStringLiteral("部件 %1 不是工作簿（可能是二进制格式 .xlsb）").arg(workbookPart));
    if (pugi::xml_node pr = child(root, "workbookPr")) date1904_ = flagValue(attr(pr, "date1904"), false);

    const auto rels = relationships(workbookPart);
    auto target = [&](const char *typeEnd) {
        for (const auto &[id, rel] : rels)
            if (rel.type.endsWith(QLatin1String(typeEnd))) return rel.target;
        return QString();
    };

    // The first worksheet in the workbook's own list; chart sheets are no
    // worksheets, hidden worksheets count.
    QString sheetPart;
    for (pugi::xml_node s = child(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!is(s, "sheet")) continue;
        const QString id = text(attr(s, "id").value());
        for (const auto &[rid, rel] : rels) {
            if (rid == id && rel.type.endsWith(QLatin1String("/worksheet"))) {
                sheetPart = rel.target;
                book_.sheetName_ = text(attr(s, "name").value());
                break;
            }
        }
        if (!sheetPart.isEmpty()) break;
    }
    if (sheetPart.isEmpty()) refuse(QStringLiteral("工作簿中没有工作表"));

    if (const QString styles = target("/styles"); !styles.isEmpty()) readStyles(styles);
    xfFormat_.assign(xfs_.size(), -1);
    xfIsDate_.resize(xfs_.size());
    for (size_t i = 0; i < xfs_.size(); ++i) {
        const int id = xfs_[i].numFmt;
        auto custom = numFmts_.find(id);
        xfIsDate_[i] = custom != numFmts_.end() ? dateFormatCode(custom->second) : builtInDateFormat(id);
    }
    // Cells without a style of their own take the first cell style.
    CellFormat base;
    base.font = defaultFont_;
    if (!xfs_.empty()) {
        const Xf &x = xfs_[0];
        if (size_t(x.font) < fonts_.size()) base.font = fonts_[size_t(x.font)];
        base.horizontal = x.horizontal;
        base.vertical = x.vertical;
        if (size_t(x.border) < borders_.size()) base.edges = borders_[size_t(x.border)];
        xfFormat_[0] = 0;
    }
    book_.sheet_.setDefaultFormat(base);

    if (const QString strings = target("/sharedStrings"); !strings.isEmpty()) readSharedStrings(strings);
    readSheet(sheetPart);
    for (const auto &[id, rel] : relationships(sheetPart))
        if (rel.type.endsWith(QLatin1String("/comments"))) readComments(rel.target);
    return std::move(book_);
}

Workbook XlsxReader::read(const QByteArray &bytes, const QString &name)
{
    try {
        return Impl(bytes, name).run();
    } catch (const std::bad_alloc &) {
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：内存不足").arg(name));
    }
}

}  // namespace workbook
