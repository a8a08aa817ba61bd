#pragma once
// A query result, walked row by row as an ADO record set is.
//
// After open() the first row is current (or eof() is true). moveFirst()
// raises NoCurrentRecord on an empty result (callers use it as the "no row"
// test); moveNext() walks forward. recordCount() is exact for every cursor
// kind. Fields are found by name (without case) or by position.
//
// A result of one table, opened with a lock other than ReadOnly, can be
// changed: writing a field edits the current row, addNew() starts a new one,
// update() saves (moving to another row saves too; close() drops unsaved
// changes). After update() the saved row is current, with the values the
// database gave it (an auto-numbered key, column defaults). Grouped, joined
// or computed results are read-only.
//
// The rows are read from the file as the cursor moves, so a large table costs
// no memory; the count runs the statement once more.
#include "platform/jet/Connection.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace jet {

enum class CursorType { Unspecified = -1, ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType { Unspecified = -1, ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

struct RecordsetImpl;

// One field of a result. It shares the result it came from: once that result
// is closed, reopened, moved away or destroyed, the field raises ObjectClosed.
class Field {
public:
    QString name() const;
    int index() const { return index_; }
    // The value of the current (or new) row; raises NoCurrentRecord at the end.
    vb::Variant value() const;
    // Writes the current (or new) row's value; saved by update().
    void setValue(const vb::Variant &value);

private:
    friend class Recordset;
    friend class Fields;
    Field(std::shared_ptr<RecordsetImpl> rs, int index) : rs_(std::move(rs)), index_(index) {}
    std::shared_ptr<RecordsetImpl> rs_;
    int index_;
};

class Fields {
public:
    int count() const;
    // Raises FieldNotFound for a position or name that the result lacks.
    Field item(int index) const;
    Field item(const QString &name) const;
    Field operator[](int index) const { return item(index); }
    Field operator[](const QString &name) const { return item(name); }

private:
    friend class Recordset;
    explicit Fields(std::shared_ptr<RecordsetImpl> rs) : rs_(std::move(rs)) {}
    std::shared_ptr<RecordsetImpl> rs_;
};

// A value read on the forward-only typed path: the type its field's Variant
// would have (Null, Long, Double, String, Date ...), and its text as the
// language's CStr writes it; empty for Null and for binary data.
struct TypedValue {
    vb::VarType type = vb::VarType::Null;
    QString text;
};

// A moved-from record set is closed: every call raises ObjectClosed.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    void open(const QString &sql, Connection &connection, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, const Params &params = {});
    // Opens its own connection with the string, and closes it with the result.
    void open(const QString &sql, const QString &connectionString, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, const Params &params = {});
    void open(const QString &sql, std::shared_ptr<Database> database, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, const Params &params = {});
    bool isOpen() const;
    void close();

    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    long long recordCount();

    Fields fields() const;
    Field fields(int index) const { return fields().item(index); }
    Field fields(const QString &name) const { return fields().item(name); }

    // The forward-only typed path, for a reader that takes every remaining
    // row once (a grid bound to the result): hands each row from the current
    // one to the end to `row`, in order, as typed values in a vector that is
    // reused from row to row (the reader may move the texts out). The
    // columns' declared types are read once for the statement, and each value
    // goes straight from the file to its text, without a Variant row. The
    // record set is at its end afterwards.
    void readForward(const std::function<void(std::vector<TypedValue> &)> &row);

    bool isUpdatable() const;
    void addNew();
    void update();
    void cancelUpdate();

private:
    RecordsetImpl &impl() const;

    std::shared_ptr<RecordsetImpl> d_;
};

}  // namespace jet
