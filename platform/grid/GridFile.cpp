/*
 * Turns a grid model's data into a versioned binary file and reads it back, and carries
 * GridModel's members that save and load such files on disk. Writer encodes the settings, the
 * columns, then each row with its cells into a buffer that goes to a sink about a megabyte at a
 * time, keeping a running CRC-32 and a size limit. Reader walks the bytes with bounds checks and
 * throws at the first fault. Cells that share one extra-part record are written as repeated bytes,
 * and on reading SeenExtras matches those bytes so the cells share one record again. Reading
 * checks the magic, the checksum and the end mark first, parses into a fresh GridData, and swaps
 * it into the model only once the whole parse has succeeded.
 */
#include "platform/grid/GridFile.h"
#include "platform/grid/GridData.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace grid {

namespace {

// The first eight bytes of every grid file; read() refuses any input that does not start with
// them.
constexpr char kMagic[8] = {'Q', 'E', 'B', 'V', 'F', 'G', '\x1a', '\0'};
// Written just before the checksum; read() requires it exactly eight bytes from the end, so a file
// cut short fails here even when its last four bytes happen to pass as a checksum.
constexpr char kEnd[4] = {'E', 'N', 'D', '!'};
using limits::kMaxCells;
using limits::kMaxStringBytes;
using limits::kMaxTwips;

// Variant tags in the file.
enum Tag : uint8_t {
    // These values are part of the file format: renumbering one would make files already written
    // read back as another type.
    TEmpty = 0, TNull = 1, TInt16 = 2, TInt32 = 3, TSingle = 4, TDouble = 5, TCurrency = 6, TDate = 7,
    TString = 8, TError = 10, TBoolean = 11, TByte = 17, TInt64 = 20, TBytes = 64,
};

// ---- writing ----

[[noreturn]] void unwritable(const QString &detail)
{
    // Every limit the writer enforces (total size, string and byte-array length) throws this error
    // 380; nothing written up to that point is complete, since the end mark and checksum come
    // last.
    throw vb::Error(380, QStringLiteral("网格超出网格文件的限度：%1").arg(detail));
}

// Declared ahead of its definition because Writer::pass keeps the checksum running while the bytes
// leave.
uint32_t crcUpdate(uint32_t crc, const char *data, qsizetype n);

// Writes into a buffer of its own that goes to `sink` a piece at a time, so
// the whole file is never held at once and every byte is copied the same
// number of times whatever the grid's size; the checksum is kept as the
// pieces go.
class Writer {
public:
    using Sink = std::function<void(const char *, qsizetype)>;
    // Reserving a piece plus some slack means a buffer that fills to just past kPiece within one
    // row usually does not have to regrow.
    Writer(Sink sink, long long maxBytes) : sink_(std::move(sink)), maxBytes_(maxBytes) { out.reserve(kPiece + 4096); }

    // Public because GridFile::write appends repeated extra parts straight into it and slices
    // newly written ones out of it by offset.
    QByteArray out;
    // Stateless, so each string is encoded on its own with no state carried over from the previous
    // one.
    QStringEncoder utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};

    // Hands the bytes so far to the sink when a piece is full (and at the end).
    void pass(bool all = false)
    {
        // Only GridFile::write calls this, and only between rows, so a piece can run past kPiece
        // by up to one row; offsets taken within a row stay valid until that row ends.
        if (!all && out.size() < kPiece) return;
        written_ += out.size();
        // The checksum's four bytes follow the last piece.
        if (written_ + 4 > maxBytes_) unwritable(QStringLiteral("文件超过 %1 字节").arg(maxBytes_));
        crc_ = crcUpdate(crc_, out.constData(), out.size());
        sink_(out.constData(), out.size());
        out.resize(0);
    }
    // The end mark and the checksum of everything before it.
    void finish()
    {
        raw(kEnd, 4);
        pass(true);
        // The checksum goes straight to the sink instead of through pass, so its own bytes are not
        // fed into the CRC. Its four bytes were already counted against the limit by the pass just
        // before.
        u32(crc_ ^ 0xFFFFFFFFu);
        written_ += out.size();
        sink_(out.constData(), out.size());
        out.resize(0);
    }

    void u8(uint8_t v) { out.append(char(v)); }
    void raw(const void *p, size_t n) { out.append(static_cast<const char *>(p), qsizetype(n)); }
    void u32(uint32_t v)
    {
        // Little-endian: 0x12345678 goes out as the bytes 78 56 34 12, whatever the host's byte
        // order.
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        raw(b, 4);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v)
    {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(const QByteArray &b)
    {
        // The same bound Reader::bytes enforces, so every array written can be read back.
        if (b.size() > qsizetype(kMaxStringBytes)) unwritable(QStringLiteral("字节数组长度 %1 超出上限").arg(b.size()));
        u32(uint32_t(b.size()));
        out.append(b);
    }
    // UTF-8 straight into the output: no text of its own per string.
    void str(const QString &s)
    {
        const qsizetype at = out.size();
        u32(0);
        if (s.isEmpty()) return;
        // requiredSpace is an upper bound for the UTF-8 size, so the buffer is grown to that
        // bound, filled, and then cut back to the bytes actually produced.
        const qsizetype room = at + 4 + utf8.requiredSpace(s.size());
        // The capacity at least doubles, so a long run of strings costs amortised constant time
        // per byte rather than a reallocation per string.
        if (room > out.capacity()) out.reserve(std::max(room, 2 * out.capacity()));
        out.resize(room);
        char *end = utf8.appendToBuffer(out.data() + at + 4, s);
        const qsizetype n = end - (out.data() + at + 4);
        if (n > qsizetype(kMaxStringBytes)) unwritable(QStringLiteral("文本长度 %1 字节超出上限").arg(n));
        out.resize(at + 4 + n);
        // Fills in the length written as zero above. For "ABC" the four bytes become 03 00 00 00,
        // followed by the three text bytes.
        for (int i = 0; i < 4; ++i) out[at + i] = char(uint8_t(uint32_t(n) >> (8 * i)));
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    Sink sink_;
    long long maxBytes_;
    qsizetype written_ = 0;
    uint32_t crc_ = 0xFFFFFFFFu;

public:
    void font(const CellFont &f)
    {
        str(f.name);
        f64(f.size);
        // Style bits: bold 1, italic 2, underline 4, strikethrough 8. Bold with underline is 5,
        // and Reader::font refuses anything above 15.
        u8(uint8_t((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikethrough ? 8 : 0)));
    }
    void edge(const BorderEdge &e)
    {
        u8(uint8_t(e.width));
        i32(e.color);
    }
    void variant(const vb::Variant &v)
    {
        switch (v.type()) {
        case vb::VarType::Null: u8(TNull); break;
        // An Integer takes a full 32-bit slot; the reader range-checks it back into 16 bits.
        case vb::VarType::Integer: u8(TInt16); i32(v.asInteger()); break;
        case vb::VarType::Long: u8(TInt32); i32(v.asLong()); break;
        case vb::VarType::Single: {
            u8(TSingle);
            const float f = v.asSingle();
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            u32(bits);
            break;
        }
        case vb::VarType::Double: u8(TDouble); f64(v.asDouble()); break;
        case vb::VarType::Currency: u8(TCurrency); u64(uint64_t(v.asCurrency().raw())); break;
        case vb::VarType::Date: u8(TDate); f64(v.asDate().serial); break;
        case vb::VarType::String: u8(TString); str(v.asString()); break;
        case vb::VarType::Error: u8(TError); i32(v.asErrorCode()); break;
        case vb::VarType::Boolean: u8(TBoolean); u8(v.asBoolean() ? 1 : 0); break;
        case vb::VarType::Byte: u8(TByte); u8(v.asByte()); break;
        case vb::VarType::LongLong: u8(TInt64); u64(uint64_t(v.asLongLong())); break;
        case vb::VarType::ByteArray: u8(TBytes); bytes(v.asBytes()); break;
        // Empty and any type not listed become a bare tag, so an object in a data slot reads back
        // as Empty.
        default: u8(TEmpty); break;  // Empty; objects are not kept in a file
        }
    }
};

// ---- reading ----

[[noreturn]] void bad(const QString &detail)
{
    // Every format fault in reading throws this error 321. Because read() parses into a separate
    // GridData, a throw from anywhere leaves the model untouched.
    throw vb::Error(321, QStringLiteral("网格文件格式无效：%1").arg(detail));
}

class Reader {
public:
    // `end` excludes the end mark and the checksum, so left() reaches zero exactly where the
    // grid's own bytes stop. The reference means the array must outlive the reader.
    explicit Reader(const QByteArray &b, qsizetype end) : b_(b), end_(end) {}

    qsizetype left() const { return end_ - pos_; }
    qsizetype pos() const { return pos_; }
    const char *at(qsizetype p) const { return b_.constData() + p; }
    void skip(qsizetype n)
    {
        need(n);
        pos_ += n;
    }
    void need(qsizetype n) const
    {
        // A negative count is refused as well, so a length that went negative cannot move the
        // position backwards.
        if (n < 0 || n > left()) bad(QStringLiteral("文件在第 %1 字节处意外结束").arg(pos_));
    }
    uint8_t u8()
    {
        need(1);
        return uint8_t(b_.at(pos_++));
    }
    uint32_t u32()
    {
        need(4);
        const auto *p = reinterpret_cast<const uint8_t *>(b_.constData() + pos_);
        pos_ += 4;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64()
    {
        const uint64_t lo = u32();
        return lo | (uint64_t(u32()) << 32);
    }
    double f64()
    {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    int32_t range(int32_t lo, int32_t hi, const char *what)
    {
        const int32_t v = i32();
        // For example, a FixedRows of 5 in a grid of 3 rows fails range(0, 3, ...) and names the
        // field in the error.
        if (v < lo || v > hi) bad(QStringLiteral("%1 的值 %2 超出范围").arg(QLatin1String(what)).arg(v));
        return v;
    }
    bool flag(const char *what)
    {
        const uint8_t v = u8();
        // Only 0 and 1 are accepted, so every true value has one encoding.
        if (v > 1) bad(QStringLiteral("%1 的值 %2 无效").arg(QLatin1String(what)).arg(v));
        return v != 0;
    }
    QByteArray bytes()
    {
        const uint32_t n = u32();
        if (n > kMaxStringBytes) bad(QStringLiteral("文本长度 %1 超出上限").arg(n));
        need(qsizetype(n));
        QByteArray out(b_.constData() + pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return out;
    }
    QString str()
    {
        const uint32_t n = u32();
        if (n > kMaxStringBytes) bad(QStringLiteral("文本长度 %1 超出上限").arg(n));
        need(qsizetype(n));
        const char *p = b_.constData() + pos_;
        pos_ += qsizetype(n);
        // Invalid UTF-8 is refused rather than decoded with replacement characters, so a string
        // reads back exactly as it was written or not at all.
        if (!text::isValidUtf8(QByteArray::fromRawData(p, qsizetype(n)))) bad(QStringLiteral("文本不是有效的 UTF-8"));
        return QString::fromUtf8(p, qsizetype(n));
    }
    CellFont font()
    {
        CellFont f;
        f.name = str();
        f.size = f64();
        // Written as a negated conjunction so that a NaN size, for which every comparison is
        // false, is refused too.
        if (!(f.size > 0 && f.size <= limits::kMaxFontSize)) bad(QStringLiteral("字号无效"));
        const uint8_t bits = u8();
        if (bits > 15) bad(QStringLiteral("字体样式无效"));
        f.bold = bits & 1;
        f.italic = bits & 2;
        f.underline = bits & 4;
        f.strikethrough = bits & 8;
        return f;
    }
    BorderEdge edge()
    {
        BorderEdge e;
        e.width = u8();
        if (e.width > 2) bad(QStringLiteral("边框宽度无效"));
        e.color = i32();
        return e;
    }
    vb::Variant variant()
    {
        switch (u8()) {
        case TEmpty: return vb::Variant();
        case TNull: return vb::Variant::null();
        // Written as 32 bits by Writer::variant; anything outside the 16-bit range is refused
        // rather than cut down.
        case TInt16: return vb::Variant(int16_t(range(INT16_MIN, INT16_MAX, "Integer")));
        case TInt32: return vb::Variant(i32());
        case TSingle: {
            const uint32_t bits = u32();
            float f;
            std::memcpy(&f, &bits, 4);
            return vb::Variant(f);
        }
        case TDouble: return vb::Variant(f64());
        case TCurrency: return vb::Variant(vb::Currency::fromRaw(int64_t(u64())));
        case TDate: return vb::Variant::fromDate(f64());
        case TString: return vb::Variant(str());
        case TError: return vb::Variant::errorValue(i32());
        // Uses flag, so a Boolean byte other than 0 or 1 is refused.
        case TBoolean: return vb::Variant(flag("Boolean"));
        case TByte: return vb::Variant(u8());
        case TInt64: return vb::Variant(int64_t(u64()));
        case TBytes: return vb::Variant(bytes());
        // An unknown tag ends the read, because the size of its payload cannot be known.
        default: bad(QStringLiteral("未知的数据类型"));
        }
    }

private:
    const QByteArray &b_;
    qsizetype end_;
    qsizetype pos_ = 0;
};

// CRC-32 (the polynomial of zip and PNG) over the file's bytes, a piece at
// a time: start from 0xFFFFFFFF, and the checksum is the end value with
// every bit flipped.
uint32_t crcUpdate(uint32_t crc, const char *data, qsizetype n)
{
    // Built once, on first use, and shared by every later call.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Table-driven, one byte per step, so a checksum kept piece by piece equals one taken over all
    // the bytes at once.
    for (qsizetype i = 0; i < n; ++i) crc = table[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The one-shot form, used by read() over everything before the stored checksum.
uint32_t crcOf(const char *data, qsizetype n) { return crcUpdate(0xFFFFFFFFu, data, n) ^ 0xFFFFFFFFu; }

// Size in the file of a cell's extra part that starts at `p`, when the
// bytes there are well formed as far as their lengths go; -1 otherwise.
// Only the lengths are read: a size found here is compared byte for byte
// with an extra part already read and checked.
qsizetype extraSize(const char *p, qsizetype left)
{
    // A running offset. has(k) asks whether k more bytes fit inside `left`, and refuses a negative
    // k.
    qsizetype n = 0;
    auto has = [&](qsizetype k) { return k >= 0 && n + k <= left; };
    auto u32at = [&](qsizetype at) {
        const auto *q = reinterpret_cast<const uint8_t *>(p + at);
        return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
    };
    // The data variant.
    if (!has(1)) return -1;
    const uint8_t tag = uint8_t(p[n++]);
    switch (tag) {
    case TEmpty: case TNull: break;
    case TBoolean: case TByte: n += 1; break;
    case TInt16: case TInt32: case TSingle: case TError: n += 4; break;
    case TDouble: case TCurrency: case TDate: case TInt64: n += 8; break;
    case TString: case TBytes:
        if (!has(4)) return -1;
        n += 4 + qsizetype(u32at(n));
        break;
    default: return -1;
    }
    if (!has(1)) return -1;
    const uint8_t flags = uint8_t(p[n++]);
    // Back and fore colours are fixed four-byte fields, so only their flags matter here.
    if (flags & 1) n += 4;
    if (flags & 2) n += 4;
    if (flags & 4) {
        if (!has(4)) return -1;
        // A font adds its name's length field and text, an eight-byte size and one style byte.
        n += 4 + qsizetype(u32at(n)) + 8 + 1;  // name, size, style bits
    }
    // Fixed tail: a four-byte alignment and four edges of five bytes each. An extra part with an
    // Empty data slot and only a back colour therefore measures 1 + 1 + 4 + 24 = 30 bytes.
    n += 4 + 4 * 5;  // alignment, four edges
    // The checks along the way only guard the reads of length fields; this final check catches a
    // total that runs past the end.
    return has(0) ? n : -1;
}

// The extra parts read so far, by their bytes in the file, so that cells
// written with the same extra part share one record as they did when the
// grid was saved. Only the last few different ones are kept.
class SeenExtras {
public:
    const ExtraRef *find(Reader &in, qsizetype start)
    {
        // Size and hash are kept in members so that add, called after a miss, files the record
        // under the same key.
        size_ = extraSize(in.at(start), in.left());
        if (size_ < 0) return nullptr;
        hash_ = qHashBits(in.at(start), size_t(size_));
        for (size_t k = 0; k < kept_.size(); ++k) {
            // The scan starts at the entry hit last, so a run of cells sharing one extra part
            // finds it on the first comparison.
            const size_t i = (last_ + k) % kept_.size();
            const Entry &e = kept_[i];
            // The hash and size only filter; the byte comparison decides, so equal hashes of
            // different bytes never share a record.
            if (e.hash == hash_ && e.size == size_ && std::memcmp(in.at(e.start), in.at(start), size_t(size_)) == 0) {
                last_ = i;
                // On a hit the bytes are stepped over, not parsed, and the cell takes the shared
                // record.
                in.skip(size_);
                return &e.record;
            }
        }
        return nullptr;
    }
    // After a find that found nothing, the record read there.
    void add(const Reader &in, qsizetype start, const ExtraRef &record)
    {
        // If the lengths pre-measured by extraSize differ from what the full parse consumed, the
        // entry is not kept, so a later match cannot rest on a misread size.
        if (size_ != in.pos() - start) return;  // lengths misread: keep nothing
        const Entry e{start, size_, hash_, record};
        if (kept_.size() < kKept) {
            kept_.push_back(e);
            last_ = kept_.size() - 1;
        } else {
            // Once 32 entries are kept, each new one replaces the oldest, cycling through the
            // slots in order.
            last_ = next_;
            kept_[next_] = e;
            next_ = (next_ + 1) % kKept;
        }
    }

private:
    struct Entry {
        qsizetype start, size;
        size_t hash;
        ExtraRef record;
    };
    // Matches the size of the writer's own table of recently written extra parts.
    static constexpr size_t kKept = 32;
    std::vector<Entry> kept_;
    size_t last_ = 0, next_ = 0;
    qsizetype size_ = -1;
    size_t hash_ = 0;
};

// Version 1: the layout README.md describes.
void readVersion1(Reader &in, GridData &d)
{
    // Taken as signed 32-bit values with negatives refused; the products below are formed in 64
    // bits so they cannot overflow.
    const int rows = in.range(0, INT32_MAX, "Rows");
    const int cols = in.range(0, INT32_MAX, "Cols");
    // Every row takes at least 10 bytes and every cell 1 byte in the file,
    // and every column 30: checked first, in 64 bits, so a small file that
    // claims a huge grid is refused before anything is allocated, and what
    // is allocated stays in proportion to the file.
    if ((long long)rows * (10LL + cols) > in.left() || (long long)cols * 30 > in.left())
        bad(QStringLiteral("行列数与文件长度不符"));
    // For example, 1000 rows of 100 columns need at least 1000 × 110 bytes left by the check
    // above; their 100000 cells must then also fit within kMaxCells.
    if ((long long)rows * cols > kMaxCells) bad(QStringLiteral("行列数超出上限"));
    d.fixedRows = in.range(0, rows, "FixedRows");
    d.fixedCols = in.range(0, cols, "FixedCols");
    // Clamped at zero so that a grid with no rows or no columns still accepts a current position
    // of 0.
    const int maxRow = std::max(0, rows - 1), maxCol = std::max(0, cols - 1);
    d.row = in.range(0, maxRow, "Row");
    d.col = in.range(0, maxCol, "Col");
    d.rowSel = in.range(0, maxRow, "RowSel");
    d.colSel = in.range(0, maxCol, "ColSel");
    d.fillStyle = in.range(0, 1, "FillStyle");
    d.mergeCells = in.range(0, 2, "MergeCells");
    d.rowHeightMin = in.range(0, kMaxTwips, "RowHeightMin");
    d.rowHeightMax = in.range(0, kMaxTwips, "RowHeightMax");
    // Colours are accepted as any 32-bit value; only their count and order are fixed.
    for (OleColor *c : {&d.backColor, &d.foreColor, &d.backColorFixed, &d.foreColorFixed, &d.backColorSel,
                        &d.foreColorSel, &d.backColorBkg, &d.gridColor, &d.gridColorFixed, &d.sheetBorder})
        *c = in.i32();
    d.gridLines = in.range(0, 3, "GridLines");
    d.gridLinesFixed = in.range(0, 3, "GridLinesFixed");
    d.borderStyle = in.range(0, 1, "BorderStyle");
    d.wordWrap = in.range(0, 1, "WordWrap");
    d.autoResize = in.range(0, 1, "AutoResize");
    d.autoSizeMode = in.range(0, 1, "AutoSizeMode");
    d.explorerBar = in.range(0, 3, "ExplorerBar");
    d.selectionMode = in.range(0, 2, "SelectionMode");
    d.allowUserResizing = in.range(0, 3, "AllowUserResizing");
    d.outlineBar = in.range(0, 5, "OutlineBar");
    d.outlineCol = in.range(0, maxCol, "OutlineCol");
    d.editable = in.range(0, 2, "Editable");
    d.highLight = in.range(0, 2, "HighLight");
    d.scrollBars = in.range(0, 3, "ScrollBars");
    d.width = in.range(0, kMaxTwips, "Width");
    d.font = in.font();
    d.comboList = in.str();

    // Allocated only after the size checks, so the allocation is bounded by the file's length.
    d.cols.resize(size_t(cols));
    for (ColRec &c : d.cols) {
        c.width = in.range(-1, kMaxTwips, "ColWidth");
        const uint8_t f = in.u8();
        if (f > 3) bad(QStringLiteral("列标志无效"));
        c.hidden = f & 1;
        c.mergeCol = f & 2;
        c.key = in.str();
        c.data = in.variant();
        c.format = in.str();
        c.alignment = in.range(0, General, "ColAlignment");
        c.fixedAlignment = in.range(-1, General, "FixedAlignment");
        c.sort = in.range(SortNone, SortCustom, "ColSort");
        c.dataType = in.range(0, limits::kMaxDataType, "ColDataType");
        c.comboList = in.str();
    }
    d.rows.resize(size_t(rows));
    SeenExtras seen;
    for (RowRec &r : d.rows) {
        r.height = in.range(-1, kMaxTwips, "RowHeight");
        const uint8_t f = in.u8();
        if (f > 15) bad(QStringLiteral("行标志无效"));
        r.hidden = f & 1;
        r.mergeRow = f & 2;
        r.subtotal = f & 4;
        r.collapsed = f & 8;
        r.level = in.range(0, limits::kMaxOutlineLevel, "RowOutlineLevel");
        r.data = in.variant();
        // Every row carries exactly `cols` cells, matching what the writer emits from a model
        // whose rows are that wide.
        r.cells.resize(size_t(cols));
        for (CellRec &cell : r.cells) {
            const uint8_t cf = in.u8();
            if (cf > 3) bad(QStringLiteral("单元格标志无效"));
            if (cf & 1) {
                cell.text = in.str();
                // The writer never sets the text flag for empty text, so a flagged empty string
                // means the file was not produced by it; refusing it keeps one encoding per grid.
                if (cell.text.isEmpty()) bad(QStringLiteral("空文本不应写出"));
            }
            if (!(cf & 2)) continue;
            // A cell whose extra part is written as an earlier cell's (the
            // same bytes) shares that cell's record: it reads the same.
            const qsizetype start = in.pos();
            // The position is taken before the lookup so that a miss can file the record under the
            // offset where its bytes begin.
            if (const ExtraRef *same = seen.find(in, start)) {
                cell.x = *same;
                continue;
            }
            CellExtra x;
            x.data = in.variant();
            const uint8_t xf = in.u8();
            if (xf > 7) bad(QStringLiteral("单元格格式标志无效"));
            x.hasBack = xf & 1;
            x.hasFore = xf & 2;
            x.hasFont = xf & 4;
            if (x.hasBack) x.back = in.i32();
            if (x.hasFore) x.fore = in.i32();
            if (x.hasFont) x.font = in.font();
            x.alignment = in.range(kNoAlignment, General, "CellAlignment");
            for (BorderEdge *e : {&x.borders.left, &x.borders.top, &x.borders.right, &x.borders.bottom}) *e = in.edge();
            // A blank extra part is written as none (the flag bit is clear), so one that reads
            // blank is refused for the same reason as empty text.
            if (x.isBlank()) bad(QStringLiteral("空的单元格格式不应写出"));
            cell.x = ExtraRef(std::move(x));
            // Filed only after the parse has succeeded, under the start offset, so later cells
            // with the same bytes share this record.
            seen.add(in, start, cell.x);
        }
    }

}

}  // namespace

// Layout (all numbers little-endian; see README.md):
//   magic "QEBVFG\x1a\0", u32 version, grid settings, columns, rows with
//   their cells, "END!", u32 CRC-32 of everything before it.
void GridFile::write(const GridModel &model, const std::function<void(const char *, qsizetype)> &sink,
                     long long maxBytes)
{
    // Reads the model's storage directly. Fields are written in exactly the order readVersion1
    // reads them, and changing one side without the other, or without a new version, breaks every
    // file.
    const GridData &d = *model.d_;
    Writer w(sink, maxBytes);
    w.raw(kMagic, 8);
    w.u32(kVersion);
    w.i32(d.rowCount());
    w.i32(d.colCount());
    for (int v : {d.fixedRows, d.fixedCols, d.row, d.col, d.rowSel, d.colSel, d.fillStyle, d.mergeCells,
                  d.rowHeightMin, d.rowHeightMax})
        w.i32(v);
    for (OleColor c : {d.backColor, d.foreColor, d.backColorFixed, d.foreColorFixed, d.backColorSel, d.foreColorSel,
                       d.backColorBkg, d.gridColor, d.gridColorFixed, d.sheetBorder})
        w.i32(c);
    for (int v : {d.gridLines, d.gridLinesFixed, d.borderStyle, int(d.wordWrap), int(d.autoResize), d.autoSizeMode,
                  d.explorerBar, d.selectionMode, d.allowUserResizing, d.outlineBar, d.outlineCol, d.editable,
                  d.highLight, d.scrollBars, d.width})
        w.i32(v);
    w.font(d.font);
    w.str(d.comboList);
    for (const ColRec &c : d.cols) {
        w.i32(c.width);
        w.u8(uint8_t((c.hidden ? 1 : 0) | (c.mergeCol ? 2 : 0)));
        w.str(c.key);
        w.variant(c.data);
        w.str(c.format);
        w.i32(c.alignment);
        w.i32(c.fixedAlignment);
        w.i32(c.sort);
        w.i32(c.dataType);
        w.str(c.comboList);
    }
    // Where the last few extra parts were written: a cell sharing one of
    // them repeats its bytes instead of encoding it again.
    struct Written {
        const CellExtra *record = nullptr;
        QByteArray bytes;
    };
    // A ring of the last 32 records written, keyed by address. Unused slots hold a null record,
    // which never equals a cell's record, so they never match.
    std::array<Written, 32> written{};
    size_t nextWritten = 0;
    for (const RowRec &r : d.rows) {
        w.i32(r.height);
        w.u8(uint8_t((r.hidden ? 1 : 0) | (r.mergeRow ? 2 : 0) | (r.subtotal ? 4 : 0) | (r.collapsed ? 8 : 0)));
        w.i32(r.level);
        w.variant(r.data);
        for (const CellRec &cell : r.cells) {
            const bool hasText = !cell.text.isEmpty();
            // An extra part that is present but blank is written as none, which is what the reader
            // requires.
            const bool hasExtra = cell.x && !cell.x->isBlank();
            w.u8(uint8_t((hasText ? 1 : 0) | (hasExtra ? 2 : 0)));
            if (hasText) w.str(cell.text);
            if (!hasExtra) continue;
            const CellExtra &x = *cell.x;
            // Matched by address, not content, so only cells that really share one record are
            // repeated; equal but separate records are each encoded in full.
            const auto found = std::find_if(written.begin(), written.end(), [&](const Written &e) { return e.record == &x; });
            if (found != written.end()) {
                // The exact bytes written before, so the reader's byte comparison finds them and
                // the cells share one record again.
                w.out.append(found->bytes);
                continue;
            }
            const qsizetype start = w.out.size();
            w.variant(x.data);
            w.u8(uint8_t((x.hasBack ? 1 : 0) | (x.hasFore ? 2 : 0) | (x.hasFont ? 4 : 0)));
            if (x.hasBack) w.i32(x.back);
            if (x.hasFore) w.i32(x.fore);
            if (x.hasFont) w.font(x.font);
            w.i32(x.alignment);
            for (const BorderEdge *e : {&x.borders.left, &x.borders.top, &x.borders.right, &x.borders.bottom}) w.edge(*e);
            // `start` is still valid because the buffer is only passed on between rows, never
            // inside one.
            written[nextWritten] = {&x, w.out.sliced(start)};
            nextWritten = (nextWritten + 1) % written.size();
        }
        // A piece leaves only at row ends, so a grid of any size is handed over in bounded pieces.
        w.pass();
    }
    w.finish();
}

// The in-memory form: every piece the writer hands over is gathered into one array.
QByteArray GridFile::write(const GridModel &model)
{
    QByteArray bytes;
    write(model, [&](const char *p, qsizetype n) { bytes.append(p, n); });
    return bytes;
}

void GridFile::read(GridModel &model, const QByteArray &bytes)
{
    // Twenty bytes is the least a file can hold: magic, version, end mark and checksum.
    if (bytes.size() < 8 + 4 + 8 || std::memcmp(bytes.constData(), kMagic, 8) != 0)
        bad(QStringLiteral("不是网格文件"));
    const qsizetype body = bytes.size() - 4;
    {
        const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData() + body);
        const uint32_t stored = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (stored != crcOf(bytes.constData(), body)) bad(QStringLiteral("校验和不符，文件已损坏"));
    }
    // The checksum is verified over all the bytes before anything is parsed, so a damaged file is
    // refused as one fault, not as whatever its first bad field would report.
    Reader in(bytes, body - 4);
    if (std::memcmp(bytes.constData() + body - 4, kEnd, 4) != 0) bad(QStringLiteral("缺少结束标志"));
    // Steps over the magic already compared above, so the position and the remaining count start
    // in step.
    for (int i = 0; i < 8; ++i) in.u8();
    const uint32_t version = in.u32();
    auto nd = std::make_unique<GridData>();
    // Each version has its reader; a new version adds one and keeps the old.
    switch (version) {
    case 1: readVersion1(in, *nd); break;
    default: bad(QStringLiteral("不支持的版本 %1").arg(version));
    }
    // Every byte before the end mark must belong to the grid, so trailing data is refused rather
    // than ignored.
    if (in.left() != 0) bad(QStringLiteral("结束标志前有多余的数据"));

    // Only a complete parse reaches the model.
    nd->measurer = model.d_->measurer;
    // The measurer and the drawing switch belong to the model, not the file, so they carry over.
    // With drawing off, the reset is held as pending instead of sent.
    nd->redraw = model.d_->redraw;
    nd->pending = model.d_->redraw == 0;
    // The old storage moves into `nd` and is freed at the end of the function, after the model
    // already holds the new one.
    std::swap(model.d_, nd);
    // Emitted only when drawing is on; with it off, the pending flag set above stands in for it.
    if (model.d_->redraw != 0) emit model.modelReset();
}

// ---- GridModel's file members ----

QByteArray GridModel::saveGridData() const { return GridFile::write(*this); }

// Throws on any fault, leaving the model as it was.
void GridModel::loadGridData(const QByteArray &bytes) { GridFile::read(*this, bytes); }

namespace {
// Paths registered by live ScratchGridFile objects on this thread; SaveGrid writes those through
// its own temporary file instead of QSaveFile.
thread_local std::vector<QString> t_scratchFiles;

bool isScratchFile(const QString &path)
{
    return std::find(t_scratchFiles.begin(), t_scratchFiles.end(), path) != t_scratchFiles.end();
}
}  // namespace

// Each instance adds its path once. Two instances for one path add it twice, and it stays
// registered until both are gone.
ScratchGridFile::ScratchGridFile(const QString &path) : path_(path) { t_scratchFiles.push_back(path); }

ScratchGridFile::~ScratchGridFile()
{
    // Removes one occurrence only, so other live instances for the same path keep it registered.
    const auto it = std::find(t_scratchFiles.begin(), t_scratchFiles.end(), path_);
    if (it != t_scratchFiles.end()) t_scratchFiles.erase(it);
}

void GridModel::SaveGrid(const QString &path, int what, long long maxFileBytes) const
{
    // Only 0 is accepted for `what`; any other value raises error 380 before anything is written.
    if (what != 0) throw vb::Error(380, QStringLiteral("属性值无效"));
    // Written beside the old file and renamed over it, so a crash, or a grid
    // the reader would refuse, leaves the old file whole.
    auto unwritten = [&] { return vb::Error(vb::err::PathFileAccess, QStringLiteral("无法写入网格文件 %1").arg(path)); };
    if (isScratchFile(path)) {
        QString temp;
        QFile f;
        for (int attempt = 0; !f.isOpen(); ++attempt) {
            // A 64-bit random number as sixteen hex digits beside the target, e.g.
            // "grid.dat.00ab…ff.tmp". NewOnly refuses a name that already exists.
            temp = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            f.setFileName(temp);
            // A name already taken is retried with a new random one; a failure for any other
            // reason (the file does not exist after it), or more than seventeen attempts, throws.
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && (attempt > 16 || !f.exists())) throw unwritten();
        }
        try {
            GridFile::write(
                *this,
                [&](const char *p, qsizetype n) {
                    if (f.write(p, n) != n) throw unwritten();
                },
                maxFileBytes);
            if (!f.flush()) throw unwritten();
            f.close();
            // The rename comes only after every byte has been written and flushed, so the target
            // is replaced only by a complete file.
            if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) throw unwritten();
        } catch (...) {
            // Any throw from the writer, the sink or the rename removes the temporary file before
            // the error goes on.
            f.close();
            QFile::remove(temp);
            throw;
        }
        return;
    }
    // QSaveFile writes to a file of its own and replaces `path` only on commit; a throw before the
    // commit leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw unwritten();
    GridFile::write(
        *this,
        [&](const char *p, qsizetype n) {
            if (f.write(p, n) != n) throw unwritten();
        },
        maxFileBytes);
    if (!f.commit()) throw unwritten();
}

void GridModel::LoadGrid(const QString &path, int what, long long maxFileBytes)
{
    if (what != 0) throw vb::Error(380, QStringLiteral("属性值无效"));
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("找不到网格文件 %1").arg(path));
    // The reader bounds everything by the file's length; a file larger than
    // any grid the format allows is refused before it is read.
    if (f.size() > maxFileBytes) throw vb::Error(321, QStringLiteral("网格文件格式无效：文件过大"));
    const QByteArray bytes = f.readAll();
    // All parsing and checking happens there; a fault leaves the model's old grid in place.
    loadGridData(bytes);
}

}  // namespace grid
