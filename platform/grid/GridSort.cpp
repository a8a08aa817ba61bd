// Row sorting of the grid.
//
// Texts compare by their code page 936 (GBK) bytes. Windows' string compare
// for PRC Chinese orders the common (GB2312 level-1) characters by pinyin,
// which is also their byte order in that code page, so the bytes give users
// the order they know; unlike the process locale's collation they give it on
// every machine. Rarer characters follow in code page order rather than by
// stroke, and characters outside the code page come last. "Without case"
// lower-cases the texts first. Numeric keys read a text that is a number as a
// whole (grouping commas included) by its value, any other text as Val does.
#include "platform/grid/GridData.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include "platform/vb/NumberText.h"
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <optional>

namespace grid {

namespace {

// Sort code of every UTF-16 unit: single bytes as they are, double bytes as
// lead * 256 + trail, units the code page lacks after all of those.
const std::vector<char32_t> &gbkCodes()
{
    static std::vector<char32_t> table;
    static std::once_flag once;
    std::call_once(once, [] {
        // One character at a time: a run of characters the code page lacks
        // makes one long conversion far slower than 63,488 short ones.
        table.resize(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            table[u] = 0x10000 + u;
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            const QChar ch{char16_t(u)};
            const QByteArray one = text::toGbk(QString(ch));
            if (one.size() == 2)
                table[u] = (char32_t(uchar(one.at(0))) << 8) | uchar(one.at(1));
            else if (one.size() == 1 && !(one.at(0) == '?' && ch != QLatin1Char('?')))  // "?": not in the code page
                table[u] = uchar(one.at(0));
        }
    });
    return table;
}

// The keys of one column, kept compact: numbers in one array, texts as runs
// of sort codes in one pool, so that comparing them stays in the cache.
struct ColumnKeys {
    std::vector<char> isNumber;
    std::vector<double> number;
    std::vector<char32_t> pool;
    std::vector<std::pair<uint32_t, uint32_t>> text;  // offset, length in the pool

    int compareText(size_t a, size_t b) const
    {
        const auto [oa, la] = text[a];
        const auto [ob, lb] = text[b];
        const char32_t *pa = pool.data() + oa, *pb = pool.data() + ob;
        const uint32_t n = std::min(la, lb);
        for (uint32_t i = 0; i < n; ++i)
            if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
        return la < lb ? -1 : (la > lb ? 1 : 0);
    }
    int compare(size_t a, size_t b, int code) const
    {
        auto cmpNum = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
        switch (code) {
        case SortGenericAscending:
        case SortGenericDescending:
            if (isNumber[a] && isNumber[b]) return cmpNum(number[a], number[b]);
            if (isNumber[a] != isNumber[b]) return isNumber[a] ? -1 : 1;
            return compareText(a, b);
        case SortNumericAscending:
        case SortNumericDescending:
            return cmpNum(number[a], number[b]);
        default:
            return compareText(a, b);
        }
    }
};

// The value of a number, none when it is past a double's range.
std::optional<double> sortValue(const vb::detail::Decimal &d)
{
    try {
        return vb::detail::toDouble(d);
    } catch (const vb::Error &) {
        return std::nullopt;
    }
}

bool descending(int code)
{
    return code == SortGenericDescending || code == SortNumericDescending || code == SortStringNoCaseDescending ||
           code == SortStringDescending;
}

void appendCodes(ColumnKeys &keys, const QString &text)
{
    const std::vector<char32_t> &codes = gbkCodes();
    keys.text.emplace_back(uint32_t(keys.pool.size()), uint32_t(text.size()));
    for (QChar ch : text) keys.pool.push_back(codes[ch.unicode()]);
}

}  // namespace

// Each key column is ranked on its own (equal keys share a rank), then the
// rows sort stably by their ranks, keys left to right.
void sortRows(GridData &d, int first, int last, const std::vector<std::pair<int, int>> &keys)
{
    const size_t n = size_t(last - first + 1);
    const size_t k = keys.size();
    std::vector<uint32_t> ranks(n * k);
    std::vector<size_t> order(n);
    for (size_t j = 0; j < k; ++j) {
        // Plain names, not a structured binding: the sort's comparison
        // captures the code, which some compilers refuse for a binding.
        const int col = keys[j].first;
        const int code = keys[j].second;
        ColumnKeys ck;
        ck.isNumber.resize(n);
        ck.number.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QString &text = d.rows[size_t(first) + i].cells[size_t(col)].text;
            switch (code) {
            case SortNumericAscending:
            case SortNumericDescending: {
                // A whole number with grouping ("1,234,567.89") by its value;
                // Val would stop at the first comma and read 1. A number past
                // a double's range sorts beyond all others by its sign.
                const std::optional<vb::detail::Decimal> whole =
                    text.isEmpty() ? std::nullopt : vb::detail::parseNumber(text);
                const vb::detail::Decimal dec = whole ? *whole : vb::detail::parseVal(text);
                ck.number[i] = sortValue(dec).value_or(dec.negative ? -HUGE_VAL : HUGE_VAL);
                break;
            }
            case SortGenericAscending:
            case SortGenericDescending: {
                // A number past a double's range is no number here (as for
                // IsNumeric), so it sorts as a text instead of failing the sort.
                const std::optional<vb::detail::Decimal> whole =
                    text.isEmpty() ? std::nullopt : vb::detail::parseNumber(text);
                const std::optional<double> value = whole ? sortValue(*whole) : std::nullopt;
                ck.isNumber[i] = value.has_value();
                ck.number[i] = value.value_or(0);
                appendCodes(ck, ck.isNumber[i] ? QString() : text.toLower());
                break;
            }
            case SortStringNoCaseAscending:
            case SortStringNoCaseDescending:
                appendCodes(ck, text.toLower());
                break;
            default:
                appendCodes(ck, text);
                break;
            }
        }
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ck.compare(a, b, code) < 0; });
        uint32_t rank = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && ck.compare(order[i - 1], order[i], code) != 0) ++rank;
            ranks[order[i] * k + j] = descending(code) ? UINT32_MAX - rank : rank;
        }
    }
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const uint32_t *ra = ranks.data() + a * k, *rb = ranks.data() + b * k;
        for (size_t j = 0; j < k; ++j)
            if (ra[j] != rb[j]) return ra[j] < rb[j];
        return false;
    });
    std::vector<RowRec> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(d.rows[size_t(first) + i]));
    std::move(sorted.begin(), sorted.end(), d.rows.begin() + first);
}

}  // namespace grid
