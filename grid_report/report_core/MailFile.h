#pragma once
// The report e-mail file "Report.eml": an HTML message the user's mail
// program opens as a draft, its body taken from the page the send tools
// wrote (HtmlExport.h). No recipient is filled in.
//
// The send tools write the page to MailPageFile() (title block, not opened)
// and call SendRptMail(). Both files live in the library's private work
// folder (WorkFolder.h), never in the program folder: it is read-only, and
// files of fixed names there let one user's send read another's.
//
// The message: "To: ", the Subject (the caption without control characters,
// as RFC 2047 encoded words in UTF-8 unless it is plain ASCII),
// "MIME-Version: 1.0", the multipart header with one HTML part in GB2312
// ("8bit" while every line fits 998 bytes, else quoted-printable), the page
// head, style and frame texts around the page's body, and the closing
// delimiter. The boundary is "------------varnoke html maker" unless the
// part holds that text; then it gets a suffix the part does not hold, so no
// cell text or caption can end the part or open another. The page is read as it stands, so its commas, quotes and blanks
// stay; only the System font's FACE attributes are dropped, from the tags
// alone: a cell's text stays as it is.
#include <QByteArray>
#include <QString>

namespace greport {

// The page for sending: the work folder and the caption made a file name
// ("/", "\", ":", "*", "?", '"', "<", ">", "|" and control characters as
// "_"; an empty or dots-only caption gives "Report"; at most 200 bytes),
// with ".htm".
QString MailPageFile();
QString MailPageName(const QString &caption);
// The mail file: the work folder and "Report.eml".
QString MailFile();

// Reads the page of the current caption and writes the mail file with its
// body. A page that cannot be read raises vb::Error; the mail file is then
// not touched and nothing is opened.
void SendRptMail();

// The body SendRptMail hands on: the text between the first "<BODY>" and the
// next (or the end), up to the first "</BODY>"; the whole text up to the
// first "</BODY>" when there is no "<BODY>".
QString MailBodyOf(const QString &page);

// Writes the mail file around Body (replacing the old one whole) and hands
// it to the opener of the exports (ExportPlatform). A file that cannot be
// written raises vb::Error: the old file stays and nothing is opened.
void WriteMailFile(const QString &Body);

// One line's bytes in quoted-printable (the line end not included): soft
// breaks ("=" CR LF) keep every encoded line within 76 characters, and a
// blank or tab at the line's end is encoded.
QByteArray quotedPrintableLine(const QByteArray &line);

}  // namespace greport
