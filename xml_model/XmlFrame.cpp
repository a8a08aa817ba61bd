/*
 * Builds the opening text of a new document and the error text kept in ErrValue. SetErrValue fills
 * any code or text left out from the run-time error being handled.
 */
#include "xml_model/XmlFrame.h"
#include "platform/vb/Error.h"
#include <exception>

namespace lxdom {

QString XmlPrologue(const QString &rootName, const QString &encodingPiece, const QString &rootTag)
{
    const QChar q = QLatin1Char('"');
    // The closing tag always uses rootName, so attributes carried in rootTag stay out of it. For
    // example, "Propertybody" with an empty rootTag ends in "<Propertybody> </Propertybody>".
    return QStringLiteral("<?xml version=") + q + QStringLiteral("1.0") + q + encodingPiece + QStringLiteral(" ?> <")
        + (rootTag.isEmpty() ? rootName : rootTag) + QStringLiteral("> </") + rootName + QLatin1Char('>');
}

QString ErrorDetailText(const QString &procName, int32_t number, const QString &text)
{
    const QChar cr(13);
    return QStringLiteral("错误过程:") + procName + cr + QStringLiteral("错误号:") + QString::number(number) + cr
        + QStringLiteral("错误提示:") + text + cr;
}

namespace {
// The run-time error being handled, as the language's Err object gives it.
vb::Error currentError()
{
    if (std::exception_ptr handled = std::current_exception()) {
        // Rethrowing is how the active exception's type is inspected. An exception that is not a
        // vb::Error falls through to the last swallowed error.
        try {
            std::rethrow_exception(handled);
        } catch (const vb::Error &e) {
            return e;
        } catch (...) {
        }
    }
    return vb::lastError();
}
}  // namespace

void SetErrValue(QString &errValue, const QString &procName, int32_t code, const QString &text)
{
    const vb::Error err = currentError();
    errValue = ErrorDetailText(procName, code != 0 ? code : err.number(), text.isEmpty() ? err.description() : text);
    // Clearing the swallowed error keeps a later call outside a catch from reporting it again.
    vb::clearLastError();
}

}  // namespace lxdom
