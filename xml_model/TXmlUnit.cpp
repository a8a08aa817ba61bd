/*
 * Presents an XML document as a cursor-style object for an automation layer; the document has a
 * LayerBody root and nested record elements L0 to L9. Initialize creates the document and sets
 * both the body and the current layer to the root. AddLayer descends one level by appending a
 * child record, and a layer's fields are its child elements not named like the next level's
 * records; the Move methods walk those fields and keep eof_ and bof_. The Set and ApplyFilter
 * methods reposition layer_ and field_, or fill filter_, through XPath with bound variables. Most
 * failures go through fail, which records into errValue_ and returns false, but AddField,
 * EditFieldValue and DelLayer throw vb::Error to the caller.
 */
#include "xml_model/TXmlUnit.h"
#include "platform/vb/Conversions.h"
#include "xml_model/XmlFrame.h"
#include "xml_model/XmlSupport.h"
#include <QStringList>
#include <cmath>
#include <limits>

namespace lxdom {

namespace {
using automation::Args;
using msxml::Node;
using msxml::NodeList;

// Root element name, used for the prologue loaded by Initialize, for root lookups and for isBody's
// name test.
const QString kBodyName = QStringLiteral("LayerBody");
// AddLayer refuses to go below this depth, so record names keep a single trailing digit (L0 to
// L9), which is all depthOf reads.
constexpr int32_t kDeepestLayer = 9;

// A record's depth: the numeric value of the last character of its name
// ("L3" is 3; a letter, as in LayerBody, is 0).
int32_t depthOf(const Node &record)
{
    // An empty name (a null node) gives depth 0 instead of reading a character.
    const QString name = record.nodeName();
    return name.isEmpty() ? 0 : int32_t(vb::Val(name.right(1)));
}

// Compares by name, so any element named LayerBody counts, not only the root held in body_.
bool isBody(const Node &n) { return n.nodeName() == kBodyName; }

// "[@n1=$p0] [@n2=$p1] ..." for the names and values split at "/", up to the
// shorter list.
QString propertyCondition(const QString &names, const QString &values, msxml::Variables &vars)
{
    // Example: names "a/b" and values "1/2" give "[@a=$p0] [@b=$p1] " with p0="1" and p1="2".
    // Values are bound as variables rather than spliced into the text, and names pass through
    // checkedXmlName.
    const QStringList n = names.split(QLatin1Char('/'));
    const QStringList v = values.split(QLatin1Char('/'));
    QString cond;
    // Only both empty yields no condition. Names "a" with values "" still give "[@a=$p0] " with an
    // empty p0, because splitting an empty string yields one empty item.
    if (names.isEmpty() && values.isEmpty())
        return cond;
    // Extra items in the longer list are ignored.
    for (qsizetype i = 0; i < std::min(n.size(), v.size()); ++i) {
        const QString var = QStringLiteral("p") + QString::number(i);
        cond += QStringLiteral("[@") + checkedXmlName(n[i]) + QStringLiteral("=$") + var + QStringLiteral("] ");
        vars.push_back({var, vb::Variant(v[i])});
    }
    return cond;
}

// The position at the start of a text, to the nearest whole number (a half
// to the even neighbour), when the text starts with a digit. A number past
// the Long range ("1e308", "3000000000") is a position no node has: -1.
bool leadingPosition(const QString &text, int32_t &position)
{
    // QChar::isDigit also accepts digits from other scripts; the second test limits the first
    // character to ASCII '0' to '9'.
    if (text.isEmpty() || !text.front().isDigit() || text.front().unicode() > '9')
        return false;
    double n = 0;
    try {
        // vb::Val reads the leading number ("12abc" is 12). nearbyint under the default rounding
        // mode rounds halves to even: "2.5" gives 2 and "3.5" gives 4.
        n = std::nearbyint(vb::Val(text));
    } catch (const vb::Error &) {  // past the double range
        n = -1;
    }
    // A NaN fails both comparisons and also becomes -1. A negative value can only be the -1 set by
    // the catch, since the text starts with a digit.
    position = n >= 0 && n <= double(std::numeric_limits<int32_t>::max()) ? int32_t(n) : -1;
    return true;
}

// Linear search by node identity; -1 when the node is not in the list.
int32_t positionIn(const std::vector<Node> &list, const Node &n)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == n)
            return int32_t(i);
    return -1;
}
}  // namespace

// The table is built once on first call as a function-local static. It maps each automation name
// to its id and to an accessor or a lambda that reads arguments by position through textAt.
const automation::TypeInfo &TXmlUnit::typeInfo() const
{
    using T = TXmlUnit;
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<T> b(QStringLiteral("TXmlUnit"));
        b.property(QStringLiteral("ErrValue"), kErrValue, &T::ErrValue)
            .property(
                QStringLiteral("Dom"), kDom, [](T &u) { return u.Dom().toVariant(); },
                [](T &u, const vb::Variant &v) { u.setDom(documentArg(v)); })
            .property(
                QStringLiteral("Body"), kBody, [](T &u) { return u.Body().toVariant(); },
                [](T &u, const vb::Variant &v) { u.setBody(v); })
            .property(QStringLiteral("FilterDom"), kFilterDom, [](T &u) { return u.FilterDom().toVariant(); })
            .property(QStringLiteral("LayerNode"), kLayerNode, [](T &u) { return u.LayerNode().toVariant(); })
            .property(QStringLiteral("LayerName"), kLayerName, &T::LayerName)
            .property(QStringLiteral("RecordCount"), kRecordCount, &T::RecordCount)
            .property(QStringLiteral("LayerIndex"), kLayerIndex, &T::LayerIndex)
            .property(QStringLiteral("FieldIndex"), kFieldIndex, &T::FieldIndex)
            .property(QStringLiteral("LayerPropertyCount"), kLayerPropertyCount, &T::LayerPropertyCount)
            .property(QStringLiteral("FieldCount"), kFieldCount, &T::FieldCount)
            .property(QStringLiteral("FieldPropertyCount"), kFieldPropertyCount, &T::FieldPropertyCount)
            .property(QStringLiteral("FieldsNodeList"), kFieldsNodeList,
                      [](T &u) { return u.FieldsNodeList().toVariant(); })
            .property(QStringLiteral("FieldNode"), kFieldNode, [](T &u) { return u.FieldNode().toVariant(); })
            .property(QStringLiteral("FieldName"), kFieldName, &T::FieldName)
            .property(QStringLiteral("ChildRecordNodeList"), kChildRecordNodeList,
                      [](T &u) { return u.ChildRecordNodeList().toVariant(); })
            .property(QStringLiteral("EOF"), kEOF, &T::EOF_)
            .property(QStringLiteral("BOF"), kBOF, &T::BOF)
            .method(QStringLiteral("MoveFirst"), kMoveFirst, &T::MoveFirst)
            .method(QStringLiteral("MoveLast"), kMoveLast, &T::MoveLast)
            .method(QStringLiteral("MoveNext"), kMoveNext, &T::MoveNext)
            .method(QStringLiteral("MovePrev"), kMovePrev, &T::MovePrev)
            .method(QStringLiteral("Initialize"), kInitialize, [](T &u, Args &) { return vb::Variant(u.Initialize()); })
            .method(QStringLiteral("AddLayer"), kAddLayer, [](T &u, Args &) { return vb::Variant(u.AddLayer()); })
            .method(QStringLiteral("AddLayerProperty"), kAddLayerProperty,
                    [](T &u, Args &a) { return vb::Variant(u.AddLayerProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("AddField"), kAddField,
                    [](T &u, Args &a) { return vb::Variant(u.AddField(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("AddFieldProperty"), kAddFieldProperty,
                    [](T &u, Args &a) { return vb::Variant(u.AddFieldProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("EditLayerProperty"), kEditLayerProperty,
                    [](T &u, Args &a) { return vb::Variant(u.EditLayerProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("EditFieldProperty"), kEditFieldProperty,
                    [](T &u, Args &a) { return vb::Variant(u.EditFieldProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("EditFieldValue"), kEditFieldValue,
                    [](T &u, Args &a) { return vb::Variant(u.EditFieldValue(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("GetLayerProperty"), kGetLayerProperty,
                    [](T &u, Args &a) { return vb::Variant(u.GetLayerProperty(textAt(a, 0))); })
            .method(QStringLiteral("GetFieldProperty"), kGetFieldProperty,
                    [](T &u, Args &a) { return vb::Variant(u.GetFieldProperty(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("DelLayer"), kDelLayer, [](T &u, Args &) { return vb::Variant(u.DelLayer()); })
            .method(QStringLiteral("Delfield"), kDelfield,
                    [](T &u, Args &a) { return vb::Variant(u.Delfield(textAt(a, 0))); })
            .method(QStringLiteral("SetLayerByProperty"), kSetLayerByProperty,
                    [](T &u, Args &a) {
                        return vb::Variant(u.SetLayerByProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2)));
                    })
            .method(QStringLiteral("SetLayerFieldByFieldProperty"), kSetLayerFieldByFieldProperty,
                    [](T &u, Args &a) {
                        return vb::Variant(
                            u.SetLayerFieldByFieldProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2), textAt(a, 3)));
                    })
            .method(QStringLiteral("SetField"), kSetField,
                    [](T &u, Args &a) { return vb::Variant(u.SetField(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("ApplyFilterByLayer"), kApplyFilterByLayer,
                    [](T &u, Args &a) { return vb::Variant(u.ApplyFilterByLayer(textAt(a, 0))); })
            .method(QStringLiteral("ApplyFilterByFields"), kApplyFilterByFields,
                    [](T &u, Args &a) { return vb::Variant(u.ApplyFilterByFields(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("ApplyFilterByFieldProperty"), kApplyFilterByFieldProperty,
                    [](T &u, Args &a) {
                        return vb::Variant(u.ApplyFilterByFieldProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2)));
                    })
            .method(QStringLiteral("AddChildLayer"), kAddChildLayer,
                    [](T &u, Args &a) { return vb::Variant(u.AddChildLayer(nodeListArg(argAt(a, 0)))); });
        // Later calls return the same table.
        return b.build();
    }();
    return info;
}

// --- error reporting ---

bool TXmlUnit::fail(const QString &proc, int32_t code, const QString &text)
{
    // Always returns false, so callers can end with "return fail(...)".
    SetErrValue(errValue_, proc, code, text);
    return false;
}

// Reports the first missing piece among document, layer and field (as far
// as each is asked for); true when all asked for are there.
bool TXmlUnit::has(bool document, bool layer, bool field, const QString &proc)
{
    // Checks run in document, layer, field order, and only the first missing piece is recorded.
    if (document && !dom_)
        return fail(proc, UnitError::NotInitialized, QStringLiteral("类没有初始化。"));
    if (layer && !layer_)
        return fail(proc, UnitError::NoLayer, QStringLiteral("没有层数据。"));
    if (field && !field_)
        return fail(proc, UnitError::NoField, QStringLiteral("没有记录数据。"));
    return true;
}

// --- document ---

Node TXmlUnit::Body() const { return dom_ ? dom_.selectSingleNode(QStringLiteral("//LayerBody")) : Node(); }

// Unlike Body, no check for a missing document is made first.
void TXmlUnit::setBody(const vb::Variant &v) { dom_.selectSingleNode(QStringLiteral("//LayerBody")).setNodeValue(v); }

bool TXmlUnit::Initialize()
{
    // Any previous document is replaced, and with it every node the cursor held.
    try {
        dom_ = msxml::Document::create();
        // ok is returned, but the body and layer are selected even when loading failed.
        const bool ok = dom_.loadXML(XmlPrologue(kBodyName));
        // A path relative to the document node, so it matches the root element.
        body_ = dom_.selectSingleNode(kBodyName);
        layer_ = body_;
        return ok;
    } catch (const vb::Error &) {
        // Exceptions are recorded with code 0 and no text.
        return fail(QStringLiteral("Initialize"), 0, QString());
    }
}

// --- cursor state ---

QString TXmlUnit::LayerName() const { return layer_ ? layer_.nodeName() : QString(); }

// The name of the records one layer below the current layer ("L0" under the
// body).
QString TXmlUnit::childRecordName() const
{
    // Example: under the body this gives "L0"; with current layer L2 it gives "L3".
    return QStringLiteral("L") + QString::number(isBody(layer_) ? 0 : depthOf(layer_) + 1);
}

// The current layer's fields: its child elements that are not records of the
// next layer, in document order.
std::vector<Node> TXmlUnit::fields() const
{
    // Example: a record holding <Name/>, <L2/>, a text node and <Age/> gives [Name, Age]. Text and
    // comment nodes are skipped.
    std::vector<Node> list;
    const QString records = childRecordName();
    for (Node n = layer_.firstChild(); n; n = n.nextSibling())
        if (n.nodeType() == msxml::NodeType::Element && n.nodeName() != records)
            list.push_back(n);
    return list;
}

// The current layer and the records of its name beside it.
std::vector<Node> TXmlUnit::siblingRecords() const
{
    // Includes the current layer itself. For the root, the parent is the document node, so the
    // list holds just the body.
    std::vector<Node> list;
    const Node parent = layer_.parentNode();
    // A detached node has no parent and counts as its own only record.
    if (!parent)
        return {layer_};
    const QString name = layer_.nodeName();
    for (Node n = parent.firstChild(); n; n = n.nextSibling())
        if (n.nodeType() == msxml::NodeType::Element && n.nodeName() == name)
            list.push_back(n);
    return list;
}

// Both checks run before siblingRecords touches layer_.
int32_t TXmlUnit::RecordCount() const { return dom_ && layer_ ? int32_t(siblingRecords().size()) : 0; }

// Example: the third L1 under its parent gives 2.
int32_t TXmlUnit::LayerIndex() const { return dom_ && layer_ ? positionIn(siblingRecords(), layer_) : -1; }

// -1 when field_ is not one of the current layer's fields, for example when it is a next-layer
// record.
int32_t TXmlUnit::FieldIndex() const { return dom_ && layer_ && field_ ? positionIn(fields(), field_) : -1; }

// Counts the attributes on the current record.
int32_t TXmlUnit::LayerPropertyCount() const { return dom_ && layer_ ? layer_.attributes().length() : 0; }

int32_t TXmlUnit::FieldCount() const { return dom_ && layer_ && field_ ? int32_t(fields().size()) : 0; }

int32_t TXmlUnit::FieldPropertyCount() const
{
    return dom_ && layer_ && field_ ? field_.attributes().length() : 0;
}

NodeList TXmlUnit::FieldsNodeList() const
{
    // Searches the whole document from the root: with current layer L1 this returns every L1
    // element, not just this record's fields.
    return layer_ ? layer_.selectNodes(QStringLiteral("//") + layer_.nodeName()) : NodeList();
}

// field_ is hidden while there is no document or layer, even if it still holds a node.
Node TXmlUnit::FieldNode() const { return dom_ && layer_ ? field_ : Node(); }

QString TXmlUnit::FieldName() const { return FieldNode() ? field_.nodeName() : QString(); }

NodeList TXmlUnit::ChildRecordNodeList() const
{
    // A relative path, so only direct child records of the current layer are returned.
    return dom_ && layer_ ? layer_.selectNodes(childRecordName()) : NodeList();
}

// --- moves over the current layer's fields ---

void TXmlUnit::MoveFirst()
{
    // With no layer there is nothing to walk, so both ends are reported.
    if (!layer_) {
        eof_ = bof_ = true;
        return;
    }
    const std::vector<Node> list = fields();
    field_ = list.empty() ? Node() : list.front();
    // Both flags are cleared when a first field exists.
    eof_ = bof_ = list.empty();
}

void TXmlUnit::MoveLast()
{
    if (!layer_) {
        eof_ = bof_ = true;
        return;
    }
    const std::vector<Node> list = fields();
    // eof_ and bof_ keep their previous values here.
    field_ = list.empty() ? Node() : list.back();
}

void TXmlUnit::MoveNext()
{
    // Once at the end, further calls do nothing until MoveFirst or AddField clears eof_.
    if (eof_)
        return;
    if (!layer_) {
        eof_ = bof_ = true;
        return;
    }
    // A walk "MoveFirst; until EOF; MoveNext" ends at the layer's last field.
    Node next = field_ ? field_.nextSibling() : Node();
    // Skips text and comment nodes between elements.
    while (next && next.nodeType() != msxml::NodeType::Element)
        next = next.nextSibling();
    // The walk stops at the first next-layer record. With Name, L2, Age, moving from Name reaches
    // EOF, and Age is not visited, although fields() lists it.
    if (!next || next.nodeName() == childRecordName()) {
        field_ = Node();
        eof_ = true;
        return;
    }
    field_ = next;
}

// Steps to the raw previous sibling; bof_ is set when there is none, and eof_ is left unchanged.
void TXmlUnit::MovePrev()
{
    if (!layer_) {
        eof_ = bof_ = true;
        return;
    }
    field_ = field_ ? field_.previousSibling() : Node();
    if (!field_)
        bof_ = true;
}

// --- building ---

bool TXmlUnit::AddLayer()
{
    try {
        // With no current layer, building starts from the root.
        if (!layer_)
            layer_ = body_;
        // Thrown only to reach the catch below, which records code 0.
        if (!layer_)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        // The body is exempt because its last letter reads as depth 0. Example: at L8 an L9 is
        // appended; at L9 the call is refused.
        if (!isBody(layer_) && depthOf(layer_) >= kDeepestLayer)
            return fail(QStringLiteral("AddLayer"), UnitError::TooDeep, QStringLiteral("层次已达上限(L9),不可再增加。"));
        // Appended as the last child, after any existing fields. The cursor then descends into the
        // new record, which has no fields yet.
        const Node record = layer_.appendChild(dom_.createElement(childRecordName()));
        layer_ = record;
        field_ = Node();
        return true;
    } catch (const vb::Error &) {
        return fail(QStringLiteral("AddLayer"), 0, QString());
    }
}

bool TXmlUnit::AddLayerProperty(const QString &vPropertyName, const QString &vValue)
{
    const QString proc = QStringLiteral("AddLayerProperty");
    try {
        if (!dom_)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        // The attribute is created before the layer check, so an invalid name throws and is
        // recorded with code 0 rather than as NoLayer.
        Node attribute = dom_.createAttribute(vPropertyName);
        attribute.setText(vValue);
        if (!has(false, true, false, proc))
            return false;
        // setNamedItem replaces an existing attribute with the same name.
        layer_.attributes().setNamedItem(attribute);
        return true;
    } catch (const vb::Error &) {
        return fail(proc, 0, QString());
    }
}

bool TXmlUnit::AddField(const QString &vFieldNameString, const QString &vValueString)
{
    // Throws instead of recording through fail, so the automation caller receives the error.
    if (!dom_ || !layer_)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    Node field = dom_.createElement(vFieldNameString);
    // An empty value leaves the element without a text node.
    if (!vValueString.isEmpty())
        field.setText(vValueString);
    // The new field goes before the current field, or at the end of the layer (after any child
    // records) when there is none, and it becomes current.
    field_ = field_ ? layer_.insertBefore(field, field_) : layer_.appendChild(field);
    eof_ = bof_ = false;
    return true;
}

bool TXmlUnit::AddFieldProperty(const QString &vPropertyNameString, const QString &vValueString)
{
    try {
        // Pairs are taken up to the shorter of the two lists, as in propertyCondition.
        const QStringList names = splitItems(vPropertyNameString, QLatin1Char('/'));
        const QStringList values = vValueString.split(QLatin1Char('/'));
        const qsizetype n = std::min(names.size(), values.size());
        // Every name and value is checked before the first is set.
        if (n > 0 && !field_)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        std::vector<std::pair<QString, QString>> attributes;
        for (qsizetype i = 0; i < n; ++i) {
            // Both calls serve only as checks: they throw on bad text or a bad name, so a bad pair
            // leaves the field unchanged.
            msxml::checkXmlText(values[i]);
            dom_.createAttribute(names[i]);
            attributes.emplace_back(names[i], values[i]);
        }
        // In one pass: a lookup of each name among the field's attributes
        // would cost the square of a long list.
        field_.setAttributes(attributes);
        return true;
    } catch (const vb::Error &) {
        return fail(QStringLiteral("AddFieldProperty"), 0, QString());
    }
}

namespace {
// Sets the attribute's value and moves it to the end of the element's list.
void editAttribute(Node element, const Node &attribute, const QString &value)
{
    // The attribute node is copied into a local handle so that its text can be set through the
    // const parameter.
    Node a = attribute;
    a.setText(value);
    element.attributes().removeNamedItem(a.nodeName());
    element.attributes().setNamedItem(a);
}
}  // namespace

bool TXmlUnit::EditLayerProperty(const QString &vPropertyName, const QString &vValue)
{
    const QString proc = QStringLiteral("EditLayerProperty");
    try {
        // Only an existing attribute can be edited; use AddLayerProperty to create one.
        const Node a = layer_.attributes().getNamedItem(vPropertyName);
        if (!a)
            return fail(proc, UnitError::NoLayerProperty, QStringLiteral("层没有这个属性。"));
        // The edited attribute moves to the end of the layer's attribute list.
        editAttribute(layer_, a, vValue);
        return true;
    } catch (const vb::Error &) {
        return fail(proc, 0, QString());
    }
}

bool TXmlUnit::EditFieldProperty(const QString &vPropertyName, const QString &vValue)
{
    // The error record uses this exact procedure name.
    const QString proc = QStringLiteral("EditfieldProperty");
    try {
        const Node a = field_.attributes().getNamedItem(vPropertyName);
        if (!a)
            return fail(proc, UnitError::NoFieldProperty, QStringLiteral("记录没有这个属性。"));
        // The edited attribute moves to the end of the field's attribute list.
        editAttribute(field_, a, vValue);
        return true;
    } catch (const vb::Error &) {
        return fail(proc, 0, QString());
    }
}

bool TXmlUnit::EditFieldValue(const QString &vValue, const QString &vFieldName)
{
    // Needs a document and a layer but not a current field, because a name can select one.
    if (!has(true, true, false, QStringLiteral("EditFieldValue")))
        return false;
    if (!vFieldName.isEmpty())
        field_ = layer_.selectSingleNode(checkedXmlName(vFieldName));
    if (!field_)
        return false;
    // Setting the text of a record, or of an element holding elements, would
    // replace its whole subtree with one text node.
    if (field_.nodeName() == childRecordName() || field_.selectSingleNode(QStringLiteral("*")))
        throw vb::Error(msxml::err::Fail, QStringLiteral("不是字段: ") + field_.nodeName());
    field_.setText(vValue);
    return true;
}

// A missing document returns the text "False"; other failures return an empty string.
QString TXmlUnit::GetLayerProperty(const QString &vPropertyName)
{
    const QString proc = QStringLiteral("GetLayerProperty");
    if (!dom_) {
        fail(proc, UnitError::NotInitialized, QStringLiteral("类没有初始化。"));
        return QStringLiteral("False");
    }
    if (!has(false, true, false, proc))
        return QString();
    try {
        return attributeText(layer_, vPropertyName);
    } catch (const vb::Error &) {
        fail(proc, 0, QString());
        return QString();
    }
}

// The second argument is accepted and ignored; a current layer and field are both required.
QString TXmlUnit::GetFieldProperty(const QString &vProperty, const QString &)
{
    const QString proc = QStringLiteral("GetFieldProperty");
    if (!dom_) {
        fail(proc, UnitError::NotInitialized, QStringLiteral("类没有初始化。"));
        return QStringLiteral("False");
    }
    if (!has(false, true, true, proc))
        return QString();
    try {
        return attributeText(field_, vProperty);
    } catch (const vb::Error &) {
        fail(proc, 0, QString());
        return QString();
    }
}

bool TXmlUnit::DelLayer()
{
    // Unlike most methods, the root case below throws rather than recording.
    if (!has(true, true, false, QStringLiteral("DelLayer")))
        return false;
    // The body is the document's root: without it the document could not be
    // saved or loaded again.
    if (layer_ == body_ || isBody(layer_))
        throw vb::Error(vb::err::InvalidCall, QStringLiteral("LayerBody 是文档的根，不能删除。"));
    // The siblings and parent are read before removal, since the removed node loses them
    // afterwards.
    Node removed = layer_;
    const Node next = removed.nextSibling();
    // The cursor moves to the next sibling node of any type, or else up to the parent.
    layer_ = next ? next : removed.parentNode();
    // The new current field is the raw first child, which may be a text node or a record.
    field_ = layer_ ? layer_.firstChild() : Node();
    removed.parentNode().removeChild(removed);
    return true;
}

bool TXmlUnit::Delfield(const QString &vFieldName)
{
    const QString proc = QStringLiteral("Delfield");
    if (!has(true, true, true, proc))
        return false;
    try {
        int32_t index = 0;
        Node target;
        // Numeric text selects by position: "2" takes index 2, and "2.5" also takes 2 (half to
        // even). Other text is matched by name.
        if (leadingPosition(vFieldName, index)) {
            target = layerChildren_.item(layer_, index);
        } else {
            // The first of the layer's fields by that name, found without
            // listing the fields after it.
            const QString records = childRecordName();
            for (Node n = layer_.firstChild(); n && !target; n = n.nextSibling())
                if (n.nodeType() == msxml::NodeType::Element && n.nodeName() != records && n.nodeName() == vFieldName)
                    target = n;
        }
        // Thrown only to reach the catch, which records code 0.
        if (!target)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        const Node next = target.nextSibling();
        // The cursor moves to the following sibling, or else to the preceding one, read before
        // removal.
        field_ = next ? next : target.previousSibling();
        layer_.removeChild(target);
        return true;
    } catch (const vb::Error &) {
        return fail(proc, 0, QString());
    }
}

// --- selection ---

bool TXmlUnit::SetLayerByProperty(const QString &vLayerName, const QString &vPropertyNameString,
                                  const QString &vValueString)
{
    // Only a document is required, since this call chooses the layer itself.
    if (!has(true, false, false, QStringLiteral("SetLayerByProperty")))
        return false;
    msxml::Variables vars;
    // Example: "L1", "id", "7" give "//L1[@id=$p0] " with p0="7", and the first match in document
    // order is used.
    const QString pattern =
        QStringLiteral("//") + checkedXmlName(vLayerName) + propertyCondition(vPropertyNameString, vValueString, vars);
    layer_ = dom_.selectSingleNode(pattern, vars);
    // No match clears the cursor and sets both flags.
    if (!layer_) {
        field_ = Node();
        eof_ = bof_ = true;
        return false;
    }
    const Node first = layer_.firstChild();
    // The body, an empty record or a record that starts with a child record has no first field,
    // but the layer is still selected and true is returned.
    if (isBody(layer_) || !first || first.nodeName() == childRecordName()) {
        field_ = Node();
        eof_ = bof_ = true;
        return true;
    }
    field_ = first;
    eof_ = bof_ = false;
    return true;
}

bool TXmlUnit::SetLayerFieldByFieldProperty(const QString &vLayerName, const QString &vFieldName,
                                            const QString &vFieldPropertyNameString, const QString &vValueString)
{
    if (!has(true, false, false, QStringLiteral("SetLayerFieldByFieldProperty")))
        return false;
    msxml::Variables vars;
    // Example: "L1", "Name", "unit", "kg" give "//L1/Name[@unit=$p0] ".
    const QString pattern = QStringLiteral("//") + checkedXmlName(vLayerName) + QLatin1Char('/')
        + checkedXmlName(vFieldName) + propertyCondition(vFieldPropertyNameString, vValueString, vars);
    const Node found = dom_.selectSingleNode(pattern, vars);
    // No match returns false without recording, and the cursor stays where it was.
    if (!found)
        return false;
    field_ = found;
    // The matched field's parent becomes the current layer; eof_ and bof_ are not changed.
    layer_ = found.parentNode();
    return true;
}

bool TXmlUnit::SetField(const QString &vFieldName, const QString &vValue)
{
    if (!has(true, true, false, QStringLiteral("SetField")))
        return false;
    int32_t index = 0;
    // Numeric text selects by position, as in Delfield; otherwise the lookup is by name.
    if (leadingPosition(vFieldName, index))
        field_ = layerChildren_.item(layer_, index);
    else if (!vValue.isEmpty())
        field_ = layer_.selectSingleNode(checkedXmlName(vFieldName) + QStringLiteral("[text()=$v]"),
                                         {{QStringLiteral("v"), vb::Variant(vValue)}});
    else
        field_ = layer_.selectSingleNode(checkedXmlName(vFieldName));
    // Returns true even when nothing matched and field_ is left null.
    return true;
}

bool TXmlUnit::ApplyFilterByLayer(const QString &vLayerName)
{
    if (!has(true, false, false, QStringLiteral("ApplyFilterByLayer")))
        return false;
    // filter_ is replaced, and true is returned even for an empty result.
    filter_ = dom_.selectNodes(QStringLiteral("//") + checkedXmlName(vLayerName));
    return true;
}

bool TXmlUnit::ApplyFilterByFields(const QString &vLayerName, const QString &vFieldName)
{
    if (!has(true, false, false, QStringLiteral("ApplyFilterByFields")))
        return false;
    // Example: "L1" and "Name" select every Name child of any L1.
    filter_ = dom_.selectNodes(QStringLiteral("//") + checkedXmlName(vLayerName) + QLatin1Char('/') + checkedXmlName(vFieldName));
    // Unlike ApplyFilterByLayer, an empty result returns false.
    return filter_.length() > 0;
}

bool TXmlUnit::ApplyFilterByFieldProperty(const QString &vLayerName, const QString &vFieldPropertyNameString,
                                          const QString &vValueString)
{
    if (!has(true, false, false, QStringLiteral("ApplyFilterByFieldProperty")))
        return false;
    msxml::Variables vars;
    const QString pattern = QStringLiteral("//") + checkedXmlName(vLayerName) + QStringLiteral("/*")
        + propertyCondition(vFieldPropertyNameString, vValueString, vars);
    filter_ = dom_.selectNodes(pattern, vars);
    return filter_.length() > 0;
}

bool TXmlUnit::AddChildLayer(const NodeList &vLayerList)
{
    if (!has(true, false, false, QStringLiteral("AddChildLayer")))
        return false;
    // With no current layer, children are added under the root.
    if (!layer_)
        layer_ = body_;
    // A null list is treated as empty, and an empty list returns false.
    const std::vector<Node> items = vLayerList ? vLayerList.toVector() : std::vector<Node>();
    if (items.empty())
        return false;
    size_t last = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // Only items whose names start with 'L' are appended. DOM appendChild moves a node that
        // already sits in a tree.
        if (items[i].nodeName().startsWith(QLatin1Char('L'))) {
            layer_.appendChild(items[i]);
            last = i;
        }
    }
    // When no item qualifies, last stays 0 and the cursor still moves to the first item. field_ is
    // not reset here.
    layer_ = items[last];
    return true;
}

}  // namespace lxdom
