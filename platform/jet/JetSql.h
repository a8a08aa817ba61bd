#pragma once
// Helpers for statements written at their call sites: the forms of
// Jet SQL that have no direct counterpart, and the copy of a
// table "column for column by name".
#include "platform/jet/Connection.h"
#include <QDate>
#include <QString>

namespace jet {

// Appends to the table `targetTable` of the connection's own file every row
// of `sourceAlias`.`sourceTable` (a database attached under that alias) that
// meets `where` (a condition over the source's columns, empty for all rows),
// matching columns by name without regard to case or order. Target columns
// that the source lacks take their defaults. A source column without a
// target column raises ColumnNotFound naming both, as Jet
// refused such an append. One statement: no row passes through the program.
// Returns the number of rows appended.
long long appendByName(Connection &connection, const QString &targetTable, const QString &sourceAlias,
                       const QString &sourceTable, const QString &where = QString(), const Params &params = {});

// The column names of a table in the connection's file or an attached one
// (schema "main" or the alias), in table order; empty when the table is missing.
QStringList tableColumns(Database &database, const QString &schema, const QString &table);

// True when `table` names an ordinary table (not a view, not a virtual table,
// not an index) in the connection's file or an attached one (schema "main" or
// the alias); names compare without case. A file from outside may hold a view
// or another object under a name the system reads as a table: such a name
// counts as a missing table.
bool isTable(Database &database, const QString &schema, const QString &table);

// Literals for the few statements whose text is fixed: a date as the engine
// compares stored dates ('YYYY-MM-DD'), a yes/no value (-1 or 0), and a
// number in plain decimal form with a point ("-0.001", never "1E-03" nor a
// locale's comma). Values from outside go in as parameters instead.
QString sqlDate(const QDate &date);
QString sqlBool(bool value);
QString sqlNumber(double value);

// Jet's "SELECT TOP n ...": the statement with " LIMIT n" appended
// (a trailing ";" removed). Rows that tie with the last one are not added, as
// Jet's TOP did under ORDER BY; no statement of ours relies on ties.
QString withTop(const QString &select, int n);

}  // namespace jet
