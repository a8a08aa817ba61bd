#pragma once
// Filter definitions. One document holds any number of definitions, each for
// one form, control and action; a definition holds a chain of layers, each
// layer its fields (name, caption, filter value) and then the next layer:
//
//   <Filterbody>
//     <Filter FormName= OcxName= ActionName=>
//       <L L="0" Name= CaptionString="a,b">
//         <Field N="a" Caption= FilterValue= IsMuliValue="0" Valuetype="String"/> ...
//         <L L="1" ...> ... </L>
//
// The class keeps a cursor of the current definition, layer and field. It has
// no error handler anywhere: every run-time error (of the DOM, of a
// conversion, of a missing object) reaches the caller, and ErrValue stays
// empty. Values that are looked up go to the DOM as pattern variables, so any
// text (quotes and brackets included) matches as itself.
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "platform/vb/Variant.h"
#include "xml_model/ChildIndex.h"
#include <QString>
#include <cstdint>

namespace lxdom {

class TFilters : public automation::Dispatchable {
public:
    static constexpr int32_t kErrValue = int32_t(0x68030010);
    static constexpr int32_t kDom = int32_t(0x6803000F);
    static constexpr int32_t kHttp = int32_t(0x6803000E);
    static constexpr int32_t kSchemaFileName = int32_t(0x6803000D);
    static constexpr int32_t kSchemaDom = int32_t(0x6803000C);
    static constexpr int32_t kCaption = int32_t(0x6803000B);
    static constexpr int32_t kCaptionString = int32_t(0x6803000A);
    static constexpr int32_t kActionString = int32_t(0x68030009);
    static constexpr int32_t kFormName = int32_t(0x68030008);
    static constexpr int32_t kOcxName = int32_t(0x68030007);
    static constexpr int32_t kBody = int32_t(0x68030006);
    static constexpr int32_t kLayerName = int32_t(0x68030005);
    static constexpr int32_t kFieldCount = int32_t(0x68030004);
    static constexpr int32_t kFieldsNodeList = int32_t(0x68030003);
    static constexpr int32_t kFieldNode = int32_t(0x68030002);
    static constexpr int32_t kFieldName = int32_t(0x68030001);
    static constexpr int32_t kChildRecordNodeList = int32_t(0x68030000);
    static constexpr int32_t kInitialize = int32_t(0x60030011);
    static constexpr int32_t kCreat = int32_t(0x60030012);
    static constexpr int32_t kCreatBySchemaString = int32_t(0x60030013);
    static constexpr int32_t kSetFilter = int32_t(0x60030014);
    static constexpr int32_t kSetFilterP = int32_t(0x60030015);
    static constexpr int32_t kGetFilter = int32_t(0x60030016);
    static constexpr int32_t kDelFilter = int32_t(0x60030017);
    static constexpr int32_t kAddFilter = int32_t(0x60030018);
    static constexpr int32_t kEditFieldProperty = int32_t(0x60030019);
    static constexpr int32_t kEditFieldValue = int32_t(0x6003001A);
    static constexpr int32_t kGetFieldProperty = int32_t(0x6003001B);
    static constexpr int32_t kGetFieldValue = int32_t(0x6003001C);
    static constexpr int32_t kSetLayer = int32_t(0x6003001D);
    static constexpr int32_t kSetField = int32_t(0x6003001E);

    const automation::TypeInfo &typeInfo() const override;

    QString ErrValue() const { return QString(); }
    // The filter document (Nothing before Initialize). Setting it adopts the
    // document: the root is taken from it ("Filterbody") and the cursor
    // starts afresh, as after Initialize.
    msxml::Document Dom() const { return dom_; }
    void setDom(const msxml::Document &doc);
    // Texts the class only stores.
    QString Http() const { return http_; }
    void setHttp(const QString &v) { http_ = v; }
    QString SchemaFileName() const { return schemaFileName_; }
    void setSchemaFileName(const QString &v) { schemaFileName_ = v; }
    msxml::Node SchemaDom() const { return msxml::Node(); }  // no schema is ever loaded
    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }
    QString CaptionString() const { return captionString_; }
    void setCaptionString(const QString &v) { captionString_ = v; }
    // The names of the current definition as Creat, SetFilter or DelFilter
    // last took them; setting ActionString changes only the stored text.
    QString ActionString() const { return actionString_; }
    void setActionString(const QString &v) { actionString_ = v; }
    QString FormName() const { return formName_; }
    QString OcxName() const { return ocxName_; }
    // Members of the interface that no operation of this class fills.
    msxml::NodeList Body() const { return msxml::NodeList(); }
    QString LayerName() const { return QString(); }
    int32_t FieldCount() const { return fieldCount_; }
    msxml::NodeList FieldsNodeList() const { return msxml::NodeList(); }
    msxml::Node FieldNode() const { return msxml::Node(); }
    QString FieldName() const { return QString(); }
    msxml::NodeList ChildRecordNodeList() const { return msxml::NodeList(); }

    // A new document with an empty "Filterbody"; the root stands as the
    // current definition until one is made or found.
    bool Initialize();
    // Appends a definition built from the field string: layers separated by
    // "|", each "name/fields/captions/values" with items separated by ",";
    // captions and values may be left out. True when a layer was made.
    bool Creat(const QString &vFieldString, const QString &vFormName, const QString &vOcxName,
               const QString &vActionName);
    bool CreatBySchemaString(const QString &vSchemastring, const QString &vFormName, const QString &vOcxName,
                             const QString &vActionName);
    // Makes the first matching definition current, with its first layer and
    // that layer's first field. False (nothing changed) when none matches.
    bool SetFilter(const QString &vFormName, const QString &vOcxName, const vb::Variant &vActionName);
    // Renames the current definition; False without one.
    bool SetFilterP(const QString &vFormName, const QString &vOcxName, const vb::Variant &vActionName);
    msxml::Node GetFilter(const QString &vFormName, const QString &vOcxName, const QString &vActionName) const;
    // Removes the first matching definition; the current definition becomes
    // its next sibling, else its previous one, else none.
    bool DelFilter(const QString &vFormName, const QString &vOcxName, const QString &vActionName);
    // Appends deep copies of the nodes; the last copy becomes current.
    bool AddFilter(const msxml::NodeList &vNodeList);
    // Field operations on the field of the current layer named vFieldName.
    bool EditFieldProperty(const QString &vFieldName, const QString &vPropertyName, const QString &vValue);
    bool EditFieldValue(const QString &vFieldName, const QString &vValue);
    QString GetFieldProperty(const QString &vFieldName, const QString &vPropertyName) const;
    QString GetFieldValue(const QString &vFieldName) const;
    // Looks for the layer along the chain of first layers below the current
    // definition.
    bool SetLayer(const QString &vLayerName);
    bool SetField(const QString &vFieldName);

private:
    msxml::Node findFilter(const QString &pattern, const QString &form, const QString &ocx, const QString &action) const;
    bool indexCurrent() const { return filters_.current(root_); }
    msxml::Node fieldOfLayer(const QString &name) const;
    void adopt(const msxml::Document &doc);

    msxml::Document dom_;
    msxml::Node root_;
    msxml::Node filter_;
    msxml::Node layer_;
    msxml::Node field_;
    QString formName_, ocxName_, actionString_;
    QString http_, schemaFileName_, caption_, captionString_;
    int32_t fieldCount_ = 0;
    // The definitions by their three names, for the lookups.
    mutable ChildIndex filters_{QStringLiteral("Filter"),
                                {QStringLiteral("FormName"), QStringLiteral("OcxName"), QStringLiteral("ActionName")}};
    // The current layer's fields by name.
    mutable ChildIndex fields_{QStringLiteral("Field"), {QStringLiteral("N")}};
};

}  // namespace lxdom
