/*
 * Creates and checks the workgroup file. writeWorkgroupFile checks the user name, draws a random
 * salt, derives a PBKDF2 hash and replaces the file in one step through QSaveFile. checkLogin
 * reads at most 1 MiB of the file and builds a process-keyed HMAC of the content, user and
 * password. If that key is already in the set guarded by g_cacheLock, it returns at once.
 * Otherwise it parses the records, hashes against the first record whose name matches without
 * case, and adds the key on success. g_hashes counts the derivations, and passwordHashCount
 * reports it.
 */
#include "platform/jet/Workgroup.h"

#include "platform/jet/JetError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <atomic>
#include <openssl/evp.h>

namespace jet {

namespace {

// Used only when writing. checkLogin takes the count stored in each record and accepts 1 to
// 10,000,000, so a file written with another count still checks.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
// A record whose hash field does not decode to exactly 32 bytes makes the whole file
// BadWorkgroupFile.
constexpr int kHashBytes = 32;
const QByteArray kHeader = QByteArrayLiteral("QEB-WORKGROUP 1");
const QByteArray kKdf = QByteArrayLiteral("pbkdf2-sha256");

// PBKDF2-HMAC-SHA256 with one block of output (32 bytes), by the crypto
// library: its hash is many times faster than a loop over Qt's portable one,
// so every process that logs in pays milliseconds, not tens of them, for the
// same 20,000 rounds.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The output length equals the SHA-256 digest size, so PBKDF2 computes a single block.
    QByteArray out(kHashBytes, '\0');
    // The call returns 1 on success. Any other result raises an error, so a zero-filled buffer is
    // never compared as if it were a hash.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data())) != 1)
        raise(err::InvalidArgument, QStringLiteral("工作组口令无法校验"));
    return out;
}

// Every byte difference is ORed together instead of returning at the first mismatch, so the time
// depends only on length. checkLogin compares two 32-byte values, so the size branch does not
// decide there.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Logins already checked in this process, so that opening many connections
// does not pay the deliberate cost of the hash each time. A key is an HMAC,
// under a secret made for this process, of the file's content, the user and
// the password: it holds neither the password nor a plain digest of it.
QMutex g_cacheLock;
// Keys are only added, one for each distinct successful login.
QSet<QByteArray> g_goodLogins;
// Atomic because checkLogin increments it outside g_cacheLock.
std::atomic<long long> g_hashes{0};

const QByteArray &processSecret()
{
    // A function-local static is initialised once even under concurrent first calls, so every key
    // made in this process uses the same secret.
    static const QByteArray secret = [] {
        QByteArray bytes(32, '\0');
        for (auto &c : bytes) c = char(QRandomGenerator::system()->generate() & 0xff);
        return bytes;
    }();
    return secret;
}

QByteArray cacheKey(const QByteArray &content, const QString &user, const QString &password)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, processSecret());
    // The content digest goes into the key, so changing any byte of the file changes the key, even
    // when size and modification time stay the same.
    mac.addData(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    // Lowercasing makes names that differ only in case give one key, matching the case-insensitive
    // comparison below.
    mac.addData(user.toLower().toUtf8());
    // The zero byte separates user from password, so ("ab", "c") and ("a", "bc") give different
    // keys.
    mac.addData(QByteArray(1, '\0'));
    mac.addData(password.toUtf8());
    return mac.result();
}

}  // namespace

void writeWorkgroupFile(const QString &path, const QString &user, const QString &password)
{
    // A tab or line break would split the record into the wrong fields when it is read back.
    if (user.isEmpty() || user.contains(QLatin1Char('\t')) || user.contains(QLatin1Char('\n')) ||
        user.contains(QLatin1Char('\r')))
        raise(err::InvalidArgument, QStringLiteral("工作组用户名不可用"));
    QByteArray salt(kSaltBytes, '\0');
    for (auto &c : salt) c = char(QRandomGenerator::system()->generate() & 0xff);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);

    // Example: the header line, then "user", name, "pbkdf2-sha256", "20000", 32 hex digits of salt
    // and 64 of hash, separated by tabs.
    QByteArray text = kHeader + '\n';
    text += "user\t" + user.toUtf8() + '\t' + kKdf + '\t' + QByteArray::number(kIterations) + '\t' + salt.toHex() +
            '\t' + hash.toHex() + '\n';
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        raise(err::DiskIO, path, file.errorString());
}

void checkLogin(const QString &workgroupFile, const QString &user, const QString &password)
{
    const QFileInfo info(workgroupFile);
    // An empty path or a directory counts as missing before any open is tried.
    if (workgroupFile.isEmpty() || !info.isFile()) raise(err::WorkgroupNotFound, workgroupFile);

    QFile file(workgroupFile);
    if (!file.open(QIODevice::ReadOnly)) raise(err::WorkgroupNotFound, workgroupFile);
    if (file.size() > 1024 * 1024) raise(err::BadWorkgroupFile, workgroupFile);
    const QByteArray content = file.read(1024 * 1024 + 1);
    // Reading one byte past the limit catches a file that grew after the size check.
    if (content.size() > 1024 * 1024) raise(err::BadWorkgroupFile, workgroupFile);

    // The key is built before parsing, so a remembered login skips both the parse and the hash.
    const QByteArray key = cacheKey(content, user, password);
    {
        QMutexLocker lock(&g_cacheLock);
        // The lock is held only for lookup and insert. Concurrent logins hash in parallel, and if
        // two insert the same key the set keeps one.
        if (g_goodLogins.contains(key)) return;
    }

    const QList<QByteArray> lines = content.split('\n');
    // The first line is trimmed, so a file with CRLF line endings still matches.
    if (lines.isEmpty() || lines.first().trimmed() != kHeader) raise(err::BadWorkgroupFile, workgroupFile);

    bool matched = false;
    // Each non-empty line up to the matching user must be well formed. Lines after the match are
    // never examined.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split('\t');
        bool ok = false;
        // Fields are indexed only when there are exactly six, so a short line reaches the
        // BadWorkgroupFile check below instead of reading out of range.
        const int iterations = f.size() == 6 ? f[3].toInt(&ok) : 0;
        const QByteArray salt = f.size() == 6 ? QByteArray::fromHex(f[4]) : QByteArray();
        const QByteArray hash = f.size() == 6 ? QByteArray::fromHex(f[5]) : QByteArray();
        if (f.size() != 6 || f[0] != "user" || f[2] != kKdf || !ok || iterations < 1 || iterations > 10000000 ||
            salt.isEmpty() || hash.size() != kHashBytes)
            raise(err::BadWorkgroupFile, workgroupFile);
        if (QString::fromUtf8(f[1]).compare(user, Qt::CaseInsensitive) != 0) continue;
        // Counted before comparing, so a failed password costs one hash as well.
        ++g_hashes;
        matched = sameBytes(pbkdf2(password.toUtf8(), salt, iterations), hash);
        break;
    }
    // An unknown user and a wrong password raise the same error, which names only the user.
    if (!matched) raise(err::LoginFailed, user);

    // Only a login that passed is remembered.
    QMutexLocker lock(&g_cacheLock);
    g_goodLogins.insert(key);
}

long long passwordHashCount() { return g_hashes.load(); }

}  // namespace jet
