/*
 * Builds the negative-stock list window: a date picker, a refresh button, an exit button and two
 * tabs, one holding a read-only grid and one holding the help text. Every refresh goes through
 * QEBredo_CLICK. It opens the current accounts file read-only and runs NegativeStockSql with the
 * picked date and the threshold derived from QtyDecimals. It then binds the rows to the grid,
 * shortens overlong texts, swaps in the Chinese headings and hides the warehouse-number column.
 * The first show and each return to the window after it lost activation rerun that refresh, and
 * the exit button unloads the form.
 */
#include "account_services/wizard/F_KCJC.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/ModPub.h"
#include "account_services/wizard/Decimals.h"
#include "account_services/wizard/NegativeStock.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Values.h"
#include "platform/vb/Dates.h"

#include <QEvent>
#include <algorithm>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Container members of a hosted control, reached by dispatch id as a host
// binds them late.
constexpr int32_t kAlign = int32_t(0x8001003B);

// Pairs a result column's key with the heading shown for it in the grid's top row.
struct Heading {
    const char16_t *key;
    const char16_t *text;
};
// Only these nine keys are relabelled; any other result column keeps the heading the bound
// recordset gave it.
constexpr Heading kHeadings[] = {
    {u"T_CKBH", u"仓库编号"}, {u"T_CK", u"仓库"}, {u"I_CPBH", u"商品编号"}, {u"T_LB", u"大类"},  {u"T_CP", u"分类"},
    {u"T_PP", u"小类"},       {u"T_XH", u"型号"}, {u"SYSL", u"负库存数量"}, {u"T_DW", u"单位"},
};

}  // namespace

F_KCJC::F_KCJC(QWidget *parent) : forms::Form(QStringLiteral("F_KCJC"), parent)
{
    setCaption(QStringLiteral("负库存商品列表"));
    Move(0, 0, 9600, 7680);

    HeadMenuInfo = host(QStringLiteral("HeadMenuInfo"), new QEBMenuInfo, QString::fromLatin1(QEBMenuInfo::kTypeName));

    Label1 = new forms::Label(QStringLiteral("Label1"), this);
    Label1->setBackStyle(0);
    Label1->setCaption(QStringLiteral("期末日期"));
    Label1->Move(240, 720, 900, 255);
    DTP0 = new forms::DatePicker(QStringLiteral("DTP0"), this);
    DTP0->Move(1140, 660, 1800, 330);

    QEBredo = host(QStringLiteral("QEBredo"), new QEBCoolBtn, QString::fromLatin1(QEBCoolBtn::kTypeName));
    QEBredo->Move(3120, 630, 1200, 375);
    // The caption goes to the button inside the hosted control, reached through redoButton(), not
    // to the host that only places it.
    redoButton()->setCaption(QStringLiteral("刷新检查"));
    AboutCB = host(QStringLiteral("AboutCB"), new QEBCoolBtn, QString::fromLatin1(QEBCoolBtn::kTypeName));
    AboutCB->Move(8160, 630, 1200, 375);
    exitButton()->setCaption(QStringLiteral("退出"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    forms::moveTwips(SSTab1, 240, 1140, 9120, 6360);

    // The grid fills its tab page edge to edge: zero layout margins and the page's only widget.
    auto *listPage = new QWidget;
    SSTab1->addTab(listPage, QStringLiteral("负库存商品列表"));
    MainGrid = new grid::GridView(listPage);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    auto *fill = new QVBoxLayout(listPage);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(MainGrid);
    // A list to read: rows selected whole, nothing edited in place.
    gridModel().setEditable(0);
    gridModel().setSelectionMode(1);
    gridModel().setAllowUserResizing(1);
    gridModel().setFixedCols(0);

    // Created without a parent; addTab gives the tab widget ownership of it.
    Picture1 = new forms::PictureBox(QStringLiteral("Picture1"));
    Picture1->setBorderStyle(0);
    SSTab1->addTab(Picture1, QStringLiteral("解决负库存的方法"));
    Label3 = new forms::Label(QStringLiteral("Label3"), Picture1);
    Label3->setBackStyle(0);
    Label3->setWordWrap(true);
    Label3->Move(120, 120, 8760, 5760);
    Label3->setCaption(helpText());

    // The button captioned "退出" is wired to AboutCB_CLICK, which unloads the window.
    connect(redoButton(), &QEBCoolBtn::CLICK, this, forms::guarded([this] { QEBredo_CLICK(); }));
    connect(exitButton(), &QEBCoolBtn::CLICK, this, forms::guarded([this] { AboutCB_CLICK(); }));
}

F_KCJC::~F_KCJC() = default;

QEBCoolBtn *F_KCJC::redoButton() const { return QEBredo->as<QEBCoolBtn>(); }
QEBCoolBtn *F_KCJC::exitButton() const { return AboutCB->as<QEBCoolBtn>(); }
grid::GridModel &F_KCJC::gridModel() const { return MainGrid->model(); }

int F_KCJC::listedRows() const
{
    // Heading rows are excluded. For example, one fixed row and five results give 6 - 1 = 5, and
    // after a check that finds nothing the grid is cut back to its fixed rows, so the result is 0.
    return gridModel().Rows() - gridModel().FixedRows();
}

QString F_KCJC::helpText()
{
    const QString crlf = QStringLiteral("\r\n");
    const QStringList lines = {
        QStringLiteral("    系统帐目在进行人为修改后，或帐目被意外损坏后可能会出现负库存的情况，负库存必须及时解决，否则将可能导致库存帐目与金额不正确。"),
        QStringLiteral("    解决方法及步骤："),
        QStringLiteral("    首先按上表所列出的商品与所在机构（仓库）的负库存数量，查询相应商品的流水帐目，寻找负库存的原因，一般可能有以下几种原因："),
        QStringLiteral("    1、有一张入库单据被恢复到了未记帐状态，请在采购或入库帐目录入窗体内重新记帐。"),
        QStringLiteral("    2、有一张入库单据已被意外删除或丢失，请在采购或入库帐目录入窗体内重新建立一张新的单据。"),
        QStringLiteral("    3、有一张入库单据或出库单据被修改成不合理的数量，请在出入库帐目修改窗体内找出此票据，恢复到了未记帐状态，在采购或入库帐目录入窗体内修改后重新记帐。"),
        QStringLiteral("    4、一时找不到具体的原因，但你急于解决此问题，以便继续作帐。你可以在入库记帐窗体内选择\"盘盈入库\"，将以上列出的商品做成一张盘盈入库单。等你有时间时，再仔细对帐找出原因后。将此票据在出入库帐目修改窗体内恢复到了未记帐状态，在入库帐目录入窗体内将其删除。"),
        QStringLiteral("      当然，为了你帐目的及时与准确，系统并不建议你经常采用此方法。"),
    };
    // An empty line between consecutive lines, but not between the last two.
    QString text;
    // With eight lines, i = 0 to 5 append CR LF twice (a blank line), i = 6 appends one CR LF, and
    // i = 7 appends nothing. The seventh and eighth lines are therefore adjacent and the text has
    // no trailing break.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size()) text += i + 2 < lines.size() ? crlf + crlf : crlf;
    }
    return text;
}

QString F_KCJC::headingOf(const QString &key)
{
    // Linear search over the nine pairs with an exact, case-sensitive comparison.
    for (const Heading &h : kHeadings)
        if (key == QString::fromUtf16(h.key)) return QString::fromUtf16(h.text);
    return QString();
}

void F_KCJC::Form_Load()
{
    // The banner's alignment, height, caption (the form's own) and shadow are set once at load,
    // before the window is first shown.
    HeadMenuInfo->propertyLet(kAlign, vb::Variant(int16_t(1)));
    HeadMenuInfo->propertyLet(QEBMenuInfo::kHeightType, vb::Variant(int32_t(QEBMenuInfo::Height300)));
    HeadMenuInfo->propertyLet(QEBMenuInfo::kCaption, vb::Variant(Caption()));
    HeadMenuInfo->propertyLet(QEBMenuInfo::kShadowType, vb::Variant(int32_t(QEBMenuInfo::TBottAndRight)));
    // The latest day the calendar offers: today (or the day the wizard
    // asked for, should its vouchers lie in the future).
    DTP0->setMaxDate(std::max(vb::Date(), DTP0->Value()));
}

void F_KCJC::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // deactivated_ starts true, so the first show runs the check. Form_Activate clears the flag,
    // so the activation change that follows the first show does not run it a second time.
    if (deactivated_) Form_Activate();
}

void F_KCJC::changeEvent(QEvent *e)
{
    forms::Form::changeEvent(e);
    // Losing activation only arms the flag. Regaining it while visible reruns the check, so coming
    // back from another window refreshes the list, while an activation change on a hidden window
    // does nothing.
    if (e->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow())
        deactivated_ = true;
    else if (deactivated_ && isVisible())
        Form_Activate();
}

void F_KCJC::Form_Activate()
{
    // Cleared before the check runs, so that showEvent and changeEvent firing together produce a
    // single check.
    deactivated_ = false;
    forms::guard([this] { QEBredo_CLICK(); });
}

void F_KCJC::QEBredo_CLICK()
{
    // A fresh read-only connection on every refresh; it is closed after the grid is filled.
    auto current = jet::Connection::openDatabase(ModPub::GetConnString(ModPub::Context().CurrentFileName),
                                                 jet::Connection::ConnectMode::Read);
    grid::GridModel &g = gridModel();
    // The grid is cleared and cut back to its heading rows before the query, so a check that finds
    // nothing leaves an empty list behind the early return below.
    g.Clear();
    g.setRows(g.FixedRows());
    const QDate date = vb::toQDate(DTP0->Value());
    jet::Recordset rs;
    rs.open(Wizard::NegativeStockSql(), current, jet::CursorType::Static, jet::LockType::Optimistic,
            {vb::Variant(date.toString(QStringLiteral("yyyy-MM-dd"))),
             vb::Variant(Wizard::NegativeStockThreshold(Wizard::QtyDecimals()))});
    if (rs.recordCount() < 1) return;
    // Repainting is off while rows are bound, texts shortened and headings replaced, and comes
    // back on only after AutoSize.
    g.setRedraw(0);
    g.bindRecordset(rs);
    // Names come from the file: none longer than a name is ever shown.
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            if (g.TextMatrix(r, c).size() > jet::kDisplayLength) g.setTextMatrix(r, c, jet::displayText(g.TextMatrix(r, c)));
    for (int c = 0; c < g.Cols(); ++c) {
        const QString key = g.ColKey(c);
        const QString heading = headingOf(key);
        if (!heading.isEmpty()) g.setTextMatrix(0, c, heading);
        // The warehouse number stays in the data but is hidden; the warehouse name column T_CK
        // shows the warehouse instead.
        if (key == QLatin1String("T_CKBH")) g.setColHidden(c, true);
    }
    // Sized after the headings are replaced, so the column widths fit the Chinese headings as well
    // as the data.
    g.AutoSize(0, g.Cols() - 1);
    g.setRedraw(1);
    rs.close();
    current->close();
}

void F_KCJC::AboutCB_CLICK()
{
    Unload();
}
