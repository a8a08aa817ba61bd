/*
 * Builds and takes apart the zip packages the workbook tests read: a list of named parts becomes
 * an archive in memory and back, and workbookParts wraps given sheet, style and shared-string
 * bodies in the few parts a minimal workbook needs. Large or hostile parts come from a PieceMaker,
 * called with index 0, 1, 2 and so on to append each piece until it returns false; libzip pulls
 * those pieces through a function source while it deflates, so the test holds only one piece at a
 * time. Each maker resets its state at index 0, because the source starts again from the head
 * whenever libzip opens it. Seeded generators make every run yield the same bytes.
 */
#include "ZipParts.h"
#include <zip.h>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace wbtest {

QByteArray zipOf(const Parts &parts, bool stored)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Keeping the source lets it outlive zip_close, which frees the archive's own reference; it is
    // then reopened below to read back the written bytes.
    zip_source_keep(out);
    zip_t *za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : parts) {
        // libzip reads the data when the archive is closed; it frees the copy.
        void *copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *s = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        // With ZIP_FL_OVERWRITE, a name that appears twice in parts replaces the earlier entry
        // instead of failing.
        const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // Level 9 applies only to deflate; stored parts are written as they are.
        zip_set_file_compression(za, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    zip_close(za);
    QByteArray result;
    if (zip_source_open(out) == 0) {
        zip_source_seek(out, 0, SEEK_END);
        result.resize(qsizetype(zip_source_tell(out)));
        zip_source_seek(out, 0, SEEK_SET);
        zip_source_read(out, result.data(), zip_uint64_t(result.size()));
        zip_source_close(out);
    }
    zip_source_free(out);
    zip_error_fini(&error);
    return result;
}

Parts partsOf(const QByteArray &zipBytes)
{
    Parts parts;
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the archive reads zipBytes in place, which lives until zip_discard below.
    zip_source_t *src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    // An archive that cannot be opened yields an empty list instead of failing.
    if (!za) {
        if (src) zip_source_free(src);
        zip_error_fini(&error);
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the entry's stated size and zero-filled, so an entry that
        // cannot be opened still appears, holding that many zero bytes.
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        parts.push_back({QString::fromUtf8(st.name), data});
    }
    // zip_discard closes the read-only archive without writing anything.
    zip_discard(za);
    zip_error_fini(&error);
    return parts;
}

namespace {

// The sheet part of writeStreamedSheetWorkbook, made piece by piece as
// libzip reads.
struct StreamedSheet {
    QByteArray head, tail;
    // The maker is borrowed; writeStreamedSheetWorkbook keeps it alive until zip_close has read
    // everything.
    const PieceMaker *piece = nullptr;
    // Made so far: the piece in hand and what of it is still to be read.
    qint64 index = -1;
    bool ended = false;
    QByteArray pending;
    qsizetype at = 0;
    // Bytes handed to libzip since the last open, i.e. the uncompressed size of the sheet part
    // once the archive is closed.
    qint64 total = 0;

    void restart()
    {
        // Index -1 makes the first refill ask for piece 0, after the head has been read.
        index = -1;
        ended = false;
        pending = head;
        at = 0;
        total = 0;
    }
    // Replaces pending with the next piece, or with the tail once the maker returns false; it
    // returns false only when the tail has already been handed out.
    bool refill()
    {
        if (ended) return false;
        at = 0;
        pending.clear();
        if (!(*piece)(++index, pending)) {
            pending = tail;
            ended = true;
        }
        return true;
    }
    // Fills out completely unless the input ends first, so a short count means the end and 0 means
    // it has already been reached. A piece that comes back empty only triggers another refill.
    zip_int64_t read(char *out, zip_uint64_t room)
    {
        zip_uint64_t done = 0;
        while (done < room) {
            if (at == pending.size() && !refill()) break;
            const zip_uint64_t n = std::min<zip_uint64_t>(room - done, zip_uint64_t(pending.size() - at));
            std::memcpy(out + done, pending.constData() + at, n);
            at += qsizetype(n);
            done += n;
        }
        total += qint64(done);
        return zip_int64_t(done);
    }
};

zip_int64_t streamedSheetSource(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<StreamedSheet *>(state);
    switch (cmd) {
    // Each open starts over from the head and resets total, so a second pass by libzip calls the
    // maker again from index 0 and the count covers one pass.
    case ZIP_SOURCE_OPEN: s->restart(); return 0;
    case ZIP_SOURCE_READ: return s->read(static_cast<char *>(data), len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        // The stat says nothing about the size, so libzip reads until a read returns 0.
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    // Libzip expects two ints (its error code and the system error) for this command.
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Only these commands are offered, so libzip treats the source as readable once through
        // and never seeks.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

}  // namespace

qint64 writeStreamedSheetWorkbook(const QString &path, const PieceMaker &piece, int level)
{
    // The sheet starts with an empty <sheetData/>, which is split into a head and a tail so the
    // pieces can go between them.
    Parts parts = workbookParts("<sheetData/>");
    StreamedSheet sheet;
    sheet.piece = &piece;
    for (auto &[name, bytes] : parts)
        if (name == QLatin1String("xl/worksheets/sheet1.xml")) {
            const qsizetype split = bytes.indexOf("<sheetData/>");
            sheet.head = bytes.left(split) + "<sheetData>";
            // 12 is the length of "<sheetData/>", so the tail starts right after it.
            sheet.tail = "</sheetData>" + bytes.mid(split + 12);
        }
    int error = 0;
    zip_t *za = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return -1;
    for (const auto &[name, bytes] : parts) {
        zip_source_t *s;
        if (name == QLatin1String("xl/worksheets/sheet1.xml")) {
            s = zip_source_function(za, streamedSheetSource, &sheet);
        } else {
            void *copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
            std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
            s = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        }
        const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    }
    // On failure the archive is discarded and -1 is returned; on success the result is the
    // uncompressed size of the sheet part.
    if (zip_close(za) != 0) {
        zip_discard(za);
        return -1;
    }
    return sheet.total;
}

qint64 writeEmptyCellWorkbook(const QString &path, int rows, int cellsPerRow, int blankEvery)
{
    quint32 seed = 0;
    // A blankEvery below 1 becomes 1, which puts a blank after every cell.
    const quint32 every = quint32(std::max(blankEvery, 1));
    const PieceMaker row = [&](qint64 index, QByteArray &out) {
        // The seed is reset at index 0 so that a reopened source yields the same rows again.
        if (index == 0) seed = 20261215u;
        if (index >= rows) return false;
        // Each cell takes at most 5 bytes ("<c/>" plus a blank), and "<row>" plus "</row>" fit in
        // the 16 extra.
        out.reserve(qsizetype(cellsPerRow) * 5 + 16);
        out += "<row>";
        for (int c = 0; c < cellsPerRow; ++c) {
            out += "<c/>";
            seed = seed * 1664525u + 1013904223u;
            // A blank is text between cells; its odds are one in `every`, taken from the
            // generator's higher bits.
            if ((seed >> 8) % every == 0) out += ' ';
        }
        out += "</row>";
        return true;
    };
    return writeStreamedSheetWorkbook(path, row);
}

namespace {

// `head`, then "<a/>x" elements as bulkyPartsWorkbook describes them, then
// `tail`, at most `bytes` in all.
QByteArray filledPart(const QByteArray &head, const QByteArray &tail, qsizetype bytes)
{
    QByteArray part;
    part.reserve(bytes);
    part += head;
    quint32 seed = 20260115u;
    // Each element takes 5 bytes. For example, with a 10-byte head, a 5-byte tail and bytes 30,
    // three elements fit (10, 15, 20, then 25 + 5 + 5 = 35 > 30), so the result is exactly 30. A
    // head and tail longer than bytes are still joined whole.
    while (part.size() + 5 + tail.size() <= bytes) {
        part += "<a/>";
        seed = seed * 1664525u + 1013904223u;
        // About one element in 64 is followed by a digit instead of an 'x', so the filler is not a
        // single repeated pattern.
        part += (seed >> 8) % 64u == 0 ? char('0' + (seed >> 16) % 10u) : 'x';
    }
    part += tail;
    return part;
}

}  // namespace

Parts bulkyPartsWorkbook(const BulkyParts &what)
{
    const QByteArray mainNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QByteArray sheet = "<sheetData>", strings;
    qint64 n = 0;
    for (int r = 0; r < what.rows; ++r) {
        sheet += "<row>";
        for (int c = 0; c < what.cellsPerRow; ++c, ++n) {
            const QByteArray index = QByteArray::number(n);
            // Cell n points at shared string n, and that string's text is n, so each value can be
            // checked against its position.
            sheet += "<c t=\"s\"><v>" + index + "</v></c>";
            strings += "<si><t>" + index + "</t></si>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData>";
    // An empty but non-null styles body makes workbookParts add a styles part, and its
    // relationship, which is replaced below; a null one leaves both out.
    Parts parts = workbookParts(sheet, what.styles ? QByteArray("") : QByteArray(), strings);
    // The bodies are already copied into the parts, so they are released before the filled parts
    // are made.
    sheet.clear();
    strings.clear();
    for (auto &[name, bytes] : parts) {
        if (what.workbook && name == QLatin1String("xl/workbook.xml")) {
            const qsizetype end = bytes.lastIndexOf("</workbook>");
            // The filler goes just before the closing </workbook>, so the sheets list and its
            // relationship stay intact.
            bytes = filledPart(bytes.left(end), bytes.mid(end), what.partBytes);
        } else if (what.styles && name == QLatin1String("xl/styles.xml")) {
            bytes = filledPart("<?xml version=\"1.0\"?><styleSheet " + mainNs + ">", "</styleSheet>", what.partBytes);
        }
    }
    if (what.comments) {
        parts.push_back({QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
                         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                         "comments\" Target=\"../comments1.xml\"/></Relationships>"});
        parts.push_back({QStringLiteral("xl/comments1.xml"),
                         filledPart("<?xml version=\"1.0\"?><comments " + mainNs + "><commentList>"
                                    "<comment ref=\"A1\"><text><t>注</t></text></comment>",
                                    "</commentList></comments>", what.partBytes)});
    }
    return parts;
}

double highestRatio(const QByteArray &zipBytes, quint64 above)
{
    double highest = 0;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    if (!za && src) zip_source_free(src);
    for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        // Only entries larger than `above` count; a compressed size of 0 is taken as 1 to avoid
        // dividing by zero. No such entry, or an archive that cannot be opened, gives 0.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && st.size > above)
            highest = std::max(highest, double(st.size) / double(std::max<zip_uint64_t>(st.comp_size, 1)));
    }
    if (za) zip_discard(za);
    zip_error_fini(&error);
    return highest;
}

// Replaces the body of the first part with that name, or appends a new part when there is none.
void setPart(Parts &parts, const QString &name, const QByteArray &bytes)
{
    for (auto &[n, b] : parts)
        if (n == name) {
            b = bytes;
            return;
        }
    parts.push_back({name, bytes});
}

Parts workbookParts(const QByteArray &sheetXml, const QByteArray &stylesXml, const QByteArray &sharedStrings)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray wbRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // A null styles or shared-strings body leaves out both the part and its relationship; an empty
    // one gives the part with an empty body.
    if (!stylesXml.isNull())
        wbRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
    if (!sharedStrings.isNull())
        wbRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    wbRels += "</Relationships>";
    Parts parts{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook " + ns + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<?xml version=\"1.0\"?><worksheet " + ns + ">" + sheetXml + "</worksheet>"},
    };
    if (!stylesXml.isNull())
        parts.push_back({QStringLiteral("xl/styles.xml"), "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + stylesXml + "</styleSheet>"});
    if (!sharedStrings.isNull())
        parts.push_back({QStringLiteral("xl/sharedStrings.xml"), "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
    return parts;
}

QByteArray prefixedNamesWorkbook(const PrefixedNames &what)
{
    // A name of letters drawn from a fixed seed, so it is no run of one byte.
    QByteArray uri = "urn:";
    quint32 seed = 20261215u;
    // The URI is exactly uriBytes long, or 4 bytes ("urn:") when uriBytes is smaller.
    while (uri.size() < what.uriBytes) {
        seed = seed * 1103515245u + 12345u;
        uri += char('a' + (seed >> 16) % 26);
    }
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:q=\"" + uri + "\"><sheetData>";
    // Each row is an element of the main namespace carrying one attribute with the q prefix, so
    // the long URI is declared once and then named by every row.
    for (int i = 0; i < what.rows; ++i) sheet += "<row q:x=\"1\"/>";
    for (int i = 0; i < what.skippedTags; ++i) {
        // These elements are themselves in the q namespace, each with attributesPerTag attributes
        // under that prefix.
        sheet += "<q:s";
        for (int k = 0; k < what.attributesPerTag; ++k) sheet += " q:a" + QByteArray::number(k) + "=\"1\"";
        sheet += "/>";
    }
    sheet += "</sheetData></worksheet>";
    Parts parts = workbookParts("");
    setPart(parts, QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    // The archive is stored, not deflated.
    return zipOf(parts, true);
}

std::vector<PrefixedNames> prefixedNamesCases(qsizetype boundBytes)
{
    // 200 bytes under 4 MiB keeps the declaring tag, URI and all, below kMaxToken.
    const qsizetype justUnder4MiB = (qsizetype(4) << 20) - 200;
    return {
        {"uri-64k-40000-rows", 64 << 10, 40000, 0, 0},
        {"uri-4m-4000-skipped-tags", justUnder4MiB, 0, 4000, 1},
        {"uri-64k-20000-attributes", 64 << 10, 0, 1, 20000},
        {"uri-at-bound-40000-rows", boundBytes, 40000, 0, 0},
        {"uri-at-bound-4000-skipped-tags", boundBytes, 0, 4000, 1},
        {"uri-at-bound-20000-attributes", boundBytes, 0, 1, 20000},
    };
}

std::vector<HostileNames> hostileNamesCases()
{
    constexpr qint64 names = qint64(64) << 20;
    // Names made in order, 4,096 a piece, until `names` bytes are made.
    auto neverRepeated = [](QByteArray before, QByteArray after) -> PieceMaker {
        // The count is shared by every copy of the maker, and it is reset at index 0 so that a
        // reopened source stops at the same point.
        auto made = std::make_shared<qint64>(0);
        return [=](qint64 index, QByteArray &out) {
            if (index == 0) *made = 0;
            if (*made >= names) return false;
            // Piece k holds names k*4096 to k*4096+4095, so no name repeats. With "<e" and "/>",
            // piece 0 starts "<e0/><e1/>".
            for (qint64 n = index * 4096; n < (index + 1) * 4096; ++n) out += before + QByteArray::number(n) + after;
            *made += out.size();
            return true;
        };
    };
    constexpr int levels = 60;
    const PieceMaker nestedPrefixes = [](qint64 index, QByteArray &out) {
        // Pieces 0 to 59 each open one <x>, piece 60 closes all sixty, and every later index ends
        // the input.
        if (index > levels) return false;
        if (index == levels) {
            for (int i = 0; i < levels; ++i) out += "</x>";
            return true;
        }
        // The whole tag stays under the token bound of 4 MiB.
        const qsizetype prefix = (qsizetype(4) << 20) - 64;
        // The prefix declared by piece k is "p" followed by k and then some 4 MiB of letters, so
        // every piece declares a distinct prefix, far longer than kMaxNamespaceUri.
        out = "<x xmlns:p" + QByteArray::number(index);
        const qsizetype at = out.size();
        out += QByteArray(prefix, 'q');
        quint32 seed = 20261215u + quint32(index);
        for (qsizetype i = at + 64; i < out.size(); i += 64) {
            seed = seed * 1664525u + 1013904223u;
            // One letter is set at a random place in each 64-byte stretch, so the prefix is no run
            // of one byte.
            out[i - qsizetype((seed >> 8) % 64u)] = char('a' + (seed >> 16) % 26u);
        }
        out += "=\"urn:a\">";
        return true;
    };
    return {
        {"element-names-never-repeated", neverRepeated("<e", "/>")},
        {"attribute-names-never-repeated", neverRepeated("<row a", "=\"1\"/>")},
        {"sixty-nested-4mib-prefixes", nestedPrefixes},
    };
}

std::vector<QByteArray> prefixesOfOneBucket(int count)
{
    // The table size a map of that many prefixes has, whatever the names.
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < count; ++i) table.emplace("p" + std::to_string(i), i);
    // The bucket count a table of `count` entries ends up with in this library; the names are then
    // searched against that table size.
    const size_t buckets = table.bucket_count();
    const std::hash<std::string> hash;
    std::vector<QByteArray> found;
    size_t bucket = 0;
    // Names "p" plus n in base 36 are tried in order, keeping those whose std::hash falls in the
    // bucket of the first name tried ("p0"). A count of 0 or less returns no names at once.
    for (quint64 n = 0; int(found.size()) < count; ++n) {
        const std::string name = "p" + QByteArray::number(n, 36).toStdString();
        const size_t b = hash(name) % buckets;
        if (found.empty()) bucket = b;
        if (b == bucket) found.push_back(QByteArray::fromStdString(name));
    }
    return found;
}

std::vector<QByteArray> ordinaryPrefixes(int count)
{
    std::vector<QByteArray> names;
    for (int i = 0; i < count; ++i) names.push_back("p" + QByteArray::number(i));
    return names;
}

PieceMaker prefixedElements(const std::vector<QByteArray> &prefixes, qint64 bytes)
{
    auto made = std::make_shared<qint64>(0);
    return [=](qint64 index, QByteArray &out) {
        // Piece 0 opens <g> and declares every prefix, all bound to "urn:o"; the count of bytes
        // made starts after this tag.
        if (index == 0) {
            *made = 0;
            out += "<g";
            for (const QByteArray &p : prefixes) out += " xmlns:" + p + "=\"urn:o\"";
            out += ">";
            return true;
        }
        // Once the count reaches bytes, the next piece closes </g> and pushes the count past
        // bytes, so the piece after that ends the input. With bytes 0, piece 1 already closes.
        if (*made > bytes) return false;
        if (*made == bytes) {
            out += "</g>";
            *made += 1;
            return true;
        }
        // Each piece gives each prefix one empty element in turn, stopping early once the count
        // plus this piece reaches bytes.
        for (size_t i = 0; i < prefixes.size() && *made + out.size() < bytes; ++i) out += "<" + prefixes[i] + ":x/>";
        *made += out.size();
        // The count is clamped to bytes, so the closing branch above runs exactly once.
        if (*made > bytes) *made = bytes;
        return true;
    };
}

}  // namespace wbtest
