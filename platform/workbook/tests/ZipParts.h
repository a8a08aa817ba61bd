#pragma once
// Zip packages built and taken apart in memory, so tests can hand the reader
// workbooks of their own making: minimal ones, ones another program's habits
// would write, and damaged or hostile ones.
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace wbtest {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// A zip of the parts in order; stored (not compressed) when asked.
QByteArray zipOf(const Parts &parts, bool stored = false);
// The parts of a zip in order (empty when it is no zip).
Parts partsOf(const QByteArray &zip);

// The parts of a small workbook whose first worksheet is `sheetXml` (the
// inside of <worksheet>); styles and shared strings when given (the inside of
// <styleSheet> and the list of <si> elements).
Parts workbookParts(const QByteArray &sheetXml, const QByteArray &stylesXml = QByteArray(),
                    const QByteArray &sharedStrings = QByteArray());
// Makes piece `index` of a sheet (0, 1, ... in order; again from 0 when the
// zip reads the part again) into `out`, which comes empty; false when there
// is no such piece.
using PieceMaker = std::function<bool(qint64 index, QByteArray &out)>;
// Writes to `path` a workbook whose first worksheet's <sheetData> holds the
// pieces `piece` makes, one after another, deflated at `level`. The sheet part
// is made as the zip packs it, never held whole. Returns the part's size, -1
// when the file cannot be written.
qint64 writeStreamedSheetWorkbook(const QString &path, const PieceMaker &piece, int level = 9);
// Writes to `path` a workbook whose first worksheet lists `rows` rows of
// `cellsPerRow` empty cells ("<c/>", no position, no style), one blank
// after about every `blankEvery`-th cell at places drawn from a fixed seed
// (the blanks cost the packing what it otherwise squeezes to nothing, so a
// part of 256 MiB stays under a chosen compression ratio). The sheet part is
// made as the zip packs it, never held whole. Returns the part's size, -1
// when the file cannot be written.
qint64 writeEmptyCellWorkbook(const QString &path, int rows, int cellsPerRow, int blankEvery);
// A workbook whose parts read as small ones (the workbook, the styles, a
// comments part of the sheet) are filled, each as chosen, to at most
// `partBytes` with empty elements: "<a/>x" again and again, a digit in place
// of the "x" after about every 64th element at places drawn from a fixed seed,
// so that deflate packs a filled part some 130 : 1 rather than a thousand.
// Its sheet lists `rows` rows of `cellsPerRow` cells ("<c t="s">", no
// position), each naming a shared string of its own: the texts "0", "1", ...
// in order. The comments part, when there is one, gives A1 the comment "注".
struct BulkyParts {
    qsizetype partBytes = 0;
    bool workbook = false, styles = false, comments = false;
    int rows = 1, cellsPerRow = 1;
};
Parts bulkyPartsWorkbook(const BulkyParts &what);
// Workbooks whose first worksheet declares the prefix q for a namespace of
// `uriBytes` bytes on its root and then uses it: `rows` rows each with one
// q-prefixed attribute, `skippedTags` elements of that namespace (which the
// reader skips) with `attributesPerTag` q-prefixed attributes each. A
// reader that writes the namespace out for every prefixed name pays its
// length again for each attribute. Stored, not packed.
struct PrefixedNames {
    const char *name;
    qsizetype uriBytes = 0;
    int rows = 0, skippedTags = 0, attributesPerTag = 1;
};
QByteArray prefixedNamesWorkbook(const PrefixedNames &what);
// The cases every reader of workbooks is tried with: a 64 KiB namespace and
// 40,000 rows; a namespace just under 4 MiB and 4,000 skipped tags; a 64
// KiB namespace and one skipped tag of 20,000 attributes; each also with a
// namespace of `boundBytes`, the longest a reader takes.
std::vector<PrefixedNames> prefixedNamesCases(qsizetype boundBytes);
// Sheets that vary what no bound of a single feature counts, only the memory
// their parse holds: 64 MiB of element names never repeated, 64 MiB of rows
// each with an attribute name never repeated, and sixty nested elements each
// declaring a prefix of its own of nearly 4 MiB (mostly one letter, another
// at places drawn from a fixed seed, so that deflate packs a prefix about 100
// : 1).
struct HostileNames {
    const char *name;
    PieceMaker piece;
};
std::vector<HostileNames> hostileNamesCases();
// `count` prefixes that the standard library's string hash puts in one
// bucket of an unordered map holding as many, or `count` ordinary ones (p0,
// p1, ...); and a sheet of `bytes` that declares them on one element,
// binding them to another namespace, and names them in turn on empty
// elements inside it: a reader that keeps prefixes in such a map walks the
// whole bucket for each name.
std::vector<QByteArray> prefixesOfOneBucket(int count);
std::vector<QByteArray> ordinaryPrefixes(int count);
PieceMaker prefixedElements(const std::vector<QByteArray> &prefixes, qint64 bytes);
// The highest ratio of unpacked to packed size among the parts of a zip
// larger than `above` bytes unpacked (0 when there is none).
double highestRatio(const QByteArray &zip, quint64 above);
// Replaces (or adds) one part.
void setPart(Parts &parts, const QString &name, const QByteArray &bytes);

}  // namespace wbtest
