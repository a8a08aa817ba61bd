/*
 * Builds the non-modal box shown while printing: a label naming the document and printer, a page
 * line and a 取消 button, stacked vertically. The button only sets a flag that the printing code
 * reads through cancelled(). setPage rewrites the page line.
 */
#include "platform/printdoc/PrintProgress.h"
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace printdoc {

namespace {

// The box's texts are patterns with C-style slots; they are filled here.
QString fill(QString pattern, const QStringList &values)
{
    // Each value fills the first slot still left, from left to right. Values beyond the last slot
    // are dropped, and slots with no value stay as written. For example, "在 %s on %s" with
    // {"Bill", "P1"} gives "在 Bill on P1".
    for (const QString &v : values) {
        const qsizetype at = pattern.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
        if (at < 0)
            break;
        // Both %s and %d are two characters long, so exactly the slot is replaced.
        pattern.replace(at, 2, v);
    }
    return pattern;
}

}  // namespace

PrintProgress::PrintProgress(const QString &document, const QString &printer, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(QStringLiteral("正在打印..."));
    setModal(false);
    where_ = new QLabel(fill(QStringLiteral("在 %s on %s"), {document, printer}), this);
    page_ = new QLabel(this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto *box = new QVBoxLayout(this);
    box->addWidget(where_);
    box->addWidget(page_);
    box->addWidget(cancel_, 0, Qt::AlignHCenter);
    // The box stays open; printing stops only where the printing code checks the flag.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    setPage(1);
}

void PrintProgress::setPage(int page)
{
    page_->setText(fill(QStringLiteral("正在打印第 %d 页"), {QString::number(page)}));
}

}  // namespace printdoc
