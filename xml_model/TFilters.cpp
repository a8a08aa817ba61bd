/*
 * Keeps filter definitions in a document whose Filterbody root holds Filter elements named by
 * FormName, OcxName and ActionName, each holding nested L layers of Field elements with filter
 * values. A cursor of definition, layer and field moves as definitions are created, found, added
 * or deleted, and the field methods act on the cursor layer. Definitions are found through
 * filters_ and fields through fields_. Every method that changes the document takes each index's
 * currency before the change and reports the change after it, so the indexes survive the host's
 * edits.
 */
#include "xml_model/TFilters.h"
#include "platform/vb/Conversions.h"
#include "xml_model/XmlFrame.h"
#include "xml_model/XmlSupport.h"
#include <QStringList>

namespace lxdom {

namespace {
using automation::Args;
using msxml::Node;

// A definition is matched by its three names. SetFilter has always written
// its pattern with a blank before the second "=", the others without.
const QString kSetFilterPattern =
    QStringLiteral("Filter[@FormName=$form and @OcxName =$ocx and @ActionName=$action]");
// XPath ignores the blank, so both patterns match the same definitions; either one runs only when
// there is no root.
const QString kFilterPattern = QStringLiteral("Filter[@FormName=$form and @OcxName=$ocx and @ActionName=$action]");

// Layers and parts read from one field string: at most 11 pieces are read
// whole; from 12 on, only the first 10.
constexpr qsizetype kMostLayersWhole = 11;
// Example: a string of 11 pieces yields up to 11 layers, one of 12 or more pieces only up to 10.
constexpr qsizetype kLayersOfLongStrings = 10;

// Item i of a list, or the empty text past its end.
QString itemAt(const QStringList &items, qsizetype i) { return i < items.size() ? items.at(i) : QString(); }
}  // namespace

const automation::TypeInfo &TFilters::typeInfo() const
{
    using T = TFilters;
    // Built on the first call and shared by every instance; text arguments go through textAt, the
    // others stay Variants through argAt.
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<T> b(QStringLiteral("TFilters"));
        b.property(QStringLiteral("ErrValue"), kErrValue, &T::ErrValue)
            .property(
                QStringLiteral("Dom"), kDom, [](T &f) { return f.Dom().toVariant(); },
                [](T &f, const vb::Variant &v) { f.setDom(documentArg(v)); })
            .property(QStringLiteral("Http"), kHttp, &T::Http, &T::setHttp)
            .property(QStringLiteral("SchemaFileName"), kSchemaFileName, &T::SchemaFileName, &T::setSchemaFileName)
            .property(QStringLiteral("SchemaDom"), kSchemaDom, [](T &f) { return f.SchemaDom().toVariant(); })
            .property(QStringLiteral("Caption"), kCaption, &T::Caption, &T::setCaption)
            .property(QStringLiteral("CaptionString"), kCaptionString, &T::CaptionString, &T::setCaptionString)
            .property(QStringLiteral("ActionString"), kActionString, &T::ActionString, &T::setActionString)
            .property(QStringLiteral("FormName"), kFormName, &T::FormName)
            .property(QStringLiteral("OcxName"), kOcxName, &T::OcxName)
            .property(QStringLiteral("Body"), kBody, [](T &f) { return f.Body().toVariant(); })
            .property(QStringLiteral("LayerName"), kLayerName, &T::LayerName)
            .property(QStringLiteral("FieldCount"), kFieldCount, &T::FieldCount)
            .property(QStringLiteral("FieldsNodeList"), kFieldsNodeList, [](T &f) { return f.FieldsNodeList().toVariant(); })
            .property(QStringLiteral("FieldNode"), kFieldNode, [](T &f) { return f.FieldNode().toVariant(); })
            .property(QStringLiteral("FieldName"), kFieldName, &T::FieldName)
            .property(QStringLiteral("ChildRecordNodeList"), kChildRecordNodeList,
                      [](T &f) { return f.ChildRecordNodeList().toVariant(); })
            .method(QStringLiteral("Initialize"), kInitialize, [](T &f, Args &) { return vb::Variant(f.Initialize()); })
            .method(QStringLiteral("Creat"), kCreat,
                    [](T &f, Args &a) {
                        return vb::Variant(f.Creat(textAt(a, 0), textAt(a, 1), textAt(a, 2), textAt(a, 3)));
                    })
            .method(QStringLiteral("CreatBySchemaString"), kCreatBySchemaString,
                    [](T &f, Args &a) {
                        return vb::Variant(f.CreatBySchemaString(textAt(a, 0), textAt(a, 1), textAt(a, 2), textAt(a, 3)));
                    })
            .method(QStringLiteral("SetFilter"), kSetFilter,
                    [](T &f, Args &a) { return vb::Variant(f.SetFilter(textAt(a, 0), textAt(a, 1), argAt(a, 2))); })
            .method(QStringLiteral("SetFilterP"), kSetFilterP,
                    [](T &f, Args &a) { return vb::Variant(f.SetFilterP(textAt(a, 0), textAt(a, 1), argAt(a, 2))); })
            .method(QStringLiteral("GetFilter"), kGetFilter,
                    [](T &f, Args &a) { return f.GetFilter(textAt(a, 0), textAt(a, 1), textAt(a, 2)).toVariant(); })
            .method(QStringLiteral("DelFilter"), kDelFilter,
                    [](T &f, Args &a) { return vb::Variant(f.DelFilter(textAt(a, 0), textAt(a, 1), textAt(a, 2))); })
            .method(QStringLiteral("AddFilter"), kAddFilter,
                    [](T &f, Args &a) { return vb::Variant(f.AddFilter(nodeListArg(argAt(a, 0)))); })
            .method(QStringLiteral("EditFieldProperty"), kEditFieldProperty,
                    [](T &f, Args &a) {
                        return vb::Variant(f.EditFieldProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2)));
                    })
            .method(QStringLiteral("EditFieldValue"), kEditFieldValue,
                    [](T &f, Args &a) { return vb::Variant(f.EditFieldValue(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("GetFieldProperty"), kGetFieldProperty,
                    [](T &f, Args &a) { return vb::Variant(f.GetFieldProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("GetFieldValue"), kGetFieldValue,
                    [](T &f, Args &a) { return vb::Variant(f.GetFieldValue(textAt(a, 0))); })
            .method(QStringLiteral("SetLayer"), kSetLayer,
                    [](T &f, Args &a) { return vb::Variant(f.SetLayer(textAt(a, 0))); })
            .method(QStringLiteral("SetField"), kSetField,
                    [](T &f, Args &a) { return vb::Variant(f.SetField(textAt(a, 0))); });
        return b.build();
    }();
    return info;
}

// Both indexes forget what they knew, because their parents belong to the old document. The cursor
// starts on the root element itself rather than on a definition. A document without a Filterbody
// root leaves root_ as Nothing, which sends lookups down the pattern path.
void TFilters::adopt(const msxml::Document &doc)
{
    filters_.clear();
    fields_.clear();
    dom_ = doc;
    root_ = dom_ ? dom_.selectSingleNode(QStringLiteral("Filterbody")) : Node();
    filter_ = root_;
    layer_ = Node();
    field_ = Node();
    formName_.clear();
    ocxName_.clear();
    actionString_.clear();
    fieldCount_ = 0;
}

void TFilters::setDom(const msxml::Document &doc) { adopt(doc); }

bool TFilters::Initialize()
{
    msxml::Document doc = msxml::Document::create();
    // The document is adopted even when loading fails, so the object always ends on the new
    // document; the result only reports the load.
    const bool loaded = doc.loadXML(XmlPrologue(QStringLiteral("Filterbody"), QString::fromUtf16(kFiltersEncodingPiece)));
    adopt(doc);
    return loaded;
}

bool TFilters::Creat(const QString &vFieldString, const QString &vFormName, const QString &vOcxName,
                     const QString &vActionName)
{
    checkHostTexts({vFieldString, vFormName, vOcxName, vActionName});
    // Taken before the first change to the document, as ChildIndex requires of a currency.
    const bool indexed = indexCurrent();
    // The fields of the layer current before: nothing is added below it.
    const Node oldLayer = layer_;
    const bool fieldsIndexed = fields_.current(oldLayer);
    formName_ = vFormName;
    ocxName_ = vOcxName;
    actionString_ = vActionName;

    // Appended after every existing definition, so a lookup by the same three names still finds an
    // older definition with those names first.
    Node filter = dom_.createElement(QStringLiteral("Filter"));
    filter.setAttribute(QStringLiteral("FormName"), vFormName);
    filter.setAttribute(QStringLiteral("OcxName"), vOcxName);
    filter.setAttribute(QStringLiteral("ActionName"), vActionName);
    root_.appendChild(filter);
    filter_ = filter;
    layer_ = Node();
    field_ = Node();
    // An empty field string still leaves the bare definition in place and current; only the result
    // says no layer was made.
    if (vFieldString.isEmpty()) {
        filters_.add(indexed, root_, filter);
        fields_.keep(fieldsIndexed, oldLayer);
        return false;
    }

    const QStringList pieces = vFieldString.split(QLatin1Char('|'));
    const qsizetype layers = pieces.size() <= kMostLayersWhole ? pieces.size() : kLayersOfLongStrings;
    bool made = false;
    Node parent = filter;
    for (qsizetype i = 0; i < layers; ++i) {
        const QStringList parts = pieces.at(i).split(QLatin1Char('/'));
        // A piece needs at least a name and a field list, and its name may hold no comma. The
        // first piece that fails ends the loop, so later pieces are dropped even when valid.
        if (parts.size() < 2 || parts.at(0).contains(QLatin1Char(',')))
            break;
        made = true;

        Node layer = dom_.createElement(QStringLiteral("L"));
        // Layers are numbered from 0 and each nests in the one before, so "A/x,y|B/z" gives Filter
        // > L A holding Field x, Field y and then L B holding Field z.
        layer.setAttribute(QStringLiteral("L"), vb::Variant(int32_t(i)));
        parent.appendChild(layer);
        layer.setAttribute(QStringLiteral("Name"), parts.at(0));
        layer.setAttribute(QStringLiteral("CaptionString"), parts.at(1));
        parent = layer;
        layer_ = layer;
        field_ = Node();

        const QStringList names = splitItems(parts.at(1), QLatin1Char(','));
        QStringList captions, values;
        // Captions come from a third part and values from a fourth; a piece with five or more
        // parts gets neither, and missing items become empty texts through itemAt.
        if (parts.size() == 3 || parts.size() == 4)
            captions = splitItems(parts.at(2), QLatin1Char(','));
        if (parts.size() == 4)
            values = splitItems(parts.at(3), QLatin1Char(','));
        for (qsizetype j = 0; j < names.size(); ++j) {
            Node field = dom_.createElement(QStringLiteral("Field"));
            layer.appendChild(field);
            // The cursor ends on the last layer made and its last field.
            field_ = field;
            field.setAttribute(QStringLiteral("N"), names.at(j));
            field.setAttribute(QStringLiteral("Caption"), itemAt(captions, j));
            field.setAttribute(QStringLiteral("FilterValue"), itemAt(values, j));
            field.setAttribute(QStringLiteral("IsMuliValue"), QStringLiteral("0"));
            field.setAttribute(QStringLiteral("Valuetype"), QStringLiteral("String"));
        }
    }
    // What was made below the new definition leaves the others' names alone.
    filters_.add(indexed, root_, filter);
    fields_.keep(fieldsIndexed, oldLayer);
    return made;
}

bool TFilters::CreatBySchemaString(const QString &, const QString &, const QString &, const QString &)
{
    return false;
}

Node TFilters::findFilter(const QString &pattern, const QString &form, const QString &ocx, const QString &action) const
{
    // The index answers as the pattern would: the first definition in document order whose three
    // names match exactly.
    if (root_)
        return filters_.find(root_, {form, ocx, action});
    // Without a root the pattern raises what it always raised.
    return root_.selectSingleNode(pattern, {{QStringLiteral("form"), form},
                                            {QStringLiteral("ocx"), ocx},
                                            {QStringLiteral("action"), action}});
}

bool TFilters::SetFilter(const QString &vFormName, const QString &vOcxName, const vb::Variant &vActionName)
{
    // The action may be any Variant and is converted with CStr before the lookup.
    const Node found = findFilter(kSetFilterPattern, vFormName, vOcxName, vb::CStr(vActionName));
    // A miss leaves the whole cursor where it was.
    if (!found)
        return false;
    filter_ = found;
    layer_ = firstChildNamed(found, QStringLiteral("L"));
    field_ = layer_ ? firstChildNamed(layer_, QStringLiteral("Field")) : Node();
    // Read back from the document rather than copied from the arguments: the lookup compares only
    // up to a value's first U+0000, so an argument may hold more than the stored name.
    formName_ = attributeText(found, QStringLiteral("FormName"));
    ocxName_ = attributeText(found, QStringLiteral("OcxName"));
    actionString_ = attributeText(found, QStringLiteral("ActionName"));
    return true;
}

bool TFilters::SetFilterP(const QString &vFormName, const QString &vOcxName, const vb::Variant &vActionName)
{
    if (!filter_)
        return false;
    checkHostTexts({vFormName, vOcxName, vb::CStr(vActionName)});
    // The names change in place without being reported to filters_. By ChildIndex's rules the
    // index then sees its counts move, drops its table and falls back to scans.
    const msxml::NamedNodeMap attributes = filter_.attributes();
    attributes.getNamedItem(QStringLiteral("FormName")).setText(vFormName);
    attributes.getNamedItem(QStringLiteral("OcxName")).setText(vOcxName);
    attributes.getNamedItem(QStringLiteral("ActionName")).setText(vb::CStr(vActionName));
    return true;
}

Node TFilters::GetFilter(const QString &vFormName, const QString &vOcxName, const QString &vActionName) const
{
    return findFilter(kFilterPattern, vFormName, vOcxName, vActionName);
}

bool TFilters::DelFilter(const QString &vFormName, const QString &vOcxName, const QString &vActionName)
{
    const Node found = findFilter(kFilterPattern, vFormName, vOcxName, vActionName);
    if (!found)
        return false;
    const Node oldLayer = layer_;
    const bool fieldsIndexed = fields_.current(oldLayer);
    // The cursor goes to a neighbour of the removed definition, whichever
    // definition was current before.
    Node next = found.nextSibling();
    // Example: deleting the middle of three definitions moves to the third, deleting the last
    // moves to the one before it, and deleting the only one clears the cursor.
    if (!next)
        next = found.previousSibling();
    if (next) {
        filter_ = next;
        // Unlike SetFilter, this takes the first child whatever its name, both here and for the
        // field below.
        layer_ = next.firstChild();
        field_ = layer_ ? layer_.firstChild() : Node();
        formName_ = attributeText(next, QStringLiteral("FormName"));
        ocxName_ = attributeText(next, QStringLiteral("OcxName"));
        actionString_ = attributeText(next, QStringLiteral("ActionName"));
    } else {
        filter_ = Node();
        layer_ = Node();
        field_ = Node();
    }
    // Taken after the cursor moves but before removeChild, the only step here that changes the
    // document.
    const bool indexed = indexCurrent();
    root_.removeChild(found);
    filters_.remove(indexed, root_, found);
    // Removing a whole definition leaves the old layer's children as they were, even when that
    // layer sat inside it.
    fields_.keep(fieldsIndexed, oldLayer);
    return true;
}

bool TFilters::AddFilter(const msxml::NodeList &vNodeList)
{
    if (vNodeList.length() == 0)
        return false;
    // The nodes present now, even when the list is the live child list of
    // the root itself.
    const bool indexed = indexCurrent();
    const Node oldLayer = layer_;
    const bool fieldsIndexed = fields_.current(oldLayer);
    Node last;
    for (const Node &node : vNodeList.toVector()) {
        // Each node is deep-copied and reported as it is appended, because add accepts only one
        // new last child at a time.
        last = root_.appendChild(node.cloneNode(true));
        filters_.add(indexed, root_, last);
    }
    fields_.keep(fieldsIndexed, oldLayer);
    filter_ = last;
    layer_ = firstChildNamed(last, QStringLiteral("L"));
    field_ = layer_ ? firstChildNamed(layer_, QStringLiteral("Field")) : Node();
    return true;
}

Node TFilters::fieldOfLayer(const QString &name) const
{
    if (!layer_)
        return Node();
    return fields_.find(layer_, {name});
}

bool TFilters::EditFieldProperty(const QString &vFieldName, const QString &vPropertyName, const QString &vValue)
{
    Node field = fieldOfLayer(vFieldName);
    if (!field)
        return false;
    // A field's attributes are no definition's names, and only N is a field's:
    // a new name moves the field to its new key.
    const bool indexed = indexCurrent();
    // Records the field's old key before setAttribute, so renamed can move the field to its new
    // key in place; when the property is not the key, the field stays where it is.
    const ChildIndex::Renaming renaming = fields_.renaming(layer_, field);
    // An attribute the field lacks is added after the others.
    field.setAttribute(vPropertyName, vValue);
    // The edit touches no definition's names, so filters_ keeps what it knew.
    filters_.keep(indexed, root_);
    fields_.renamed(renaming, layer_, field);
    return true;
}

bool TFilters::EditFieldValue(const QString &vFieldName, const QString &vValue)
{
    Node field = fieldOfLayer(vFieldName);
    if (!field)
        return false;
    const bool indexed = indexCurrent();
    const bool fieldsIndexed = fields_.current(layer_);
    // FilterValue is neither a definition name nor the field's key, so both indexes keep what they
    // knew.
    field.attributes().getNamedItem(QStringLiteral("FilterValue")).setText(vValue);
    filters_.keep(indexed, root_);
    fields_.keep(fieldsIndexed, layer_);
    return true;
}

QString TFilters::GetFieldProperty(const QString &vFieldName, const QString &vPropertyName) const
{
    Node field = fieldOfLayer(vFieldName);
    if (!field)
        return QString();
    const Node attribute = field.attributes().getNamedItem(vPropertyName);
    // A missing field and a missing attribute both answer the empty text, just as an empty value
    // does.
    return attribute ? attribute.text() : QString();
}

QString TFilters::GetFieldValue(const QString &vFieldName) const
{
    return GetFieldProperty(vFieldName, QStringLiteral("FilterValue"));
}

bool TFilters::SetLayer(const QString &vLayerName)
{
    Node found;
    // Down the chain of first layers: each layer's further layers hang below
    // its first one, never below a second sibling.
    for (Node node = filter_; node && !found; node = firstChildNamed(node, QStringLiteral("L")))
        found = node.selectSingleNode(QStringLiteral("L[@Name=$name]"), {{QStringLiteral("name"), vLayerName}});
    // A miss clears layer and field, whereas SetFilter leaves the cursor alone on a miss.
    layer_ = found;
    field_ = found ? firstChildNamed(found, QStringLiteral("Field")) : Node();
    return bool(found);
}

bool TFilters::SetField(const QString &vFieldName)
{
    if (!layer_)
        return false;
    // An unknown name clears field_ but keeps the layer.
    field_ = fieldOfLayer(vFieldName);
    return bool(field_);
}

}  // namespace lxdom
