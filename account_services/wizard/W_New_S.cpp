#include "account_services/wizard/W_New_S.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/Backup.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "account_services/services/WaitingWindow.h"
#include "account_services/wizard/CarryOver.h"
#include "account_services/wizard/Decimals.h"
#include "account_services/wizard/F_KCJC.h"
#include "account_services/wizard/NegativeStock.h"
#include "account_services/wizard/NewSetBuilder.h"
#include "account_services/wizard/NewSetPreparation.h"
#include "platform/files/Files.h"
#include "platform/forms/App.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Delay.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/jet/Connection.h"
#include "platform/jet/DBEngine.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

namespace {

using ModPub::BackWay;
using ModPub::Context;

const QString kTitle = QStringLiteral("系统提示");
const QString kTemplate = QStringLiteral("lxzm.new");

const QString kQtyNotNumeric = QStringLiteral("数量小数位数必须是数字，请重新输入！");
const QString kPriceNotNumeric = QStringLiteral("单价小数位数必须是数字，请重新输入！");
const QString kPriceTooLarge = QStringLiteral("单价小数位数不能大于4位，请重新输入！");
const QString kPriceZero = QStringLiteral("单价小数位数不能小于1位，请重新输入！");
const QString kNoAccountName = QStringLiteral("请您正确填写完新的帐目名称后再按下[下一步]按钮！");
const QString kBadFileName =
    QStringLiteral("帐目文件名称必须含有字母，请您正确填写完新的帐目文件名称后再按下[下一步]按钮！");
const QString kSameAsCurrent =
    QStringLiteral("您输入的帐目文件名称与现在使用的帐目文件名称重名,请修改帐目文件后再新建！");
const QString kNoTemplate = QStringLiteral("系统帐目文件lxzm.new不存在，系统无法继续进行下去！");
const QString kNegativeStock =
    QStringLiteral("系统发现在要结转的期初日期之前存在着负库存,请对帐目修改后再进行结转！");
const QString kFailed = QStringLiteral("新建没有成功,如果您的帐目文件是V2.60以下版本下生成的,可能无法") +
                        QStringLiteral("\n\r") +
                        QStringLiteral("使用此功能,也有可能数据库正在被他人使用,请关机后再试一次，或及时与澄屿公司联系!");
const QString kDateAfterToday = QStringLiteral("结转日期不能大于当前日期！");
const QString kPrecisionNotNumeric = QStringLiteral("精度必须是数字，请重新输入！");
const QString kDiscountNote = QStringLiteral("(注:记帐时可通过折扣进行再次定价)");
const QString kIllegalFile = QStringLiteral(
    "当前文件是非法的帐目文件，如您希望建立一个合法的新文件,系统将采用一个默认的文件来代替它!");
const QString kNoDefaultFile = QStringLiteral("系统默认文件不存在,系统无法继续下去！");

// The characters a file or account name never takes from the keyboard.
const QString kRefusedKeys = QStringLiteral("\\?/.;,*:");

// A message with the library's default title.
int32_t plainMessage(const QString &text)
{
    return forms::MsgBox(text, forms::vbOKOnly, forms::App::Title());
}

// True when the file name typed on page 0 (without extension) can name a
// file inside the accounts folder: none of the characters the keyboard
// filter refuses (a pasted text passes the filter), no "..", no control
// characters and no blanks at either end.
bool isAcceptableFileName(const QString &name)
{
    if (name.isEmpty() || name != name.trimmed() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (kRefusedKeys.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// Errors that say the current file could not be opened now (another user
// holds it, the login failed), as opposed to a file that is no accounts
// database.
bool isCannotOpen(const vb::Error &e)
{
    switch (e.number()) {
    case jet::err::FileInUse:
    case jet::err::DiskIO:
    case jet::err::WorkgroupNotFound:
    case jet::err::LoginFailed:
    case jet::err::BadWorkgroupFile:
    case jet::err::BadConnectionString:
    case vb::err::PermissionDenied:
        return true;
    default:
        return false;
    }
}

// An option of the options row as a whole number from `low` to `high`; any
// other value (out of range, empty, not a number) gives `otherwise`, so an
// odd setting never makes a sound file unreadable.
int32_t wholeNumberIn(const vb::Variant &v, int32_t low, int32_t high, int32_t otherwise)
{
    if (!vb::IsNumeric(v)) return otherwise;
    const double d = vb::CDbl(v);
    return d >= low && d <= high ? vb::CLng(d) : otherwise;
}

}  // namespace

W_New_S::W_New_S(QWidget *parent) : forms::Form(QStringLiteral("W_New_S"), parent)
{
    setCaption(QStringLiteral("新建帐目"));
    Move(0, 0, 7560, 5400);
    setFixedSize(size());

    Image1 = new forms::Image(QStringLiteral("Image1"), this);
    Image1->Move(240, 240, 720, 720);
    Label1[1] = forms::placeLabel(QStringLiteral("Label1"), this, 1140, 200, 6180, 720,
                      QStringLiteral("   真诚感谢您选择[澄屿8800LX进销存]，请您按如下步骤正确填写下列信息，然后按下[下一步]按钮进行帐目新建或重建!"),
                      1);
    Label1[1]->setWordWrap(true);
    Label2 = forms::placeLabel(QStringLiteral("Label2"), this, 1140, 990, 6180, 255, QStringLiteral("当前的帐目文件："));

    for (int16_t i = 0; i < 5; ++i) {
        PicBox[i] = new forms::PictureBox(QStringLiteral("PicBox"), this, i);
        PicBox[i]->setBorderStyle(0);
        PicBox[i]->Move(240, 1380, 7080, 3120);
    }

    // Page 0: the new set's names and options.
    QWidget *p0 = PicBox[0];
    const QStringList labs = {QStringLiteral("帐目名称："), QStringLiteral("文件名称："), QStringLiteral("系 列 号："),
                              QStringLiteral("数量小数位数："), QStringLiteral("单价小数位数："),
                              QStringLiteral("价格折扣管理：")};
    const int32_t rows[6] = {180, 660, 1140, 1620, 1620, 2100};
    const int32_t lefts[6] = {360, 360, 360, 360, 3600, 360};
    for (int16_t i = 0; i < 6; ++i)
        Lab[i] = forms::placeLabel(QStringLiteral("Lab"), p0, lefts[i], rows[i] + 60, 1560, 255, labs[i], i);
    for (int16_t i = 0; i < 3; ++i) {
        txt[i] = new forms::TextBox(QStringLiteral("txt"), p0, i);
        txt[i]->Move(1920, rows[i], 4800, 330);
        txt[i]->installEventFilter(this);
    }
    txt[2]->setLocked(true);
    forms::applyColors(txt[2], automation::systemColorRef(automation::syscolor::InfoBackground),
                       automation::systemColorRef(automation::syscolor::InfoText), true);
    for (int16_t i = 0; i < 2; ++i) {
        TXTJD[i] = new forms::TextBox(QStringLiteral("TXTJD"), p0, i);
        TXTJD[i]->setMaxLength(1);
        TXTJD[i]->Move(i == 0 ? 1920 : 5160, rows[3], 600, 330);
    }
    ChkNeedZK = new WizardCheckBox(QStringLiteral("ChkNeedZK"), p0);
    ChkNeedZK->Move(1920, rows[5], 4800, 330);

    // Page 1: the kind of new set.
    const QStringList opts = {QStringLiteral("您打算创建一个全新的帐目文件"),
                              QStringLiteral("您希望新的帐目仅保留现有帐目的基础数据(商品/往来单位)"),
                              QStringLiteral("您要求保留现有的基础数据(商品/往来单位)并对当前的帐目进行结转")};
    for (int16_t i = 0; i < 3; ++i) {
        Opt[i] = new forms::OptionButton(QStringLiteral("Opt"), PicBox[1], i);
        Opt[i]->setCaption(opts[i]);
        Opt[i]->Move(480, 360 + i * 600, 6360, 375);
    }
    Opt[0]->setValue(true);

    // Page 2: the base data to keep.
    const QStringList chks = {QStringLiteral("在新的帐目中保留原有的全部的商品信息"),
                              QStringLiteral("在新的帐目中保留原有的全部往来单位信息")};
    for (int16_t i = 0; i < 2; ++i) {
        Chk[i] = new WizardCheckBox(QStringLiteral("Chk"), PicBox[2], i);
        Chk[i]->setCaption(chks[i]);
        Chk[i]->setValue(true);
        Chk[i]->Move(480, 480 + i * 600, 6360, 375);
    }

    // Page 3: the carry-over date.
    Label1[0] = forms::placeLabel(QStringLiteral("Label1"), PicBox[3], 480, 780, 1200, 255, QStringLiteral("结转日期："), 0);
    DTPicker = new forms::DatePicker(QStringLiteral("DTPicker"), PicBox[3]);
    DTPicker->Move(1680, 720, 1920, 330);

    // Page 4: completion.
    Label1[2] = forms::placeLabel(QStringLiteral("Label1"), PicBox[4], 480, 600, 6120, 960, QString(), 2);
    Label1[2]->setWordWrap(true);

    CmdNext = new forms::CommandButton(QStringLiteral("CmdNext"), this);
    CmdNext->setCaption(QStringLiteral("下一步"));
    CmdNext->Move(4920, 4800, 1140, 375);
    CmdConcel = new forms::CommandButton(QStringLiteral("CmdConcel"), this);
    CmdConcel->setCaption(QStringLiteral("取  消"));
    CmdConcel->Move(6180, 4800, 1140, 375);

    connect(CmdNext, &QPushButton::clicked, this, forms::guarded([this] { CmdNext_Click(); }));
    connect(CmdConcel, &QPushButton::clicked, this, forms::guarded([this] { CmdConcel_Click(); }));
    connect(DTPicker, &forms::DatePicker::Change, this, forms::guarded([this] { DTPicker_Change(); }));
    for (int16_t i = 0; i < 2; ++i)
        connect(TXTJD[i], &QLineEdit::textChanged, this, forms::guarded([this, i] { TXTJD_Change(i); }));
    connect(ChkNeedZK, &QCheckBox::toggled, this, forms::guarded([this] { ChkNeedZK_Click(); }));
}

W_New_S::~W_New_S() = default;

void W_New_S::wait(double seconds) const
{
    forms::Delay(seconds * waitScale_);
}

void W_New_S::ShowPage(int16_t n)
{
    for (forms::PictureBox *p : PicBox) p->setVisible(false);
    if (n >= 0 && n < 5) PicBox[n]->setVisible(true);
}

// ---- Opening and closing ----

void W_New_S::Form_Load()
{
    // A window shown again after it unloaded starts as a fresh one.
    newFileName_.clear();
    newAccountName_.clear();
    builder_.reset();
    completed_ = templateSwitched_ = false;
    // Work files that a killed wizard left behind go; those of a wizard
    // still at work elsewhere stay.
    vb::step([&] { Wizard::NewSetBuilder::RemoveAbandonedWorkFiles(BackWay()); });
    Opt[0]->setValue(true);
    for (WizardCheckBox *c : Chk) c->setValue(true);
    DTPicker->setEnabled(true);
    CmdNext->setCaption(QStringLiteral("下一步"));
    CmdNext->setEnabled(true);
    CmdConcel->setVisible(true);
    LoadDefaults();
}

void W_New_S::LoadDefaults()
{
    forms::SetHelpContext(this, 1009);
    currentPage_ = 0;
    ShowPage(0);

    const vb::DateValue today = vb::Date();
    const QString yymmdd = vb::Format(vb::Variant(today), QStringLiteral("yymmdd"));
    if (isRebuild_) {
        txt[1]->setText(QStringLiteral("ReNew") + yymmdd);
        txt[0]->setText(Context().CurrentDBName + QStringLiteral("的重建帐目"));
    } else {
        txt[1]->setText(QStringLiteral("帐目") + yymmdd);
        txt[0]->setText(QStringLiteral("自") + vb::Format(vb::Variant(today), QStringLiteral("Short Date")) +
                        QStringLiteral("的帐目"));
    }
    const double serial = std::floor(QRandomGenerator::global()->generateDouble() * 2147483647.0);
    txt[2]->setText(QString::number(static_cast<qint64>(serial)));
    DTPicker->setValue(today);

    try {
        vb::asRunTimeError([&] { LoadCurrentFile(); });
        return;
    } catch (const vb::Error &e) {
        if (isCannotOpen(e)) {
            // The file may be sound and merely held by another user: it stays
            // the current file, and the user hears why it could not be read.
            forms::MsgBox(e.description(), forms::vbCritical, kTitle);
            return;
        }
        if (templateSwitched_) {
            // The fresh template copy cannot be read either: no further copy.
            forms::MsgBox(kNoDefaultFile, forms::vbCritical, kTitle);
            return;
        }
        forms::MsgBox(kIllegalFile, forms::vbCritical, kTitle);
    }

    const QString found = files::findFileNoCase(BackWay(), kTemplate);
    if (found.isEmpty()) {
        forms::MsgBox(kNoDefaultFile, forms::vbCritical, kTitle);
        return;
    }
    const QString fresh = QStringLiteral("New") + txt[2]->text() + QStringLiteral(".kvb");
    try {
        files::copyFile(found, BackWay() + fresh, true);
    } catch (const vb::Error &e) {
        forms::MsgBox(e.description(), forms::vbCritical, kTitle);
        return;
    }
    Context().CurrentFileName = fresh;
    templateSwitched_ = true;
    LoadDefaults();
}

void W_New_S::LoadCurrentFile()
{
    Label2->setCaption(QStringLiteral("当前的帐目文件：") + BackWay() + Context().CurrentFileName);
    int32_t qty = 3, price = 2, discount = 1;
    {
        auto current = jet::Connection::openDatabase(ModPub::GetConnString(Context().CurrentFileName),
                                                     jet::Connection::ConnectMode::Read);
        jet::Recordset rs;
        rs.open(QStringLiteral("SELECT * From T_SWXXM_S"), current, jet::CursorType::Static,
                jet::LockType::Optimistic);
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            qty = wholeNumberIn(rs.fields(QStringLiteral("I_WXBH")).value(), 0, 9, 3);
            price = wholeNumberIn(rs.fields(QStringLiteral("I_ZL")).value(), 1, 9, 2);
            const vb::Variant kind = rs.fields(QStringLiteral("T_WXXM")).value();
            discount = 1;
            if (vb::IsNumeric(kind)) {
                const double k = vb::CDbl(kind);
                if (k == 1 || k == 2 || k == 3) discount = static_cast<int32_t>(k);
            }
        }
        rs.close();
        current->close();
    }
    TXTJD[0]->setText(QString::number(qty));
    TXTJD[1]->setText(QString::number(price));
    ChkNeedZK->setValue(discount != 1);
    ChkNeedZK_Click();
}

void W_New_S::Form_Unload(int16_t &Cancel)
{
    if (busy_ || unloading_) {
        // A step is under way (its waits let the close box through): the
        // window stays until the step has returned.
        Cancel = 1;
        return;
    }
    unloading_ = true;
    // Closed before the set was finished (the close box on pages 1 to 3):
    // the half-built file goes, as with Cancel.
    if (!completed_) RemoveNewFile();
    busy_ = true;
    RepairAndCompactNewFile();
    busy_ = false;
    unloading_ = false;
}

void W_New_S::RepairAndCompactNewFile()
{
    wait(0.5);
    // A failed login is not the unload's to hide: it reaches the caller.
    jet::Workspace workspace = ModPub::RepairWorkspace();
    ModPub::RepairSteps steps;
    steps.afterCompaction = 0;
    steps.afterCopyBack = 0.1;
    steps.waitScale = waitScale_;
    try {
        vb::asRunTimeError([&] {
            // After Cancel there is no file, and before page 0's work has
            // built one there is none of ours (the name may be that of a set
            // the user chose not to overwrite): the repair gets no file name,
            // fails at once and ends its waiting window.
            const QString built = completed_ ? newFileName_ : QString();
            ModPub::RepairAndCompact(workspace, BackWay() + built, steps, waitingPid_);
        });
    } catch (const vb::Error &) {
        // Nothing to tell: the new file stays as far as the steps got.
    }
}

// ---- Handlers ----

bool W_New_S::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == txt[0] || watched == txt[1])) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && kRefusedKeys.contains(text.at(0)))
            return true;
    }
    return forms::Form::eventFilter(watched, event);
}

void W_New_S::TXTJD_Change(int16_t index)
{
    const QString text = TXTJD[index]->text();
    if (vb::IsNumeric(vb::Variant(text))) {
        const int32_t v = vb::CLng(vb::Variant(text));
        if (index == 0)
            Wizard::setQtyDecimals(v);
        else
            Wizard::setPriceDecimals(v);
        return;
    }
    forms::MsgBox(kPrecisionNotNumeric, forms::vbExclamation, kTitle);
    TXTJD[index]->setFocus();
}

void W_New_S::ChkNeedZK_Click()
{
    ChkNeedZK->setCaption(ChkNeedZK->Value() ? kDiscountNote : QString());
}

void W_New_S::DTPicker_Change()
{
    const vb::DateValue today = vb::Date();
    if (std::floor(DTPicker->Value().serial) > today.serial) {
        forms::MsgBox(kDateAfterToday, forms::vbExclamation, kTitle);
        DTPicker->setValue(today);
    }
}

void W_New_S::CmdConcel_Click()
{
    if (busy_) return;
    // Only the set under construction goes; a set of its name stays.
    vb::step([&] { RemoveNewFile(); });
    Unload();
}

void W_New_S::CmdNext_Click()
{
    if (busy_) return;
    busy_ = true;
    unloadAfterStep_ = false;
    try {
        vb::asRunTimeError([&] {
            switch (currentPage_) {
            case 0: RunPage0(); break;
            case 1: RunPage1(); break;
            case 2: RunPage2(); break;
            case 3: RunPage3(); break;
            case 4: unloadAfterStep_ = true; break;
            default: break;
            }
        });
    } catch (const vb::Error &e) {
        FailureReport(e.description(), true);
    }
    busy_ = false;
    if (unloadAfterStep_) Unload();
}

void W_New_S::FailureReport(const QString &description, bool hadError)
{
    // The waiting window of the carry-over, if it still shows.
    ModPub::EndProcess(waitingPid_);
    if (hadError) plainMessage(description);
    forms::MsgBox(kFailed, forms::vbExclamation, kTitle);
    // No half-built accounts file stays for a later scan to offer.
    vb::step([&] { RemoveNewFile(); });
}

void W_New_S::RemoveNewFile()
{
    if (builder_) builder_->abandon();
}

void W_New_S::ShowCompletion()
{
    // The set is whole: now it takes its name, replacing a set of that name
    // under that set's lock (another user holding it fails the step).
    builder_->complete();
    ShowPage(4);
    CmdNext->setCaption(QStringLiteral("完成"));
    Label1[2]->setCaption(QStringLiteral("新建完成，重新登录后您可以选择新的帐目文件[") + newFileName_ +
                          QStringLiteral("]进行记帐！"));
    CmdConcel->setVisible(false);
    completed_ = true;
}

Wizard::NewSetOptions W_New_S::options() const
{
    return Wizard::NewSetOptions{ChkNeedZK->Value(), Wizard::QtyDecimals(), Wizard::PriceDecimals()};
}

// ---- The page steps ----

void W_New_S::RunPage0()
{
    if (!vb::IsNumeric(vb::Variant(TXTJD[0]->text()))) {
        forms::MsgBox(kQtyNotNumeric, forms::vbExclamation, kTitle);
        TXTJD[0]->setFocus();
        return;
    }
    if (!vb::IsNumeric(vb::Variant(TXTJD[1]->text()))) {
        forms::MsgBox(kPriceNotNumeric, forms::vbExclamation, kTitle);
        TXTJD[1]->setFocus();
        return;
    }
    const double price = vb::CDbl(vb::Variant(TXTJD[1]->text()));
    if (price > 4) {
        forms::MsgBox(kPriceTooLarge, forms::vbExclamation, kTitle);
        TXTJD[1]->setFocus();
        return;
    }
    // An accounts file keeps 1 to 9 unit-price decimals, and the wizard reads
    // any other value as 2: a set made with 0 would pass 2 on at its next
    // carry-over.
    if (price < 1) {
        forms::MsgBox(kPriceZero, forms::vbExclamation, kTitle);
        TXTJD[1]->setFocus();
        return;
    }
    Wizard::setQtyDecimals(vb::CLng(vb::Variant(TXTJD[0]->text())));
    Wizard::setPriceDecimals(vb::CLng(vb::Variant(TXTJD[1]->text())));

    // The scan hands the account names to the hosts joined with "/", so a
    // pasted name holding one would pair the names after it with the wrong
    // files; typed, the key filter drops it.
    if (txt[0]->text().isEmpty() || txt[0]->text().contains(QLatin1Char('/'))) {
        plainMessage(kNoAccountName);
        return;
    }
    const QString fileName = txt[1]->text();
    if (fileName.isEmpty() || vb::IsNumeric(vb::Variant(fileName)) || !isAcceptableFileName(fileName)) {
        plainMessage(kBadFileName);
        return;
    }
    const QString newFileName = fileName + QStringLiteral(".kvb");
    if (newFileName.compare(Context().CurrentFileName, Qt::CaseInsensitive) == 0) {
        forms::MsgBox(kSameAsCurrent, forms::vbExclamation, kTitle);
        return;
    }
    // The engine writes a journal beside the set under its name and a
    // suffix: a name the file system takes only without that suffix would
    // make a set that can never be written, a longer one fail only after
    // all the work. Such a name is refused before anything is built.
    try {
        jet::checkNameLength(BackWay() + newFileName);
    } catch (const vb::Error &e) {
        plainMessage(e.description());
        return;
    }
    newFileName_ = newFileName;
    newAccountName_ = txt[0]->text();
    const QString target = BackWay() + newFileName_;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        const int32_t answer = forms::MsgBox(QStringLiteral("您输入的帐目文件名称与已有的文件名称重名，是否要覆盖帐目[") +
                                                 newFileName_ + QStringLiteral("]！"),
                                             forms::vbYesNo + forms::vbDefaultButton2, kTitle);
        if (answer != forms::vbYes) return;
        wait(0.2);
    }

    CmdNext->setEnabled(false);
    // The new set is built in a hidden work file and takes the target's name
    // only when it is whole: an existing set is replaced, never deleted or
    // changed before its successor exists.
    builder_ = std::make_unique<Wizard::NewSetBuilder>();
    if (!isRebuild_) {
        builder_->begin(BackWay() + Context().CurrentFileName, newFileName_);
    } else {
        const QString found = files::findFileNoCase(BackWay(), kTemplate);
        if (found.isEmpty()) {
            plainMessage(kNoTemplate);
            FailureReport(QString(), false);
            return;
        }
        builder_->begin(found, newFileName_);
    }
    CmdNext->setEnabled(true);

    vb::DateValue carryDate{};
    if (isRebuild_) {
        auto current = jet::Connection::openDatabase(ModPub::GetConnString(Context().CurrentFileName),
                                                     jet::Connection::ConnectMode::Read);
        jet::Recordset rs;
        rs.open(QStringLiteral("SELECT Min(T_ZZB_Z.D_RQ) AS Min FROM T_ZZB_Z"), current, jet::CursorType::Static,
                jet::LockType::ReadOnly);
        rs.moveFirst();
        carryDate = vb::DateAdd(QStringLiteral("d"), -1, vb::CDate(rs.fields(QStringLiteral("Min")).value()));
        rs.close();
        current->close();
    }

    builder_->writeAccountRecord(newAccountName_, txt[2]->text());

    if (isRebuild_) {
        DTPicker->setValue(carryDate);
        DTPicker->setEnabled(false);
        currentPage_ = 3;
    } else {
        currentPage_ = 1;
    }
    ShowPage(currentPage_);

    // In rebuild mode the date is fixed: the carry-over runs at once.
    if (isRebuild_) RunPage3();
}

void W_New_S::RunPage1()
{
    CmdNext->setEnabled(false);
    const Wizard::Wait pause = [this](double s) { wait(s); };
    if (Opt[0]->Value()) {
        currentPage_ = 4;
        builder_->clearToBlankSet(options(), pause);
        ShowCompletion();
        CmdNext->setEnabled(true);
    } else if (Opt[1]->Value()) {
        currentPage_ = 2;
        builder_->keepBaseDataOnly(options(), pause);
        ShowPage(2);
        CmdNext->setEnabled(true);
    } else if (Opt[2]->Value()) {
        currentPage_ = 3;
        wait(0.2);
        CmdNext->setEnabled(true);
        ShowPage(3);
    }
}

void W_New_S::RunPage2()
{
    CmdNext->setEnabled(false);
    const Wizard::Wait pause = [this](double s) { wait(s); };
    if (!Chk[0]->Value()) builder_->dropProducts(options(), pause);
    if (!Chk[1]->Value()) builder_->dropCustomers(options(), pause);
    CmdNext->setEnabled(true);
    wait(0.2);
    currentPage_ = 4;
    ShowCompletion();
}

void W_New_S::RunPage3()
{
    currentPage_ = 4;
    CmdNext->setEnabled(false);
    const QDate date = vb::toQDate(DTPicker->Value());
    if (Wizard::CheckNegativeStock(Context().CurrentFileName, date, Wizard::QtyDecimals())) {
        forms::MsgBox(kNegativeStock, forms::vbCritical, kTitle);
        F_KCJC list;
        list.DTP0->setValue(vb::fromQDate(date));
        list.ShowModal();
        // Only Cancel is left.
        return;
    }
    const Wizard::Wait pause = [this](double s) { wait(s); };
    builder_->prepareCarryOver(options(), isRebuild_, pause);

    Wizard::CarryOverRequest request;
    request.isRebuild = isRebuild_;
    request.date = date;
    request.qtyDecimals = Wizard::QtyDecimals();
    switch (builder_->carryOver(request, waitingPid_)) {
    case Wizard::CarryOverStatus::Success:
        CmdNext->setEnabled(true);
        ShowCompletion();
        break;
    case Wizard::CarryOverStatus::NegativeStock:
        // Told the user; another date may be tried.
        currentPage_ = 3;
        CmdNext->setEnabled(true);
        break;
    case Wizard::CarryOverStatus::NothingToCarry:
    case Wizard::CarryOverStatus::DataError:
    case Wizard::CarryOverStatus::Failed:
        RemoveNewFile();
        unloadAfterStep_ = true;
        break;
    }
}
