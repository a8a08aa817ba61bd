#pragma once
// What the wizard's tests share: an installation in a temporary folder
// (program folder with the workgroup file and its settings, accounts folder
// with the template), the account-set context pointing at it, a fixed
// "today", the scripted message service, a current accounts file with
// vouchers, and readers of the files the wizard writes.
#include "account_services/services/AccountContext.h"
#include "account_services/services/ModPub.h"
#include "account_services/wizard/W_New_S.h"
#include "data/Fixture.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QEBCoolBtn;

namespace wizardtest {

// The messages of the wizard.
extern const QString kIllegalFile;
extern const QString kNoDefaultFile;
extern const QString kFailed;

// A current file with two products (10001, 10002), customers 10000 and
// 10001 (both in use), warehouses 10 and 11, and approved goods vouchers:
// 10001 comes in 10 on 2024-03-05 into warehouse 10, 4 of it go out on
// 2024-04-01; a product component and a component issue.
data::AccountsFixture currentSet();
// The set with one more approved outgoing voucher (key and line key `id`,
// number 201000000 + id) of `quantity` of a product from a warehouse.
data::AccountsFixture withOutgoing(data::AccountsFixture set, int id, const QString &date, int warehouse, int product,
                                   double quantity);

// Clicks a hover button as a mouse does: in, down, up.
void click(QEBCoolBtn *button);

// Saves a grab of the window into the tests' output folder.
void grab(QWidget &w, const QString &name);

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes an accounts file into the accounts folder and makes it the
    // context's current file (account name `accountName`).
    QString current(const data::AccountsFixture &fixture, const QString &name = QStringLiteral("cur.kvb"),
                    const QString &accountName = QStringLiteral("当前帐目"));
    // Makes and shows the wizard (waits scaled down).
    W_New_S &open(bool rebuild = false);
    void next();
    void cancel();
    // Fills page 0 and presses Next.
    void page0(const QString &fileName, const QString &accountName = QStringLiteral("新帐"));
    // The prompts shown since the last call.
    QStringList newPrompts();
    // Every file of the accounts folder, hidden ones included.
    QStringList accountsFolder() const;

    // A value of a file in the accounts folder.
    vb::Variant scalar(const QString &file, const QString &sql) const;
    long long count(const QString &file, const QString &table, const QString &where = QString()) const;
    // The new file is a sound accounts database: the engine's own check and
    // the repair program's structure check pass.
    void expectSound(const QString &file) const;

    QTemporaryDir dir;
    QString program, accounts, backup;
    forms::ScriptedMessageService messages;
    std::unique_ptr<W_New_S> window;

private:
    forms::ScopedMessageService scoped_{&messages};
    size_t seen_ = 0;
};

}  // namespace wizardtest
