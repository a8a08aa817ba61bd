#pragma once
// Select-column code tables: columns whose stored value is an identifier and
// whose shown value is a name. One document holds code-table sets, each set
// its columns, each column its rows:
//
//   <FormatColbody>
//     <FormatCol Name= Caption= ActionString=>
//       <Col Name= Caption=>
//         <z:row xmlns:z="" I="identifier" N="name"/>
//
// The class keeps a cursor of the current set, column and row. Its methods
// return False on any run-time error and record nothing (it has no
// ErrValue); its properties and GetCol pass errors to the caller.
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "xml_model/ChildIndex.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lxdom {

enum QEBRowStringType : int32_t {
    vRowID = 0,    // match the identifier (a row's second attribute)
    vRowName = 1,  // match the name (its third attribute)
};

class TFormatCols : public automation::Dispatchable {
public:
    static constexpr int32_t kDom = int32_t(0x6803000E);
    static constexpr int32_t kHttp = int32_t(0x6803000D);
    static constexpr int32_t kName = int32_t(0x6803000C);
    static constexpr int32_t kCaption = int32_t(0x6803000B);
    static constexpr int32_t kActionString = int32_t(0x6803000A);
    static constexpr int32_t kBody = int32_t(0x68030009);
    static constexpr int32_t kColName = int32_t(0x68030008);
    static constexpr int32_t kColCaption = int32_t(0x68030007);
    static constexpr int32_t kRowCount = int32_t(0x68030006);
    static constexpr int32_t kColCount = int32_t(0x68030005);
    static constexpr int32_t kColNodeList = int32_t(0x68030004);
    static constexpr int32_t kRowNode = int32_t(0x68030003);
    static constexpr int32_t kRowIndex = int32_t(0x68030002);
    static constexpr int32_t kRowID = int32_t(0x68030001);
    static constexpr int32_t kRowName = int32_t(0x68030000);
    static constexpr int32_t kInitialize = int32_t(0x6003000F);
    static constexpr int32_t kCreateFormatCol = int32_t(0x60030010);
    static constexpr int32_t kAddCol = int32_t(0x60030011);
    static constexpr int32_t kAddRow = int32_t(0x60030012);
    static constexpr int32_t kGetRowName = int32_t(0x60030013);
    static constexpr int32_t kGetRowID = int32_t(0x60030014);
    static constexpr int32_t kDelCol = int32_t(0x60030015);
    static constexpr int32_t kDelRow = int32_t(0x60030016);
    static constexpr int32_t kSetRow = int32_t(0x60030017);
    static constexpr int32_t kGetCol = int32_t(0x60030018);
    static constexpr int32_t kAddColNodeList = int32_t(0x60030019);
    static constexpr int32_t kSetFormatCol = int32_t(0x6003001A);
    static constexpr int32_t kDelFormatCol = int32_t(0x6003001B);
    static constexpr int32_t kSetCol = int32_t(0x6003001C);

    const automation::TypeInfo &typeInfo() const override;

    // The code-table document (Nothing before Initialize). Setting it adopts
    // the document: the root becomes its document element and the cursor
    // starts afresh, as after Initialize.
    msxml::Document Dom() const { return dom_; }
    void setDom(const msxml::Document &doc);
    QString Http() const { return http_; }
    void setHttp(const QString &v) { http_ = v; }
    // Attributes of the current set: empty without one, and setting them then
    // does nothing; a set that lacks the attribute raises 91.
    QString Name() const;
    void setName(const QString &v);
    QString Caption() const;
    void setCaption(const QString &v);
    QString ActionString() const;
    void setActionString(const QString &v);
    // Setting moves the nodes of the list to the end of the root (from
    // another document too); reading gives the root's children.
    void setBody(const msxml::NodeList &v);
    msxml::NodeList Body() const;
    QString ColName() const;
    QString ColCaption() const;
    int32_t RowCount() const;
    int32_t ColCount() const;
    msxml::NodeList ColNodeList() const;
    msxml::Node RowNode() const { return row_; }
    // 1-based position of the first row of the current column whose
    // identifier and name equal the current row's; 0 without a current row.
    int32_t RowIndex() const;
    // The current row's second and third attributes (I and N as AddRow writes
    // them), by position.
    QString RowID() const;
    QString RowName() const;

    bool Initialize();
    bool CreateFormatCol(const QString &vName, const QString &vCaption, const QString &vActionString);
    bool AddCol(const QString &vColName, const QString &vColCaption);
    bool AddRow(const QString &vRowID, const QString &vRowName);
    // Name of the row with this identifier in the current column, and back;
    // empty when there is none.
    QString GetRowName(const QString &vRowID) const;
    QString GetRowID(const QString &vRowName) const;
    bool DelCol(const QString &vColName);
    bool DelRow(const QString &vString, int32_t vStringType);
    bool SetRow(const QString &vString, int32_t vStringType);
    // The columns of the first set with this name, whatever its action.
    msxml::NodeList GetCol(const QString &vFormName) const;
    // Appends deep copies of the columns to the current set.
    bool AddColNodeList(const msxml::NodeList &vNodeList);
    bool SetFormatCol(const QString &vName, const QString &vActionString);
    bool DelFormatCol(const QString &vName, const QString &vActionString);
    bool SetCol(const QString &vColName);

private:
    // The z:row children of one column by place, with the first of them for
    // each pair of second and third attribute texts, for RowIndex: the walk
    // over the rows, answered from a table. A row of the pair that no earlier
    // row holds gives its place (the rows still there before it, counted in
    // a binary indexed tree); a row the walk would have failed to read on
    // its way there (no second attribute, or the identifier without a third)
    // raises 91 as the walk did. Valid while the document's structure and
    // the first three attributes of its elements stay as they were when it
    // was built, or change only through the class's own changes, which
    // report the rows they append and remove; built, as a ChildIndex is,
    // once the walk has served some lookups with nothing changed beside.
    class RowPlaces {
    public:
        int32_t place(const msxml::Node &parent, const QString &id, const QString &name);
        bool current(const msxml::Node &parent) const;
        void keep(bool wasCurrent, const msxml::Node &parent);
        void add(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
        void remove(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
        void clear();

    private:
        // Slots of rows in document order; those before head have left.
        struct Slots {
            std::vector<size_t> at;
            size_t head = 0;
        };
        static constexpr size_t kNone = size_t(-1);
        void insert(const msxml::Node &child);
        size_t firstStaying(Slots *s);
        void build(const msxml::Node &parent);
        void dropTable();
        void compact();
        void stamp(const msxml::Node &parent);

        std::vector<msxml::Node> rows_;  // by slot; Nothing once removed
        std::vector<int32_t> counts_;    // binary indexed tree over rows_ (1 for a row there), from 1
        size_t live_ = 0;
        std::unordered_map<const void *, size_t> slotOf_;
        QHash<QString, Slots> byPair_;    // identifier U+0000 name U+0000
        QHash<QString, Slots> byIdOnly_;  // rows with an identifier and no name
        Slots withoutId_;
        msxml::Node parent_;  // Nothing: nothing known
        msxml::Document document_;
        uint64_t changes_ = 0;  // the document's structure and leading attributes, counted
        bool built_ = false;
        ScansBeforeBuild scans_;
    };

    // The indexes with the node whose children each holds, as they were
    // before a change of the class's own; after it, indexesAfter tells each
    // what the change did: appended child to parent, removed it from parent,
    // or (None) left every indexed node's children and their keys alone.
    enum class Change { None, Appended, Removed };
    struct IndexState {
        ChildIndex *index;  // or, when Nothing, places_
        msxml::Node parent;
        bool current;
    };
    std::vector<IndexState> indexState() const;
    void indexesAfter(const std::vector<IndexState> &was, Change change = Change::None,
                      const msxml::Node &parent = msxml::Node(), const msxml::Node &child = msxml::Node());
    void adopt(const msxml::Document &doc);
    msxml::Node findSet(const QString &name, const QString &actionString) const;
    msxml::Node findRow(const QString &value, int32_t type) const;
    QString rowLookup(ChildIndex &rows, const QString &value, const QString &wanted) const;
    void setSetAttribute(const QString &name, const QString &v);

    msxml::Document dom_;
    msxml::Node root_;
    msxml::Node set_;
    msxml::Node col_;
    msxml::Node row_;
    QString http_;
    // The sets by name and action, and by name alone, for the lookups.
    mutable ChildIndex sets_{QString(), {QStringLiteral("Name"), QStringLiteral("ActionString")}};
    mutable ChildIndex setsByName_{QString(), {QStringLiteral("Name")}};
    // The current set's columns by name.
    mutable ChildIndex cols_{QString(), {QStringLiteral("Name")}};
    // The current column's children by their second and third attributes
    // (SetRow, DelRow), and its rows by I and by N (GetRowName, GetRowID).
    mutable ChildIndex rowsById_{1};
    mutable ChildIndex rowsByName_{2};
    mutable ChildIndex rowsByI_{QStringLiteral("z:row"), {QStringLiteral("I")}};
    mutable ChildIndex rowsByN_{QStringLiteral("z:row"), {QStringLiteral("N")}};
    // The current column's rows by place (RowIndex).
    mutable RowPlaces places_;
};

}  // namespace lxdom
