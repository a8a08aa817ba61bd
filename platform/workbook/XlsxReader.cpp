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
#include <atomic>
#include <bitset>
#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string_view>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <zip.h>

namespace workbook {

namespace {

// The namespaces a workbook's parts are read in: elements of the main one
// (and their own attributes, which have no prefix), relationship ids in the
// relationships one, the relationship parts in the package's own.
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// The strict variant's, which the reader names in its refusal.
const char kStrictMain[] = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const char kStrictRelationshipTypes[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

using Attribute = std::optional<std::string_view>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A part name with its ASCII letters in lower case: the names libzip's
// lookup without case takes as one (it compares bytes by strcasecmp, which
// in the C and UTF-8 locales folds ASCII letters alone).
std::string withoutCase(std::string_view name)
{
    std::string s(name);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A text's length in UTF-16 units, from its UTF-8: a character is one unit,
// one beyond the basic plane two (its lead byte counted, a four-byte lead
// once more).
quint64 utf16Units(std::string_view utf8)
{
    quint64 units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

QString textOf(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString attributeText(const Attribute &a) { return a ? textOf(*a) : QString(); }

bool flagValue(const Attribute &a, bool absent)
{
    if (!a) return absent;
    return *a == "1" || *a == "true" || *a == "on";
}

// Whether a number's text that lies outside the doubles' range is so small
// that it reads as 0 (as other readers take it) rather than so large that it
// is no number: the decimal place of its first significant digit plus its
// exponent. The text is known to be a number's.
bool belowRange(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    long long place = 0;  // 10^(place - 1) <= |mantissa| < 10^place
    bool significant = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (significant || s[i] != '0') {
            significant = true;
            ++place;
        }
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (significant) continue;
            if (s[i] == '0') --place;
            else significant = true;
        }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1LL << 40);
        if (negative) exponent = -exponent;
    }
    return !significant || place + exponent < 0;
}

// A number as the file writes it, blanks around it allowed; one below the
// doubles' range reads 0, one above it or any other text is no number.
std::optional<double> numberOf(std::string_view s)
{
    s = trimmed(s);
    // One sign: the parser below takes a '-' of its own, so a '+' is taken
    // off only before a digit or a point.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range && belowRange(s)) return 0.0;
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> attributeNumber(const Attribute &a) { return a ? numberOf(*a) : std::nullopt; }

// A whole number (an index, a count), blanks around it allowed.
std::optional<long long> wholeOf(std::string_view s)
{
    s = trimmed(s);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<long long> attributeWhole(const Attribute &a) { return a ? wholeOf(*a) : std::nullopt; }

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
    long long font = 0;
    long long border = 0;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
};

// Each of these children is read from its first element only; the others of
// the same name are skipped.
class FirstOnly {
public:
    bool take(std::string_view name)
    {
        for (const std::string_view seen : seen_)
            if (seen == name) return false;
        seen_.push_back(name);
        return true;
    }

private:
    std::vector<std::string_view> seen_;  // names the caller spells as literals
};

// The part a thread of the reader is reading and its reader, so that a
// refusal names the place; the shared strings are read on a thread of their
// own beside the sheet.
thread_local const XmlPull *inHand = nullptr;
// A shared-string index that is no number, or past any count.
constexpr int kUnreadableIndex = INT_MAX;
thread_local const QString *inHandName = nullptr;

// Thrown on the sheet's thread when the shared strings were refused, whose
// reason is the one given.
struct Abandoned {};

// The package opened for one thread. A libzip handle keeps one read position
// for all its parts, so the threads that read parts side by side each read
// through a handle of their own, and a handle is used by one thread at a
// time: its parts are opened on the thread that opened it, each is read on
// its parser's thread alone, and that thread has ended before the next part
// opens. Anything else is a fault of the reader, never of the file.
struct Package {
    zip_t *zip = nullptr;
    std::thread::id owner;  // the thread that opened it
    bool partOpen = false;  // a part is being read (touched on the owner only)
    Package() = default;
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    ~Package()
    {
        if (zip) zip_discard(zip);
    }
};

}  // namespace

class XlsxReader::Impl {
public:
    Impl(const QByteArray &bytes, QString name, const Limits &limits) : bytes_(bytes), name_(std::move(name)), limits_(limits) {}

    Workbook run();

private:
    // Refuses the workbook; while a part is read, the reason names the part
    // and the byte where the element in hand starts.
    [[noreturn]] void refuse(const QString &why) const
    {
        QString place;
        if (inHand) place = QStringLiteral("（部件 %1 第 %2 字节处）").arg(*inHandName).arg(inHand->offset());
        refuseWhole(why + place);
    }
    // The same without the place: for what concerns the part as a whole, and
    // on the reader's own thread, which knows no element in hand.
    [[noreturn]] void refuseWhole(const QString &why) const
    {
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：%2").arg(name_, why));
    }

    void sniff();
    // The package, opened once for each thread that reads it.
    void openZip(Package &package);
    // The package's entries by name, listed once when it opens (every thread
    // reads the same bytes, so one list serves all handles).
    void indexParts();
    std::optional<zip_uint64_t> locate(const QString &partName) const;
    // Opens a part after checking its sizes; nullptr when there is none.
    // `small`: one of the parts held to the smaller bound.
    zip_file_t *openPart(Package &package, const QString &partName, quint64 &size, bool small);
    size_t readPart(const QString &partName, zip_file_t *f, quint64 size, quint64 &got, char *buf, size_t room);
    // Reads a part as it inflates, its elements in the namespace `ns`: body
    // gets the reader at the root's start (when the root is in that
    // namespace) and reads up to the root's end. False when the part is
    // missing and not required.
    bool pull(const QString &partName, const char *ns, bool small, bool required, const std::function<void(XmlPull &)> &body,
              Package *package = nullptr);
    // The text of a shared or inline string or a comment (the reader after
    // its start): runs joined, phonetic guides left out, counted against the
    // text bound when `counted`.
    QString pulledText(XmlPull &x, bool counted);
    void countText(std::string_view utf8);
    // Reads the shared strings on a thread of their own while the sheet is
    // read; a cell that is a shared string gets it once both are read.
    void readStringsAndSheet();
    void resolveSharedStrings();
    // The relationships of a part, or of the package when the name is
    // empty: take(type, id, target resolved).
    void relationships(const QString &partName, const std::function<void(const QString &, const QString &, const QString &)> &take);
    static QString resolve(const QString &base, const QString &target);

    // A required part whose root must be `root` in the main namespace: body
    // reads it from the root's start; false when the root is another.
    bool pullRoot(const QString &partName, std::string_view root, bool small, const std::function<void(XmlPull &)> &body);
    void readWorkbook(const QString &workbookPart);
    void readStyles(const QString &partName);
    Xf readXf(XmlPull &x);
    void checkStyles(const Xf &xf);
    void readSharedStrings(const QString &partName);
    // Reads one comments part; `rank` is where the part was last named among
    // the sheet's comments relationships, and a cell's comment from a part
    // named later holds.
    void readComments(const QString &partName, size_t rank, std::map<std::pair<int, int>, size_t> &ranks);
    int formatOfXf(int xf);
    // The font class of a cell format's font: fonts of equal value share
    // one, found once for each font of the table.
    void classifyFonts();
    int fontClassOf(const Xf &xf) const;
    QString dateText(double serial, bool &isDate) const;

    // ---- the first worksheet, in steps ----
    void readSheet(const QString &partName);
    void readSheetFormat(XmlPull &x);
    void readColumns(XmlPull &x);
    void readMerges(XmlPull &x);
    void readRows(XmlPull &x);
    void readRow(XmlPull &x);
    void readCell(XmlPull &x, int rowIndex, Worksheet::Row *&row, int &lastColumn);
    int styleIndex(std::string_view s);
    Worksheet::Cell *storedCell(Worksheet::Row &row, int rowIndex, int column);
    Worksheet::Cell &cellAt(Worksheet::Row &row, int rowIndex, int column);
    void checkMerges(std::vector<Area> &areas);
    void placeLateCells();

    const QByteArray &bytes_;
    QString name_;
    Limits limits_;
    Package package_;  // the reader's own thread's
    // The package's entries by name and by name without case, the first
    // entry of each name.
    std::map<std::string, zip_uint64_t, std::less<>> parts_, partsWithoutCase_;
    std::atomic<quint64> readSoFar_ = 0;
    std::atomic<quint64> textUnits_ = 0;
    std::atomic<bool> stringsRefused_ = false;

    Workbook book_;
    QString sheetPart_;
    QString stylesPart_, stringsPart_;
    // Worksheet targets by relationship id, the first of each id: each
    // <sheet> finds its own in one lookup.
    std::map<QString, QString> worksheetRels_;
    bool date1904_ = false;
    std::vector<QString> strings_;
    std::vector<Font> fonts_;
    std::vector<std::array<BorderStyle, 4>> borders_;
    std::vector<Xf> xfs_;
    std::vector<int> xfFormat_;  // worksheet format index of each xf, -1 until needed
    // Cell formats are told apart by what they show: the font's class, the
    // alignment and the edges, each kept in the sheet once. A font's name
    // is compared and hashed once for its font, never once for each cell
    // format that names it (a name of megabytes named by thousands).
    std::vector<int> fontClass_;       // of each font in the table
    int defaultFontClass_ = 0;         // of the default font
    std::vector<size_t> classHash_;    // the name hash of each class
    using FormatKey = std::tuple<int, int, int, std::array<BorderStyle, 4>>;
    std::map<FormatKey, int> formatOfKey_;
    std::vector<char> xfIsDate_;
    // Whether each custom number format shows a date, found once for each
    // format however many cell formats name it.
    std::map<int, bool> numFmtIsDate_;
    Font defaultFont_;

    // The sheet in reading.
    std::vector<Area> merges_;
    long long rowElements_ = 0, cellElements_ = 0;
    int lastRow_ = 0;
    // Cells mostly come in order and are appended to their row. A new cell
    // that belongs before the row's last one is kept aside and merged in once
    // the sheet is read: inserting each into the row's vector would cost time
    // quadratic in the row's cells (a crafted row in descending order, or a
    // row given again and again with one cell each time).
    std::map<std::pair<int, int>, Worksheet::Cell> late_;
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

void XlsxReader::Impl::openZip(Package &package)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        refuse(QStringLiteral("内存不足"));
    }
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        refuse(QStringLiteral("zip 压缩包已损坏（%1）").arg(why));
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    if (entries < 0 || entries > XlsxReader::kMaxEntries) {
        zip_discard(zip);
        refuse(QStringLiteral("压缩包内的条目过多（%1 个）").arg(entries));
    }
    package.zip = zip;
    package.owner = std::this_thread::get_id();
}

void XlsxReader::Impl::indexParts()
{
    const zip_int64_t entries = zip_get_num_entries(package_.zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        // The name as libzip's own lookup compares it (UTF-8, a name in the
        // old code page converted); an entry without one is passed over, as
        // there.
        const char *n = zip_get_name(package_.zip, zip_uint64_t(i), 0);
        if (!n) continue;
        std::string name(n);
        partsWithoutCase_.try_emplace(withoutCase(name), zip_uint64_t(i));
        parts_.try_emplace(std::move(name), zip_uint64_t(i));
    }
}

std::optional<zip_uint64_t> XlsxReader::Impl::locate(const QString &partName) const
{
    // The name as written first, else the first entry whose name differs in
    // case alone, which is what libzip's lookup without case finds by
    // comparing the name with every entry in turn.
    const QByteArray n = partName.toUtf8();
    const std::string_view name(n.constData(), size_t(n.size()));
    if (auto it = parts_.find(name); it != parts_.end()) return it->second;
    if (auto it = partsWithoutCase_.find(withoutCase(name)); it != partsWithoutCase_.end()) return it->second;
    return std::nullopt;
}

zip_file_t *XlsxReader::Impl::openPart(Package &package, const QString &partName, quint64 &size, bool small)
{
    if (std::this_thread::get_id() != package.owner)
        throw std::logic_error("a workbook part opened on a thread other than its package handle's own");
    if (package.partOpen) throw std::logic_error("a workbook part opened while another of its package handle is read");
    zip_t *zip = package.zip;
    const std::optional<zip_uint64_t> found = locate(partName);
    if (!found) return nullptr;
    const zip_uint64_t index = *found;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        refuse(QStringLiteral("部件 %1 无法读取").arg(partName));
    if (st.size > XlsxReader::kMaxPartBytes)
        refuse(QStringLiteral("部件 %1 解压后有 %2 字节，超过上限 %3").arg(partName).arg(st.size).arg(XlsxReader::kMaxPartBytes));
    if (small && st.size > XlsxReader::kMaxWholePartBytes)
        refuse(QStringLiteral("部件 %1 解压后有 %2 字节，超过整体读取的部件的上限 %3")
                   .arg(partName).arg(st.size).arg(XlsxReader::kMaxWholePartBytes));
    if (readSoFar_.fetch_add(st.size) + st.size > XlsxReader::kMaxTotalBytes)
        refuse(QStringLiteral("各部件解压后合计超过上限 %1 字节").arg(XlsxReader::kMaxTotalBytes));
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > (quint64(1) << 20)
        && double(st.size) > XlsxReader::kMaxRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
        refuse(QStringLiteral("部件 %1 的压缩比异常（%2 字节压缩为 %3 字节）").arg(partName).arg(st.size).arg(st.comp_size));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        refuse(QStringLiteral("部件 %1 已加密").arg(partName));
    zip_file_t *f = zip_fopen_index(zip, index, 0);
    if (!f) refuse(QStringLiteral("部件 %1 无法解压（%2）").arg(partName, QString::fromUtf8(zip_strerror(zip))));
    size = st.size;
    return f;
}

size_t XlsxReader::Impl::readPart(const QString &partName, zip_file_t *f, quint64 size, quint64 &got, char *buf, size_t room)
{
    // Reading on past the stated size catches a part longer than its entry
    // claims, and reading to the end makes libzip check the part's CRC.
    const zip_int64_t n = zip_fread(f, buf, room);
    if (n < 0) refuseWhole(QStringLiteral("部件 %1 已损坏（%2）").arg(partName, QString::fromUtf8(zip_file_strerror(f))));
    got += quint64(n);
    if (got > size) refuseWhole(QStringLiteral("部件 %1 比压缩包记录的长").arg(partName));
    if (n == 0 && got != size) refuseWhole(QStringLiteral("部件 %1 比压缩包记录的短").arg(partName));
    return size_t(n);
}

bool XlsxReader::Impl::pull(const QString &partName, const char *ns, bool small, bool required,
                            const std::function<void(XmlPull &)> &body, Package *package)
{
    quint64 size = 0, got = 0;
    Package &handle = package ? *package : package_;
    zip_file_t *f = openPart(handle, partName, size, small);
    if (!f) {
        if (required) refuse(QStringLiteral("缺少部件 %1").arg(partName));
        return false;
    }
    // Released in this order: the parser's thread ended, the part closed,
    // the handle free for the next part.
    handle.partOpen = true;
    const std::unique_ptr<Package, void (*)(Package *)> freed(&handle, [](Package *p) { p->partOpen = false; });
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(f, zip_fclose);
    std::thread::id reading;  // the one thread that reads the part
    XmlPull x(
        [&](char *buf, size_t room) {
            if (reading == std::thread::id()) reading = std::this_thread::get_id();
            if (reading != std::this_thread::get_id()) throw std::logic_error("a workbook part read on two threads");
            return readPart(partName, f, size, got, buf, room);
        },
        ns, {kRelationships});
    try {
        if (x.next() == XmlPull::Event::Start) {
            inHand = &x;
            inHandName = &partName;
            body(x);
            inHand = nullptr;
        } else if (x.rootNamespace() == kStrictMain) {
            refuse(QStringLiteral("这是“严格”变体的 Office Open XML 工作簿，请在电子表格程序中另存为普通的 Excel 工作簿（.xlsx）后再导入"));
        }
        // What follows (the root's end, comments, blanks) is read to the end
        // of the input, where the part's length and CRC are checked.
        while (x.next() != XmlPull::Event::Done) {
        }
    } catch (const XmlPull::Refusal &r) {
        inHand = nullptr;
        const QString place = r.line > 0 ? QStringLiteral("第 %1 行第 %2 列").arg(r.line).arg(r.column)
                                         : QStringLiteral("第 %1 字节处").arg(r.offset);
        refuseWhole(QStringLiteral("部件 %1 %2：%3").arg(partName, place, textOf(r.why)));
    } catch (...) {
        inHand = nullptr;
        throw;
    }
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

void XlsxReader::Impl::relationships(const QString &partName,
                                     const std::function<void(const QString &, const QString &, const QString &)> &take)
{
    // A part's relationships are in _rels/<name>.rels beside it; the
    // package's own (partName empty) are in _rels/.rels and resolve from
    // the root.
    const qsizetype slash = partName.lastIndexOf(u'/');
    const QString relsName = partName.left(slash + 1) + QStringLiteral("_rels/") + partName.mid(slash + 1)
                             + QStringLiteral(".rels");
    pull(relsName, kPackageRelationships, true, false, [&](XmlPull &x) {
        while (x.nextChild()) {
            if (x.name() == "Relationship" && x.attribute("TargetMode") != "External") {
                const QString type = attributeText(x.attribute("Type"));
                if (type.startsWith(QLatin1String(kStrictRelationshipTypes)))
                    refuse(QStringLiteral("这是“严格”变体的 Office Open XML 工作簿，请在电子表格程序中另存为普通的 Excel 工作簿（.xlsx）后再导入"));
                take(type, attributeText(x.attribute("Id")), resolve(partName, attributeText(x.attribute("Target"))));
            }
            x.skipElement();
        }
    });
}

QString XlsxReader::Impl::pulledText(XmlPull &x, bool counted)
{
    std::string s;
    auto take = [&](std::string run) {
        if (counted) countText(run);
        // Most strings are one run: taken as it is, not copied.
        if (s.empty()) s = std::move(run);
        else s += run;
    };
    while (x.nextChild()) {
        if (x.name() == "t") {
            take(x.elementText());
        } else if (x.name() == "r") {
            // A run's text is its first <t>.
            bool first = true;
            while (x.nextChild()) {
                if (first && x.name() == "t") {
                    take(x.elementText());
                    first = false;
                } else {
                    x.skipElement();
                }
            }
        } else {
            x.skipElement();  // phonetic guides (rPh) and the like
        }
    }
    return decodeFileText(textOf(s));
}

void XlsxReader::Impl::countText(std::string_view utf8)
{
    const quint64 units = utf16Units(utf8);
    // The bound is the workbook's, counted by both reading threads: which
    // part passes it first is a race, so the refusal names none.
    if (textUnits_.fetch_add(units) + units > limits_.textUnits)
        refuseWhole(QStringLiteral("工作簿的文字合计多于 %1 个字符，超出了读取上限").arg(limits_.textUnits));
}

bool XlsxReader::Impl::pullRoot(const QString &partName, std::string_view root, bool small,
                                const std::function<void(XmlPull &)> &body)
{
    bool found = false;
    pull(partName, kMain, small, true, [&](XmlPull &x) {
        found = x.name() == root;
        if (found) body(x);
    });
    return found;
}

void XlsxReader::Impl::readWorkbook(const QString &workbookPart)
{
    const bool isWorkbook = pullRoot(workbookPart, "workbook", true, [&](XmlPull &x) {
        FirstOnly first;
        while (x.nextChild()) {
            const std::string_view n = x.name();
            if (n == "workbookPr" && first.take("workbookPr")) {
                date1904_ = flagValue(x.attribute("date1904"), false);
            } else if (n == "sheets" && first.take("sheets")) {
                // The first worksheet in the workbook's own list; chart
                // sheets are no worksheets, hidden worksheets count.
                while (x.nextChild()) {
                    if (x.name() == "sheet" && sheetPart_.isEmpty()) {
                        const auto rel = worksheetRels_.find(attributeText(x.attribute(kRelationships, "id")));
                        if (rel != worksheetRels_.end()) {
                            sheetPart_ = rel->second;
                            book_.sheetName_ = attributeText(x.attribute("name"));
                        }
                    }
                    x.skipElement();
                }
                continue;
            }
            x.skipElement();
        }
    });
    if (!isWorkbook) refuse(QStringLiteral("部件 %1 不是工作簿（可能是二进制格式 .xlsb）").arg(workbookPart));
}

Xf XlsxReader::Impl::readXf(XmlPull &x)
{
    Xf xf;
    auto index = [&](const char *name, const char *what) -> long long {
        const Attribute a = x.attribute(name);
        if (!a) return 0;
        auto v = wholeOf(*a);
        if (!v || *v < 0) refuse(QStringLiteral("样式引用了不存在的%1（编号 %2）").arg(QString::fromUtf8(what), textOf(*a)));
        return *v;
    };
    xf.font = index("fontId", "字体");
    xf.border = index("borderId", "边框");
    if (auto v = attributeWhole(x.attribute("numFmtId"))) xf.numFmt = int(std::clamp<long long>(*v, -1, 1 << 20));
    FirstOnly first;
    while (x.nextChild()) {
        if (x.name() == "alignment" && first.take("alignment")) {
            if (const Attribute h = x.attribute("horizontal")) parseHorizontal(textOf(*h), xf.horizontal);
            if (const Attribute v = x.attribute("vertical")) parseVertical(textOf(*v), xf.vertical);
        }
        x.skipElement();
    }
    return xf;
}

// A style's font and border must be in their tables, which the part may list
// after the styles: checked once the part is read.
void XlsxReader::Impl::checkStyles(const Xf &xf)
{
    if (xf.font > 0 && quint64(xf.font) >= fonts_.size())
        refuse(QStringLiteral("样式引用了不存在的字体（编号 %1）").arg(xf.font));
    if (xf.border > 0 && quint64(xf.border) >= borders_.size())
        refuse(QStringLiteral("样式引用了不存在的边框（编号 %1）").arg(xf.border));
}

void XlsxReader::Impl::readStyles(const QString &partName)
{
    std::optional<Xf> normal;
    bool styleXfsSeen = false;
    pull(partName, kMain, true, false, [&](XmlPull &x) {
        FirstOnly first;
        while (x.nextChild()) {
            const std::string_view n = x.name();
            if (n == "numFmts" && first.take("numFmts")) {
                while (x.nextChild()) {
                    if (x.name() == "numFmt")
                        if (auto id = attributeWhole(x.attribute("numFmtId")))
                            numFmtIsDate_[int(std::clamp<long long>(*id, -1, 1 << 20))] =
                                dateFormatCode(attributeText(x.attribute("formatCode")));
                    x.skipElement();
                }
            } else if (n == "fonts" && first.take("fonts")) {
                while (x.nextChild()) {
                    if (x.name() != "font") {
                        x.skipElement();
                        continue;
                    }
                    Font font;
                    FirstOnly part;
                    while (x.nextChild()) {
                        const std::string_view p = x.name();
                        if (p == "name" && part.take("name")) {
                            font.name = attributeText(x.attribute("val"));
                        } else if (p == "sz" && part.take("sz")) {
                            if (auto v = attributeNumber(x.attribute("val")); v && *v >= kMinFontSize && *v <= kMaxFontSize) font.size = *v;
                        } else if (p == "b" && part.take("b")) {
                            font.bold = flagValue(x.attribute("val"), true);
                        } else if (p == "i" && part.take("i")) {
                            font.italic = flagValue(x.attribute("val"), true);
                        } else if (p == "u" && part.take("u")) {
                            // An underline without a value is a single one.
                            font.underline = Underline::Single;
                            if (const Attribute v = x.attribute("val")) parseUnderline(textOf(*v), font.underline);
                        }
                        x.skipElement();
                    }
                    fonts_.push_back(font);
                }
            } else if (n == "borders" && first.take("borders")) {
                while (x.nextChild()) {
                    if (x.name() != "border") {
                        x.skipElement();
                        continue;
                    }
                    // Of start and left (end and right) the later in this
                    // order wins: left and right are what programs show.
                    static constexpr std::pair<std::string_view, Edge> kOrder[] = {
                        {"start", Edge::Left}, {"end", Edge::Right}, {"left", Edge::Left},
                        {"right", Edge::Right}, {"top", Edge::Top},  {"bottom", Edge::Bottom}};
                    std::array<std::optional<BorderStyle>, std::size(kOrder)> styles;
                    FirstOnly part;
                    while (x.nextChild()) {
                        for (size_t k = 0; k < std::size(kOrder); ++k)
                            if (x.name() == kOrder[k].first && part.take(kOrder[k].first))
                                if (const Attribute s = x.attribute("style")) {
                                    BorderStyle style = BorderStyle::None;
                                    if (parseBorderStyle(textOf(*s), style)) styles[k] = style;
                                }
                        x.skipElement();
                    }
                    std::array<BorderStyle, 4> edges{};
                    for (size_t k = 0; k < std::size(kOrder); ++k)
                        if (styles[k]) edges[size_t(kOrder[k].second)] = *styles[k];
                    borders_.push_back(edges);
                }
            } else if (n == "cellStyleXfs" && first.take("cellStyleXfs")) {
                styleXfsSeen = true;
                while (x.nextChild()) {
                    if (x.name() == "xf" && !normal) {
                        normal = readXf(x);
                        continue;
                    }
                    x.skipElement();
                }
            } else if (n == "cellXfs" && first.take("cellXfs")) {
                while (x.nextChild()) {
                    if (x.name() == "xf") {
                        xfs_.push_back(readXf(x));
                        continue;
                    }
                    x.skipElement();
                }
            } else {
                x.skipElement();
            }
        }
    });
    // The workbook's default font is the font of its normal style.
    if (normal) {
        checkStyles(*normal);
        if (quint64(normal->font) < fonts_.size()) defaultFont_ = fonts_[size_t(normal->font)];
    }
    if (!styleXfsSeen && !fonts_.empty()) defaultFont_ = fonts_[0];
    for (const Xf &xf : xfs_) checkStyles(xf);
}

void XlsxReader::Impl::classifyFonts()
{
    auto less = [](const Font *a, const Font *b) {
        if (a->name != b->name) return a->name < b->name;
        return std::tuple(a->size, a->bold, a->italic, a->underline) < std::tuple(b->size, b->bold, b->italic, b->underline);
    };
    std::map<const Font *, int, decltype(less)> classes(less);
    auto classOf = [&](const Font &font) {
        auto [it, added] = classes.try_emplace(&font, int(classHash_.size()));
        if (added) classHash_.push_back(Worksheet::fontNameHash(font.name));
        return it->second;
    };
    fontClass_.reserve(fonts_.size());
    for (const Font &font : fonts_) fontClass_.push_back(classOf(font));
    defaultFontClass_ = classOf(defaultFont_);
}

int XlsxReader::Impl::fontClassOf(const Xf &x) const
{
    return quint64(x.font) < fonts_.size() ? fontClass_[size_t(x.font)] : defaultFontClass_;
}

int XlsxReader::Impl::formatOfXf(int xf)
{
    if (xfs_.empty()) return 0;
    int &index = xfFormat_[size_t(xf)];
    if (index < 0) {
        const Xf &x = xfs_[size_t(xf)];
        std::array<BorderStyle, 4> edges{};
        if (quint64(x.border) < borders_.size()) edges = borders_[size_t(x.border)];
        const int fontClass = fontClassOf(x);
        auto [known, added] = formatOfKey_.try_emplace(FormatKey{fontClass, int(x.horizontal), int(x.vertical), edges}, 0);
        if (added) {
            CellFormat f;
            f.font = quint64(x.font) < fonts_.size() ? fonts_[size_t(x.font)] : defaultFont_;
            f.horizontal = x.horizontal;
            f.vertical = x.vertical;
            f.edges = edges;
            known->second = book_.sheet_.addFormat(f, classHash_[size_t(fontClass)]);
        }
        index = known->second;
    }
    return index;
}

void XlsxReader::Impl::readSharedStrings(const QString &partName)
{
    Package own;
    openZip(own);
    pull(partName, kMain, false, false, [&](XmlPull &x) {
        while (x.nextChild()) {
            if (x.name() != "si") {
                x.skipElement();
                continue;
            }
            if (strings_.size() >= size_t(limits_.sharedStrings))
                refuse(QStringLiteral("共享字符串多于 %1 个，超出了读取上限").arg(limits_.sharedStrings));
            strings_.push_back(pulledText(x, true));
        }
    }, &own);
}

void XlsxReader::Impl::readComments(const QString &partName, size_t rank, std::map<std::pair<int, int>, size_t> &ranks)
{
    pull(partName, kMain, true, false, [&](XmlPull &x) {
        FirstOnly first;
        while (x.nextChild()) {
            if (x.name() != "commentList" || !first.take("commentList")) {
                x.skipElement();
                continue;
            }
            while (x.nextChild()) {
                if (x.name() != "comment") {
                    x.skipElement();
                    continue;
                }
                const Attribute at = x.attribute("ref");
                const auto ref = cellRefOf(at.value_or(std::string_view()));
                if (!ref) refuse(QStringLiteral("批注位置 %1 无效").arg(attributeText(at)));
                QString t;
                FirstOnly part;
                while (x.nextChild()) {
                    if (x.name() == "text" && part.take("text")) t = pulledText(x, false);
                    else x.skipElement();
                }
                if (t.isEmpty()) continue;
                const std::pair<int, int> cell{ref->row, ref->column};
                auto [r, added] = ranks.try_emplace(cell, rank);
                if (!added && r->second > rank) continue;
                r->second = rank;
                book_.sheet_.comments_[cell] = t;
            }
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

int XlsxReader::Impl::styleIndex(std::string_view s)
{
    auto v = wholeOf(s);
    const size_t count = std::max<size_t>(xfs_.size(), 1);
    if (!v || *v < 0 || quint64(*v) >= count) refuse(QStringLiteral("单元格样式编号 %1 超出范围（共 %2 个）").arg(textOf(s)).arg(count));
    return formatOfXf(int(*v));
}

void XlsxReader::Impl::readSheet(const QString &partName)
{
    Worksheet &sheet = book_.sheet_;
    sheet.defaultColumnWidth_ = charactersFromBase(8, maxDigitWidth(defaultFont_));
    const bool isWorksheet = pullRoot(partName, "worksheet", false, [&](XmlPull &x) {
        FirstOnly first;
        while (x.nextChild()) {
            const std::string_view n = x.name();
            if (n == "sheetFormatPr" && first.take("sheetFormatPr")) {
                readSheetFormat(x);
            } else if (n == "dimension" && first.take("dimension")) {
                const Attribute ref = x.attribute("ref");
                bool inverted = false;
                if (!areaOf(ref.value_or(std::string_view()), inverted))
                    refuse(QStringLiteral("工作表范围 %1 超出 %2 行 × %3 列").arg(attributeText(ref)).arg(kMaxRows).arg(kMaxColumns));
                x.skipElement();
            } else if (n == "cols" && first.take("cols")) {
                readColumns(x);
            } else if (n == "mergeCells" && first.take("mergeCells")) {
                readMerges(x);
            } else if (n == "sheetData" && first.take("sheetData")) {
                readRows(x);
            } else {
                x.skipElement();
            }
        }
    });
    if (!isWorksheet) refuse(QStringLiteral("第一个工作表部件 %1 不是工作表").arg(partName));
    checkMerges(merges_);
    sheet.setMergedAreas(std::move(merges_));
}

void XlsxReader::Impl::readSheetFormat(XmlPull &x)
{
    Worksheet &sheet = book_.sheet_;
    const int digit = maxDigitWidth(defaultFont_);
    if (auto h = attributeNumber(x.attribute("defaultRowHeight")); h && *h >= 0 && *h <= kMaxRowHeight) sheet.defaultRowHeight_ = *h;
    sheet.rowsHiddenByDefault_ = flagValue(x.attribute("zeroHeight"), false);
    if (auto w = attributeNumber(x.attribute("defaultColWidth")); w && *w >= 0)
        sheet.defaultColumnWidth_ = std::min(charactersFromStored(*w, digit), kMaxColumnWidth);
    else if (auto b = attributeNumber(x.attribute("baseColWidth")); b && *b >= 0 && *b <= kMaxColumnWidth)
        sheet.defaultColumnWidth_ = charactersFromBase(*b, digit);
    x.skipElement();
}

void XlsxReader::Impl::readColumns(XmlPull &x)
{
    Worksheet &sheet = book_.sheet_;
    const int digit = maxDigitWidth(defaultFont_);
    std::bitset<kMaxColumns + 1> seen;
    while (x.nextChild()) {
        if (x.name() == "col") {
            const Attribute min = x.attribute("min"), max = x.attribute("max");
            auto firstColumn = attributeWhole(min);
            auto lastColumn = attributeWhole(max);
            if (!firstColumn || !lastColumn || *firstColumn < 1 || *lastColumn < *firstColumn || *lastColumn > kMaxColumns)
                refuse(QStringLiteral("列定义 %1..%2 无效").arg(attributeText(min), attributeText(max)));
            const bool hidden = flagValue(x.attribute("hidden"), false);
            std::optional<double> width;
            if (auto w = attributeNumber(x.attribute("width")); w && *w >= 0) width = std::min(charactersFromStored(*w, digit), kMaxColumnWidth);
            const Attribute s = x.attribute("style");
            const int style = s ? styleIndex(*s) : -1;
            for (long long i = *firstColumn; i <= *lastColumn; ++i) {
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
}

void XlsxReader::Impl::readMerges(XmlPull &x)
{
    while (x.nextChild()) {
        if (x.name() == "mergeCell") {
            const Attribute ref = x.attribute("ref");
            bool inverted = false;
            auto a = areaOf(ref.value_or(std::string_view()), inverted);
            if (!a) refuse(QStringLiteral("合并区域 %1 无效或超出工作表").arg(attributeText(ref)));
            if (inverted) refuse(QStringLiteral("合并区域 %1 的首尾颠倒").arg(attributeText(ref)));
            // A single-cell merge is no merge.
            if (a->rows > 1 || a->columns > 1) {
                if (merges_.size() >= size_t(limits_.mergedAreas))
                    refuse(QStringLiteral("合并区域多于 %1 个，超出了读取上限").arg(limits_.mergedAreas));
                merges_.push_back(*a);
            }
        }
        x.skipElement();
    }
}

Worksheet::Cell *XlsxReader::Impl::storedCell(Worksheet::Row &row, int rowIndex, int column)
{
    auto &cells = row.cells;
    if (cells.empty() || cells.back().column < column) return nullptr;
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Worksheet::Cell &c, int col) { return c.column < col; });
    if (it != cells.end() && it->column == column) return &*it;
    auto aside = late_.find({rowIndex, column});
    return aside == late_.end() ? nullptr : &aside->second;
}

Worksheet::Cell &XlsxReader::Impl::cellAt(Worksheet::Row &row, int rowIndex, int column)
{
    if (Worksheet::Cell *c = storedCell(row, rowIndex, column)) return *c;
    auto &cells = row.cells;
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(Worksheet::Cell{column, ValueKind::Empty, -1, QString(), -1});
        return cells.back();
    }
    // Such a column never reaches the vector later, as the row's last column
    // only grows: the cells aside and the row's stay disjoint.
    Worksheet::Cell &aside = late_[{rowIndex, column}];
    aside.column = column;
    return aside;
}

void XlsxReader::Impl::placeLateCells()
{
    Worksheet &sheet = book_.sheet_;
    for (auto it = late_.begin(); it != late_.end();) {
        auto &cells = sheet.rows_[it->first.first].cells;
        const auto inOrder = std::ptrdiff_t(cells.size());
        for (const int rowIndex = it->first.first; it != late_.end() && it->first.first == rowIndex; ++it)
            cells.push_back(std::move(it->second));
        std::inplace_merge(cells.begin(), cells.begin() + inOrder, cells.end(),
                           [](const Worksheet::Cell &a, const Worksheet::Cell &b) { return a.column < b.column; });
    }
    late_.clear();
}

void XlsxReader::Impl::readRows(XmlPull &x)
{
    while (x.nextChild()) {
        if (x.name() == "row") readRow(x);
        else x.skipElement();
    }
}

void XlsxReader::Impl::readRow(XmlPull &x)
{
    if (stringsRefused_) throw Abandoned();
    Worksheet &sheet = book_.sheet_;
    if (++rowElements_ > limits_.rowElements)
        refuse(QStringLiteral("工作表的行多于 %1 个，超出了读取上限").arg(limits_.rowElements));
    int rowIndex = lastRow_ + 1;
    if (const Attribute ra = x.attribute("r")) {
        auto v = wholeOf(*ra);
        if (!v || *v < 1 || *v > kMaxRows) refuse(QStringLiteral("行号 %1 超出 1 到 %2").arg(textOf(*ra)).arg(kMaxRows));
        rowIndex = int(*v);
    }
    if (rowIndex > kMaxRows) refuse(QStringLiteral("行数超出 %1").arg(kMaxRows));
    lastRow_ = rowIndex;
    // A row is stored once it has something of its own: a height, a format,
    // or a cell.
    auto found = sheet.rows_.find(rowIndex);
    Worksheet::Row *row = found == sheet.rows_.end() ? nullptr : &found->second;
    const auto height = attributeNumber(x.attribute("ht"));
    const bool hidden = flagValue(x.attribute("hidden"), false);
    const Attribute rs = x.attribute("s");
    const bool rowFormat = flagValue(x.attribute("customFormat"), false) && rs;
    if ((height && *height >= 0) || hidden || rowFormat || row) {
        if (!row) row = &sheet.rows_[rowIndex];
        if (height && *height >= 0) row->height = std::min(*height, kMaxRowHeight);
        row->hidden = hidden;
        if (row->hidden && row->height < 0) row->height = sheet.defaultRowHeight_;
        if (rowFormat) row->format = styleIndex(*rs);
    }
    int lastColumn = 0;
    while (x.nextChild()) {
        if (x.name() == "c") readCell(x, rowIndex, row, lastColumn);
        else x.skipElement();
    }
}

void XlsxReader::Impl::readCell(XmlPull &x, int rowIndex, Worksheet::Row *&row, int &lastColumn)
{
    Worksheet &sheet = book_.sheet_;
    if (++cellElements_ > limits_.cellElements)
        refuse(QStringLiteral("工作表的单元格多于 %1 个，超出了读取上限").arg(limits_.cellElements));
    int column = lastColumn + 1;
    if (const Attribute ca = x.attribute("r")) {
        auto ref = cellRefOf(*ca);
        if (!ref) refuse(QStringLiteral("单元格引用 %1 无效或超出工作表").arg(textOf(*ca)));
        if (ref->row != rowIndex) refuse(QStringLiteral("单元格 %1 不在它所在的第 %2 行").arg(textOf(*ca)).arg(rowIndex));
        column = ref->column;
    }
    if (column > kMaxColumns) refuse(QStringLiteral("列数超出 %1").arg(kMaxColumns));
    lastColumn = column;

    const Attribute sa = x.attribute("s");
    const int format = sa ? styleIndex(*sa) : 0;
    const int xf = sa ? int(*wholeOf(*sa)) : 0;
    const std::string type(x.attribute("t").value_or(std::string_view()));
    if (!(type.empty() || type == "n" || type == "s" || type == "str" || type == "b" || type == "e" || type == "d" || type == "inlineStr"))
        refuse(QStringLiteral("单元格 %1 的类型 %2 未知").arg(cellName(rowIndex, column), textOf(type)));

    // The cell's children: its value, its inline string.
    std::optional<std::string> raw;
    std::optional<QString> inlineText;
    while (x.nextChild()) {
        if (x.name() == "v" && !raw) raw = x.elementText();
        else if (x.name() == "is" && !inlineText && type == "inlineStr") inlineText = pulledText(x, true);
        else x.skipElement();
    }

    ValueKind kind = ValueKind::Empty;
    QString value;
    int sharedString = -1;
    if (type == "inlineStr") {
        if (inlineText) {
            value = std::move(*inlineText);
            kind = ValueKind::Text;
        }
    } else if (raw && !raw->empty()) {
        // A formula whose result was never calculated keeps an empty value
        // ("<v></v>", as openpyxl writes every formula): the cell reads as
        // empty, whatever its type.
        const QString rawText = textOf(*raw);
        if (type == "s") {
            // The string itself comes once the shared strings are read.
            auto i = wholeOf(*raw);
            if (i && *i >= 0 && *i < kUnreadableIndex) {
                sharedString = int(*i);
            } else {
                sharedString = kUnreadableIndex;
                value = rawText;
            }
            kind = ValueKind::Text;
        } else if (type == "str") {
            countText(*raw);
            value = decodeFileText(rawText);
            kind = ValueKind::Text;
        } else if (type == "b") {
            const std::string_view b = trimmed(*raw);
            if (b != "0" && b != "1" && b != "true" && b != "false")
                refuse(QStringLiteral("单元格 %1 的逻辑值 %2 无效").arg(cellName(rowIndex, column), rawText));
            value = b == "1" || b == "true" ? QStringLiteral("True") : QStringLiteral("False");
            kind = ValueKind::Boolean;
        } else if (type == "e") {
            countText(*raw);
            value = rawText;
            kind = ValueKind::Error;
        } else if (type == "d") {
            const QDateTime when = QDateTime::fromString(rawText.trimmed(), Qt::ISODateWithMs);
            if (when.isValid()) {
                const QTime t = when.time();
                value = when.date().toString(Qt::ISODate);
                if (t.hour() || t.minute() || t.second()) value += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
                kind = ValueKind::Date;
            } else {
                countText(*raw);
                value = rawText;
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

    // A cell with neither a value nor a format other than the one it shows
    // without being stored (its row's, else its column's, else the first) is
    // not kept: a sheet of such cells costs its scan, never its cells. It
    // still empties a cell given before at the same place.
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
                earlier->sharedString = -1;
            }
            return;
        }
    }
    if (!row) row = &sheet.rows_[rowIndex];
    Worksheet::Cell &cell = cellAt(*row, rowIndex, column);
    cell.format = format;
    cell.kind = kind;
    cell.value = std::move(value);
    cell.sharedString = sharedString;
}

void XlsxReader::Impl::resolveSharedStrings()
{
    auto resolve = [&](int rowIndex, Worksheet::Cell &c) {
        if (c.sharedString < 0) return;
        if (quint64(c.sharedString) >= strings_.size()) {
            const QString index = c.sharedString == kUnreadableIndex ? c.value : QString::number(c.sharedString);
            refuse(QStringLiteral("单元格 %1 引用的共享字符串 %2 不存在（共 %3 个）")
                       .arg(cellName(rowIndex, c.column), index).arg(strings_.size()));
        }
        c.value = strings_[size_t(c.sharedString)];
        c.sharedString = -1;
    };
    // In the sheet's order, so the first cell that names no string is told.
    for (auto &[rowIndex, row] : book_.sheet_.rows_) {
        auto aside = late_.lower_bound({rowIndex, 0});
        for (Worksheet::Cell &c : row.cells) {
            for (; aside != late_.end() && aside->first.first == rowIndex && aside->first.second < c.column; ++aside)
                resolve(rowIndex, aside->second);
            resolve(rowIndex, c);
        }
        for (; aside != late_.end() && aside->first.first == rowIndex; ++aside) resolve(rowIndex, aside->second);
    }
}

void XlsxReader::Impl::readStringsAndSheet()
{
    // The shared strings on a thread of their own: they and the sheet are
    // the parts that grow with the workbook, and each is read in about the
    // time of the other. Were both refused, the shared strings' reason is
    // given, as when they were read first.
    std::exception_ptr stringsError, sheetError;
    std::thread strings;
    if (!stringsPart_.isEmpty())
        strings = std::thread([&] {
            try {
                readSharedStrings(stringsPart_);
            } catch (...) {
                stringsError = std::current_exception();
                stringsRefused_ = true;
            }
        });
    try {
        readSheet(sheetPart_);
    } catch (...) {
        sheetError = std::current_exception();
    }
    if (strings.joinable()) strings.join();
    if (stringsError) std::rethrow_exception(stringsError);
    if (sheetError) std::rethrow_exception(sheetError);
    resolveSharedStrings();
    placeLateCells();
}

Workbook XlsxReader::Impl::run()
{
    sniff();
    if (bytes_.size() > XlsxReader::kMaxFileBytes) refuse(QStringLiteral("文件超过 %1 字节").arg(XlsxReader::kMaxFileBytes));
    openZip(package_);
    indexParts();

    QString workbookPart;
    // The package's main part is the workbook, whatever its name.
    relationships(QString(), [&](const QString &type, const QString &, const QString &target) {
        if (workbookPart.isEmpty() && type.endsWith(QLatin1String("/officeDocument"))) workbookPart = target;
    });
    if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");

    relationships(workbookPart, [&](const QString &type, const QString &id, const QString &target) {
        if (type.endsWith(QLatin1String("/worksheet"))) worksheetRels_.try_emplace(id, target);
        else if (stylesPart_.isEmpty() && type.endsWith(QLatin1String("/styles"))) stylesPart_ = target;
        else if (stringsPart_.isEmpty() && type.endsWith(QLatin1String("/sharedStrings"))) stringsPart_ = target;
    });
    readWorkbook(workbookPart);
    worksheetRels_ = {};
    if (sheetPart_.isEmpty()) refuse(QStringLiteral("工作簿中没有工作表"));

    if (!stylesPart_.isEmpty()) readStyles(stylesPart_);
    xfFormat_.assign(xfs_.size(), -1);
    xfIsDate_.resize(xfs_.size());
    for (size_t i = 0; i < xfs_.size(); ++i) {
        const int id = xfs_[i].numFmt;
        auto custom = numFmtIsDate_.find(id);
        xfIsDate_[i] = custom != numFmtIsDate_.end() ? custom->second : builtInDateFormat(id);
    }
    // Cells without a style of their own take the first cell style.
    CellFormat base;
    base.font = defaultFont_;
    if (!xfs_.empty()) {
        const Xf &x = xfs_[0];
        if (quint64(x.font) < fonts_.size()) base.font = fonts_[size_t(x.font)];
        base.horizontal = x.horizontal;
        base.vertical = x.vertical;
        if (quint64(x.border) < borders_.size()) base.edges = borders_[size_t(x.border)];
        xfFormat_[0] = 0;
        // What the first cell style shows is the sheet's format 0.
        classifyFonts();
        formatOfKey_.try_emplace(FormatKey{fontClassOf(x), int(x.horizontal), int(x.vertical), base.edges}, 0);
    }
    book_.sheet_.setDefaultFormat(base);

    readStringsAndSheet();
    // Each comments part is read once, however many relationships name it
    // (under one name or names that differ in case): in the order first
    // named, under the name first given. A cell given comments by two parts
    // keeps the one of the part named last, as when each part was read again
    // at every mention.
    struct CommentsPart {
        QString name;
        size_t rank;
    };
    std::vector<CommentsPart> comments;
    std::map<zip_uint64_t, size_t> commentsOfEntry;
    size_t mention = 0;
    relationships(sheetPart_, [&](const QString &type, const QString &, const QString &target) {
        if (!type.endsWith(QLatin1String("/comments"))) return;
        ++mention;
        const std::optional<zip_uint64_t> entry = locate(target);
        if (!entry) return;  // a part the package lacks is no comments
        auto [at, added] = commentsOfEntry.try_emplace(*entry, comments.size());
        if (added) comments.push_back(CommentsPart{target, mention});
        else comments[at->second].rank = mention;
    });
    std::map<std::pair<int, int>, size_t> ranks;
    for (const CommentsPart &part : comments) readComments(part.name, part.rank, ranks);
    return std::move(book_);
}

Workbook XlsxReader::read(const QByteArray &bytes, const QString &name) { return read(bytes, name, Limits()); }

Workbook XlsxReader::read(const QByteArray &bytes, const QString &name, const Limits &limits)
{
    try {
        return Impl(bytes, name, limits).run();
    } catch (const std::bad_alloc &) {
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：内存不足").arg(name));
    } catch (const std::system_error &e) {
        // The reading threads could not be started.
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：系统资源不足（%2）").arg(name, QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace workbook
