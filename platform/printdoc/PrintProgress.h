#pragma once
// The box shown while a document prints: caption "正在打印...", the document
// and the printer, the page being printed and a "取消" button.
#include <QDialog>

class QLabel;
class QPushButton;

namespace printdoc {

class PrintProgress : public QDialog {
    Q_OBJECT
public:
    PrintProgress(const QString &document, const QString &printer, QWidget *parent = nullptr);
    void setPage(int page);
    bool cancelled() const { return cancelled_; }

    QLabel *where() const { return where_; }
    QLabel *pageLine() const { return page_; }
    QPushButton *cancelButton() const { return cancel_; }

private:
    QLabel *where_;
    QLabel *page_;
    QPushButton *cancel_;
    bool cancelled_ = false;
};

}  // namespace printdoc
