/*
 * Builds the accounts connection strings from the folder settings, ends the waiting window's
 * process, and reads registry values as text. Binary registry data become a decimal number: the
 * bytes are first turned into a hexadecimal digit string, and that string is then converted
 * through base-billion limbs, so data of any length fit.
 */
#include "account_services/services/ModPub.h"

#include "platform/jet/AccountsConnection.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"
#include "platform/win32/DeploymentSettings.h"
#include "platform/win32/Processes.h"

#include <vector>

namespace ModPub {

namespace {

// The buffer the value is read into; longer data do not fit.
constexpr qsizetype kValueBuffer = 1024;

// Decimal text of a hexadecimal digit string of any length.
QString hexToDecimal(const QString &hex)
{
    // Little-endian limbs of nine decimal digits each.
    std::vector<uint32_t> limbs{0};
    // Each hex digit multiplies the whole number by 16 and adds the digit, limb by limb from the
    // lowest, with the carry moving up; a carry left past the top limb starts a new limb. Example:
    // "21" gives 2, then 2*16+1 = 33.
    for (QChar c : hex) {
        uint32_t carry = static_cast<uint32_t>(QString(c).toUInt(nullptr, 16));
        for (uint32_t &limb : limbs) {
            const uint64_t v = static_cast<uint64_t>(limb) * 16 + carry;
            limb = static_cast<uint32_t>(v % 1000000000u);
            carry = static_cast<uint32_t>(v / 1000000000u);
        }
        if (carry)
            limbs.push_back(carry);
    }
    // The top limb is written without padding and each lower limb as exactly nine digits, so
    // 1000000005 (limbs 5 and 1) comes out as "1" followed by "000000005".
    QString out = QString::number(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it)
        out += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    return out;
}

QString binaryText(const QByteArray &data)
{
    if (data.isEmpty())
        return QStringLiteral("");
    QString hex;
    // Walks the bytes from last to first, each as one or two uppercase digits with no leading
    // zero: bytes 01 02 give "21", read as hexadecimal 0x21, which is 33.
    for (qsizetype i = data.size() - 1; i >= 0; --i)
        hex += QString::number(static_cast<unsigned char>(data.at(i)), 16).toUpper();
    return hexToDecimal(hex);
}

}  // namespace

QString BuildConnString(const QString &programFolder, const QString &dataSource)
{
    return jet::AccountsConnectionString(programFolder, dataSource);
}

QString GetConnString(const QString &file)
{
    return BuildConnString(FrontWay(), BackWay() + file);
}

QString GetConnStringForPath(const QString &fullPath)
{
    return BuildConnString(FrontWay(), fullPath);
}

bool EndProcess(int32_t pid)
{
    // 0 stands for no waiting window, so the platform is not asked at all.
    if (pid == 0)
        return false;
    return win32::endChildProcess(pid);
}

QString GetKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef, const QString &Default)
{
    registry::Key key;
    // A key that cannot be opened for reading, a missing value, or data over the buffer size give
    // the caller's default, not the empty text.
    if (!registry::Key::open(KeyRoot, KeyName, registry::Access::Read, key))
        return Default;
    registry::Value value;
    if (!key.queryValue(SubKeyRef, value) || value.data.size() > kValueBuffer)
        return Default;
    QByteArray data = value.data;
    // Only the bytes before the first zero byte count, which drops a stored terminator and
    // anything after it.
    if (const qsizetype zero = data.indexOf('\0'); zero >= 0)
        data.truncate(zero);
    switch (value.type) {
    case registry::REG_SZ:
    case registry::REG_EXPAND_SZ:
        // Text is decoded from the GBK code page, and REG_EXPAND_SZ is returned unexpanded,
        // exactly like REG_SZ.
        return data.isEmpty() ? QStringLiteral("") : text::fromGbk(data);
    case registry::REG_BINARY:
        return binaryText(data);
    default:
        return QStringLiteral("");
    }
}

}  // namespace ModPub
