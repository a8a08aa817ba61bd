#include "platform/forms/CommonDialog.h"
#include "platform/forms/DialogService.h"
#include "platform/vb/Error.h"
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace forms {

namespace {

// The name part of a path; both separators count, as paths typed as on Windows
// may still carry backslashes.
QString namePart(const QString &path)
{
    const int cut = int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    return path.mid(cut + 1);
}

// Whether a description ends with its own masks in brackets, as
// "账套文件(*.kvb;*.bak)" or "账套文件 (*.kvb *.bak)" do. File names match
// masks whatever their case, as on Windows, so "Excel文件(*.XLS)" shows the
// mask "*.xls" already.
bool showsMasks(const QString &description, const QStringList &masks)
{
    const QString d = description.trimmed();
    const qsizetype open = d.lastIndexOf(QLatin1Char('('));
    if (masks.isEmpty() || !d.endsWith(QLatin1Char(')')) || open < 0)
        return false;
    const QStringList shown = d.mid(open + 1, d.size() - open - 2).split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    const auto folded = [](const QStringList &list) {
        std::set<QString> out;
        for (const QString &m : list)
            out.insert(m.toCaseFolded());
        return out;
    };
    return folded(shown) == folded(masks);
}

}  // namespace

std::vector<QStringList> CommonDialog::filterMasks(const QString &filter)
{
    std::vector<QStringList> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString &m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << m.trimmed();
        out.push_back(masks);
    }
    return out;
}

QStringList CommonDialog::qtNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    const std::vector<QStringList> masks = filterMasks(filter);
    for (size_t i = 0; i < masks.size(); ++i) {
        const QString description = parts[qsizetype(2 * i)];
        // "备份文件(*.kvb)|*.kvb": the description already shows its
        // pattern, so it is shown once.
        out << (showsMasks(description, masks[i])
                    ? description
                    : description + QStringLiteral(" (") + masks[i].join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return out;
}

void CommonDialog::acceptFile(const QString &path, int16_t filterIndex)
{
    QString chosen = path;
    QString ext = defaultExt_;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty() && !namePart(chosen).isEmpty() && !namePart(chosen).contains(QLatin1Char('.')))
        chosen += QLatin1Char('.') + ext;
    fileName_ = chosen;
    fileTitle_ = namePart(chosen);
    if (filterIndex > 0)
        filterIndex_ = filterIndex;
}

std::shared_ptr<QPrinter> CommonDialog::Printer() const
{
    if (!printer_)
        printer_ = std::make_shared<QPrinter>();
    return printer_;
}

bool CommonDialog::run(DialogKind kind, QWidget *parent)
{
    const bool ok = DialogService::current().run(kind, *this, parent);
    if (!ok && cancelError_)
        throw vb::Error(cdlCancel, QStringLiteral("选定了“取消”。"));
    return ok;
}

}  // namespace forms
