#pragma once
// A hierarchical record set kept in one XML document:
//
//   <Databody xmlns:rs= xmlns:z= N= C= ActionString= B= RecordCount=
//             AllRecordCount= PageMark= PageSize= PageCount= SchString=>
//     <z:row f1= f2= L="0" I= B= N= M=>        layer-0 rows
//       <z:row g1= L="1" I= B= N= M=/>         rows of the next layer
//
// The schema string "f1,f2/g1" names each layer's fields. A row's mode M is
// U (unchanged), A (added), E (edited) or D (marked deleted). The object keeps
// a current record and the independent flags EOF and BOF. Methods that trap
// their errors return False, an empty text or no object and leave the
// three-line error text in ErrValue.
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "xml_model/ScansBeforeBuild.h"
#include "xml_model/PropertyTypes.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lxdom {

enum QEBRecordPropTypeEdit : int32_t { vID = 1, vCaption = 3 };
enum QEBRecordPropType : int32_t { QEBBookMark = 0, QEBID = 1, QEBCaption = 3 };
enum QEBRecordPropTypeView : int32_t { vQEBBookMark = 0, vQEBID = 1, vQEBmode = 2, vQEBCaption = 3 };

enum QEbValueState : int32_t {
    QEBBetween = 0,
    QEBHight = 1,
    QEBLow = -1,
    QEBOnHightline = 5,
    QEBOnLowline = -5,
    QEBOut = 2,
};

// The capital-amount text of the number in an amount text: one capital digit
// and its place for every digit down to the fen, zeros included
// ("100" gives 壹佰零拾零圆零角零分). Group separators are skipped and a
// negative amount starts with "负". An amount beyond the currency range
// raises 6.
QString CapitalAmount(const QString &value);

namespace RecordsError {
inline constexpr int32_t NotInitialized = 900001;
inline constexpr int32_t BadCount = 900002;
inline constexpr int32_t NoCurrent = 900003;
inline constexpr int32_t NotFound = 900004;
inline constexpr int32_t BadRoot = 900005;
inline constexpr int32_t NoSchema = 900008;
inline constexpr int32_t NoChildLayer = 900009;
inline constexpr int32_t EmptyFilter = 900010;
inline constexpr int32_t BadFilter = 900011;
inline constexpr int32_t EmptyFormatList = 900038;
}  // namespace RecordsError

class TFormatCols;

class TXmlRecords : public automation::Dispatchable {
public:
    static constexpr int32_t kErrValue = int32_t(0x68030015);
    static constexpr int32_t kXmlDataDom = int32_t(0x68030014);
    static constexpr int32_t kHttp = int32_t(0x68030013);
    static constexpr int32_t kSchemaFileName = int32_t(0x68030012);
    static constexpr int32_t kSchemaString = int32_t(0x68030011);
    static constexpr int32_t kFormatNodeList = int32_t(0x68030010);
    static constexpr int32_t kColBindString = int32_t(0x6803000F);
    static constexpr int32_t kLayerIndex = int32_t(0x6803000E);
    static constexpr int32_t kRecordNode = int32_t(0x6803000D);
    static constexpr int32_t kCaption = int32_t(0x6803000C);
    static constexpr int32_t kName = int32_t(0x6803000B);
    static constexpr int32_t kBody = int32_t(0x6803000A);
    static constexpr int32_t kRecordCount = int32_t(0x68030009);
    static constexpr int32_t kRecordDepth = int32_t(0x68030008);
    static constexpr int32_t kBookMarkString = int32_t(0x68030007);
    static constexpr int32_t kBookMark = int32_t(0x68030006);
    static constexpr int32_t kRecordID = int32_t(0x68030005);
    static constexpr int32_t kRecordName = int32_t(0x68030004);
    static constexpr int32_t kFieldCount = int32_t(0x68030003);
    static constexpr int32_t kChildRecordNodeList = int32_t(0x68030002);
    static constexpr int32_t kEOF = int32_t(0x68030001);
    static constexpr int32_t kBOF = int32_t(0x68030000);
    static constexpr int32_t kMoveFirst = int32_t(0x60030016);
    static constexpr int32_t kMoveLast = int32_t(0x60030017);
    static constexpr int32_t kMoveNext = int32_t(0x60030018);
    static constexpr int32_t kMovePrev = int32_t(0x60030019);
    static constexpr int32_t kInitialize = int32_t(0x6003001A);
    static constexpr int32_t kCreatRecords = int32_t(0x6003001B);
    static constexpr int32_t kAddRecord = int32_t(0x6003001C);
    static constexpr int32_t kCreatChildRecords = int32_t(0x6003001D);
    static constexpr int32_t kEditRecordProperty = int32_t(0x6003001E);
    static constexpr int32_t kEditFieldValue = int32_t(0x6003001F);
    static constexpr int32_t kGetFieldValue = int32_t(0x60030020);
    static constexpr int32_t kGetFormatValue = int32_t(0x60030021);
    static constexpr int32_t kGetStateValue = int32_t(0x60030022);
    static constexpr int32_t kDelRecord = int32_t(0x60030023);
    static constexpr int32_t kSetRecord = int32_t(0x60030024);
    static constexpr int32_t kSetRecordByFilter = int32_t(0x60030025);
    static constexpr int32_t kGetFreshBody = int32_t(0x60030026);
    static constexpr int32_t kClearFreshBody = int32_t(0x60030027);
    static constexpr int32_t kGetDomByFilterStr = int32_t(0x60030028);
    static constexpr int32_t kGetLayerProperty = int32_t(0x60030029);

    ~TXmlRecords() override;
    const automation::TypeInfo &typeInfo() const override;

    QString ErrValue() const { return errValue_; }
    // Reading before any document exists creates an empty one. Setting takes
    // a copy of the given document.
    msxml::Document XmlDataDom();
    void setXmlDataDom(const msxml::Document &doc);
    QString Http() const { return http_; }
    void setHttp(const QString &v) { http_ = v; }
    QString SchemaFileName() const { return schemaFileName_; }
    void setSchemaFileName(const QString &v) { schemaFileName_ = v; }
    QString SchemaString();
    void setSchemaString(const QString &v) { schema_ = v; }
    msxml::NodeList FormatNodeList() const { return formatNodeList_; }
    void setFormatNodeList(const msxml::NodeList &list);
    QString ColBindString() const { return colBindString_; }
    void setColBindString(const QString &v) { colBindString_ = v; }
    int32_t LayerIndex() const;
    msxml::Node RecordNode() const
    {
        writeBookMark();
        return current_;
    }
    QString Caption();
    void setCaption(const QString &v);
    QString Name();
    void setName(const QString &v);
    msxml::NodeList Body() const;
    void setBody(const msxml::NodeList &list);
    int32_t RecordCount() const;
    int32_t RecordDepth() const;
    QString BookMarkString();
    void setBookMarkString(const QString &v);
    int32_t BookMark() const;
    QString RecordID() const;
    QString RecordName() const;
    int32_t FieldCount() const;
    msxml::NodeList ChildRecordNodeList() const;
    // EOF is a macro of the C library, hence the trailing underscore.
    bool EOF_() const { return eof_; }
    bool BOF() const { return bof_; }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    bool Initialize(bool vClearData = false);
    // The count comes back lowered by one, as hosts have always seen it.
    bool CreatRecords(int32_t &vRecordCount);
    bool AddRecord(const QString &vID, const QString &vName);
    bool CreatChildRecords(int32_t &vRecordCount);
    bool EditRecordProperty(int32_t vRecordPropType, const QString &vValue);
    bool EditFieldValue(const QString &vFieldName, const QString &vValue, bool vISFirst = false);
    QString GetFieldValue(const QString &vFieldName);
    // Raises every failure but a missing current record.
    QString GetFormatValue(int32_t vFromatType, const QString &vFormatString, const QString &vFieldName);
    int32_t GetStateValue(const QString &vFieldName, const QString &vLimtString);
    bool DelRecord(bool IsTrueDele = false, const QString &vValue = QString(), int32_t vByWhat = QEBBookMark);
    bool SetRecord(const QString &vValue, int32_t vByWhat = QEBBookMark, bool ISCurrentRecord = false);
    bool SetRecordByFilter(const QString &vFilterString, bool vIsCurrentRecord = false);
    msxml::NodeList GetFreshBody();
    bool ClearFreshBody();
    msxml::Document GetDomByFilterStr(const QString &vFilterString);
    QString GetLayerProperty(int32_t vLayerPropType);

private:
    // The rows (z:row elements) among the children of a few parents by their
    // place, as a walk over the children counts them: the rows a lookup walked
    // past are held in order, so a later lookup of any place among them walks
    // nothing. Beside them, once lookups by id have scanned about what making
    // them costs, the rows by their I. Each layer holds the parent it was
    // made for; the class keeps the rows by place while the document's
    // structure stays as it knows it (placesChanges_), and the rows by id
    // while the I of its elements do too (idsChanges_), and tells the table
    // of the rows it appends and removes and of the I it changes.
    class RowPlaces {
    public:
        // The row at place (from 0) among parent's rows, or Nothing.
        msxml::Node at(const msxml::Node &parent, qlonglong place);
        // row was appended to parent's children (after every row there).
        void appended(const msxml::Node &parent, const msxml::Node &row);
        // child has just been removed from parent's children.
        void removed(const msxml::Node &parent, const msxml::Node &child);
        // Whether parent's rows by id serve the next lookup: made, or made
        // now once the lookups by id since they were last dropped have
        // scanned about what making them costs; else the lookup scans.
        bool idsServe(const msxml::Node &parent);
        // Makes parent's rows by id now, whatever the lookups scanned.
        void makeIdsNow(const msxml::Node &parent);
        // The first of parent's rows whose I is id (a text as the pattern's
        // variable reads it, idText) and that undeletedOnly lets through
        // (M there and not "D"), or Nothing; the rows by id serve.
        msxml::Node byId(const msxml::Node &parent, const QString &id, bool undeletedOnly);
        // The class changed the I of row (a row of parent) from `from` to
        // `to`: the row moves to its new text, keeping its place.
        void idChanged(const msxml::Node &parent, const msxml::Node &row, const QString &from, const QString &to);
        // Rows' I changed beside the class: the rows by id are dropped.
        void idsDropped();
        void clear() { layers_.clear(); }

    private:
        struct Layer {
            msxml::Node parent;
            // The rows the walk has reached, in their order; Nothing where
            // one was removed since. counts is a binary indexed tree over
            // them (1 for each row still there), from 1.
            std::vector<msxml::Node> rows;
            std::vector<int32_t> counts;
            size_t live = 0;
            msxml::Node walked;     // the last row reached; Nothing: the walk starts at the first child
            bool complete = false;  // the walk has passed the last child
            msxml::Node lastFound;  // the row the last lookup gave, at slot lastSlot
            size_t lastSlot = 0;
            // The slot of each row, made when a row found otherwise is removed.
            std::unordered_map<const void *, size_t> slotOf;
            bool slotsMapped = false;
            // The rows by the text of their I, made by the first lookup by id
            // (the walk then completed): the first and last slot of each
            // text, and for each slot the next slot of its row's text. The
            // first of a text is always a row still there; a row removed
            // behind it stays in the chain as an empty slot until the slots
            // are closed up.
            struct IdChain {
                size_t first;
                size_t last;
            };
            QHash<QString, IdChain> ids;
            std::vector<size_t> nextOfId;
            bool idsMade = false;
            ScansBeforeBuild idScans;

            void push(const msxml::Node &row);
            bool walkOn();
            size_t slotOfPlace(size_t place) const;
            // The slot of a row the walk reached, or kNoSlot.
            size_t slotOfRow(const msxml::Node &row);
            void remove(size_t slot);
            void compact();
            void makeIds();
            void addId(size_t slot);
            void firstLeaves(QHash<QString, IdChain>::iterator it, size_t slot);
            void linkId(size_t slot, const QString &id);
            void unlinkId(size_t slot, const QString &id);
            void dropIds();
        };
        Layer &layer(const msxml::Node &parent);
        std::vector<Layer> layers_;  // the last used first
    };

    // What the class knows of its document beside the document itself, taken
    // before a change of its own and kept after it when the change left it
    // true: every element has a B, the rows by place and the rows by id (the
    // change tells places_ of the rows it appends and removes and of the I
    // it changes).
    struct Known {
        bool rowsHaveB = false;
        bool places = false;
        bool ids = false;
    };
    Known known() const;
    void keep(const Known &k) const;
    msxml::Node rowAtPlace(const msxml::Node &parent, const QString &position);
    msxml::Node rowById(const msxml::Node &parent, const QString &id, bool undeletedOnly);

    bool fail(const QString &proc, int32_t code, const QString &text);
    bool failRuntime(const QString &proc);
    msxml::Node makeTemplateRow(int32_t layer, const QString &fields);
    void appendRows(msxml::Node parent, const msxml::Node &tmpl, int32_t &count);
    int64_t nextRowNumber(const msxml::Node &parent);
    void rememberRowNumber(const msxml::Node &parent, int64_t next);
    void forgetRowNumbers();
    void updateRootCounts();
    void updateRootBookMark();
    void writeBookMark() const;
    bool rowsHaveB() const;
    void checkRowsHaveB();
    void holdRootAttributes();
    void setFirst(const msxml::Node &deleted);
    void step(bool forward);
    msxml::Node fieldAttribute(const QString &vFieldName) const;
    QString LookupSelectColName(const QString &code, const QString &fieldName);

    msxml::Document dom_;
    msxml::Node root_;
    msxml::Node current_;
    bool eof_ = true;
    bool bof_ = true;
    QString errValue_;
    QString name_;
    QString caption_;
    QString actionString_;
    QString schema_;
    QString http_;
    QString schemaFileName_;
    QString colBindString_;
    msxml::NodeList formatNodeList_;
    // The last template row made, for the layer and field list it was made
    // from (a row of dom_, never in its tree).
    msxml::Node template_;
    int32_t templateLayer_ = 0;
    QString templateFields_;
    std::shared_ptr<TFormatCols> formatCols_;
    // The next row number of each parent a row was added to (by the parent's
    // identity, with the parent held), and the root's row count (-1: not
    // known), valid while the document's revision is cacheRevision_.
    std::unordered_map<const void *, std::pair<msxml::Node, int64_t>> nextNumbers_;
    int32_t rootRows_ = -1;
    mutable uint64_t cacheRevision_ = 0;
    // The bookmark of the last move, not yet in the root's B: a walk touches
    // only the rows, and the root receives it before anything reads, writes
    // or hands out the root or the document. It is the B of bookmarkRow_,
    // read at the move (bookmarkRead_) unless every element is known to have
    // a B; then it is read when it is written.
    mutable msxml::Node bookmarkRow_;
    mutable QString bookmark_;
    mutable bool bookmarkRead_ = false;
    mutable bool bookmarkPending_ = false;
    // Whether every element of the document has a B, as of the revision
    // rowsHaveBRevision_: checked when the class takes a document, and kept
    // over the class's own changes, none of which takes a B away.
    mutable bool rowsHaveB_ = false;
    mutable uint64_t rowsHaveBRevision_ = 0;
    // The rows by place, true while the document's structure has been
    // changed placesChanges_ times, and their rows by id while its elements'
    // I have been changed idsChanges_ times.
    RowPlaces places_;
    mutable uint64_t placesChanges_ = 0;
    mutable uint64_t idsChanges_ = 0;
    // Drops what a change beside the class left untrue of places_.
    void followChanges();
};

}  // namespace lxdom
