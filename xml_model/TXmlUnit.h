/*
 * Declares the class that exposes a layered XML unit to automation clients. It holds a document,
 * its body node, a cursor made of the current layer and field, a filtered node list and the EOF
 * and BOF flags. It publishes these as properties beside Move, Add, Edit, Get, Del, Set and filter
 * methods. Each published member carries a fixed dispatch id, and typeInfo is the Dispatchable
 * override that describes the members to the automation layer. The inline getters hand back the
 * stored handles, so they return whatever the last member that moved or replaced them left there.
 */
#pragma once
// A layered unit kept in one XML document:
//
//   <LayerBody>
//     <L0 Kind="2">          a record of layer 0; attributes are layer properties
//       <A p="x">1</A>       a field: text is its value, attributes its properties
//       <L1>...</L1>         a record of the next layer
//
// Records are named "L" and their depth, L0 to L9. The unit keeps a cursor:
// the current layer (a record or the body) and the current field inside it,
// with the flags EOF and BOF. Members with error handling return False or ""
// and write the three-line error text into ErrValue, which nothing clears;
// the others let the DOM's errors reach the caller.
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "xml_model/XmlSupport.h"
#include <QString>
#include <cstdint>

namespace lxdom {

namespace UnitError {
// Error numbers of the unit, one run from 90001 to 90006, so each case has a number of its own
// that a caller can compare against.
inline constexpr int32_t NotInitialized = 90001;
inline constexpr int32_t NoLayer = 90002;
inline constexpr int32_t NoField = 90003;
inline constexpr int32_t NoLayerProperty = 90004;
inline constexpr int32_t NoFieldProperty = 90005;
inline constexpr int32_t TooDeep = 90006;  // a record below layer 9
}  // namespace UnitError

class TXmlUnit : public automation::Dispatchable {
public:
    // Dispatch ids of the properties, counting down in their low bits from 0x11 for ErrValue to
    // 0x00 for BOF; the 0x68030000 base sets them apart from the methods' 0x60030000 base below.
    static constexpr int32_t kErrValue = int32_t(0x68030011);
    static constexpr int32_t kDom = int32_t(0x68030010);
    static constexpr int32_t kBody = int32_t(0x6803000F);
    static constexpr int32_t kFilterDom = int32_t(0x6803000E);
    static constexpr int32_t kLayerNode = int32_t(0x6803000D);
    static constexpr int32_t kLayerName = int32_t(0x6803000C);
    static constexpr int32_t kRecordCount = int32_t(0x6803000B);
    static constexpr int32_t kLayerIndex = int32_t(0x6803000A);
    static constexpr int32_t kFieldIndex = int32_t(0x68030009);
    static constexpr int32_t kLayerPropertyCount = int32_t(0x68030008);
    static constexpr int32_t kFieldCount = int32_t(0x68030007);
    static constexpr int32_t kFieldPropertyCount = int32_t(0x68030006);
    static constexpr int32_t kFieldsNodeList = int32_t(0x68030005);
    static constexpr int32_t kFieldNode = int32_t(0x68030004);
    static constexpr int32_t kFieldName = int32_t(0x68030003);
    static constexpr int32_t kChildRecordNodeList = int32_t(0x68030002);
    static constexpr int32_t kEOF = int32_t(0x68030001);
    static constexpr int32_t kBOF = int32_t(0x68030000);
    // Dispatch ids of the methods, counting up in their low bits from 0x12 for MoveFirst to 0x28
    // for AddChildLayer, so they continue where the properties' run ends and no two members share
    // the low bits.
    static constexpr int32_t kMoveFirst = int32_t(0x60030012);
    static constexpr int32_t kMoveLast = int32_t(0x60030013);
    static constexpr int32_t kMoveNext = int32_t(0x60030014);
    static constexpr int32_t kMovePrev = int32_t(0x60030015);
    static constexpr int32_t kInitialize = int32_t(0x60030016);
    static constexpr int32_t kAddLayer = int32_t(0x60030017);
    static constexpr int32_t kAddLayerProperty = int32_t(0x60030018);
    static constexpr int32_t kAddField = int32_t(0x60030019);
    static constexpr int32_t kAddFieldProperty = int32_t(0x6003001A);
    static constexpr int32_t kEditLayerProperty = int32_t(0x6003001B);
    static constexpr int32_t kEditFieldProperty = int32_t(0x6003001C);
    static constexpr int32_t kEditFieldValue = int32_t(0x6003001D);
    static constexpr int32_t kGetLayerProperty = int32_t(0x6003001E);
    static constexpr int32_t kGetFieldProperty = int32_t(0x6003001F);
    static constexpr int32_t kDelLayer = int32_t(0x60030020);
    static constexpr int32_t kDelfield = int32_t(0x60030021);
    static constexpr int32_t kSetLayerByProperty = int32_t(0x60030022);
    static constexpr int32_t kSetLayerFieldByFieldProperty = int32_t(0x60030023);
    static constexpr int32_t kSetField = int32_t(0x60030024);
    static constexpr int32_t kApplyFilterByLayer = int32_t(0x60030025);
    static constexpr int32_t kApplyFilterByFields = int32_t(0x60030026);
    static constexpr int32_t kApplyFilterByFieldProperty = int32_t(0x60030027);
    static constexpr int32_t kAddChildLayer = int32_t(0x60030028);

    // The Dispatchable override through which automation clients find the members; the constants
    // above are the ids to keep in step with it.
    const automation::TypeInfo &typeInfo() const override;

    QString ErrValue() const { return errValue_; }
    msxml::Document Dom() const { return dom_; }
    // Only the document handle is replaced: body_, layer_, field_, filter_ and the flags keep what
    // they held, which may be nodes of the previous document.
    void setDom(const msxml::Document &doc) { dom_ = doc; }
    msxml::Node Body() const;
    void setBody(const vb::Variant &v);
    // Returns the stored list itself, not a fresh query, so it shows what the last filter
    // selected.
    msxml::NodeList FilterDom() const { return filter_; }
    msxml::Node LayerNode() const { return layer_; }
    QString LayerName() const;
    int32_t RecordCount() const;
    int32_t LayerIndex() const;
    int32_t FieldIndex() const;
    int32_t LayerPropertyCount() const;
    int32_t FieldCount() const;
    int32_t FieldPropertyCount() const;
    msxml::NodeList FieldsNodeList() const;
    msxml::Node FieldNode() const;
    QString FieldName() const;
    msxml::NodeList ChildRecordNodeList() const;
    // EOF is a macro of the C library, hence the trailing underscore.
    bool EOF_() const { return eof_; }
    bool BOF() const { return bof_; }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    bool Initialize();
    bool AddLayer();
    bool AddLayerProperty(const QString &vPropertyName, const QString &vValue);
    // An omitted value arrives as a null QString, so a field can be added with its name alone.
    bool AddField(const QString &vFieldNameString, const QString &vValueString = QString());
    bool AddFieldProperty(const QString &vPropertyNameString, const QString &vValueString);
    bool EditLayerProperty(const QString &vPropertyName, const QString &vValue);
    bool EditFieldProperty(const QString &vPropertyName, const QString &vValue);
    bool EditFieldValue(const QString &vValue, const QString &vFieldName = QString());
    QString GetLayerProperty(const QString &vPropertyName);
    QString GetFieldProperty(const QString &vProperty, const QString &vFieldName = QString());
    bool DelLayer();
    bool Delfield(const QString &vFieldName);
    bool SetLayerByProperty(const QString &vLayerName, const QString &vPropertyNameString,
                            const QString &vValueString);
    bool SetLayerFieldByFieldProperty(const QString &vLayerName, const QString &vFieldName,
                                      const QString &vFieldPropertyNameString, const QString &vValueString);
    bool SetField(const QString &vFieldName, const QString &vValue = QString());
    bool ApplyFilterByLayer(const QString &vLayerName);
    bool ApplyFilterByFields(const QString &vLayerName, const QString &vFieldName);
    bool ApplyFilterByFieldProperty(const QString &vLayerName, const QString &vFieldPropertyNameString,
                                    const QString &vValueString);
    bool AddChildLayer(const msxml::NodeList &vLayerList);

private:
    bool fail(const QString &proc, int32_t code, const QString &text);
    bool has(bool document, bool layer, bool field, const QString &proc);
    QString childRecordName() const;
    // Both return std::vector copies, so the result holds the nodes present when called and does
    // not change as the document is edited, unlike the NodeList members.
    std::vector<msxml::Node> fields() const;
    std::vector<msxml::Node> siblingRecords() const;

    msxml::Document dom_;
    msxml::Node body_;
    msxml::Node layer_;
    msxml::Node field_;
    msxml::NodeList filter_;
    HeldChildren layerChildren_;  // the current layer's, for positions
    // Both flags start true, so a unit that has not yet been moved or filled reports itself at
    // both ends at once.
    bool eof_ = true;
    bool bof_ = true;
    // Returned by value through ErrValue(), so a caller keeps its copy after a later failure
    // overwrites it.
    QString errValue_;
};

}  // namespace lxdom
