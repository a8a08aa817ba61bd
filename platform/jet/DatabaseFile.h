#pragma once
// A database file as a file: its full path, the files that travel with it,
// the length its name may have, and a consistent copy of it. Every other
// layer that handles database files on disk (the file service, the repair
// program) uses these, so that one list and one copy exist.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace jet {

class Database;

// The full, clean path of a file ("a/../b.kvb" -> "/cwd/b.kvb").
QString absolutePath(const QString &path);

// The endings of the files that the engine keeps beside a database while it
// writes: the rollback journal, the write-ahead log and its shared-memory index.
const QStringList &companionSuffixes();  // "-journal", "-wal", "-shm"
// The companion files of a database path, in the order above.
QStringList companionFiles(const QString &path);
// Removes the companion files that exist (a stale journal must never reach a
// new file of the same name); the database file itself stays.
void removeCompanions(const QString &path);

// Raises NameTooLong when the file's name, or the name of its journal, is
// longer than the file system takes (255 bytes on the usual ones), so that
// the failure names its cause instead of showing as a failed open or copy
// later. `withCompanions` false checks the name alone (files that are no
// database).
void checkNameLength(const QString &path, bool withCompanions = true);

// Writes every page of `source` into `target` through the engine's backup,
// as one consistent state of the source, under both files' locks (readers of
// the target never see a torn file). Waits for a lock as long as a statement
// does, then raises FileInUse.
void backup(Database &source, Database &target);

// Copies the database file `source` to `target`, as backup() does, so the
// copy is consistent while the source is open and in use. The copy is written
// into a new hidden file beside the target and then renamed over the target's
// name: a link under that name is replaced, never followed, and the old target
// stays as it was until the copy is whole (a copy that fails, or a process
// killed on the way, leaves it untouched and no temporary file behind but the
// one a killed process could not remove). A target that is a database is
// replaced under its exclusive lock: when another connection holds it,
// FileInUse is raised and nothing is replaced. Returns false, copying
// nothing, when the source is no database file (an empty file is none).
// Raises the layer's errors naming the file concerned.
bool copyDatabaseFile(const QString &source, const QString &target);

// Puts the finished file `replacement` in place of `target` by renaming it
// over the target's name, as copyDatabaseFile() does: a link there is
// replaced, never followed; a target that is a database is replaced under its
// exclusive lock (FileInUse when another connection holds it, and nothing
// changes); stale companion files of the target go with it, so that the new
// file never picks up an old journal. `replacement` must lie in the target's
// folder. Raises DiskIO when the rename fails; the target is then as it was.
void replaceFile(const QString &replacement, const QString &target);

// The name of a new hidden file for work in `folder` (ending with "/"): a dot
// file that no scan of the folder lists, `stem` and a random part, ending in
// `suffix`; no file or link of that name exists when it is chosen.
QString hiddenFileBeside(const QString &folder, const QString &stem, const QString &suffix);

// For tests of the failure paths: called by replaceFile() with the
// replacement's path (a copy's temporary file, once it is written and
// closed), just before it replaces its target. An error
// it raises takes the path of a replacement that fails. Empty: nothing is called.
void setBeforeReplaceHook(std::function<void(const QString &temporary)> hook);

// A database file held under an exclusive lock from construction until
// release() or destruction: no other connection reads or writes it meanwhile,
// so work that replaces the file's content (repair, compaction) never meets
// a reader or a writer halfway. Opening waits for other users' locks as long
// as a statement does, then raises FileInUse; it also raises FileNotFound,
// NotADatabase or DatabaseDamaged. Work on the held file goes through
// database() (Workspace::repairDatabase, Workspace::compactDatabase).
class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString &path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile &) = delete;
    ExclusiveFile &operator=(const ExclusiveFile &) = delete;

    // The full path of the held file.
    const QString &path() const { return path_; }
    // The connection that holds the lock; raises ObjectClosed after release().
    Database &database() const;
    // Writes every page of the database file `source` over the held file's
    // content, journalled through the held connection (a failure leaves the
    // held file as it was).
    void replaceContent(const QString &source);
    // Lets the file go; releasing twice does nothing.
    void release();

private:
    QString path_;
    std::shared_ptr<Database> db_;
};

}  // namespace jet
