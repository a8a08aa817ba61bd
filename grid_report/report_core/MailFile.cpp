#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace greport {

namespace {

const QByteArray kBoundary = QByteArrayLiteral("------------varnoke html maker");

bool isControl(QChar ch) { return ch.category() == QChar::Other_Control; }

// The message's boundary: the library's own name unless the part holds it
// anywhere, since a line of the part equal to a delimiter would end the part
// there and open another. Then the name takes a suffix from a hash of the
// part, another one while the part holds that too. The same part always
// gets the same boundary.
QString boundaryFor(const QByteArray &part)
{
    QByteArray boundary = kBoundary;
    for (int n = 0; part.contains(boundary); ++n)
        boundary = kBoundary + '_' +
                   QCryptographicHash::hash(part + QByteArray::number(n), QCryptographicHash::Sha256).toHex().left(24);
    return QString::fromLatin1(boundary);
}

// Text A: the message's multipart header and the HTML part's header.
QString mimeHeaderText(const QString &boundary, bool quotedPrintable)
{
    return QStringLiteral("Content-Type: multipart/related; boundary=\"") + boundary + QStringLiteral("\"\r\n") +
           QStringLiteral("Status:   \r\n"
                          "X-Priority: 3\r\n"
                          "X-MSMail-Priority: Normal\r\n"
                          "X-Unsent: 1\r\n"
                          "X-MimeOLE: Produced By Microsoft MimeOLE V4.72.3110.3\r\n"
                          "\r\n") +
           QStringLiteral("--") + boundary + kCrLf + QStringLiteral("Content-Type: text/html; charset=GB2312\r\n") +
           QStringLiteral("Content-Transfer-Encoding: ") +
           (quotedPrintable ? QStringLiteral("quoted-printable") : QStringLiteral("8bit")) + kCrLf;
}

// Text B: the page head with its script.
const QString kPageHead = QStringLiteral(
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=GB2312\">\r\n"
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"> \r\n"
    "<SCRIPT TYPE=\"text/javascript\">\r\n"
    "if (navigator.userAgent.indexOf(\"MSIE\") == -1 || navigator.appVersion.substring(0,1) < 4)\r\n"
    "{ scss = ' '  }\r\n"
    "else {\r\n"
    "scss='<style type=\"text/css\">'+'  .p9 {  font-size: \"宋体\"; font-size: 9pt; color:#000000}'+"
    "'A:link {text-decoration: none; color: #0000ea}'+'A:visited {text-decoration: none; color: #000085}'+\r\n"
    "'A:hover {text-decoration: none; color:red}'+'</style>';\r\n"
    "}\r\n"
    "document.write(scss)\r\n"
    "</script>");

// Text C: one class for each font size from 5 to 28 points.
QString styleText()
{
    static const int kLineHeight[] = {8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 22,
                                      23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36};
    QString t = QStringLiteral("<style type=\"Text/css\">");
    for (int n = 5; n <= 28; ++n) {
        t += kCrLf + QStringLiteral("<!--") + kCrLf;
        t += QStringLiteral(".font%1%2{font-size: %1pt ; line-height:%3pt;}")
                 .arg(n)
                 .arg(n == 11 ? QString() : QStringLiteral(" "))
                 .arg(kLineHeight[n - 5]);
        t += kCrLf + QStringLiteral("-->");
    }
    return t + kCrLf + QStringLiteral("</style>");
}

// Text D and text E: the frame rows around the body.
const QString kFrameOpen = QStringLiteral(
    "<tr>\r\n"
    "<td width=\"5%\" height=\"44\"></td>\r\n"
    "<td width=\"90%\" height=\"44\"></td>\r\n"
    "<td width=\"5%\" height=\"44\"></td>\r\n"
    "</tr>\r\n"
    "<tr>\r\n"
    "<td width=\"5%\"></td>\r\n"
    "<td width=\"90%\" align=\"top\"><div align=\"center\"><center>");
const QString kFrameClose = QStringLiteral(
    "</td>\r\n"
    "<td width=\"5%\"></td>\r\n"
    "</tr>\r\n"
    "<tr>\r\n"
    "<td width=\"5%\" height=\"7\"></td>\r\n"
    "<td width=\"90%\" height=\"7\"></td>\r\n"
    "<td width=\"5%\" height=\"7\"></td>\r\n"
    "</tr>\r\n"
    "</table>");

// The Subject line: a plain ASCII caption as it is, anything else as encoded
// words of at most 45 bytes of UTF-8 each (whole characters), folded.
QString subjectLine(const QString &caption)
{
    bool plain = !caption.contains(QStringLiteral("=?")) && caption.size() <= 900;
    for (QChar ch : caption)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E) plain = false;
    if (plain) return QStringLiteral("Subject: ") + caption;
    QStringList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < caption.size();) {
        const qsizetype width = caption[i].isHighSurrogate() && i + 1 < caption.size() ? 2 : 1;
        const QByteArray bytes = caption.mid(i, width).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
            chunk.clear();
        }
        chunk += bytes;
        i += width;
    }
    if (!chunk.isEmpty())
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
    return QStringLiteral("Subject: ") + words.join(QStringLiteral("\r\n "));
}

// The page without the System font's FACE attributes: that font is the mail
// program's own, other faces stay. Only tags lose it: cell texts, the caption
// and the date stand between the tags with "<" and ">" escaped, so a cell
// that reads ' FACE="System"' or '<FONT FACE="System">' keeps its text.
QString withoutSystemFace(const QString &page)
{
    static const QString kFace = QStringLiteral(" FACE=\"System\"");
    QString out;
    out.reserve(page.size());
    for (qsizetype from = 0; from < page.size();) {
        const qsizetype open = page.indexOf(QLatin1Char('<'), from);
        if (open < 0) {
            out += QStringView(page).mid(from);
            break;
        }
        out += QStringView(page).mid(from, open - from);
        const qsizetype close = page.indexOf(QLatin1Char('>'), open);
        const qsizetype end = close < 0 ? page.size() : close + 1;
        QString tag = page.mid(open, end - open);
        ReplaceText(tag, kFace, QString());
        out += tag;
        from = end;
    }
    return out;
}

}  // namespace

QByteArray quotedPrintableLine(const QByteArray &line)
{
    QByteArray out;
    int used = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto b = uint8_t(line[i]);
        const bool last = i + 1 == line.size();
        char token[3] = {char(b), 0, 0};
        int width = 1;
        if (!((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))) {
            static const char kHex[] = "0123456789ABCDEF";
            token[0] = '=';
            token[1] = kHex[b >> 4];
            token[2] = kHex[b & 15];
            width = 3;
        }
        // A soft break takes one character of the line ("="); the line's
        // last token needs none and may fill it to the 76th.
        if (used + width > (last ? 76 : 75)) {
            out += "=\r\n";
            used = 0;
        }
        out.append(token, width);
        used += width;
    }
    return out;
}

QString MailPageName(const QString &caption)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    int bytes = 0;
    for (qsizetype i = 0; i < caption.size();) {
        const qsizetype width = caption[i].isHighSurrogate() && i + 1 < caption.size() ? 2 : 1;
        QString piece = caption.mid(i, width);
        if (width == 1 && (kForbidden.contains(piece[0]) || isControl(piece[0]))) piece = QStringLiteral("_");
        const int size = int(piece.toUtf8().size());
        // File names take 255 bytes; the extension and some room stay free.
        if (bytes + size > 200) break;
        name += piece;
        bytes += size;
        i += width;
    }
    bool dotsOnly = true;
    for (QChar ch : name)
        if (ch != QLatin1Char('.')) dotsOnly = false;
    return dotsOnly ? QStringLiteral("Report") : name;
}

QString MailPageFile() { return privateWorkFolder() + QLatin1Char('/') + MailPageName(RS().ReportCaption) + QStringLiteral(".htm"); }

QString MailFile() { return privateWorkFolder() + QStringLiteral("/Report.eml"); }

QString MailBodyOf(const QString &page)
{
    static const QString kOpen = QStringLiteral("<BODY>");
    static const QString kClose = QStringLiteral("</BODY>");
    QString body = page;
    const qsizetype open = page.indexOf(kOpen);
    if (open >= 0) {
        const qsizetype from = open + kOpen.size();
        const qsizetype next = page.indexOf(kOpen, from);
        body = page.mid(from, next < 0 ? -1 : next - from);
    }
    const qsizetype close = body.indexOf(kClose);
    return close < 0 ? body : body.left(close);
}

void SendRptMail()
{
    const QString path = MailPageFile();
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly)) {
        const int number = page.exists() ? vb::err::PermissionDenied : vb::err::FileNotFound;
        throw vb::Error(number, QStringLiteral("无法读取要发送的网页 %1：%2").arg(path, page.errorString()));
    }
    const QByteArray bytes = page.readAll();
    if (page.error() != QFileDevice::NoError)
        throw vb::Error(vb::err::DeviceIO, QStringLiteral("无法读取要发送的网页 %1：%2").arg(path, page.errorString()));
    WriteMailFile(MailBodyOf(withoutSystemFace(text::fromGbk(bytes))));
}

void WriteMailFile(const QString &Body)
{
    QString caption;
    for (QChar ch : RS().ReportCaption)
        if (!isControl(ch) && ch != QChar::LineSeparator && ch != QChar::ParagraphSeparator) caption += ch;

    // The HTML part: its lines end with CR LF wherever the body broke them.
    QString body = Body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), kCrLf);
    const QStringList part = {QStringLiteral("<html>"), QStringLiteral("<head>"), kPageHead, styleText(),
                              QStringLiteral("</head>"), QStringLiteral("<body>"), kFrameOpen, body, kFrameClose,
                              QStringLiteral("</body>"), QStringLiteral("</html>")};
    QByteArray partBytes = text::toGbk(gb2312References(part.join(kCrLf)));
    bool longLine = false;
    for (const QByteArray &line : partBytes.split('\n'))
        if (line.size() - (line.endsWith('\r') ? 1 : 0) > 998) longLine = true;
    if (longLine) {
        QByteArrayList encoded;
        for (QByteArray line : partBytes.split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            encoded << quotedPrintableLine(line);
        }
        partBytes = encoded.join("\r\n");
    }
    const QString boundary = boundaryFor(partBytes);

    ReportTextFile out(MailFile());
    out.write(QStringLiteral("To: "));
    out.write(subjectLine(caption));
    out.write(QStringLiteral("MIME-Version: 1.0"));
    out.write(mimeHeaderText(boundary, longLine));
    if (longLine) {
        out.write(QString::fromLatin1(partBytes));
    } else {
        for (const QString &w : part) out.write(w);
    }
    out.write(QStringLiteral("--") + boundary + QStringLiteral("--"));
    out.commit();
    OpenExportedFile(out.target());
}

}  // namespace greport
