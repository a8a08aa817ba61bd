/*
 * Implements Tproperty, a store of property sets kept in one XML document: each set is a Property
 * element under the root keyed by FormName, OcxName and ActionString, holding a chain of nested L
 * layers whose F children are fields. Initialize or the Dom setter must run first to give dom_ and
 * root_; Creat builds a set from a layer string, SetProperty, SetLayer and SetField move the
 * cursor set_, layer_ and field_ down that tree, and the Get and Edit members read or write
 * attributes under it. Many layer attributes are comma lists with one entry per field, kept in
 * step by CallByEditLayerProperty and by LinkedLists, which puts off its layer writes until the
 * document is next used. sets_ and fields_ are lookup helpers told around each change whether they
 * matched the document. Save2File and ReadFromFile move a set to and from the file named by
 * SaveFileName, and ShowSet hands the document to the property dialog.
 */
#include "xml_model/Tproperty.h"
#include "platform/vb/Conversions.h"
#include "xml_model/PropSetDialog.h"
#include "xml_model/XmlFrame.h"
#include "xml_model/XmlSupport.h"
#include <QFileInfo>
#include <QStringList>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lxdom {

namespace {
using automation::Args;
using msxml::Node;
using msxml::NodeList;

// Selects a set by its three keys; the keys travel as XPath variables bound in findSet, so a quote
// inside a form or action name cannot break the query.
const QString kSetPattern = QStringLiteral("Property[@FormName=$form and @OcxName=$ocx and @ActionString=$action]");
// Also the attribute name holding a layer's depth: Creat writes L="0", L="1" and so on, and
// SetLayer and ApplyFilterByLayer match on @L.
const QString kLayer = QStringLiteral("L");
const QString kField = QStringLiteral("F");
const QString kSet = QStringLiteral("Property");

// Layers read from one layer string; layer entries past these are ignored.
constexpr qsizetype kMostLayers = 10;

// Writes an attribute that must be there: a missing one raises 91, as
// writing through the missing attribute object did.
void writeAttribute(const Node &element, const QString &name, const QString &value)
{
    // No attribute is created here, so the element must already carry it; SetLayerDefaults and
    // SetFieldDefaults put each table attribute from l_CaptionString and f_Caption on in place,
    // except the field's LockType.
    element.attributes().getNamedItem(name).setText(value);
}

// A null table entry reads as a null QString instead of being dereferenced.
QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

// The attribute names of a selector value; "" (no such attribute) outside
// the table, so that reading or writing it fails as a missing attribute.
QString layerAttributeName(int32_t t)
{
    return t >= 0 && t <= kLastLayerProperty ? text(kLayerAttributes[size_t(t)].name) : QString();
}
QString fieldAttributeName(int32_t t)
{
    return t >= 0 && t <= kLastFieldProperty ? text(kFieldAttributes[size_t(t)].name) : QString();
}
}  // namespace

// The lists a layer keeps of one attribute of each of its fields
// (WidthString of their Width, ...), as the fields give them, kept over the
// class's own field edits: an edit replaces its field's entry, and the lists
// it changed are written when the document is next read or changed
// (Document::deferWrite), once for a run of edits. Reading every field and
// writing the whole list for each edit made a save of the property dialog,
// or a host editing each field, cost the square of the field count. Any
// change made beside the class (the document's revision moved) has the
// fields read again.
class LinkedLists : public std::enable_shared_from_this<LinkedLists> {
public:
    // For the length of one of the class's own edits: the write the lists
    // put off is taken back, and put off again when the edit ends.
    class Edit {
    public:
        // takeBack runs before the edit touches the document: it stops the put-off write from
        // firing in the middle of the edit, and the revision it compares is still the one from
        // before this edit moves it.
        explicit Edit(LinkedLists &lists) : lists_(lists), current_(lists.takeBack()) {}
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;
        // The destructor queues the write again; it also runs during unwinding from a failed edit,
        // so an exception here is swallowed rather than thrown.
        ~Edit()
        {
            try {
                lists_.putOff();
            } catch (...) {
            }
        }
        // Whether the lists were what the document holds when it began.
        bool wasCurrent() const { return current_; }

    private:
        LinkedLists &lists_;
        bool current_;
    };

    // Takes back the write the lists put off; true while they are what the
    // document holds.
    bool takeBack()
    {
        // Before the first load there is no document: nothing is pending and the lists count as
        // stale.
        if (!doc_)
            return false;
        doc_.takeBackWrite(this);
        return doc_.revision() == revision_;
    }

    // After the class wrote `attribute` (an attribute node) of `field`, with
    // nothing else changed since the lists were current: the field's entry
    // follows it, read back as the document holds it.
    void fieldWritten(const Node &field, const QString &name, const Node &attribute, bool wasCurrent)
    {
        // Stale lists are left alone and revision_ stays behind, so the next rebuild reloads every
        // field instead of patching one entry.
        if (!wasCurrent)
            return;
        // A field from another layer has no position here and changes no entry; rebuild reloads
        // anyway when asked for a different layer.
        const auto at = positions_.find(field.identity());
        if (at != positions_.end())
            for (List &l : lists_)
                if (l.fieldAttribute == name)
                    l.entries[qsizetype(at->second)] = attribute.text();
        // Catches up with the revision this edit produced, so the class's own write is not
        // mistaken for a change made beside it.
        revision_ = doc_.revision();
    }

    // The list of `fieldAttribute` over the "F" children of `layer`, to be
    // written into the layer's `layerAttribute`; raises 91 where reading
    // each field did (a field without the attribute, a layer without the
    // list), and does nothing for a layer without fields.
    void rebuild(const Node &layer, const QString &fieldAttribute, const QString &layerAttribute)
    {
        // Reloads for another layer, for no document, or when the revision moved; load first
        // writes any dirty lists of the old layer so they are not lost.
        if (!(layer == layer_) || !doc_ || doc_.revision() != revision_)
            load(layer);
        if (fields_.empty())
            return;
        List &l = list(fieldAttribute, layerAttribute);
        if (l.missing > 0 || !l.target)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        // Only marked: the text is produced by write, which putOff queues when the Edit ends.
        l.dirty = true;
    }

    // Writes the lists newer than the document.
    void write()
    {
        bool any = false;
        for (const List &l : lists_)
            any = any || l.dirty;
        if (!any)
            return;
        // Read before writing: if the lists were current, the write's own revision step is
        // absorbed below; if something changed beside the class, revision_ stays behind and the
        // next rebuild reloads.
        const bool current = doc_.revision() == revision_;
        for (List &l : lists_) {
            if (!l.dirty)
                continue;
            // Entries join in field order: fields holding 100, nothing and 80 give "100,,80".
            l.target.setText(l.entries.join(QLatin1Char(',')));
            l.dirty = false;
        }
        if (current)
            revision_ = doc_.revision();
    }

private:
    struct List {
        QString fieldAttribute;
        QStringList entries;  // one per field, "" for a field without it
        // Fields lacking the attribute; any count above zero makes rebuild raise 91 as reading
        // that field would.
        qsizetype missing = 0;
        Node target;  // the layer's attribute
        bool dirty = false;
    };

    void putOff()
    {
        for (const List &l : lists_) {
            if (l.dirty) {
                // The lambda holds a weak pointer, so a write that fires after the lists are gone
                // does nothing; the document keys the write by this, which takeBack uses to
                // withdraw it.
                doc_.deferWrite(this, [lists = weak_from_this()] {
                    if (const auto self = lists.lock()) {
                        try {
                            self->write();
                        } catch (...) {
                        }
                    }
                });
                // One queued write covers every dirty list, so the first dirty one is enough.
                return;
            }
        }
    }

    void load(const Node &layer)
    {
        write();
        lists_.clear();
        fields_.clear();
        positions_.clear();
        layer_ = layer;
        doc_ = layer.ownerDocument();
        // ownerDocument is null for a document node itself, so such a node is taken as the
        // document.
        if (!doc_)
            doc_ = msxml::Document::fromVariant(layer.toVariant());
        // Only element children named F, in document order, count as fields; a child layer or text
        // node is skipped and gets no position.
        for (Node c = layer.firstChild(); c; c = c.nextSibling()) {
            if (c.nodeType() == msxml::NodeType::Element && c.nodeName() == kField) {
                positions_.emplace(c.identity(), fields_.size());
                fields_.push_back(c);
            }
        }
        revision_ = doc_.revision();
    }

    List &list(const QString &fieldAttribute, const QString &layerAttribute)
    {
        for (List &l : lists_)
            if (l.fieldAttribute == fieldAttribute)
                return l;
        List l;
        l.fieldAttribute = fieldAttribute;
        l.entries.reserve(qsizetype(fields_.size()));
        for (const Node &f : fields_) {
            const Node a = f.attributes().getNamedItem(fieldAttribute);
            l.entries << (a ? a.text() : QString());
            if (!a)
                ++l.missing;
        }
        const msxml::NamedNodeMap attributes = layer_.attributes();
        // target stays null when the layer has no attribute map or no such attribute, which
        // rebuild reports as 91.
        l.target = attributes ? attributes.getNamedItem(layerAttribute) : Node();
        lists_.push_back(std::move(l));
        return lists_.back();
    }

    msxml::Document doc_;
    Node layer_;
    uint64_t revision_ = 0;  // the document's, when the lists were last true
    std::vector<Node> fields_;
    std::unordered_map<const void *, size_t> positions_;  // a field's identity -> its place in fields_
    std::vector<List> lists_;
};

// lists_ is held by a shared_ptr because weak_from_this in putOff yields an empty pointer for an
// object not owned that way, and the queued write would then never run.
Tproperty::Tproperty() : lists_(std::make_shared<LinkedLists>()) {}

// Withdraws the pending write and runs it at once, so edits still queued reach the document before
// the lists go; failures are swallowed since this is a destructor.
Tproperty::~Tproperty()
{
    try {
        lists_->takeBack();
        lists_->write();
    } catch (...) {
    }
}

const automation::TypeInfo &Tproperty::typeInfo() const
{
    using T = Tproperty;
    // Built once on the first call, under C++ static initialisation, and shared by every instance.
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<T> b(QStringLiteral("Tproperty"));
        // Each entry pairs a client name with a dispatch id and a getter, a setter or both;
        // SchenaFileName is given an empty getter, so clients can only write it.
        b.property(QStringLiteral("ErrValue"), kErrValue, &T::ErrValue)
            .property(
                QStringLiteral("Dom"), kDom, [](T &p) { return p.Dom().toVariant(); },
                [](T &p, const vb::Variant &v) { p.setDom(documentArg(v)); })
            .property(QStringLiteral("Http"), kHttp, &T::Http, &T::setHttp)
            .property(QStringLiteral("SchemaFileName"), kSchemaFileName, &T::SchemaFileName)
            .property(QStringLiteral("SchenaFileName"), kSchenaFileName, std::function<vb::Variant(T &)>(),
                      [](T &p, const vb::Variant &v) { p.setSchenaFileName(automation::coerce::toString(v)); })
            .property(QStringLiteral("SchemaDom"), kSchemaDom, [](T &p) { return p.SchemaDom().toVariant(); })
            .property(QStringLiteral("Caption"), kCaption, &T::Caption, &T::setCaption)
            .property(QStringLiteral("Name"), kName, &T::Name, &T::setName)
            .property(QStringLiteral("ActionString"), kActionString, &T::ActionString, &T::setActionString)
            .property(QStringLiteral("FormName"), kFormName, &T::FormName)
            .property(QStringLiteral("OcxName"), kOcxName, &T::OcxName)
            .property(
                QStringLiteral("Body"), kBody, [](T &p) { return p.Body().toVariant(); },
                [](T &p, const vb::Variant &v) { p.setBody(nodeListArg(v)); })
            .property(QStringLiteral("FilterDom"), kFilterDom, [](T &p) { return p.FilterDom().toVariant(); })
            .property(QStringLiteral("LayerName"), kLayerName, &T::LayerName)
            .property(QStringLiteral("LayerPropertyCount"), kLayerPropertyCount, &T::LayerPropertyCount)
            .property(QStringLiteral("FieldCount"), kFieldCount, &T::FieldCount)
            .property(QStringLiteral("FieldPropertyCount"), kFieldPropertyCount, &T::FieldPropertyCount)
            .property(QStringLiteral("FieldsNodeList"), kFieldsNodeList,
                      [](T &p) { return p.FieldsNodeList().toVariant(); })
            .property(QStringLiteral("FieldNode"), kFieldNode, [](T &p) { return p.FieldNode().toVariant(); })
            .property(QStringLiteral("FieldName"), kFieldName, &T::FieldName)
            .property(QStringLiteral("ChildRecordNodeList"), kChildRecordNodeList,
                      [](T &p) { return p.ChildRecordNodeList().toVariant(); })
            .property(QStringLiteral("LayerDepth"), kLayerDepth, &T::LayerDepth)
            .method(QStringLiteral("Initialize"), kInitialize, [](T &p, Args &) { return vb::Variant(p.Initialize()); })
            .method(QStringLiteral("Creat"), kCreat,
                    [](T &p, Args &a) {
                        // Arguments are read by position: the layer string, then the form, OCX and
                        // action names, in Creat's order.
                        return vb::Variant(p.Creat(textAt(a, 0), textAt(a, 1), textAt(a, 2), textAt(a, 3)));
                    })
            .method(QStringLiteral("SetProperty"), kSetProperty,
                    [](T &p, Args &a) { return vb::Variant(p.SetProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2))); })
            .method(QStringLiteral("GetProperty"), kGetProperty,
                    [](T &p, Args &a) { return p.GetProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2)).toVariant(); })
            .method(QStringLiteral("DelProperty"), kDelProperty,
                    [](T &p, Args &a) { return vb::Variant(p.DelProperty(textAt(a, 0), textAt(a, 1), textAt(a, 2))); })
            .method(QStringLiteral("AddProperty"), kAddProperty,
                    [](T &p, Args &a) { return vb::Variant(p.AddProperty(nodeListArg(argAt(a, 0)))); })
            .method(QStringLiteral("EditLayerProperty"), kEditLayerProperty,
                    [](T &p, Args &a) { return vb::Variant(p.EditLayerProperty(longAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("EditFieldProperty"), kEditFieldProperty,
                    [](T &p, Args &a) { return vb::Variant(p.EditFieldProperty(longAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("GetLayerProperty"), kGetLayerProperty,
                    [](T &p, Args &a) { return vb::Variant(p.GetLayerProperty(longAt(a, 0))); })
            .method(QStringLiteral("GetFieldProperty"), kGetFieldProperty,
                    [](T &p, Args &a) { return vb::Variant(p.GetFieldProperty(longAt(a, 0))); })
            .method(QStringLiteral("SetLayer"), kSetLayer,
                    [](T &p, Args &a) {
                        // An omitted second argument selects by index, matching the name against
                        // each layer's L depth rather than its N.
                        const vb::Variant by = argAt(a, 1);
                        return vb::Variant(
                            p.SetLayer(textAt(a, 0), by.isMissing() ? ByIndex : QEBByWhat(longAt(a, 1))));
                    })
            .method(QStringLiteral("SetField"), kSetField,
                    [](T &p, Args &a) { return vb::Variant(p.SetField(textAt(a, 0))); })
            .method(QStringLiteral("ApplyFilterByLayer"), kApplyFilterByLayer,
                    [](T &p, Args &a) { return vb::Variant(p.ApplyFilterByLayer(textAt(a, 0))); })
            .method(QStringLiteral("ApplyFilterByFields"), kApplyFilterByFields,
                    [](T &p, Args &a) { return vb::Variant(p.ApplyFilterByFields(textAt(a, 0))); })
            .property(QStringLiteral("SaveFileName"), kSaveFileName, &T::SaveFileName, &T::setSaveFileName)
            .method(QStringLiteral("ShowSet"), kShowSet,
                    [](T &p, Args &a) {
                        // An omitted second argument leaves the dialog editable.
                        const vb::Variant canEdit = argAt(a, 1);
                        return p.ShowSet(enmLockbyuser(longAt(a, 0)),
                                         canEdit.isMissing() ? true : vb::CBool(canEdit));
                    })
            .method(QStringLiteral("Save2File"), kSave2File,
                    [](T &p, Args &a) { return vb::Variant(p.Save2File(textAt(a, 0), textAt(a, 1), textAt(a, 2))); })
            .method(QStringLiteral("ReadFromFile"), kReadFromFile, [](T &p, Args &a) {
                return vb::Variant(p.ReadFromFile(textAt(a, 0), textAt(a, 1), textAt(a, 2)));
            });
        return b.build();
    }();
    return info;
}

// --- document and sets ---

bool Tproperty::Initialize()
{
    // Clears ErrValue, then replaces the document and resets every cursor and stored text.
    errValue_.clear();
    msxml::Document doc = msxml::Document::create();
    const bool loaded = doc.loadXML(XmlPrologue(QStringLiteral("Propertybody")));
    // dom_ is replaced whether or not the prologue loaded; the result only reports the load.
    dom_ = doc;
    root_ = dom_.documentElement();
    fields_.clear();
    set_ = Node();
    layer_ = Node();
    field_ = Node();
    filter_ = NodeList();
    name_.clear();
    caption_.clear();
    actionString_.clear();
    return loaded;
}

void Tproperty::setDom(const msxml::Document &doc)
{
    // The filter and the field lookup belong to the previous document and are dropped; the first
    // Property under the new root becomes the current set.
    dom_ = doc;
    filter_ = NodeList();
    fields_.clear();
    try {
        root_ = dom_.documentElement();
        set_ = root_.selectSingleNode(kSet);
        SetCurrentProperty();
    } catch (const vb::Error &) {
        // Any raised error ends here, recorded under the client-facing name "Let Dom".
        SetErrValue(errValue_, QStringLiteral("Let Dom"), 0, QString());
    }
}

void Tproperty::SetCurrentProperty()
{
    // With no current set the texts and cursors are cleared; otherwise the texts come from the
    // set's N, Caption and ActionString, and the cursor goes to its first L child and that layer's
    // first F child.
    if (!set_) {
        name_.clear();
        caption_.clear();
        actionString_.clear();
        layer_ = Node();
        field_ = Node();
        return;
    }
    try {
        name_ = attributeText(set_, QStringLiteral("N"));
        caption_ = attributeText(set_, QStringLiteral("Caption"));
        actionString_ = attributeText(set_, QStringLiteral("ActionString"));
        layer_ = set_.selectSingleNode(kLayer);
        field_ = layer_ ? layer_.selectSingleNode(kField) : Node();
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("SetCurrentProperty"), 0, QString());
    }
}

Node Tproperty::findSet(const Node &root, const QString &form, const QString &ocx, const QString &action) const
{
    // For this instance's root the sets_ lookup answers; another root, such as a loaded file's, is
    // searched with kSetPattern, and both must give the same set for the same keys.
    if (root && root == root_)
        return sets_.find(root_, {form, ocx, action});
    return root.selectSingleNode(kSetPattern, {{QStringLiteral("form"), form},
                                               {QStringLiteral("ocx"), ocx},
                                               {QStringLiteral("action"), action}});
}

// The layer string lists layers with '|' and gives each as name/fields: "Head/A,B|Row/C" builds L0
// named Head with fields A and B, and inside it, after those fields, L1 named Row with field C.
bool Tproperty::Creat(const QString &vLayerString, const QString &vFormName, const QString &vOcxName,
                      const QString &vActionString)
{
    errValue_.clear();
    if (!dom_) {
        SetErrValue(errValue_, QStringLiteral("Creat"), XmlErrorCode::NotInitialized,
                    QString::fromUtf16(kNotInitializedText));
        return false;
    }
    // An empty layer string adds nothing and counts as success.
    if (vLayerString.isEmpty())
        return true;
    try {
        // Every text to be stored is checked before any node is added, so a refused text leaves
        // the document as it was.
        checkHostTexts({vLayerString, vFormName, vOcxName, vActionString, name_, caption_});
        // Asked before the append changes the root, so sets_.add learns whether its lookup matched
        // the document before this set.
        const bool indexed = sets_.current(root_);
        Node set = dom_.createElement(kSet);
        root_.appendChild(set);
        // N and Caption take the instance's current Name and Caption, not arguments.
        set.setAttribute(QStringLiteral("N"), name_);
        set.setAttribute(QStringLiteral("Caption"), caption_);
        set.setAttribute(QStringLiteral("ActionString"), vActionString);
        actionString_ = vActionString;
        set.setAttribute(QStringLiteral("FormName"), vFormName);
        set.setAttribute(QStringLiteral("OcxName"), vOcxName);
        set_ = set;
        layer_ = set;
        field_ = Node();

        bool complete = true;
        const QStringList specs = vLayerString.split(QLatin1Char('|'));
        // At most kMostLayers specs are read, so depths run 0 to 9 and a longer string loses the
        // rest without error.
        for (qsizetype i = 0; i < specs.size() && i < kMostLayers; ++i) {
            const QStringList parts = specs.at(i).split(QLatin1Char('/'));
            // A spec without '/' ends the loop: the layers built so far stay in the document and
            // Creat returns false.
            if (parts.size() < 2) {
                complete = false;
                break;
            }
            Node layer = dom_.createElement(kLayer);
            layer.setAttribute(kLayer, vb::Variant(int32_t(i)));
            layer.setAttribute(QStringLiteral("N"), parts.at(0));
            layer_.appendChild(layer);
            // Each further layer nests inside the one just built, after its fields.
            layer_ = layer;
            const QStringList names = splitItems(parts.at(1), QLatin1Char(','));
            SetLayerDefaults(layer, parts.at(1), int32_t(names.size()));
            for (qsizetype j = 0; j < names.size(); ++j) {
                Node field = dom_.createElement(kField);
                layer.appendChild(field);
                field.setAttribute(QStringLiteral("N"), names.at(j));
                SetFieldDefaults(field);
                // Overwrites the "1" SetFieldDefaults wrote, so fields get 0, 1, 2 in order.
                field.setAttribute(QStringLiteral("IndexOrder"), vb::Variant(int32_t(j)));
            }
        }
        // layer_ stays on the deepest layer built; if the first spec already failed, layer_ is
        // still the set and no field is current.
        field_ = layer_ != set_ ? layer_.selectSingleNode(kField) : Node();
        // Below the new set nothing is a set of the root.
        sets_.add(indexed, root_, set);
        return complete;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("Creaat"), 0, QString());
        return false;
    }
}

void Tproperty::SetLayerDefaults(Node &layer, const QString &fieldList, int32_t fieldCount)
{
    // Every attribute from l_CaptionString to the table's end is written once, so later writes
    // through writeAttribute find it; with three fields a PerField default x gives "x,x,x",
    // Positions gives "0,1,2" and Count gives "3".
    for (int32_t t = l_CaptionString; t <= kLastLayerProperty; ++t) {
        const LayerAttribute &a = kLayerAttributes[size_t(t)];
        QString value;
        switch (a.kind) {
        case LayerDefault::Fixed:
            value = text(a.value);
            break;
        case LayerDefault::FieldList:
            value = fieldList;
            break;
        case LayerDefault::Count:
            value = QString::number(fieldCount);
            break;
        case LayerDefault::PerField: {
            QStringList entries;
            for (int32_t i = 0; i < fieldCount; ++i)
                entries << text(a.value);
            value = entries.join(QLatin1Char(','));
            break;
        }
        case LayerDefault::Positions: {
            QStringList entries;
            for (int32_t i = 0; i < fieldCount; ++i)
                entries << QString::number(i);
            value = entries.join(QLatin1Char(','));
            break;
        }
        }
        // The attribute is attached before its text is set; setNamedItem replaces one of the same
        // name.
        Node attr = dom_.createAttribute(text(a.name));
        layer.attributes().setNamedItem(attr);
        attr.setText(value);
    }
}

void Tproperty::SetFieldDefaults(Node &field)
{
    for (int32_t t = f_Caption; t <= kLastFieldProperty; ++t) {
        // LockType is never written here, so new fields carry no LockType attribute.
        if (t == f_LockType)
            continue;
        QString value;
        // A field's Caption starts as its N name.
        if (t == f_Caption)
            value = attributeText(field, QStringLiteral("N"));
        else if (t == f_IndexOrder)
            value = QStringLiteral("1");
        else
            value = text(kFieldAttributes[size_t(t)].value);
        Node attr = dom_.createAttribute(text(kFieldAttributes[size_t(t)].name));
        field.attributes().setNamedItem(attr);
        attr.setText(value);
    }
}

bool Tproperty::SetProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString)
{
    errValue_.clear();
    if (!root_)
        return false;
    try {
        // A miss sets set_ null, and SetCurrentProperty then clears the cursor and texts too.
        set_ = findSet(root_, vFormName, vOcxName, vActionString);
        SetCurrentProperty();
        return bool(set_);
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("SetProperty"), 0, QString());
        return false;
    }
}

NodeList Tproperty::GetProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString)
{
    errValue_.clear();
    try {
        const Node found = findSet(root_, vFormName, vOcxName, vActionString);
        // The found set's live child list, not a copy; no match gives an empty list.
        return found ? found.childNodes() : NodeList();
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("GetProperty"), 0, QString());
        return NodeList();
    }
}

bool Tproperty::DelProperty(const QString &vFormName, const QString &vOcxName, const QString &vActionString)
{
    errValue_.clear();
    try {
        const Node found = findSet(root_, vFormName, vOcxName, vActionString);
        if (!found)
            return false;
        // Deleting the current set moves the cursor to the next sibling, wrapping to the first
        // set: with sets A, B, C and C current it lands on A, and a lone set leaves no set
        // current.
        if (found == set_) {
            Node next = found.nextSibling();
            if (!next)
                next = root_.selectSingleNode(kSet);
            set_ = next == found ? Node() : next;
            SetCurrentProperty();
        }
        // Asked before the removal, for the same reason as in Creat.
        const bool indexed = sets_.current(root_);
        root_.removeChild(found);
        sets_.remove(indexed, root_, found);
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("DelProperty"), 0, QString());
        return false;
    }
}

bool Tproperty::AddProperty(const NodeList &vNodeList)
{
    errValue_.clear();
    try {
        // An empty list adds nothing and returns false; appendChild moves each node out of
        // wherever it was.
        if (vNodeList.length() == 0)
            return false;
        // The nodes present now: moving them out of a live child list
        // shortens it.
        for (const Node &node : vNodeList.toVector())
            root_.appendChild(node);
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("AddProperty"), 0, QString());
        return false;
    }
}

// A live list of the root's children: it changes as sets are added or removed.
NodeList Tproperty::Body() const { return root_ ? root_.childNodes() : NodeList(); }

void Tproperty::setBody(const NodeList &v)
{
    if (!root_)
        return;
    // A shallow clone keeps the root's name and attributes; deep clones of the given nodes leave
    // the caller's nodes where they were.
    Node copy = root_.cloneNode(false);
    for (const Node &node : v.toVector())
        copy.appendChild(node.cloneNode(true));
    dom_.setDocumentElement(copy);
    // Later sets go into the new root; the cursors stay on the old nodes.
    root_ = copy;
}

// --- the stored texts of the current set ---

void Tproperty::writeSetAttribute(const QString &name, const QString &value)
{
    // With no current set only the member changes; nothing is written.
    if (set_)
        writeAttribute(set_, name, value);
}

void Tproperty::setCaption(const QString &v)
{
    // The text is checked first, so a refused one changes neither the member nor the document.
    msxml::checkXmlText(v);
    caption_ = v;
    writeSetAttribute(QStringLiteral("Caption"), v);
}
void Tproperty::setName(const QString &v)
{
    msxml::checkXmlText(v);
    name_ = v;
    writeSetAttribute(QStringLiteral("N"), v);
}
void Tproperty::setActionString(const QString &v)
{
    msxml::checkXmlText(v);
    actionString_ = v;
    writeSetAttribute(QStringLiteral("ActionString"), v);
}

QString Tproperty::FormName() const { return set_ ? attributeText(set_, QStringLiteral("FormName")) : QString(); }
QString Tproperty::OcxName() const { return set_ ? attributeText(set_, QStringLiteral("OcxName")) : QString(); }

// --- the cursor ---

QString Tproperty::LayerName() const { return layer_ ? attributeText(layer_, QStringLiteral("N")) : QString(); }
// The L depth and N name are not counted: a layer with L, N and five more attributes reports 5.
int32_t Tproperty::LayerPropertyCount() const { return layer_ ? layer_.attributes().length() - 2 : 0; }
int32_t Tproperty::FieldCount() const { return layer_ ? layer_.selectNodes(kField).length() : 0; }
// N is not counted as a field property.
int32_t Tproperty::FieldPropertyCount() const { return field_ ? field_.attributes().length() - 1 : 0; }
NodeList Tproperty::FieldsNodeList() const { return layer_ ? layer_.selectNodes(kField) : NodeList(); }
QString Tproperty::FieldName() const { return field_ ? attributeText(field_, QStringLiteral("N")) : QString(); }
NodeList Tproperty::ChildRecordNodeList() const { return layer_ ? layer_.selectNodes(kLayer) : NodeList(); }

bool Tproperty::SetLayer(const QString &vLayerName, QEBByWhat vByWhat)
{
    errValue_.clear();
    if (!set_)
        return false;
    try {
        const QString pattern = vByWhat == ByName ? QStringLiteral("L[@N=$v]") : QStringLiteral("L[@L=$v]");
        // The search goes down the chain one layer at a time, through the direct L children of the
        // set, then of its first L, and so on; looking for depth "2" passes the set and L0 and
        // finds L2 under L1.
        for (Node node = set_; node; node = node.selectSingleNode(kLayer)) {
            const Node found = node.selectSingleNode(pattern, {{QStringLiteral("v"), vLayerName}});
            if (found) {
                layer_ = found;
                field_ = layer_.selectSingleNode(kField);
                return true;
            }
        }
        // A miss clears both cursors, so later field calls see no layer.
        layer_ = Node();
        field_ = Node();
        return false;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("SetLayer"), 0, QString());
        return false;
    }
}

bool Tproperty::SetField(const QString &vFieldName)
{
    errValue_.clear();
    if (vFieldName.isEmpty() || !layer_)
        return false;
    try {
        const QChar first = vFieldName.at(0);
        // A name beginning with a digit is read as a position among all of the layer's children,
        // so it can land on the child layer after the fields.
        if (first >= QLatin1Char('0') && first <= QLatin1Char('9')) {
            // The position counts all children: the fields, then the next
            // layer.
            field_ = layerChildren_.item(layer_, vb::CLng(vb::Variant(vFieldName)));
            return true;
        }
        // F[@N=$v], through the layer's fields by name. The lookup reads no
        // list, so the lists' put-off write waits on: a run of lookups and
        // edits writes each list once.
        const LinkedLists::Edit edit(*lists_);
        field_ = fields_.find(layer_, {vFieldName});
        return bool(field_);
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("SetField"), 0, QString());
        return false;
    }
}

bool Tproperty::setCurrentField(const msxml::Node &field)
{
    // Accepts only an F element that is a direct child of the current layer; anything else leaves
    // field_ as it was and returns false.
    if (!layer_ || !field || field.nodeName() != QLatin1String("F") || !(field.parentNode() == layer_))
        return false;
    field_ = field;
    return true;
}

bool Tproperty::ApplyFilterByLayer(const QString &vLayer)
{
    errValue_.clear();
    if (!set_)
        return false;
    try {
        // The query covers the whole document, every set included, and succeeds even when nothing
        // matches; a current set is required but not used.
        filter_ = dom_.selectNodes(QStringLiteral("//L[@L=$v]"), {{QStringLiteral("v"), vLayer}});
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("ApplyFilterByLayer"), 0, QString());
        return false;
    }
}

bool Tproperty::ApplyFilterByFields(const QString &vFieldString)
{
    errValue_.clear();
    if (!layer_)
        return false;
    try {
        // One condition per name; no names leave an empty condition, which
        // the pattern refuses.
        QStringList conditions;
        msxml::Variables vars;
        const QStringList names = splitItems(vFieldString, QLatin1Char(','));
        // "A,B" gives //F[@N=$n0 or @N=$n1] with n0 = A and n1 = B, the names passed as variables
        // rather than pasted in.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString var = QStringLiteral("n") + QString::number(i);
            conditions << QStringLiteral("@N=$") + var;
            vars.push_back({var, names.at(i)});
        }
        filter_ = dom_.selectNodes(QStringLiteral("//F[") + conditions.join(QStringLiteral(" or ")) + QLatin1Char(']'),
                                   vars);
        // Unlike ApplyFilterByLayer, an empty result returns false; filter_ still holds it.
        return filter_.length() > 0;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("ApplyFilterByFields"), 0, QString());
        return false;
    }
}

// --- attributes ---

QString Tproperty::GetLayerProperty(int32_t vLayerPropertytype)
{
    errValue_.clear();
    if (!layer_)
        return QString();
    try {
        // A selector outside the table gives the empty name, so the read fails and returns "" with
        // ErrValue set.
        return attributeText(layer_, layerAttributeName(vLayerPropertytype));
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("GetLayerProperty"), 0, QString());
        return QString();
    }
}

QString Tproperty::GetFieldProperty(int32_t vFieldProperty)
{
    errValue_.clear();
    if (!field_)
        return QString();
    try {
        return attributeText(field_, fieldAttributeName(vFieldProperty));
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("GetFieldProperty"), 0, QString());
        return QString();
    }
}

bool Tproperty::EditLayerProperty(int32_t vLayerProperty, const QString &vValue)
{
    errValue_.clear();
    if (!layer_)
        return false;
    try {
        // A selector outside the range changes nothing and still returns true.
        if (vLayerProperty >= l_CaptionString && vLayerProperty <= kLastLayerProperty) {
            // A list is spread over the fields: a refused text must stop it
            // before the first field is written.
            msxml::checkXmlText(vValue);
            const LayerAttribute &a = kLayerAttributes[size_t(vLayerProperty)];
            // Copied because the trimmed path rewrites the value to what was stored.
            QString value = vValue;
            // The fields' linked attributes and the layer's are written, never a name.
            const bool indexed = fieldsIndexed();
            // CallByEditLayerProperty catches its own errors into ErrValue, so this returns true
            // even when a write failed; ErrValue then carries the failure.
            CallByEditLayerProperty(text(a.name), text(a.linked), value, a.link == AttributeLink::Trimmed);
            fields_.keep(indexed, layer_);
        }
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("EditLayerProperty"), 0, QString());
        return false;
    }
}

void Tproperty::CallByEditLayerProperty(const QString &layerAttribute, const QString &fieldAttribute, QString &value,
                                        bool trimmed)
{
    errValue_.clear();
    try {
        // With a linked field attribute the entries are spread over the layer's F children in
        // order; fields past the last entry keep their old values.
        if (!fieldAttribute.isEmpty()) {
            const QStringList entries = splitItems(value, QLatin1Char(','));
            const NodeList fields = layer_.selectNodes(kField);
            if (trimmed) {
                // Trimmed: an empty list raises 9; otherwise fields and stored value are cut to
                // the shorter side, so "10,20,30" over two fields writes 10 and 20 and stores
                // "10,20", and over no fields stores "10".
                if (entries.isEmpty())
                    throw vb::Error(vb::err::SubscriptOutOfRange);
                const qsizetype last = std::min<qsizetype>(entries.size(), fields.length()) - 1;
                for (qsizetype i = 0; i <= last; ++i)
                    writeAttribute(fields.item(int32_t(i)), fieldAttribute, entries.at(i));
                value = entries.mid(0, std::max<qsizetype>(last + 1, 1)).join(QLatin1Char(','));
            } else {
                // Untrimmed: the layer stores the value whole, even with more entries than fields.
                for (qsizetype i = 0; i < entries.size() && i < fields.length(); ++i)
                    writeAttribute(fields.item(int32_t(i)), fieldAttribute, entries.at(i));
            }
        }
        // This layer write bypasses LinkedLists; the revision it moves makes their next rebuild
        // reload.
        writeAttribute(layer_, layerAttribute, value);
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("CallByEditLayerProperty"), 0, QString());
    }
}

bool Tproperty::EditFieldProperty(int32_t vFieldProperty, const QString &vValue)
{
    errValue_.clear();
    if (!field_)
        return false;
    try {
        // A selector outside the range changes nothing and still returns true.
        if (vFieldProperty >= f_Caption && vFieldProperty <= kLastFieldProperty) {
            const FieldAttribute &a = kFieldAttributes[size_t(vFieldProperty)];
            CallByEditFieldProperty(text(a.name), vValue, text(a.linked), a.link == AttributeLink::Trimmed);
        }
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("EditFieldProperty"), 0, QString());
        return false;
    }
}

void Tproperty::CallByEditFieldProperty(const QString &fieldAttribute, const QString &value,
                                        const QString &layerAttribute, bool /*trimmed*/)
{
    errValue_.clear();
    // There is no catch here, so a missing attribute or parent raises 91 into EditFieldProperty's
    // handler.
    const LinkedLists::Edit edit(*lists_);
    // No field's name is written (N is no field property here), nor any
    // layer's children changed.
    const bool indexed = fieldsIndexed() && fieldAttribute != QLatin1String("N");
    // writeAttribute, with the attribute kept for the lists.
    Node attribute = field_.attributes().getNamedItem(fieldAttribute);
    attribute.setText(value);
    lists_->fieldWritten(field_, fieldAttribute, attribute, edit.wasCurrent());
    // The layer's linked list is only marked here; it is written once the Edit ends and the
    // document is next read or changed, once for a run of edits.
    if (!layerAttribute.isEmpty()) {
        // Every linked list is rebuilt from all the parent's fields in order, so
        // it keeps one entry per field whichever side was edited last.
        const Node layer = field_.parentNode();
        if (!layer)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        lists_->rebuild(layer, fieldAttribute, layerAttribute);
    }
    fields_.keep(indexed, layer_);
}

bool Tproperty::fieldsIndexed() const
{
    if (!layer_)
        return false;
    // The lists' write, put off or run, writes no name, which the table
    // does not read.
    return fields_.current(layer_);
}

// --- the property file and the dialog ---

bool Tproperty::Save2File(const QString &vFormName, const QString &vOcxName, const QString &vActionString)
{
    if (saveFileName_.isEmpty()) {
        SetErrValue(errValue_, QStringLiteral("Save2File"), XmlErrorCode::NoSaveFileName,
                    QString::fromUtf16(kNoSaveFileNameText));
        return false;
    }
    msxml::Document file = msxml::Document::create();
    // A loadable file keeps its other sets: the one matching the keys is removed and a deep copy
    // of this document's first root child is appended, whichever set the keys named.
    if (file.load(saveFileName_)) {
        Node fileRoot = file.documentElement();
        const Node old = findSet(fileRoot, vFormName, vOcxName, vActionString);
        const Node copy = dom_.documentElement().firstChild().cloneNode(true);
        if (old)
            fileRoot.removeChild(old);
        fileRoot.appendChild(copy);
        file.save(saveFileName_);
        return true;
    }
    if (QFileInfo::exists(saveFileName_)) {
        // A property file holds the sets of every form: one that does not
        // load is kept as it is rather than replaced by this instance's sets.
        const msxml::ParseError pe = file.parseError();
        SetErrValue(errValue_, QStringLiteral("Save2File"), pe.errorCode, pe.reason.trimmed());
        return false;
    }
    // With no file at all, the whole document is saved, every set of this instance included.
    dom_.save(saveFileName_);
    return true;
}

bool Tproperty::ReadFromFile(const QString &vFormName, const QString &vOcxName, const QString &vActionString)
{
    if (saveFileName_.isEmpty()) {
        SetErrValue(errValue_, QStringLiteral("ReadFromFile"), XmlErrorCode::NoReadFileName,
                    QString::fromUtf16(kNoReadFileNameText));
        return false;
    }
    try {
        msxml::Document file = msxml::Document::create();
        if (!file.load(saveFileName_)) {
            const msxml::ParseError pe = file.parseError();
            // A load failure is raised with the parser's code and reason, then recorded by the
            // catch below.
            throw vb::Error(pe.errorCode, pe.reason.trimmed());
        }
        const Node found = findSet(file.documentElement(), vFormName, vOcxName, vActionString);
        // No matching set leaves the instance untouched.
        if (!found)
            return false;
        // Initialize clears every cursor and the set is moved in from the file document, so a
        // SetProperty call is needed before the cursor points at it.
        Initialize();
        root_.appendChild(found);
        return true;
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("ReadFromFile"), 0, QString());
        return false;
    }
}

vb::Variant Tproperty::ShowSet(enmLockbyuser vUser, bool vCanEdit)
{
    try {
        PropSetDialog &dialog = propSetDialog();
        // Read-only mode locks both grids; edit mode only sets the sub grid, leaving the main grid
        // as the dialog had it.
        if (vCanEdit) {
            dialog.setGridSubEditable(PropSetDialog::kEditKbdMouse);
        } else {
            dialog.setGridSubEditable(PropSetDialog::kEditNone);
            dialog.setGridMainEditable(PropSetDialog::kEditNone);
        }
        msxml::Document doc = dom_;
        dialog.ShowSet(doc, QString(), vUser, QString());
        // Only dom_ takes the dialog's document; root_ and the cursors keep the nodes they held.
        dom_ = dialog.PropDom();
    } catch (const vb::Error &) {
        SetErrValue(errValue_, QStringLiteral("ShowSet"), 0, QString());
    }
    // Always returns an empty Variant; failures appear only in ErrValue.
    return vb::Variant();
}

}  // namespace lxdom
