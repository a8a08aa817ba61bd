#pragma once
// The negative-stock list "负库存商品列表": the warehouse and product rows of
// the current accounts file whose approved stock movement up to the date of
// DTP0 is negative, on the first tab; how such stock arises and how to clear
// it, on the second. The wizard sets DTP0 to the carry-over date and shows
// the window modally; the check runs each time the window becomes active
// and on "刷新检查".
#include "platform/forms/Form.h"

#include <QString>

class QTabWidget;
class QEBCoolBtn;

namespace forms {
class DatePicker;
class HostedControl;
class Label;
class PictureBox;
}  // namespace forms

namespace grid {
class GridModel;
class GridView;
}  // namespace grid

class F_KCJC : public forms::Form {
    Q_OBJECT
public:
    explicit F_KCJC(QWidget *parent = nullptr);
    ~F_KCJC() override;

    forms::HostedControl *HeadMenuInfo = nullptr;
    forms::Label *Label1 = nullptr;
    forms::DatePicker *DTP0 = nullptr;
    forms::HostedControl *QEBredo = nullptr;
    forms::HostedControl *AboutCB = nullptr;
    QTabWidget *SSTab1 = nullptr;
    grid::GridView *MainGrid = nullptr;
    forms::PictureBox *Picture1 = nullptr;
    forms::Label *Label3 = nullptr;

    QEBCoolBtn *redoButton() const;
    QEBCoolBtn *exitButton() const;
    grid::GridModel &gridModel() const;
    // The rows the list shows below its heading row.
    int listedRows() const;

    // The help text of the second tab: eight lines (CR LF), an empty line
    // between each two but the last two.
    static QString helpText();
    // The heading of a result column by its key; empty for a key it lacks.
    static QString headingOf(const QString &key);

protected:
    void Form_Load() override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void QEBredo_CLICK();
    void AboutCB_CLICK();
    void Form_Activate();

    bool deactivated_ = true;  // the next activation runs the check
};
