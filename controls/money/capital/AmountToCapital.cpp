#include "controls/money/capital/AmountToCapital.h"
#include "platform/vb/Format.h"
#include "platform/vb/Variant.h"
#include <cstdint>

namespace money {

namespace {

const QString kDigits = QString::fromUtf16(CapitalDigits);
const QString kUnits = QString::fromUtf16(CapitalUnits);

}  // namespace

QString AmountToCapital(const vb::Currency &amount)
{
    // Negation raises 6 for the smallest value, which has no positive twin.
    const vb::Currency magnitude = amount.raw() < 0 ? -amount : amount;
    // "#.00" writes no digit before the point for amounts under 1 (".05").
    const QString t = vb::Format(vb::Variant(magnitude), QStringLiteral("#.00"));
    const int n = int(t.size()) - 1;
    const QString s = t.left(n - 2) + t.right(2);
    const QString u = kUnits.right(n);

    QString r;
    int16_t i = 1;
    // True when the k digits after position i are all "0" (false when fewer
    // than k remain).
    const auto zerosAfter = [&](int k) { return i + k <= n && s.mid(i, k) == QString(k, u'0'); };
    // The longest run of zeros right after i, k digits at the most, all but
    // its last: the next place processed holds a zero.
    const auto skipZeros = [&](int k) {
        for (; k >= 2; --k)
            if (zerosAfter(k)) {
                i += int16_t(k - 1);
                return;
            }
    };
    const auto dropPairZero = [&](const char16_t *pair) {
        if (r.endsWith(QString::fromUtf16(pair)))
            r.remove(r.size() - 2, 1);
    };

    while (i != n + 1) {
        const QChar c = s.at(i - 1);
        const int d = n - i;
        if (c == u'0' && d != 2 && d != 6 && d != 10)
            r += u'零';
        else {
            r += kDigits.at(c.unicode() - u'0');
            r += u.at(i - 1);
        }

        switch (r.back().unicode()) {
        case u'亿':
            dropPairZero(u"零亿");
            if (zerosAfter(5)) {
                i += 4;
                skipZeros(4);
            }
            break;
        case u'万':
            dropPairZero(u"零万");
            skipZeros(4);
            break;
        case u'仟': skipZeros(3); break;
        case u'佰': skipZeros(2); break;
        case u'圆': dropPairZero(u"零圆"); break;
        case u'零':
            if (r.endsWith(QStringLiteral("零零")))
                r.chop(1);
            break;
        default: break;
        }
        ++i;
    }

    if (r.endsWith(u'零'))
        r.chop(1);
    if (r.endsWith(u'圆'))
        r += u'整';
    if (r.isEmpty())
        r = QStringLiteral("零圆整");
    return r;
}

}  // namespace money
