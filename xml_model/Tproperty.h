#pragma once
// Display property sets. One document holds any number of sets, each for one
// form, control and action; a set is a chain of layers, each layer its
// fields and then the next layer, and every layer and field carries the
// attributes of PropertyTypes.h:
//
//   <Propertybody>
//     <Property N= Caption= ActionString= FormName= OcxName=>
//       <L L="0" N="Head" CaptionString= ... MaskKeyName=>
//         <F N="Code" Caption= ... IndexOrder="0"/> ...
//         <L L="1" N="Detail" ...> ... </L>
//
// The class keeps a cursor of the current set, layer and field. Its methods
// handle their run-time errors: the failure value is returned and the error
// recorded in ErrValue under the method's procedure name; accessors pass
// errors on. Keys and names that are looked up reach the DOM as pattern
// variables, so any text (quotes included) matches only itself.
//
// Cursors are node handles: a node that leaves the document (Dom let, Body
// let, ShowSet adopting another document) stays readable through them and
// keeps the attributes it had, but edits through it no longer reach the
// document the class holds.
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "platform/vb/Variant.h"
#include "xml_model/ChildIndex.h"
#include "xml_model/XmlSupport.h"
#include "xml_model/PropertyTypes.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace lxdom {

class LinkedLists;

class Tproperty : public automation::Dispatchable {
public:
    static constexpr int32_t kErrValue = int32_t(0x68030016);
    static constexpr int32_t kDom = int32_t(0x68030015);
    static constexpr int32_t kHttp = int32_t(0x68030014);
    static constexpr int32_t kSchemaFileName = int32_t(0x68030013);
    static constexpr int32_t kSchenaFileName = int32_t(0x68030012);
    static constexpr int32_t kSchemaDom = int32_t(0x68030011);
    static constexpr int32_t kCaption = int32_t(0x68030010);
    static constexpr int32_t kName = int32_t(0x6803000F);
    static constexpr int32_t kActionString = int32_t(0x6803000E);
    static constexpr int32_t kFormName = int32_t(0x6803000D);
    static constexpr int32_t kOcxName = int32_t(0x6803000C);
    static constexpr int32_t kBody = int32_t(0x6803000B);
    static constexpr int32_t kFilterDom = int32_t(0x6803000A);
    static constexpr int32_t kLayerName = int32_t(0x68030009);
    static constexpr int32_t kLayerPropertyCount = int32_t(0x68030008);
    static constexpr int32_t kFieldCount = int32_t(0x68030007);
    static constexpr int32_t kFieldPropertyCount = int32_t(0x68030006);
    static constexpr int32_t kFieldsNodeList = int32_t(0x68030005);
    static constexpr int32_t kFieldNode = int32_t(0x68030004);
    static constexpr int32_t kFieldName = int32_t(0x68030003);
    static constexpr int32_t kChildRecordNodeList = int32_t(0x68030002);
    static constexpr int32_t kLayerDepth = int32_t(0x68030001);
    static constexpr int32_t kSaveFileName = int32_t(0x68030000);
    static constexpr int32_t kInitialize = int32_t(0x60030017);
    static constexpr int32_t kCreat = int32_t(0x60030018);
    static constexpr int32_t kSetProperty = int32_t(0x60030019);
    static constexpr int32_t kGetProperty = int32_t(0x6003001A);
    static constexpr int32_t kDelProperty = int32_t(0x6003001B);
    static constexpr int32_t kAddProperty = int32_t(0x6003001C);
    static constexpr int32_t kEditLayerProperty = int32_t(0x6003001D);
    static constexpr int32_t kEditFieldProperty = int32_t(0x6003001E);
    static constexpr int32_t kGetLayerProperty = int32_t(0x6003001F);
    static constexpr int32_t kGetFieldProperty = int32_t(0x60030020);
    static constexpr int32_t kSetLayer = int32_t(0x60030021);
    static constexpr int32_t kSetField = int32_t(0x60030022);
    static constexpr int32_t kApplyFilterByLayer = int32_t(0x60030023);
    static constexpr int32_t kApplyFilterByFields = int32_t(0x60030024);
    static constexpr int32_t kShowSet = int32_t(0x60030025);
    static constexpr int32_t kSave2File = int32_t(0x60030026);
    static constexpr int32_t kReadFromFile = int32_t(0x60030027);

    Tproperty();
    // Writes the layer lists that field edits left to be written.
    ~Tproperty() override;

    const automation::TypeInfo &typeInfo() const override;

    QString ErrValue() const { return errValue_; }
    // The document (Nothing until Initialize, Dom let or ReadFromFile).
    // Setting it adopts the document: its first set becomes current.
    msxml::Document Dom() const { return dom_; }
    void setDom(const msxml::Document &doc);
    // Texts the class only stores. The schema file name is written through
    // SchenaFileName and read through SchemaFileName.
    QString Http() const { return http_; }
    void setHttp(const QString &v) { http_ = v; }
    QString SchemaFileName() const { return schemaFileName_; }
    void setSchenaFileName(const QString &v) { schemaFileName_ = v; }
    msxml::Node SchemaDom() const { return msxml::Node(); }  // no schema is ever loaded
    // Copies of the current set's attributes; setting one writes the current
    // set's attribute too.
    QString Caption() const { return caption_; }
    void setCaption(const QString &v);
    QString Name() const { return name_; }
    void setName(const QString &v);
    QString ActionString() const { return actionString_; }
    void setActionString(const QString &v);
    QString FormName() const;
    QString OcxName() const;
    // All sets; setting replaces them by copies of the given nodes.
    msxml::NodeList Body() const;
    void setBody(const msxml::NodeList &v);
    msxml::NodeList FilterDom() const { return filter_; }
    QString LayerName() const;
    int32_t LayerPropertyCount() const;
    int32_t FieldCount() const;
    int32_t FieldPropertyCount() const;
    msxml::NodeList FieldsNodeList() const;
    msxml::Node FieldNode() const { return field_; }
    QString FieldName() const;
    msxml::NodeList ChildRecordNodeList() const;
    int32_t LayerDepth() const { return 0; }
    // The property file of Save2File and ReadFromFile, used as given.
    QString SaveFileName() const { return saveFileName_; }
    void setSaveFileName(const QString &v) { saveFileName_ = v; }

    // A new document with an empty "Propertybody" and no current set.
    bool Initialize();
    // Appends a set built from the layer string ("name/f1,f2|name/f3", at
    // most 10 layers) and makes it current, on its last layer's first field.
    bool Creat(const QString &vLayerString, const QString &vFormName, const QString &vOcxName,
               const QString &vActionString);
    bool SetProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString);
    msxml::NodeList GetProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString);
    bool DelProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString);
    // Moves the nodes to the end of the root.
    bool AddProperty(const msxml::NodeList &vNodeList);
    bool EditLayerProperty(int32_t vLayerProperty, const QString &vValue);
    // Writes the field's attribute; an attribute with a layer list (Caption,
    // Width, Aligntype, Category, IsCommon, UnUse, UnBind, Enable) also
    // rebuilds that list of the field's parent from all its "F" children.
    // The rebuilt list is the edited field's entry replaced in a list kept
    // from the fields, written when the document is next read or changed,
    // so a run of edits costs one entry each.
    bool EditFieldProperty(int32_t vFieldProperty, const QString &vValue);
    QString GetLayerProperty(int32_t vLayerPropertytype);
    QString GetFieldProperty(int32_t vFieldProperty);
    bool SetLayer(const QString &vLayerName, QEBByWhat vByWhat = ByIndex);
    // By name among the current layer's fields, or, for a text that starts
    // with a digit, by position among all the layer's children.
    bool SetField(const QString &vFieldName);
    // For the library's own property dialog, which addresses fields by their
    // element (a name may start with a digit or repeat): makes `field` the
    // current field when it is an "F" child of the current layer; False and
    // nothing changed otherwise. Not part of the dispatch interface.
    bool setCurrentField(const msxml::Node &field);
    bool ApplyFilterByLayer(const QString &vLayer);
    bool ApplyFilterByFields(const QString &vFieldString);
    // Opens the property dialog on the document; always returns Empty.
    vb::Variant ShowSet(enmLockbyuser vUser, bool vCanEdit = true);
    // Puts this instance's first set into the property file in place of the
    // file's set with the given keys.
    bool Save2File(const QString &vFormName, const QString &vOcxName, const QString &vActionString);
    // Replaces the document by one holding only the file's set with the keys.
    bool ReadFromFile(const QString &vFormName, const QString &vOcxName, const QString &vActionString);

private:
    void SetCurrentProperty();
    void SetLayerDefaults(msxml::Node &layer, const QString &fieldList, int32_t fieldCount);
    void SetFieldDefaults(msxml::Node &field);
    void CallByEditLayerProperty(const QString &layerAttribute, const QString &fieldAttribute, QString &value,
                                 bool trimmed);
    void CallByEditFieldProperty(const QString &fieldAttribute, const QString &value, const QString &layerAttribute,
                                 bool trimmed);
    msxml::Node findSet(const msxml::Node &root, const QString &form, const QString &ocx, const QString &action) const;
    void writeSetAttribute(const QString &name, const QString &value);
    // Whether fields_ holds the current layer's fields as the document has
    // them now.
    bool fieldsIndexed() const;

    msxml::Document dom_;
    msxml::Node root_;
    msxml::Node set_;
    msxml::Node layer_;
    msxml::Node field_;
    msxml::NodeList filter_;
    HeldChildren layerChildren_;  // the current layer's, for positions
    std::shared_ptr<LinkedLists> lists_;  // the last edited layer's lists (Tproperty.cpp)
    // The root's sets by their three names.
    mutable ChildIndex sets_{QStringLiteral("Property"),
                             {QStringLiteral("FormName"), QStringLiteral("OcxName"), QStringLiteral("ActionString")}};
    // The current layer's fields by name (SetField), kept over the class's
    // own field and layer edits, which write no name.
    mutable ChildIndex fields_{QStringLiteral("F"), {QStringLiteral("N")}};
    QString errValue_;
    QString name_, caption_, actionString_;
    QString http_, schemaFileName_, saveFileName_;
};

}  // namespace lxdom
