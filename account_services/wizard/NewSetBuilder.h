#pragma once
// The building of a new account set, out of the wizard's window: the copy
// it starts from, the preparation, the carry-over, the replacement of the
// set of that name and the removal of an unfinished one.
//
// The set is built in a hidden work file of the accounts folder (a dot file,
// which no scan lists) and takes its name only when it is whole:
//
//   Wizard::NewSetBuilder set;
//   set.begin(BackWay() + CurrentFileName, "n.kvb");  // the copy, hidden
//   set.writeAccountRecord("新帐", serial);
//   set.clearToBlankSet(options, wait);               // or another preparation
//   set.complete();                                   // now "n.kvb" is the new set
//
// Until complete() an existing set of the target's name stays as it was,
// whatever happens on the way (a failure, Cancel, a killed process). A
// builder that ends before completion removes its work file; one that a
// killed process left is removed by the next wizard (RemoveAbandonedWorkFiles).
// While a builder lives it holds a lock on its work file's lock file, so that
// no other process takes the work file for abandoned; the lock file is made
// and locked under a lock on the accounts folder that the search for
// abandoned work files waits for, so it is never found unlocked.
#include "account_services/wizard/CarryOver.h"
#include "account_services/wizard/NewSetPreparation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace Wizard {

class NewSetBuilder {
public:
    NewSetBuilder() = default;
    // Removes the work file of a set that was not completed.
    ~NewSetBuilder();
    NewSetBuilder(const NewSetBuilder &) = delete;
    NewSetBuilder &operator=(const NewSetBuilder &) = delete;

    // Removes the work files in `folder` (ending with "/") that no live
    // builder holds: those a killed wizard left. Returns the names removed.
    static QStringList RemoveAbandonedWorkFiles(const QString &folder);

    // Starts the set that is to be named `targetName` in BackWay: copies the
    // accounts file `source` (a full path) into a new hidden work file there.
    // A builder that has started before abandons its work file first.
    void begin(const QString &source, const QString &targetName);

    bool isStarted() const { return !work_.isEmpty(); }
    bool isCompleted() const { return completed_; }
    const QString &targetName() const { return target_; }
    // The work file: its name in BackWay (what the preparation's connections
    // open) and its full path; empty before begin().
    QString workFileName() const;
    const QString &workPath() const { return work_; }

    // Writes the new set's account record: its account name, the unit name
    // "QEB8800LX" and the serial number.
    void writeAccountRecord(const QString &accountName, const QString &serial);

    // The preparations of the work file (NewSetPreparation.h).
    void clearToBlankSet(const NewSetOptions &options, const Wait &wait);
    void keepBaseDataOnly(const NewSetOptions &options, const Wait &wait);
    void dropProducts(const NewSetOptions &options, const Wait &wait);
    void dropCustomers(const NewSetOptions &options, const Wait &wait);
    void prepareCarryOver(const NewSetOptions &options, bool isRebuild, const Wait &wait);
    // The carry-over from the current file into the work file
    // (CarryOverAccounts; request.newFileName is set here). On success the
    // set is complete() before the success message shows.
    CarryOverStatus carryOver(CarryOverRequest request, int32_t &waitingPid);

    // Gives the finished set its name: the work file is renamed over BackWay
    // + targetName, under the exclusive lock of a set of that name. When
    // another connection holds that set, FileInUse is raised and nothing is
    // replaced (the work file stays until abandon()). On a completed set it
    // does nothing.
    void complete();

    // Removes the work file and its lock; a completed set is not touched.
    void abandon();

private:
    QString target_;    // the set's name in BackWay
    QString work_;      // the work file's full path
    QString lockPath_;  // the lock file beside it
    int lockFd_ = -1;
    bool completed_ = false;

    void releaseLock();
    void requireStarted() const;
};

}  // namespace Wizard
