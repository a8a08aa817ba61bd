// The wizard driven as a user drives it, under the offscreen platform: the
// real window on small accounts files, message boxes answered from scripts.
#include "WizardTestSupport.h"
#include "account_services/wizard/NewSetBuilder.h"
#include "account_services/wizard/F_KCJC.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/jet/Database.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace wizardtest;
namespace wiz = ::Wizard;

namespace {

// The one prompt given for every file name that page 0 refuses. Several cases below share it.
const QString kBadFileName =
    QStringLiteral("帐目文件名称必须含有字母，请您正确填写完新的帐目文件名称后再按下[下一步]按钮！");
// The prompt a decimals box gives by itself as soon as its text changes to a non-digit. In the
// expected lists it comes before the prompt that Next gives.
const QString kPrecision = QStringLiteral("精度必须是数字，请重新输入！");

// The page panel that shows, -1 when none does.
int shownPage(const W_New_S &w)
{
    // Looks at the five page panels 0 to 4 in order and returns the first one that is visible.
    // Page 4 is the completion page.
    for (int i = 0; i < 5; ++i)
        if (w.PicBox[i]->Visible()) return i;
    return -1;
}

// current(currentSet()) in SetUp writes the current set as cur.kvb, the file every test in this
// fixture starts from.
class WizardWindow : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        current(currentSet());
    }

    // Opens the wizard and passes page 0 with file name "n" (new file "n.kvb").
    void toPage1()
    {
        open();
        page0(QStringLiteral("n"));
        // On failure, the assertion message shows the prompts that kept the wizard on page 0.
        ASSERT_EQ(window->CurrentPage(), 1) << newPrompts().join('\n').toStdString();
    }

    // Presses Next on the completion page: the wizard closes, repairing and
    // compacting the new file.
    void finish()
    {
        // Only valid on the completion page, where Next carries the completion caption.
        ASSERT_EQ(window->CmdNext->Caption(), QStringLiteral("完成"));
        next();
        // Finishing must both hide and unload the window. Later tests rely on a fresh load when it
        // is shown again.
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->isLoaded());
    }
};

}  // namespace

TEST_F(WizardWindow, OpensWithTheProposedNamesAndTheCurrentFilesOptions)
{
    // The test environment holds today at 2024-06-20, and the proposed names below embed that
    // date.
    open();
    grab(*window, QStringLiteral("W_New_S-page0.png"));
    EXPECT_EQ(window->Caption(), QStringLiteral("新建帐目"));
    EXPECT_EQ(shownPage(*window), 0);
    EXPECT_EQ(window->txt[1]->text(), QStringLiteral("帐目240620"));
    EXPECT_EQ(window->txt[0]->text(), QStringLiteral("自2024-06-20的帐目"));
    // The serial number box is locked. KeyFilterDropsSeparatorsFromTheNames unlocks it to type
    // into it.
    EXPECT_TRUE(window->txt[2]->Locked());
    EXPECT_EQ(window->Label2->Caption(), QStringLiteral("当前的帐目文件：") + accounts + QStringLiteral("cur.kvb"));
    // The decimals defaults come from cur.kvb's options row: 2 quantity decimals and 3 price
    // decimals.
    EXPECT_EQ(window->TXTJD[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(window->TXTJD[1]->text(), QStringLiteral("3"));
    EXPECT_FALSE(window->ChkNeedZK->Value());
    EXPECT_EQ(window->ChkNeedZK->Caption(), QString());
    EXPECT_TRUE(window->Opt[0]->Value());
    EXPECT_TRUE(window->Chk[0]->Value() && window->Chk[1]->Value());
    EXPECT_EQ(vb::toQDate(window->DTPicker->Value()), QDate(2024, 6, 20));
    EXPECT_EQ(window->CmdNext->Caption(), QStringLiteral("下一步"));
    EXPECT_EQ(window->CmdConcel->Caption(), QStringLiteral("取  消"));
    EXPECT_EQ(window->Label1[1]->Caption(),
              QStringLiteral("   真诚感谢您选择[澄屿8800LX进销存]，请您按如下步骤正确填写下列信息，然后按下[下一步]按钮进行帐目新建或重建!"));
    // Captions are collected in the order Lab, Opt, Chk, so a reordered control array also fails
    // the comparison.
    QStringList captions;
    for (auto *l : window->Lab) captions << l->Caption();
    for (auto *o : window->Opt) captions << o->Caption();
    for (auto *c : window->Chk) captions << c->Caption();
    EXPECT_EQ(captions, (QStringList{"帐目名称：", "文件名称：", "系 列 号：", "数量小数位数：", "单价小数位数：",
                                     "价格折扣管理：", "您打算创建一个全新的帐目文件",
                                     "您希望新的帐目仅保留现有帐目的基础数据(商品/往来单位)",
                                     "您要求保留现有的基础数据(商品/往来单位)并对当前的帐目进行结转",
                                     "在新的帐目中保留原有的全部的商品信息", "在新的帐目中保留原有的全部往来单位信息"}));
    // A healthy current set opens without any prompt.
    EXPECT_TRUE(newPrompts().isEmpty());

    // The serial number is new for every opening.
    const QString serial = window->txt[2]->text();
    EXPECT_FALSE(serial.isEmpty());
    // Cancelling unloads the window, so the next open() loads it afresh and draws a new serial.
    cancel();
    open();
    EXPECT_NE(window->txt[2]->text(), serial);
}

TEST_F(WizardWindow, OptionsRowDecidesTheDefaults)
{
    // Each case is one options row: T_WXXM, I_WXBH and I_ZL, then B_YY. The expected values are
    // the quantity decimals, the price decimals and the discount box.
    struct Case {
        const char *name;
        QList<data::Row> rows;
        const char *qty;
        const char *price;
        bool discount;
    } cases[] = {
        {"out of range", {{vb::Variant(QStringLiteral("2")), 12, 0, false}}, "3", "2", true},
        {"discount 3", {{vb::Variant(QStringLiteral("3")), 0, 9, false}}, "0", "9", true},
        {"discount 1", {{vb::Variant(QStringLiteral("1")), 4, 1, false}}, "4", "1", false},
        {"discount text", {{vb::Variant(QStringLiteral("x")), 4, 1, false}}, "4", "1", false},
        {"no row", {}, "3", "2", false},
        {"empty values", {{vb::Variant::null(), vb::Variant::null(), vb::Variant(QStringLiteral("x")), false}}, "3", "2",
         false},
        {"huge values", {{vb::Variant(QStringLiteral("2")), 1e12, -1e12, false}}, "3", "2", true},
    };
    // Worked cases: a quantity of 12 or 1e12 falls back to 3, while 0 and 4 are kept. A price of 0
    // or -1e12 falls back to 2, while 1 and 9 are kept. The discount box is on for T_WXXM "2" or
    // "3", and off for "1", "x", null or no row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites o.kvb as the current set. The old file is removed so that no earlier
        // row is left over.
        QFile::remove(accounts + QStringLiteral("o.kvb"));
        current(currentSet().rows(QStringLiteral("T_SWXXM_S"),
                                  {QStringLiteral("T_WXXM"), QStringLiteral("I_WXBH"), QStringLiteral("I_ZL"),
                                   QStringLiteral("B_YY")},
                                  c.rows),
                QStringLiteral("o.kvb"));
        open();
        EXPECT_EQ(window->TXTJD[0]->text(), QString::fromLatin1(c.qty));
        EXPECT_EQ(window->TXTJD[1]->text(), QString::fromLatin1(c.price));
        EXPECT_EQ(window->ChkNeedZK->Value(), c.discount);
        EXPECT_EQ(window->ChkNeedZK->Caption(),
                  c.discount ? QStringLiteral("(注:记帐时可通过折扣进行再次定价)") : QString());
        EXPECT_TRUE(newPrompts().isEmpty());
        cancel();
    }
}

TEST_F(WizardWindow, Page0RefusesBadInputAndBuildsNothing)
{
    // Snapshot of the folder. No refused case may leave a file, neither after Next nor after
    // Cancel.
    const QStringList before = accountsFolder();
    struct Case {
        const char *name;
        QString qty, price, account, file;
        QStringList prompts;
    } cases[] = {
        {"quantity decimals", "x", "2", "新帐", "n", {kPrecision, "数量小数位数必须是数字，请重新输入！"}},
        {"price decimals", "2", "x", "新帐", "n", {kPrecision, "单价小数位数必须是数字，请重新输入！"}},
        {"price decimals 5", "2", "5", "新帐", "n", {"单价小数位数不能大于4位，请重新输入！"}},
        {"price decimals 0", "2", "0", "新帐", "n", {"单价小数位数不能小于1位，请重新输入！"}},
        {"no account name", "2", "2", "", "n", {"请您正确填写完新的帐目名称后再按下[下一步]按钮！"}},
        {"pasted slash in the account name", "2", "2", "甲公司/2024", "n",
         {"请您正确填写完新的帐目名称后再按下[下一步]按钮！"}},
        {"no file name", "2", "2", "新帐", "", {kBadFileName}},
        {"digits only", "2", "2", "新帐", "123", {kBadFileName}},
        {"pasted path", "2", "2", "新帐", "../x", {kBadFileName}},
        {"pasted separator", "2", "2", "新帐", "a/b", {kBadFileName}},
        {"pasted semicolon", "2", "2", "新帐", "a;b", {kBadFileName}},
        {"leading blank", "2", "2", "新帐", " a", {kBadFileName}},
        {"control character", "2", "2", "新帐", "a\tb", {kBadFileName}},
        {"current file in other case", "2", "2", "新帐", "CUR",
         {"您输入的帐目文件名称与现在使用的帐目文件名称重名,请修改帐目文件后再新建！"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        window->TXTJD[0]->setText(c.qty);
        window->TXTJD[1]->setText(c.price);
        // Drains the prompts the decimals boxes gave while they were being filled, so only the
        // prompts from the following steps are compared.
        newPrompts();
        window->txt[0]->setText(c.account);
        window->txt[1]->setText(c.file);
        // A text of "x" makes the box's own check speak first. The box is emptied and refilled so
        // that check runs again now. Its kPrecision prompt is drained at 660, so only the prompt
        // that Next gives is expected, the list without its first entry.
        if (c.qty == "x" || c.price == "x") {
            // The box's own check spoke when the text changed.
            window->TXTJD[0]->setText(QString());
            window->TXTJD[0]->setText(c.qty);
            window->TXTJD[1]->setText(c.price);
            newPrompts();
            next();
            QStringList expected = c.prompts;
            expected.removeFirst();
            EXPECT_EQ(newPrompts(), expected);
        } else {
            next();
            EXPECT_EQ(newPrompts(), c.prompts);
        }
        // A refusal keeps page 0 shown, with Next still enabled for another try.
        EXPECT_EQ(window->CurrentPage(), 0);
        EXPECT_EQ(shownPage(*window), 0);
        EXPECT_TRUE(window->CmdNext->isEnabled());
        EXPECT_EQ(accountsFolder(), before);
        cancel();
        EXPECT_EQ(accountsFolder(), before);
    }
    // Digits after a letter are a name; 4 price decimals are accepted.
    open();
    // 4 price decimals is the largest accepted; the case with 5 above is refused.
    window->TXTJD[1]->setText(QStringLiteral("4"));
    page0(QStringLiteral("a123"));
    EXPECT_EQ(window->CurrentPage(), 1);
    // Built out of sight: the set takes its name when it is whole.
    EXPECT_FALSE(QFileInfo::exists(accounts + QStringLiteral("a123.kvb")));
    next();
    finish();
    EXPECT_TRUE(QFileInfo::exists(accounts + QStringLiteral("a123.kvb")));
}

// Unit-price decimals start at 1. An accounts file keeps unit-price decimals
// from 1 to 9 in its options row, and every wizard opened on a set reads any
// other value as 2: a set made with 0 would hand 2 decimals on to the set
// made from it at the next carry-over, without a word to the user.
// A file name is refused when the file system would not take the name of
// the set's journal beside it: such a set could be made but never written.
// Chinese characters take 3 bytes each; the longest name that passes gives a
// set that is sound and takes writes.
TEST_F(WizardWindow, FileNamesTooLongForTheSetsJournalAreRefused)
{
    // The name limit of the accounts folder, in bytes, from the file system itself.
    const long limit = ::pathconf(QFile::encodeName(accounts).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    // Stem + ".kvb" + "-journal" fits the limit: that many whole characters.
    const int longest = int((limit - 4 - 8) / 3);
    const QStringList before = accountsFolder();
    // The refused lengths are one and two characters past the longest, and limit/3+1, where the
    // stem alone already exceeds the limit (86 for 255).
    for (int length : {longest + 1, longest + 2, int(limit / 3) + 1}) {
        SCOPED_TRACE(length);
        open();
        // Repeats one Chinese character, which takes 3 bytes in UTF-8 as the comment above the
        // test states, so the byte length is 3 times the count.
        page0(QString(length, QChar(0x5E10)));
        const QStringList prompts = newPrompts();
        ASSERT_EQ(prompts.size(), 1) << prompts.join('\n').toStdString();
        EXPECT_TRUE(prompts[0].contains(QStringLiteral("名称太长"))) << prompts[0].toStdString();
        // The too-long prompt shows only an OK button.
        EXPECT_EQ(messages.transcript().back().buttons, forms::vbOKOnly);
        EXPECT_EQ(window->CurrentPage(), 0);
        EXPECT_TRUE(window->CmdNext->isEnabled());
        EXPECT_EQ(accountsFolder(), before);
        cancel();
        EXPECT_EQ(accountsFolder(), before);
    }

    const QString name = QString(longest, QChar(0x5E10));
    open();
    page0(name);
    ASSERT_EQ(window->CurrentPage(), 1) << newPrompts().join('\n').toStdString();
    next();
    finish();
    const QString made = name + QStringLiteral(".kvb");
    expectSound(made);
    // Writing to the set needs its journal beside it, so a successful update shows that the
    // longest accepted name can really be written.
    auto db = jet::Database::open(accounts + made, jet::Database::Mode::ReadWrite);
    db->execute(QStringLiteral("UPDATE T_IZM_S SET T_DWMC = 'w'"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(), QStringLiteral("新帐"));
}

TEST_F(WizardWindow, PriceDecimalsBelowOneAreRefusedBecauseTheSetCannotKeepThem)
{
    const QStringList before = accountsFolder();
    // Types through real key events, so the key filter and the box's change check both run. The
    // assertion makes sure the text actually landed.
    const auto typeInto = [](forms::TextBox *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    };
    open();
    typeInto(window->TXTJD[1], QStringLiteral("0"));
    // "0" is a digit, so the box's own check stays silent. The refusal comes only from Next.
    EXPECT_TRUE(newPrompts().isEmpty());  // a digit: the box's own check is silent
    next();
    EXPECT_EQ(newPrompts(), QStringList{QStringLiteral("单价小数位数不能小于1位，请重新输入！")});
    EXPECT_EQ(messages.transcript().back().buttons, forms::vbExclamation);
    EXPECT_EQ(messages.transcript().back().title, QStringLiteral("系统提示"));
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(shownPage(*window), 0);
    EXPECT_EQ(accountsFolder(), before);

    // 1 is the fewest a set keeps: made, then opened as the current set, the
    // next wizard proposes the same 1.
    typeInto(window->TXTJD[1], QStringLiteral("1"));
    page0(QStringLiteral("n"));
    ASSERT_EQ(window->CurrentPage(), 1) << newPrompts().join('\n').toStdString();
    next();
    finish();
    // I_ZL in the options row holds the price decimals.
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT I_ZL FROM T_SWXXM_S"))), 1);
    // Making n.kvb the current set checks that the stored 1 comes back as the proposal of the next
    // wizard.
    ModPub::Context().CurrentFileName = QStringLiteral("n.kvb");
    open();
    EXPECT_EQ(window->TXTJD[1]->text(), QStringLiteral("1"));
    cancel();

    // What the set would hold had 0 been taken: the next wizard makes it 2.
    jet::Database::open(accounts + QStringLiteral("n.kvb"), jet::Database::Mode::ReadWrite)
        ->execute(QStringLiteral("UPDATE T_SWXXM_S SET I_ZL = 0"));
    open();
    // The next wizard silently proposes 2 for it.
    EXPECT_EQ(window->TXTJD[1]->text(), QStringLiteral("2"));
    EXPECT_TRUE(newPrompts().isEmpty());
}

TEST_F(WizardWindow, KeyFilterDropsSeparatorsFromTheNames)
{
    open();
    for (int i : {0, 1}) {
        window->txt[i]->clear();
        QTest::keyClicks(window->txt[i], QStringLiteral("a/b.c\\d?e;f,g*h:i"));
        EXPECT_EQ(window->txt[i]->text(), QStringLiteral("abcdefghi"));
    }
    // The serial box, once unlocked, keeps the dot that the name boxes drop.
    window->txt[2]->setLocked(false);
    window->txt[2]->clear();
    QTest::keyClicks(window->txt[2], QStringLiteral("1.2"));
    EXPECT_EQ(window->txt[2]->text(), QStringLiteral("1.2"));
    // Each decimals box takes one character.
    window->TXTJD[0]->clear();
    // Drains any prompt that clearing the decimals box raised.
    newPrompts();
    // Only the first key lands, "45" becomes "4", since the box takes one character.
    QTest::keyClicks(window->TXTJD[0], QStringLiteral("45"));
    EXPECT_EQ(window->TXTJD[0]->text(), QStringLiteral("4"));
}

TEST_F(WizardWindow, OverwriteQuestionDefaultsToNoAndReplacesOnlyOnYes)
{
    const QString other = accounts + QStringLiteral("n.kvb");
    data::AccountsFixture().write(other);
    const QByteArray otherBytes = qebtest::fileBytes(other);
    // The question built for the target n.kvb, expected every time Next meets the existing file.
    const QString question = QStringLiteral("您输入的帐目文件名称与已有的文件名称重名，是否要覆盖帐目[n.kvb]！");

    // Unanswered: the default button, No.
    open();
    page0(QStringLiteral("n"));
    EXPECT_EQ(newPrompts(), QStringList{question});
    // Yes/No with the second button, No, as default. An unanswered question therefore declines,
    // and the wizard stays on page 0.
    EXPECT_EQ(messages.transcript().back().buttons, forms::vbYesNo + forms::vbDefaultButton2);
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(qebtest::fileBytes(other), otherBytes);

    // With Yes answered, the second Next asks the same question again and this time moves on to
    // page 1.
    messages.answer(forms::vbYes);
    next();
    EXPECT_EQ(newPrompts(), QStringList{question});
    EXPECT_EQ(window->CurrentPage(), 1);
    // The old set stays until the new one is whole.
    EXPECT_TRUE(qebtest::fileBytes(other) == otherBytes);
    next();
    finish();
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(),
              QStringLiteral("新帐"));
    EXPECT_EQ(count(QStringLiteral("n.kvb"), QStringLiteral("T_ZZB_Z")), 0);
    // No work file stays beside it.
    EXPECT_EQ(accountsFolder(), (QStringList{"Lxzm.new", "cur.kvb", "n.kvb"}));
}

// Declining to overwrite leaves the other set as it was, also when the
// wizard then closes: its unload repairs and compacts only a file it built.
TEST_F(WizardWindow, DecliningToOverwriteLeavesTheOtherSetUntouchedOnClose)
{
    const QString other = accounts + QStringLiteral("n.kvb");
    data::AccountsFixture().write(other);
    const QByteArray otherBytes = qebtest::fileBytes(other);
    // Compared with the bytes, the modification time also catches a rewrite in place that leaves
    // the same bytes, such as a repair or compaction on unload.
    const QDateTime otherModified = QFileInfo(other).lastModified();

    open();
    page0(QStringLiteral("n"));
    // Declining keeps page 0. The cancel that follows must not touch n.kvb.
    ASSERT_EQ(window->CurrentPage(), 0);
    cancel();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(qebtest::fileBytes(other) == otherBytes);
    EXPECT_EQ(QFileInfo(other).lastModified(), otherModified);
    EXPECT_EQ(accountsFolder(), (QStringList{"Lxzm.new", "cur.kvb", "n.kvb"}));
}

TEST_F(WizardWindow, BrandNewSetKeepsOnlyCustomer10000)
{
    open();
    window->TXTJD[0]->setText(QStringLiteral("4"));
    window->TXTJD[1]->setText(QStringLiteral("2"));
    window->ChkNeedZK->setValue(true);
    // Kept so it can be compared with T_ZMXLH in the new set.
    const QString serial = window->txt[2]->text();
    page0(QStringLiteral("n"), QStringLiteral("新的帐目"));
    ASSERT_EQ(window->CurrentPage(), 1);
    EXPECT_EQ(shownPage(*window), 1);
    grab(*window, QStringLiteral("W_New_S-page1.png"));
    next();
    EXPECT_TRUE(newPrompts().isEmpty());
    // A brand-new set skips pages 2 and 3 and goes straight from page 1 to the completion page 4.
    EXPECT_EQ(window->CurrentPage(), 4);
    EXPECT_EQ(shownPage(*window), 4);
    EXPECT_EQ(window->Label1[2]->Caption(),
              QStringLiteral("新建完成，重新登录后您可以选择新的帐目文件[n.kvb]进行记帐！"));
    // Cancel is hidden on the completion page, so Next is the only way out.
    EXPECT_FALSE(window->CmdConcel->Visible());
    grab(*window, QStringLiteral("W_New_S-page4.png"));
    finish();

    const QString n = QStringLiteral("n.kvb");
    EXPECT_EQ(count(n, QStringLiteral("T_IKH_S")), 1);
    // Of the customers, only number 10000 stays.
    EXPECT_EQ(vb::CLng(scalar(n, QStringLiteral("SELECT I_KHBH FROM T_IKH_S"))), 10000);
    for (const char *table : {"T_PCP_S", "T_ZZB_Z", "T_ZMX_C", "T_ZZJ_Z", "T_ZJPZ_C", "T_ZJCK_F"})
        EXPECT_EQ(count(n, QString::fromLatin1(table)), 0) << table;
    // The T_SFLPH_S rows stay, but none keeps its in-use flag.
    EXPECT_EQ(count(n, QStringLiteral("T_SFLPH_S"), QStringLiteral("B_YY <> 0")), 0);
    EXPECT_GT(count(n, QStringLiteral("T_SFLPH_S")), 0);
    EXPECT_EQ(count(n, QStringLiteral("T_SWXXM_S")), 1);
    // Discount on is stored as T_WXXM 3, then 4 quantity decimals, 2 price decimals and B_YY 0.
    EXPECT_EQ(scalar(n, QStringLiteral("SELECT T_WXXM || '/' || I_WXBH || '/' || I_ZL || '/' || B_YY FROM T_SWXXM_S"))
                  .asString(),
              QStringLiteral("3/4/2/0"));
    // Account name, a fixed unit name and the serial shown on page 0.
    EXPECT_EQ(scalar(n, QStringLiteral("SELECT T_ZMMC || '/' || T_DWMC || '/' || T_ZMXLH FROM T_IZM_S")).asString(),
              QStringLiteral("新的帐目/QEB8800LX/") + serial);
    expectSound(n);
    EXPECT_EQ(accountsFolder(), (QStringList{"Lxzm.new", "cur.kvb", "n.kvb"}));
    // The current file is untouched.
    EXPECT_EQ(count(QStringLiteral("cur.kvb"), QStringLiteral("T_ZZB_Z")), 2);
}

TEST_F(WizardWindow, BaseDataKeptWithEachKeepBox)
{
    struct Case {
        bool products, customers;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "products " << c.products << " customers " << c.customers);
        // Removed so that page 0 does not meet the overwrite question on the next round.
        QFile::remove(accounts + QStringLiteral("n.kvb"));
        toPage1();
        // The second option leads to page 2 with its two keep boxes.
        window->Opt[1]->setValue(true);
        next();
        ASSERT_EQ(window->CurrentPage(), 2);
        EXPECT_EQ(shownPage(*window), 2);
        if (c.products && c.customers) grab(*window, QStringLiteral("W_New_S-page2.png"));
        window->Chk[0]->setValue(c.products);
        window->Chk[1]->setValue(c.customers);
        next();
        EXPECT_TRUE(newPrompts().isEmpty());
        EXPECT_EQ(window->CurrentPage(), 4);
        finish();

        const QString n = QStringLiteral("n.kvb");
        for (const char *table : {"T_ZZB_Z", "T_ZMX_C", "T_ZZJ_Z"}) EXPECT_EQ(count(n, QString::fromLatin1(table)), 0);
        // The current set has 2 products and 1 T_ZJPZ_C row. Both are kept or both dropped
        // together with the products box.
        EXPECT_EQ(count(n, QStringLiteral("T_PCP_S")), c.products ? 2 : 0);
        EXPECT_EQ(count(n, QStringLiteral("T_ZJPZ_C")), c.products ? 1 : 0);
        EXPECT_EQ(count(n, QStringLiteral("T_PCP_S"), QStringLiteral("B_YY <> 0")), 0);
        // Customer 10000 is always kept, so 2 rows with the customers kept and 1 without.
        EXPECT_EQ(count(n, QStringLiteral("T_IKH_S")), c.customers ? 2 : 1);
        // Customer 10000 keeps its in-use flag; the others lose theirs.
        EXPECT_EQ(count(n, QStringLiteral("T_IKH_S"), QStringLiteral("B_YY <> 0")), 1);
        EXPECT_EQ(count(n, QStringLiteral("T_IKH_S"), QStringLiteral("I_KHBH = 10000 AND B_YY = -1")), 1);
        EXPECT_EQ(count(n, QStringLiteral("T_SWXXM_S")), 1);
        // Copied from cur.kvb's options row: "1" (no discount), 2 quantity decimals and 3 price
        // decimals, the same values page 0 proposed.
        EXPECT_EQ(scalar(n, QStringLiteral("SELECT T_WXXM || '/' || I_WXBH || '/' || I_ZL FROM T_SWXXM_S")).asString(),
                  QStringLiteral("1/2/3"));
        expectSound(n);
    }
}

TEST_F(WizardWindow, CancelOnEveryPageLeavesNothingBehind)
{
    const QStringList before = accountsFolder();
    for (int page : {0, 1, 2, 3}) {
        SCOPED_TRACE(page);
        open();
        // Pages 1 to 3 need page 0 passed, which starts the work file.
        if (page > 0) page0(QStringLiteral("n"));
        if (page == 2) {
            window->Opt[1]->setValue(true);
            next();
        } else if (page == 3) {
            window->Opt[2]->setValue(true);
            next();
        }
        ASSERT_EQ(window->CurrentPage(), page);
        if (page > 0) {
            // The set is built in a hidden work file, not yet under its name.
            EXPECT_FALSE(QFileInfo::exists(accounts + QStringLiteral("n.kvb")));
            // The two entries are the work file and its lock.
            EXPECT_EQ(accountsFolder().filter(QStringLiteral(".newset-")).size(), 2);
        }
        cancel();
        EXPECT_FALSE(window->isVisible());
        // Cancel on any page removes both work entries and leaves the folder as it was.
        EXPECT_EQ(accountsFolder(), before);
        EXPECT_TRUE(newPrompts().isEmpty());
    }
}

TEST_F(WizardWindow, ShownAgainAfterItUnloadedItStartsAfresh)
{
    toPage1();
    next();
    finish();
    // The window was unloaded by finish(), so showing it loads everything afresh.
    window->Show();
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(shownPage(*window), 0);
    // No new file name is left over from the finished run.
    EXPECT_EQ(window->NewFileName(), QString());
    EXPECT_EQ(window->CmdNext->Caption(), QStringLiteral("下一步"));
    EXPECT_TRUE(window->CmdNext->isEnabled());
    EXPECT_TRUE(window->CmdConcel->Visible());
    // Cancel now leaves the finished set alone.
    cancel();
    EXPECT_TRUE(QFileInfo::exists(accounts + QStringLiteral("n.kvb")));
}

TEST_F(WizardWindow, ClosingBeforeTheEndRemovesTheNewFile)
{
    const QStringList before = accountsFolder();
    toPage1();
    // The close box on page 1 abandons the work file just as Cancel does.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(WizardWindow, ShowModalReturnsWhenTheWizardUnloads)
{
    window = std::make_unique<W_New_S>();
    // Shrinks the wizard's waits so the modal run does not stall the test.
    window->setWaitScale(0.001);
    W_New_S *w = window.get();
    bool sawIt = false;
    // A zero-delay timer runs only once the modal loop spins. It records that the window is
    // visible and modal, then presses Cancel so ShowModal can return.
    QTimer::singleShot(0, w, [&, w] {
        sawIt = w->isVisible() && w->isModal();
        QTest::mouseClick(w->CmdConcel, Qt::LeftButton);
    });
    window->ShowModal();
    EXPECT_TRUE(sawIt);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WizardWindow, AFailingStatementReportsAndRemovesTheNewFile)
{
    // Without T_ZJPZ_C, preparing the brand-new set fails partway.
    current(currentSet().drop(QStringLiteral("T_ZJPZ_C")), QStringLiteral("old.kvb"));
    const QStringList before = accountsFolder();
    toPage1();
    next();
    const QStringList prompts = newPrompts();
    // Two prompts: first the error naming the table, with OK only, then kFailed as an exclamation
    // with the system title.
    ASSERT_EQ(prompts.size(), 2) << prompts.join('\n').toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("T_ZJPZ_C"))) << prompts[0].toStdString();
    EXPECT_EQ(messages.transcript()[messages.transcript().size() - 2].buttons, forms::vbOKOnly);
    EXPECT_EQ(prompts[1], kFailed);
    EXPECT_EQ(messages.transcript().back().buttons, forms::vbExclamation);
    EXPECT_EQ(messages.transcript().back().title, QStringLiteral("系统提示"));
    // After a failure Next stays disabled. Only Cancel is left, and it finds nothing more to
    // remove.
    EXPECT_FALSE(window->CmdNext->isEnabled());
    EXPECT_EQ(accountsFolder(), before);
    cancel();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(accountsFolder(), before);
    EXPECT_TRUE(newPrompts().isEmpty());
}

TEST_F(WizardWindow, AFailureOnPage0AfterTheCopyLeavesNoFile)
{
    // No account record to write into the copy.
    current(currentSet().rows(QStringLiteral("T_IZM_S"), {QStringLiteral("T_ZMMC")}, {}), QStringLiteral("old.kvb"));
    const QString other = accounts + QStringLiteral("n.kvb");
    data::AccountsFixture().write(other);
    const QByteArray otherBytes = qebtest::fileBytes(other);
    const QStringList before = accountsFolder();
    open();
    messages.answer(forms::vbYes);
    page0(QStringLiteral("n"));
    const QStringList prompts = newPrompts();
    // Three prompts: the overwrite question answered Yes, the error, then kFailed.
    ASSERT_EQ(prompts.size(), 3) << prompts.join('\n').toStdString();
    EXPECT_EQ(prompts[2], kFailed);
    EXPECT_EQ(window->CurrentPage(), 0);
    // The set that was to be replaced is still there, unchanged.
    EXPECT_EQ(accountsFolder(), before);
    // The file chosen for overwriting keeps its bytes, because the copy never took its name.
    EXPECT_EQ(qebtest::fileBytes(other), otherBytes);
}

TEST_F(WizardWindow, DateGuardSetsTheDateBackToToday)
{
    toPage1();
    window->Opt[2]->setValue(true);
    next();
    ASSERT_EQ(window->CurrentPage(), 3);
    EXPECT_EQ(shownPage(*window), 3);
    EXPECT_TRUE(window->CmdNext->isEnabled());
    EXPECT_EQ(window->Label1[0]->Caption(), QStringLiteral("结转日期："));
    grab(*window, QStringLiteral("W_New_S-page3.png"));
    // As the user picks a day in the calendar.
    window->DTPicker->setDate(QDate(2024, 6, 21));
    EXPECT_EQ(newPrompts(), QStringList{QStringLiteral("结转日期不能大于当前日期！")});
    EXPECT_EQ(vb::toQDate(window->DTPicker->Value()), QDate(2024, 6, 20));
    // A past date is accepted without a prompt.
    window->DTPicker->setDate(QDate(2024, 3, 31));
    EXPECT_TRUE(newPrompts().isEmpty());
    EXPECT_EQ(vb::toQDate(window->DTPicker->Value()), QDate(2024, 3, 31));
}

TEST_F(WizardWindow, NegativeStockAtTheDateShowsTheListAndStops)
{
    // 10002 goes out of warehouse 11 without ever coming in.
    current(withOutgoing(currentSet(), 3, QStringLiteral("2024-03-10"), 11, 10002, 2.0),
            QStringLiteral("neg.kvb"));
    toPage1();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    int listRows = -1;
    QDate listDate;
    // Answering the prompt schedules a zero-delay timer. It runs while the stock list window
    // shows, reads its date and row count, and presses its exit button so the wizard can go on.
    messages.answerWith([&](const forms::MessageRequest &) {
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *list = qobject_cast<F_KCJC *>(w); list && list->isVisible()) {
                    listDate = vb::toQDate(list->DTP0->Value());
                    listRows = list->listedRows();
                    click(list->exitButton());
                }
        });
        return forms::vbOK;
    });
    next();
    EXPECT_EQ(newPrompts(),
              QStringList{QStringLiteral("系统发现在要结转的期初日期之前存在着负库存,请对帐目修改后再进行结转！")});
    EXPECT_EQ(messages.transcript().back().buttons, forms::vbCritical);
    // The list opens at the carry date and lists one row, warehouse 11 with product 10002.
    EXPECT_EQ(listDate, QDate(2024, 3, 31));
    EXPECT_EQ(listRows, 1);
    EXPECT_EQ(shownPage(*window), 3);
    // Negative stock stops the wizard here: Next is disabled and only Cancel stays.
    EXPECT_FALSE(window->CmdNext->isEnabled());
    EXPECT_TRUE(window->CmdConcel->isEnabled());
    cancel();
    EXPECT_FALSE(QFileInfo::exists(accounts + QStringLiteral("n.kvb")));
}

TEST_F(WizardWindow, CarryForwardReachesTheCompletionPage)
{
    toPage1();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    next();
    const QStringList prompts = newPrompts();
    ASSERT_EQ(window->CurrentPage(), 4) << prompts.join('\n').toStdString();
    EXPECT_EQ(shownPage(*window), 4);
    finish();
    const QString n = QStringLiteral("n.kvb");
    // The voucher after the date stays; the one before became opening stock.
    EXPECT_EQ(count(n, QStringLiteral("T_ZZB_Z"), QStringLiteral("D_RQ > '2024-03-31'")), 1);
    EXPECT_EQ(count(n, QStringLiteral("T_ZZB_Z"), QStringLiteral("D_RQ < '2024-03-31'")), 0);
    EXPECT_EQ(count(n, QStringLiteral("T_SWXXM_S")), 1);
    expectSound(n);
}

TEST_F(WizardWindow, RebuildFixesTheDateTheDayBeforeTheFirstVoucher)
{
    // Opened with true, the wizard proposes the rebuild names and runs the carry-over straight
    // from page 0.
    open(true);
    EXPECT_EQ(window->txt[1]->text(), QStringLiteral("ReNew240620"));
    EXPECT_EQ(window->txt[0]->text(), QStringLiteral("当前帐目的重建帐目"));
    QDate pickerDate;
    bool pickerEnabled = true;
    int pageDuringRun = -1;
    // The carry-over speaks first: look at the date page as it shows.
    messages.answerWith([&](const forms::MessageRequest &r) {
        pickerDate = vb::toQDate(window->DTPicker->Value());
        pickerEnabled = window->DTPicker->isEnabled();
        pageDuringRun = shownPage(*window);
        return forms::defaultAnswer(r.buttons);
    });
    page0(QStringLiteral("r"), window->txt[0]->text());
    const QStringList prompts = newPrompts();
    // Expected as the day before the first voucher, with the picker disabled and page 3 shown
    // during the run.
    EXPECT_EQ(pickerDate, QDate(2024, 3, 4));
    EXPECT_FALSE(pickerEnabled);
    EXPECT_EQ(pageDuringRun, 3);
    EXPECT_EQ(vb::toQDate(window->DTPicker->Value()), QDate(2024, 3, 4));
    ASSERT_EQ(window->CurrentPage(), 4) << prompts.join('\n').toStdString();
    finish();
    const QString r = QStringLiteral("r.kvb");
    // A rebuild keeps both vouchers and both products of the current set.
    EXPECT_EQ(count(r, QStringLiteral("T_ZZB_Z")), 2);
    EXPECT_EQ(count(r, QStringLiteral("T_PCP_S")), 2);
    EXPECT_EQ(scalar(r, QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(), QStringLiteral("当前帐目的重建帐目"));
    expectSound(r);
}

TEST_F(WizardWindow, RebuildWithoutVouchersFailsAndLeavesNoFile)
{
    // With no vouchers there is no first voucher to take the rebuild date from.
    current(currentSet().rows(QStringLiteral("T_ZZB_Z"), {QStringLiteral("ID_ZD")}, {}).rows(QStringLiteral("T_ZMX_C"), {QStringLiteral("ID_ZD")}, {}),
            QStringLiteral("empty.kvb"));
    const QStringList before = accountsFolder();
    open(true);
    page0(QStringLiteral("r"));
    const QStringList prompts = newPrompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.back(), kFailed);
    // The failure leaves no work file behind.
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(WizardWindow, RebuildWithoutTheTemplateStops)
{
    // The rebuild needs the template; without it the wizard reports and stops.
    QFile::remove(accounts + QStringLiteral("Lxzm.new"));
    const QStringList before = accountsFolder();
    open(true);
    page0(QStringLiteral("r"));
    EXPECT_EQ(newPrompts(), (QStringList{QStringLiteral("系统帐目文件lxzm.new不存在，系统无法继续进行下去！"), kFailed}));
    // Next stays disabled, so the run cannot be tried again on this load.
    EXPECT_FALSE(window->CmdNext->isEnabled());
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(WizardWindow, IllegalCurrentFileIsReplacedByOneTemplateCopy)
{
    // A current file that is not a database is replaced, on load, by one copy of the template,
    // which becomes the current file.
    data::writeNotADatabase(accounts + QStringLiteral("bad.kvb"));
    ModPub::Context().CurrentFileName = QStringLiteral("bad.kvb");
    open();
    EXPECT_EQ(newPrompts(), QStringList{kIllegalFile});
    // Named after the serial of the first load (the load then ran again).
    const QStringList made = QDir(accounts).entryList({QStringLiteral("New*.kvb")}, QDir::Files);
    // Exactly one copy exists even though the load ran twice.
    ASSERT_EQ(made.size(), 1);
    const QString fresh = made[0];
    EXPECT_EQ(ModPub::Context().CurrentFileName, fresh);
    EXPECT_TRUE(QFileInfo::exists(accounts + fresh));
    EXPECT_EQ(window->Label2->Caption(), QStringLiteral("当前的帐目文件：") + accounts + fresh);
    // The copy's options row gives 3 quantity decimals.
    EXPECT_EQ(window->TXTJD[0]->text(), QStringLiteral("3"));
    cancel();

    // A template that cannot be read either: one copy, then the end.
    QFile::remove(accounts + fresh);
    QFile::remove(accounts + QStringLiteral("Lxzm.new"));
    // A template that is no database either: one copy is still made, then the load ends with the
    // second prompt.
    data::writeNotADatabase(accounts + QStringLiteral("Lxzm.new"));
    ModPub::Context().CurrentFileName = QStringLiteral("bad.kvb");
    open();
    EXPECT_EQ(newPrompts(), (QStringList{kIllegalFile, kNoDefaultFile}));
    EXPECT_EQ(QDir(accounts).entryList({QStringLiteral("New*.kvb")}, QDir::Files).size(), 1);

    // No template at all.
    cancel();
    // Removes the copies so that the last case starts without any.
    for (const QString &f : QDir(accounts).entryList({QStringLiteral("New*.kvb")}, QDir::Files))
        QFile::remove(accounts + f);
    QFile::remove(accounts + QStringLiteral("Lxzm.new"));
    ModPub::Context().CurrentFileName = QStringLiteral("bad.kvb");
    open();
    EXPECT_EQ(newPrompts(), (QStringList{kIllegalFile, kNoDefaultFile}));
    // With no template at all, no copy is made and the current file name stays as it was.
    EXPECT_EQ(ModPub::Context().CurrentFileName, QStringLiteral("bad.kvb"));
}

TEST_F(WizardWindow, ButtonsTakeNoClicksWhileAStepRuns)
{
    current(currentSet().drop(QStringLiteral("T_ZJPZ_C")), QStringLiteral("old.kvb"));
    toPage1();
    // The failure report speaks while the step still runs: Cancel and Next
    // pressed then do nothing.
    messages.answerWith([&](const forms::MessageRequest &) {
        // The handler runs while the failing step still holds the window busy.
        EXPECT_TRUE(window->isBusy());
        // Cancel, a re-enabled Next and the close box are all ignored while busy.
        window->CmdConcel->click();
        window->CmdNext->setEnabled(true);
        window->CmdNext->click();
        window->close();
        return forms::vbOK;
    });
    next();
    // The window is still shown after the step. The two prompts are the error and kFailed, and
    // only then does Cancel close it.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(newPrompts().size(), 2);
    cancel();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WizardWindow, ACurrentFileHeldByAnotherUserIsNotReplaced)
{
    auto other = jet::Database::open(accounts + QStringLiteral("cur.kvb"), jet::Database::Mode::ReadWrite);
    // An exclusive transaction keeps cur.kvb from being read.
    other->executeScript(QStringLiteral("BEGIN EXCLUSIVE;"));
    open();
    const QStringList prompts = newPrompts();
    ASSERT_EQ(prompts.size(), 1);
    // A held file is reported by name and not taken for illegal. No template copy replaces it, and
    // the current file name stays.
    EXPECT_NE(prompts[0], kIllegalFile);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("cur.kvb"))) << prompts[0].toStdString();
    EXPECT_EQ(ModPub::Context().CurrentFileName, QStringLiteral("cur.kvb"));
    EXPECT_TRUE(QDir(accounts).entryList({QStringLiteral("New*.kvb")}, QDir::Files).isEmpty());
    // Ends the transaction and frees the file for the fixture's teardown.
    other->executeScript(QStringLiteral("ROLLBACK;"));
}

TEST_F(WizardWindow, CarryOverRefusingTheDateKeepsTheDatePage)
{
    // Negative stock in a warehouse the file does not list: the wizard's own
    // check does not see it, the carry-over does.
    current(withOutgoing(currentSet(), 3, QStringLiteral("2024-03-10"), 12, 10002, 2.0),
            QStringLiteral("neg.kvb"));
    toPage1();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    next();
    const QStringList prompts = newPrompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.back().contains(QStringLiteral("存在负库存"))) << prompts.back().toStdString();
    // Unlike the wizard's own check at 1074, the carry-over's refusal keeps Next enabled on the
    // date page.
    EXPECT_EQ(window->CurrentPage(), 3);
    EXPECT_EQ(shownPage(*window), 3);
    EXPECT_TRUE(window->CmdNext->isEnabled());
    cancel();
    EXPECT_FALSE(QFileInfo::exists(accounts + QStringLiteral("n.kvb")));
}

TEST_F(WizardWindow, NothingToCarryClosesTheWizardAndRemovesTheFile)
{
    // Every incoming line is used up: no stock to carry.
    current(currentSet().rows(QStringLiteral("T_ZMX_C"),
                              {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL"),
                               QStringLiteral("T_SY"), QStringLiteral("ID_MX")},
                              {{1, 10001, 4.0, 0.0, 1}, {2, 10001, 4.0, 0.0, 2}}),
            QStringLiteral("used.kvb"));
    const QStringList before = accountsFolder();
    toPage1();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    next();
    EXPECT_EQ(newPrompts().back(), QStringLiteral("此帐目文件中没有任何可结转核定的任何帐目，没有必要进行结转！"));
    // Nothing to carry closes the wizard at once, and the work file goes with it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(accountsFolder(), before);
}

namespace {

// What stays of an existing set "n.kvb" that the user chose to overwrite, and
// of the system database, when the new set is not finished.
class Overwrite : public WizardWindow {
protected:
    void SetUp() override
    {
        WizardWindow::SetUp();
        // Writes the system database as well, so that Overwrite tests can check it stays byte for
        // byte.
        data::writeSystemDatabase(accounts + QStringLiteral("SysBase.mdb"), QStringLiteral("cur.kvb"),
                                  QStringLiteral("当前帐目"));
        data::AccountsFixture().write(accounts + QStringLiteral("n.kvb"));
        oldSet = qebtest::fileBytes(accounts + QStringLiteral("n.kvb"));
        systemDatabase = qebtest::fileBytes(accounts + QStringLiteral("SysBase.mdb"));
        // The folder as it is before any wizard opens.
        before = accountsFolder();
    }

    // Opens the wizard, answers Yes to overwriting and leaves page 0.
    void overwrite()
    {
        open();
        messages.answer(forms::vbYes);
        page0(QStringLiteral("n"));
        ASSERT_EQ(window->CurrentPage(), 1) << newPrompts().join('\n').toStdString();
        // Drains the overwrite question answered Yes, so each test sees only its own prompts.
        newPrompts();  // the overwrite question
    }

    void expectOldSetKept()
    {
        EXPECT_TRUE(qebtest::fileBytes(accounts + QStringLiteral("n.kvb")) == oldSet);
        EXPECT_TRUE(qebtest::fileBytes(accounts + QStringLiteral("SysBase.mdb")) == systemDatabase);
        // Also checks that no work file or lock stays beside the old set.
        EXPECT_EQ(accountsFolder(), before);
    }

    QByteArray oldSet, systemDatabase;
    QStringList before;
};

}  // namespace

TEST_F(Overwrite, CancelOnPages1To3OrTheCloseBoxKeepsTheOldSet)
{
    // -1 stands for the close box on page 1 instead of Cancel.
    for (int page : {1, 2, 3, -1}) {
        SCOPED_TRACE(page);
        overwrite();
        if (page == 2) {
            window->Opt[1]->setValue(true);
            next();
        } else if (page == 3) {
            window->Opt[2]->setValue(true);
            next();
        }
        if (page > 0) {
            ASSERT_EQ(window->CurrentPage(), page);
            cancel();
        } else {
            window->close();  // the close box on page 1
        }
        EXPECT_FALSE(window->isVisible());
        expectOldSetKept();
    }
}

TEST_F(Overwrite, AFailingCarryOverKeepsTheOldSet)
{
    // A stock table the carry-over writes is missing: it fails on the way.
    current(currentSet().drop(QStringLiteral("T_MKC_S")), QStringLiteral("bad.kvb"));
    // Taken again, because bad.kvb now belongs to the folder.
    before = accountsFolder();
    overwrite();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    next();
    const QStringList prompts = newPrompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.back(), kFailed) << prompts.join('\n').toStdString();
    expectOldSetKept();
    cancel();
    expectOldSetKept();
}

TEST_F(Overwrite, ASuccessfulOverwriteReplacesTheSetOnce)
{
    overwrite();
    next();  // a brand-new set
    // A brand-new set goes from page 1 straight to page 4.
    ASSERT_EQ(window->CurrentPage(), 4);
    // Whole now, and in place under its name.
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(),
              QStringLiteral("新帐"));
    finish();
    // Repairing and compacting at finish keeps the account record.
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(),
              QStringLiteral("新帐"));
    EXPECT_EQ(count(QStringLiteral("n.kvb"), QStringLiteral("T_IKH_S")), 1);
    expectSound(QStringLiteral("n.kvb"));
    EXPECT_EQ(accountsFolder(), before);
    EXPECT_TRUE(qebtest::fileBytes(accounts + QStringLiteral("SysBase.mdb")) == systemDatabase);
}

TEST_F(Overwrite, ASetThatAnotherConnectionHoldsIsNotReplaced)
{
    overwrite();
    // A read transaction held by another connection keeps n.kvb from being replaced.
    auto other = jet::Database::open(accounts + QStringLiteral("n.kvb"), jet::Database::Mode::ReadWrite);
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    next();
    const QStringList prompts = newPrompts();
    // Two prompts, the error naming n.kvb and kFailed, and the completion page is not reached.
    ASSERT_EQ(prompts.size(), 2) << prompts.join('\n').toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("n.kvb"))) << prompts[0].toStdString();
    EXPECT_EQ(prompts[1], kFailed);
    EXPECT_NE(shownPage(*window), 4);
    EXPECT_FALSE(window->CmdNext->isEnabled());
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    expectOldSetKept();
    cancel();
    expectOldSetKept();
}

// The carried set takes its name before the carry-over says it is made: a
// set of that name that another user holds then is never announced as
// replaced.
TEST_F(Overwrite, ACarriedSetThatCannotTakeItsNameIsNeverAnnouncedAsMade)
{
    overwrite();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    auto other = jet::Database::open(accounts + QStringLiteral("n.kvb"), jet::Database::Mode::ReadWrite);
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    next();
    const QStringList prompts = newPrompts();
    // Released only after the prompts are read, so the held file is what the carry-over met.
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    ASSERT_GE(prompts.size(), 2);
    // No prompt announces success when the name could not be taken.
    for (const QString &p : prompts) EXPECT_FALSE(p.startsWith(QStringLiteral("新建或重建成功"))) << p.toStdString();
    // The failure naming n.kvb comes just before kFailed.
    EXPECT_TRUE(prompts[prompts.size() - 2].contains(QStringLiteral("n.kvb"))) << prompts.join('\n').toStdString();
    EXPECT_EQ(prompts.back(), kFailed);
    EXPECT_NE(shownPage(*window), 4);
    expectOldSetKept();
    cancel();
    expectOldSetKept();

    // Not held, the same carry-over replaces it and then says so.
    overwrite();
    window->Opt[2]->setValue(true);
    next();
    window->DTPicker->setDate(QDate(2024, 3, 31));
    // Without the held transaction the same steps reach page 4, and the success message is the
    // last prompt.
    next();
    ASSERT_EQ(window->CurrentPage(), 4);
    EXPECT_EQ(newPrompts().back(), QStringLiteral("新建或重建成功！在启动澄屿8800系统时可能提示帐目重整。请帐目重整后使用。"));
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(),
              QStringLiteral("新帐"));
    finish();
    expectSound(QStringLiteral("n.kvb"));
    EXPECT_EQ(accountsFolder(), before);
}

// Work files that a killed wizard left are removed when a wizard opens; those
// of a wizard at work are not.
TEST_F(Overwrite, AWizardRemovesTheWorkFilesThatAKilledOneLeft)
{
    // Left by a killed wizard: a work file, its journal and a lock that no live builder holds.
    const QString base = accounts + QStringLiteral(".newset-0123456789abcdef");
    data::AccountsFixture().write(base + QStringLiteral(".tmp"));
    ASSERT_TRUE(qebtest::writeFileBytes(base + QStringLiteral(".tmp-journal"), QByteArray(512, 'j')));
    ASSERT_TRUE(qebtest::writeFileBytes(base + QStringLiteral(".lock"), QByteArray()));
    // A live builder adds its own work file and lock, so five work entries in all.
    wiz::NewSetBuilder atWork;
    atWork.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("w.kvb"));
    const QStringList working = accountsFolder().filter(QStringLiteral(".newset-"));
    ASSERT_EQ(working.size(), 5);

    open();
    // Opening a wizard removes the three abandoned entries and leaves the live pair.
    EXPECT_EQ(accountsFolder().filter(QStringLiteral(".newset-")).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(atWork.workPath()));
    cancel();
    // Abandoning the live builder removes its pair, and the folder is back to its snapshot.
    atWork.abandon();
    EXPECT_EQ(accountsFolder(), before);
}
