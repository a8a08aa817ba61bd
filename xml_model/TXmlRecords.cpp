#include "xml_model/TXmlRecords.h"
#include "controls/money/capital/AmountToCapital.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/XmlFrame.h"
#include "xml_model/XmlSupport.h"
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>

namespace lxdom {

namespace {
using automation::Args;
using msxml::Node;
using msxml::NodeList;

const QString kRow = QStringLiteral("z:row");
const QString kFirstLayerRow = QStringLiteral("z:row[@L=0]");
const QString kFresh = QStringLiteral("//z:row[@M='D' or @M='A' or @M='E']");
// The root attributes behind the two namespace declarations, in order.
const char *const kRootAttributes[] = {"N", "C", "ActionString", "B", "RecordCount", "AllRecordCount",
                                       "PageMark", "PageSize", "PageCount", "SchString"};
// Functions a filter may name in its first layer (names ending in "()").
const QStringList kFilterFunctions = {QStringLiteral("index()"), QStringLiteral("end()"),
                                      QStringLiteral("nodeName()"), QStringLiteral("text()"),
                                      QStringLiteral("value()")};

QString attr(const Node &row, const char *name) { return attributeText(row, QString::fromLatin1(name)); }


// One condition "name=value": the first piece is the name, the second the
// value (a further "=" and what follows are not part of it).
struct Condition {
    QString name;
    QString value;
};
Condition splitCondition(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('='));
    if (pieces.size() < 2)
        throw vb::Error(msxml::err::Fail, QStringLiteral("条件缺少\"=\": ") + text);
    return {pieces[0], pieces[1]};
}

// Builds "[c1 and c2 ... and @M!='D']" for one layer filter; every value is
// bound as a variable $vN.
QString layerPredicate(const QString &layerFilter, bool allowFunctions, msxml::Variables &vars)
{
    if (layerFilter.isEmpty())
        throw vb::Error(msxml::err::Fail, QStringLiteral("空的层条件"));
    QStringList parts;
    for (const QString &cond : layerFilter.split(QLatin1Char(','))) {
        const Condition c = splitCondition(cond);
        const QString var = QStringLiteral("v") + QString::number(vars.size());
        QString lhs;
        if (c.name.endsWith(QStringLiteral("()"))) {
            if (!allowFunctions || !kFilterFunctions.contains(c.name))
                throw vb::Error(msxml::err::Fail, QStringLiteral("无效的函数: ") + c.name);
            lhs = c.name;
        } else {
            lhs = QLatin1Char('@') + checkedXmlName(c.name);
        }
        parts << lhs + QStringLiteral("=$") + var;
        vars.push_back({var, vb::Variant(c.value)});
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(" and ")) + QStringLiteral(" and @M!='D']");
}

// The first condition of a filter must hold "=" (checked before the query is
// built, so the class reports its own code).
bool firstConditionHasEquals(const QString &filter)
{
    const QString firstLayer = filter.section(QLatin1Char('/'), 0, 0);
    return firstLayer.section(QLatin1Char(','), 0, 0).contains(QLatin1Char('='));
}

// Tested for every row a move passes: on the attribute itself.
bool isDeleted(const Node &row) { return row.attributeIs("M", "D"); }

// The document as the record set keeps it: a copy of the given one. Loading
// would drop a text node that is empty and join text nodes that follow one
// another; a document that holds text (record sets hold none) or no element
// is therefore copied by writing it out and loading the text, so the copy is
// what it always was. Every other one is copied node for node.
bool copiesNodeForNode(const msxml::Document &doc)
{
    try {
        return doc.documentElement() && !doc.selectSingleNode(QStringLiteral("//text()"));
    } catch (const vb::Error &) {
        return false;  // a document too large to be searched
    }
}

msxml::Document copyDocument(const msxml::Document &doc)
{
    if (copiesNodeForNode(doc))
        return msxml::Document::fromVariant(doc.cloneNode(true).toVariant());
    msxml::Document copy = msxml::Document::create();
    copy.loadXML(doc.xml());
    return copy;
}

int32_t childCount(const Node &n) { return n.childNodes().length(); }

// A node's identity while a handle to it is held: the object all its handles
// share.
const void *nodeIdentity(const Node &n) { return n.toVariant().asObject().get(); }

bool isRow(const Node &n) { return n.nodeType() == msxml::NodeType::Element && n.nodeName() == kRow; }
}  // namespace

const automation::TypeInfo &TXmlRecords::typeInfo() const
{
    using T = TXmlRecords;
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<T> b(QStringLiteral("TXmlRecords"));
        b.property(QStringLiteral("ErrValue"), kErrValue, &T::ErrValue)
            .property(
                QStringLiteral("XmlDataDom"), kXmlDataDom, [](T &r) { return r.XmlDataDom().toVariant(); },
                [](T &r, const vb::Variant &v) { r.setXmlDataDom(documentArg(v)); })
            .property(QStringLiteral("Http"), kHttp, &T::Http, &T::setHttp)
            .property(QStringLiteral("SchemaFileName"), kSchemaFileName, &T::SchemaFileName, &T::setSchemaFileName)
            .property(
                QStringLiteral("SchemaString"), kSchemaString, [](T &r) { return vb::Variant(r.SchemaString()); },
                [](T &r, const vb::Variant &v) { r.setSchemaString(automation::coerce::toString(v)); })
            .property(
                QStringLiteral("FormatNodeList"), kFormatNodeList, [](T &r) { return r.FormatNodeList().toVariant(); },
                [](T &r, const vb::Variant &v) { r.setFormatNodeList(nodeListArg(v)); })
            .property(QStringLiteral("ColBindString"), kColBindString, &T::ColBindString, &T::setColBindString)
            .property(QStringLiteral("LayerIndex"), kLayerIndex, &T::LayerIndex)
            .property(QStringLiteral("RecordNode"), kRecordNode, [](T &r) { return r.RecordNode().toVariant(); })
            .property(
                QStringLiteral("Caption"), kCaption, [](T &r) { return vb::Variant(r.Caption()); },
                [](T &r, const vb::Variant &v) { r.setCaption(automation::coerce::toString(v)); })
            .property(
                QStringLiteral("Name"), kName, [](T &r) { return vb::Variant(r.Name()); },
                [](T &r, const vb::Variant &v) { r.setName(automation::coerce::toString(v)); })
            .property(
                QStringLiteral("Body"), kBody, [](T &r) { return r.Body().toVariant(); },
                [](T &r, const vb::Variant &v) { r.setBody(nodeListArg(v)); })
            .property(QStringLiteral("RecordCount"), kRecordCount, &T::RecordCount)
            .property(QStringLiteral("RecordDepth"), kRecordDepth, &T::RecordDepth)
            .property(
                QStringLiteral("BookMarkString"), kBookMarkString,
                [](T &r) { return vb::Variant(r.BookMarkString()); },
                [](T &r, const vb::Variant &v) { r.setBookMarkString(automation::coerce::toString(v)); })
            .property(QStringLiteral("BookMark"), kBookMark, &T::BookMark)
            .property(QStringLiteral("RecordID"), kRecordID, &T::RecordID)
            .property(QStringLiteral("RecordName"), kRecordName, &T::RecordName)
            .property(QStringLiteral("FieldCount"), kFieldCount, &T::FieldCount)
            .property(QStringLiteral("ChildRecordNodeList"), kChildRecordNodeList,
                      [](T &r) { return r.ChildRecordNodeList().toVariant(); })
            .property(QStringLiteral("EOF"), kEOF, &T::EOF_)
            .property(QStringLiteral("BOF"), kBOF, &T::BOF)
            .method(QStringLiteral("MoveFirst"), kMoveFirst, &T::MoveFirst)
            .method(QStringLiteral("MoveLast"), kMoveLast, &T::MoveLast)
            .method(QStringLiteral("MoveNext"), kMoveNext, &T::MoveNext)
            .method(QStringLiteral("MovePrev"), kMovePrev, &T::MovePrev)
            .method(QStringLiteral("Initialize"), kInitialize,
                    [](T &r, Args &a) {
                        const vb::Variant v = argAt(a, 0);
                        return vb::Variant(r.Initialize(!v.isMissing() && automation::coerce::toBoolean(v)));
                    })
            .method(QStringLiteral("CreatRecords"), kCreatRecords,
                    [](T &r, Args &a) {
                        int32_t n = longAt(a, 0);
                        const bool ok = r.CreatRecords(n);
                        if (!a.empty())
                            a[0] = vb::Variant(n);  // by reference: the caller sees the lowered count
                        return vb::Variant(ok);
                    })
            .method(QStringLiteral("AddRecord"), kAddRecord,
                    [](T &r, Args &a) { return vb::Variant(r.AddRecord(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("CreatChildRecords"), kCreatChildRecords,
                    [](T &r, Args &a) {
                        int32_t n = longAt(a, 0);
                        const bool ok = r.CreatChildRecords(n);
                        if (!a.empty())
                            a[0] = vb::Variant(n);
                        return vb::Variant(ok);
                    })
            .method(QStringLiteral("EditRecordProperty"), kEditRecordProperty,
                    [](T &r, Args &a) { return vb::Variant(r.EditRecordProperty(longAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("EditFieldValue"), kEditFieldValue,
                    [](T &r, Args &a) {
                        const vb::Variant first = argAt(a, 2);
                        return vb::Variant(r.EditFieldValue(textAt(a, 0), textAt(a, 1),
                                                            !first.isMissing() && automation::coerce::toBoolean(first)));
                    })
            .method(QStringLiteral("GetFieldValue"), kGetFieldValue,
                    [](T &r, Args &a) { return vb::Variant(r.GetFieldValue(textAt(a, 0))); })
            .method(QStringLiteral("GetFormatValue"), kGetFormatValue,
                    [](T &r, Args &a) { return vb::Variant(r.GetFormatValue(longAt(a, 0), textAt(a, 1), textAt(a, 2))); })
            .method(QStringLiteral("GetStateValue"), kGetStateValue,
                    [](T &r, Args &a) { return vb::Variant(r.GetStateValue(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("DelRecord"), kDelRecord,
                    [](T &r, Args &a) {
                        const vb::Variant del = argAt(a, 0);
                        const vb::Variant by = argAt(a, 2);
                        return vb::Variant(r.DelRecord(!del.isMissing() && automation::coerce::toBoolean(del),
                                                       textAt(a, 1), by.isMissing() ? 0 : longAt(a, 2)));
                    })
            .method(QStringLiteral("SetRecord"), kSetRecord,
                    [](T &r, Args &a) {
                        const vb::Variant by = argAt(a, 1);
                        const vb::Variant cur = argAt(a, 2);
                        return vb::Variant(r.SetRecord(textAt(a, 0), by.isMissing() ? 0 : longAt(a, 1),
                                                       !cur.isMissing() && automation::coerce::toBoolean(cur)));
                    })
            .method(QStringLiteral("SetRecordByFilter"), kSetRecordByFilter,
                    [](T &r, Args &a) {
                        const vb::Variant cur = argAt(a, 1);
                        return vb::Variant(
                            r.SetRecordByFilter(textAt(a, 0), !cur.isMissing() && automation::coerce::toBoolean(cur)));
                    })
            .method(QStringLiteral("GetFreshBody"), kGetFreshBody,
                    [](T &r, Args &) { return r.GetFreshBody().toVariant(); })
            .method(QStringLiteral("ClearFreshBody"), kClearFreshBody,
                    [](T &r, Args &) { return vb::Variant(r.ClearFreshBody()); })
            .method(QStringLiteral("GetDomByFilterStr"), kGetDomByFilterStr,
                    [](T &r, Args &a) { return r.GetDomByFilterStr(textAt(a, 0)).toVariant(); })
            .method(QStringLiteral("GetLayerProperty"), kGetLayerProperty,
                    [](T &r, Args &a) { return vb::Variant(r.GetLayerProperty(longAt(a, 0))); });
        return b.build();
    }();
    return info;
}

// --- error reporting ---

bool TXmlRecords::fail(const QString &proc, int32_t code, const QString &text)
{
    SetErrValue(errValue_, proc, code, text);
    return false;
}

bool TXmlRecords::failRuntime(const QString &proc)
{
    SetErrValue(errValue_, proc, 0, QString());
    return false;
}

// --- document ---

TXmlRecords::~TXmlRecords()
{
    // A host may hold the document beyond the record set.
    try {
        writeBookMark();
    } catch (const vb::Error &) {
    }
}

msxml::Document TXmlRecords::XmlDataDom()
{
    writeBookMark();
    if (!dom_)
        dom_ = msxml::Document::create();
    return dom_;
}

void TXmlRecords::setXmlDataDom(const msxml::Document &doc)
{
    errValue_.clear();
    if (!doc)
        return;
    try {
        writeBookMark();
        dom_ = copyDocument(doc);
        template_ = Node();
        places_.clear();
        checkRowsHaveB();
        root_ = dom_.documentElement();
        forgetRowNumbers();
        const bool empty = !root_ || !root_.hasChildNodes();
        eof_ = bof_ = empty;
        current_ = root_ ? root_.selectSingleNode(kFirstLayerRow) : Node();
        if (root_)
            holdRootAttributes();
    } catch (const vb::Error &) {
        failRuntime(QStringLiteral("Let XmlDataDom"));
    }
}

void TXmlRecords::holdRootAttributes()
{
    name_ = attr(root_, "N");
    caption_ = attr(root_, "C");
    actionString_ = attr(root_, "ActionString");
    schema_ = attr(root_, "SchString");
}

bool TXmlRecords::Initialize(bool vClearData)
{
    errValue_.clear();
    try {
        writeBookMark();
        dom_ = msxml::Document::create();
        template_ = Node();
        places_.clear();
        const bool ok =
            dom_.loadXML(XmlPrologue(QStringLiteral("Databody"), QString::fromUtf16(kEncodingPiece),
                                     QString::fromUtf16(kRecordsRootTag)));
        root_ = dom_.documentElement();
        forgetRowNumbers();
        const QString values[] = {name_, caption_, actionString_, "0", "0", "0", "0", "0", "0", QString()};
        for (size_t i = 0; i < std::size(kRootAttributes); ++i)
            root_.setAttribute(QString::fromLatin1(kRootAttributes[i]), vb::Variant(vClearData ? QString() : values[i]));
        current_ = Node();
        name_.clear();
        caption_.clear();
        actionString_.clear();
        schema_.clear();
        checkRowsHaveB();
        return ok;
    } catch (const vb::Error &) {
        return failRuntime(QStringLiteral("Initialize"));
    }
}

QString TXmlRecords::SchemaString()
{
    writeBookMark();
    if (!root_)
        return QString();
    schema_ = attr(root_, "SchString");
    return schema_;
}

QString TXmlRecords::Caption()
{
    writeBookMark();
    if (!root_)
        return QString();
    caption_ = attr(root_, "C");
    return caption_;
}

void TXmlRecords::setCaption(const QString &v)
{
    msxml::checkXmlText(v);
    writeBookMark();
    if (root_) {
        const Known before = known();
        root_.setAttribute(QStringLiteral("C"), vb::Variant(v));
        keep(before);
    }
    caption_ = v;
}

QString TXmlRecords::Name()
{
    writeBookMark();
    if (!root_)
        return QString();
    name_ = attr(root_, "N");
    return name_;
}

void TXmlRecords::setName(const QString &v)
{
    msxml::checkXmlText(v);
    writeBookMark();
    if (root_) {
        const Known before = known();
        root_.setAttribute(QStringLiteral("N"), vb::Variant(v));
        keep(before);
    }
    name_ = v;
}

NodeList TXmlRecords::Body() const
{
    writeBookMark();
    return root_ ? root_.childNodes() : NodeList();
}

void TXmlRecords::setBody(const NodeList &list)
{
    if (!list || list.length() == 0 || !root_)
        return;
    writeBookMark();
    places_.clear();
    Node newRoot = root_.cloneNode(false);
    for (const Node &n : list.toVector())
        newRoot.appendChild(n.cloneNode(true));
    dom_.setDocumentElement(newRoot);
    root_ = newRoot;
    forgetRowNumbers();
    updateRootCounts();
    current_ = root_.selectSingleNode(kFirstLayerRow);
    caption_ = attr(root_, "C");
    name_ = attr(root_, "N");
    actionString_ = attr(root_, "ActionString");
    schema_ = attr(root_, "SchString");
    checkRowsHaveB();
}

int32_t TXmlRecords::RecordCount() const { return root_ ? childCount(root_) : 0; }

int32_t TXmlRecords::RecordDepth() const
{
    writeBookMark();
    if (!root_)
        return -1;
    const vb::Variant v = root_.getAttribute(QStringLiteral("AllRecordCount"));
    if (v.isNull() || !vb::IsNumeric(v))
        return -1;
    return automation::coerce::toLong(v);
}

// --- rows ---

// The row every new row of a layer is a copy of: the layer's fields, empty,
// then L, I, B, N and M. A name given twice, or one of the five, keeps the
// place it first had. The names are made unique in one pass, as a lookup of
// each among those before would cost the square of a wide schema; the row
// is kept for the next rows of the same layer and fields.
Node TXmlRecords::makeTemplateRow(int32_t layer, const QString &fields)
{
    if (template_ && templateLayer_ == layer && templateFields_ == fields && template_.ownerDocument() == dom_)
        return template_.cloneNode(true);
    std::vector<std::pair<QString, QString>> attributes;
    for (const QString &f : splitItems(fields, QLatin1Char(',')))  // an empty list: a layer without fields
        attributes.emplace_back(checkedXmlName(f), QString());
    attributes.emplace_back(QStringLiteral("L"), QString::number(layer));
    for (const char *a : {"I", "B", "N"})
        attributes.emplace_back(QString::fromLatin1(a), QString());
    attributes.emplace_back(QStringLiteral("M"), QStringLiteral("U"));
    Node row = dom_.createElement(kRow);
    row.setAttributes(attributes);
    template_ = row;
    templateLayer_ = layer;
    templateFields_ = fields;
    return row.cloneNode(true);
}

namespace {
// The identifier and bookmark a new row of this parent takes: one above the
// largest I or B in use, so both stay unique after deletions. The numbers of
// a loaded document are outside input: each is read as a number first and
// the sum is made in 64 bits (a text that is no number counts as 0).
int64_t scanNextRowNumber(const Node &parent)
{
    double largest = -1;
    for (Node row = parent.firstChild(); row; row = row.nextSibling()) {
        if (row.nodeType() != msxml::NodeType::Element)
            continue;
        for (const char *a : {"I", "B"}) {
            const vb::Variant v = row.getAttribute(QString::fromLatin1(a));
            if (!v.isNull())
                largest = std::max(largest, vb::Val(v.asString()));  // finite: Val raises 6 past the double range
        }
    }
    if (largest >= double(std::numeric_limits<int32_t>::max()))
        return int64_t(std::numeric_limits<int32_t>::max()) + 1;
    return int64_t(std::floor(largest)) + 1;
}

// A row number must stay a Long: past it the row cannot be made.
int32_t checkedRowNumber(int64_t n)
{
    if (n > std::numeric_limits<int32_t>::max())
        throw vb::Error(vb::err::Overflow, QStringLiteral("行号超出长整数的范围，不能再增加行。"));
    return int32_t(n);
}

// A row's layer number as the rows of a schema are counted: a whole number
// from 0; anything else in a loaded document cannot name a layer.
int32_t layerNumber(const Node &row)
{
    const QString text = attributeText(row, QStringLiteral("L"));
    const int32_t layer = automation::coerce::toLong(vb::Variant(text));  // raises 13 or 6
    if (layer < 0)
        throw vb::Error(vb::err::InvalidCall, QStringLiteral("行的层号无效: ") + text);
    return layer;
}
}  // namespace

// Row numbers and the root's row count are remembered between row creations
// while the document stays unchanged, so n rows are added in O(n) time.
int64_t TXmlRecords::nextRowNumber(const Node &parent)
{
    if (cacheRevision_ != dom_.revision())
        forgetRowNumbers();
    if (const auto it = nextNumbers_.find(nodeIdentity(parent)); it != nextNumbers_.end())
        return it->second.second;
    const int64_t next = scanNextRowNumber(parent);
    nextNumbers_.try_emplace(nodeIdentity(parent), parent, next);
    return next;
}

void TXmlRecords::rememberRowNumber(const Node &parent, int64_t next)
{
    nextNumbers_.insert_or_assign(nodeIdentity(parent), std::make_pair(parent, next));
}

void TXmlRecords::forgetRowNumbers()
{
    nextNumbers_.clear();
    rootRows_ = -1;
    cacheRevision_ = dom_ ? dom_.revision() : 0;
}

void TXmlRecords::appendRows(Node parent, const Node &tmpl, int32_t &count)
{
    const int64_t first = nextRowNumber(parent);
    checkedRowNumber(first + int64_t(count) - 1);
    --count;
    Node last;
    for (int64_t i = first; i <= first + count; ++i) {
        last = parent.appendChild(tmpl.cloneNode(true));
        last.setAttribute(QStringLiteral("I"), vb::Variant(QString::number(i)));
        last.setAttribute(QStringLiteral("B"), vb::Variant(QString::number(i)));
        places_.appended(parent, last);
        if (parent == root_ && rootRows_ >= 0)
            ++rootRows_;
    }
    current_ = last;
    rememberRowNumber(parent, first + count + 1);
}

void TXmlRecords::updateRootCounts()
{
    if (rootRows_ < 0)
        rootRows_ = childCount(root_);
    root_.setAttribute(QStringLiteral("RecordCount"), vb::Variant(QString::number(rootRows_)));
    root_.setAttribute(QStringLiteral("SchString"), vb::Variant(schema_));
    cacheRevision_ = dom_.revision();
}

bool TXmlRecords::CreatRecords(int32_t &vRecordCount)
{
    const QString proc = QStringLiteral("CreatRecords");
    errValue_.clear();
    if (!root_)
        return fail(proc, RecordsError::NotInitialized, QStringLiteral("类没有初始化!"));
    if (vRecordCount <= 0)
        return fail(proc, RecordsError::BadCount, QStringLiteral("[vRecordCount]参数不可以为零或负数!"));
    if (schema_.isEmpty())
        return fail(proc, RecordsError::NoSchema, QStringLiteral("SchemaString不能为空!"));
    try {
        writeBookMark();
        const Known before = known();  // rows made here all have a B
        if (cacheRevision_ != dom_.revision())
            forgetRowNumbers();
        appendRows(root_, makeTemplateRow(0, schema_.section(QLatin1Char('/'), 0, 0)), vRecordCount);
        updateRootCounts();
        root_.setAttribute(QStringLiteral("AllRecordCount"), vb::Variant(QStringLiteral("1")));
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

bool TXmlRecords::AddRecord(const QString &, const QString &vName)
{
    const QString proc = QStringLiteral("AddRecord");
    errValue_.clear();
    if (!current_)
        return fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,无法创建!"));
    try {
        writeBookMark();
        const Known before = known();  // rows made here all have a B
        if (cacheRevision_ != dom_.revision())
            forgetRowNumbers();
        const QStringList layers = attr(root_, "SchString").split(QLatin1Char('/'));
        const int32_t layer = layerNumber(current_);
        const QString fields = layers.size() > layer ? layers[layer] : QString();
        Node parent = current_.parentNode();
        const int32_t next = checkedRowNumber(nextRowNumber(parent));
        Node row = makeTemplateRow(layer, fields);
        row.setAttribute(QStringLiteral("I"), vb::Variant(QString::number(next)));
        row.setAttribute(QStringLiteral("B"), vb::Variant(QString::number(next)));
        row.setAttribute(QStringLiteral("N"), vb::Variant(vName));
        row.setAttribute(QStringLiteral("M"), vb::Variant(QStringLiteral("A")));
        parent.appendChild(row);
        places_.appended(parent, row);
        if (parent == root_ && rootRows_ >= 0)
            ++rootRows_;
        rememberRowNumber(parent, int64_t(next) + 1);
        current_ = row;
        updateRootCounts();
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

bool TXmlRecords::CreatChildRecords(int32_t &vRecordCount)
{
    const QString proc = QStringLiteral("CreatChildRecords");
    errValue_.clear();
    if (!current_)
        return fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可创建!"));
    try {
        writeBookMark();
        const Known before = known();  // rows made here all have a B
        if (cacheRevision_ != dom_.revision())
            forgetRowNumbers();
        const QStringList layers = schema_.split(QLatin1Char('/'));
        const int64_t layer = layerNumber(current_);
        if (layers.size() <= layer + 1)
            return fail(proc, RecordsError::NoChildLayer, QStringLiteral("SchemaString值决定了不能创建子层!"));
        // The template first: field names it cannot take leave the document as it was.
        const Node tmpl = makeTemplateRow(int32_t(layer + 1), layers[qsizetype(layer + 1)]);
        root_.setAttribute(QStringLiteral("AllRecordCount"), vb::Variant(QString::number(layer + 2)));
        appendRows(current_, tmpl, vRecordCount);
        updateRootCounts();
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

// --- current record ---

int32_t TXmlRecords::LayerIndex() const
{
    return current_ ? automation::coerce::toLong(vb::Variant(attr(current_, "L"))) : 0;
}

int32_t TXmlRecords::BookMark() const
{
    return current_ ? automation::coerce::toLong(vb::Variant(attr(current_, "B"))) : -1;
}

QString TXmlRecords::RecordID() const { return current_ ? attr(current_, "I") : QStringLiteral("-1"); }
QString TXmlRecords::RecordName() const { return current_ ? attr(current_, "N") : QString(); }
int32_t TXmlRecords::FieldCount() const { return current_ ? current_.attributes().length() - 5 : 0; }
NodeList TXmlRecords::ChildRecordNodeList() const
{
    writeBookMark();
    return current_ ? current_.childNodes() : NodeList();
}

// A move writes the root's B later, in writeBookMark. A row without a B
// fails the move, as it always did; where every element is known to have
// one, the move does not look.
void TXmlRecords::updateRootBookMark()
{
    // The root itself (a document whose root is a row) reads its own B,
    // which must be the one the moves before gave it.
    const bool onRoot = current_ == root_;
    if (onRoot)
        writeBookMark();
    bookmarkRead_ = onRoot || !rowsHaveB();
    if (bookmarkRead_) {
        const vb::Variant b = current_.getAttribute(QStringLiteral("B"));
        if (b.isNull())
            throw vb::Error(vb::err::ObjectVariableNotSet);
        bookmark_ = b.asString();
    }
    bookmarkRow_ = current_;
    bookmarkPending_ = true;
}

void TXmlRecords::writeBookMark() const
{
    if (!bookmarkPending_)
        return;
    bookmarkPending_ = false;
    const msxml::Node row = std::exchange(bookmarkRow_, msxml::Node());
    QString text = bookmark_;
    if (!bookmarkRead_) {
        const vb::Variant b = row.getAttribute(QStringLiteral("B"));
        if (b.isNull())
            return;  // taken away from outside since the move
        text = b.asString();
    }
    // Neither the row numbers remembered nor the rows' B change here.
    const bool numbersCurrent = dom_ && cacheRevision_ == dom_.revision();
    const Known before = known();
    msxml::Node root = root_;
    root.setAttribute(QStringLiteral("B"), vb::Variant(text));
    if (numbersCurrent)
        cacheRevision_ = dom_.revision();
    keep(before);
}

bool TXmlRecords::rowsHaveB() const { return rowsHaveB_ && dom_ && dom_.revision() == rowsHaveBRevision_; }

TXmlRecords::Known TXmlRecords::known() const
{
    const bool places = dom_ && dom_.structureChanges() == placesChanges_;
    return {rowsHaveB(), places, places && dom_.attributeChanges(QStringLiteral("I")) == idsChanges_};
}

void TXmlRecords::keep(const Known &k) const
{
    rowsHaveB_ = k.rowsHaveB;
    if (k.rowsHaveB)
        rowsHaveBRevision_ = dom_.revision();
    if (k.places)
        placesChanges_ = dom_.structureChanges();
    if (k.ids)
        idsChanges_ = dom_.attributeChanges(QStringLiteral("I"));
}

void TXmlRecords::checkRowsHaveB()
{
    rowsHaveB_ = false;
    if (!dom_)
        return;
    // Every element in document order, without recursion.
    const Node top = dom_.documentElement();
    for (Node n = top; n;) {
        if (n.nodeType() == msxml::NodeType::Element && n.getAttribute(QStringLiteral("B")).isNull())
            return;
        Node next = n.firstChild();
        for (Node up = n; !next && up && up != top; up = up.parentNode())
            next = up.nextSibling();
        n = next;
    }
    rowsHaveB_ = true;
    rowsHaveBRevision_ = dom_.revision();
}

QString TXmlRecords::BookMarkString()
{
    if (!current_)
        return QString();
    writeBookMark();  // a row's ancestors may reach the root
    QString text;
    try {
        text = attr(current_, "B");
        Node row = current_;
        for (int32_t i = LayerIndex(); i > 0; --i) {
            row = row.parentNode();
            text = attr(row, "B") + QLatin1Char('/') + text;
        }
    } catch (const vb::Error &) {
        failRuntime(QStringLiteral("LayerBookMark"));
    }
    return text;
}

void TXmlRecords::setBookMarkString(const QString &v)
{
    try {
        writeBookMark();  // the search may take in the root
        const QStringList parts = v.split(QLatin1Char('/'));
        QStringList steps;
        msxml::Variables vars;
        for (int i = 0; i < parts.size(); ++i) {
            const QString var = QStringLiteral("b") + QString::number(i);
            steps << QStringLiteral("z:row[@B=$") + var + QLatin1Char(']');
            vars.push_back({var, vb::Variant(parts[i])});
        }
        const QString pattern = QStringLiteral("//") + steps.join(QLatin1Char('/'));
        current_ = root_.selectSingleNode(pattern, vars);
        if (!current_)
            eof_ = true;
    } catch (const vb::Error &) {
        failRuntime(QStringLiteral("[Let]BookMarkString"));
    }
}

// --- moves ---

void TXmlRecords::MoveFirst()
{
    if (!root_)
        return;
    const Node from = current_ ? current_.parentNode() : root_;
    // What "z:row[@M!='D']" selects first, found without evaluating the
    // pattern over every row of the layer: a z:row whose M is there and is
    // not "D".
    current_ = Node();
    for (Node row = from.firstChild(); row; row = row.nextSibling()) {
        if (row.nodeType() != msxml::NodeType::Element || row.nodeName() != kRow)
            continue;
        const vb::Variant m = row.getAttribute(QStringLiteral("M"));
        if (!m.isNull() && m.asString() != QLatin1String("D")) {
            current_ = row;
            break;
        }
    }
    if (!current_) {
        bof_ = true;
        return;
    }
    eof_ = bof_ = false;
    updateRootBookMark();
}

void TXmlRecords::MoveLast()
{
    if (!root_)
        return;
    try {
        if (!current_)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        Node row = current_.parentNode().lastChild();
        while (row && isDeleted(row))
            row = row.previousSibling();
        current_ = row;
        if (!current_) {
            eof_ = true;
            return;
        }
        eof_ = bof_ = false;
        updateRootBookMark();
    } catch (const vb::Error &) {
        failRuntime(QStringLiteral("MoveLast"));
    }
}

// MoveNext and MovePrev: step over rows marked deleted; running off the end
// of the layer sets the flag of that end and leaves no current record.
void TXmlRecords::step(bool forward)
{
    bool &endFlag = forward ? eof_ : bof_;
    if (!root_ || endFlag)
        return;
    try {
        const auto next = [forward](const Node &n) { return forward ? n.nextSibling() : n.previousSibling(); };
        Node row = current_ ? next(current_) : Node();
        while (row && isDeleted(row))
            row = next(row);
        current_ = std::move(row);
        if (!current_) {
            endFlag = true;
            return;
        }
        eof_ = bof_ = false;
        updateRootBookMark();
    } catch (const vb::Error &) {
        endFlag = true;
        failRuntime(forward ? QStringLiteral("MoveNext") : QStringLiteral("MovePrev"));
    }
}

void TXmlRecords::MoveNext() { step(true); }
void TXmlRecords::MovePrev() { step(false); }

// --- editing ---

bool TXmlRecords::EditRecordProperty(int32_t vRecordPropType, const QString &vValue)
{
    const QString proc = QStringLiteral("EditRecordProperty");
    errValue_.clear();
    if (!current_)
        return fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,编辑!"));
    try {
        const char *name = vRecordPropType == vID ? "I" : vRecordPropType == vCaption ? "C" : nullptr;
        if (!name)
            throw vb::Error(vb::err::InvalidCall);
        const Known before = known();
        Node attribute = current_.attributes().getNamedItem(QString::fromLatin1(name));
        const QString was = vRecordPropType == vID ? attribute.text() : QString();
        attribute.setText(vValue);
        if (vRecordPropType == vID)
            places_.idChanged(current_.parentNode(), current_, was, attribute.text());
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

// The attribute a host names by position (a numeric text, from 0) or by
// name; a missing one raises 91.
Node TXmlRecords::fieldAttribute(const QString &vFieldName) const
{
    if (vb::IsNumeric(vb::Variant(vFieldName))) {
        const Node a = current_.attributes().item(automation::coerce::toLong(vb::Variant(vFieldName)));
        if (!a)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        return a;
    }
    const Node a = current_.attributes().getNamedItem(checkedXmlName(vFieldName));
    if (!a)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return a;
}

bool TXmlRecords::EditFieldValue(const QString &vFieldName, const QString &vValue, bool vISFirst)
{
    const QString proc = QStringLiteral("EditFieldValue");
    errValue_.clear();
    if (!current_)
        return fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可编辑字段值!"));
    try {
        // The field may be the B of the row the root's B is still to take.
        writeBookMark();
        const Known before = known();
        Node field = fieldAttribute(vFieldName);
        const bool isId = field.nodeName() == QLatin1String("I");
        const QString was = isId ? field.text() : QString();
        field.setText(vValue);
        if (isId)
            places_.idChanged(current_.parentNode(), current_, was, field.text());
        if (!vISFirst)
            current_.setAttribute(QStringLiteral("M"), vb::Variant(QStringLiteral("E")));
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

QString TXmlRecords::GetFieldValue(const QString &vFieldName)
{
    const QString proc = QStringLiteral("GetFieldValue");
    errValue_.clear();
    if (!current_) {
        fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可获取值!"));
        return QString();
    }
    try {
        return fieldAttribute(vFieldName).text();
    } catch (const vb::Error &) {
        failRuntime(proc);
        return QString();
    }
}

// --- deleting and positioning ---

void TXmlRecords::setFirst(const Node &deleted)
{
    errValue_.clear();
    if (!root_) {
        fail(QStringLiteral("SetFirst"), RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
        return;
    }
    current_ = Node();
    for (Node row = deleted.parentNode().firstChild(); row; row = row.nextSibling()) {
        if (row != deleted && !isDeleted(row)) {
            current_ = row;
            return;
        }
    }
}

namespace {
// A position as index() reads it: only the plain decimal form of a whole
// number from 0 names a place (index() compares as text).
bool placeOf(const QString &position, qlonglong &place)
{
    bool isNumber = false;
    place = position.toLongLong(&isNumber);
    return isNumber && place >= 0 && QString::number(place) == position;
}

// The row "z:row[index()=$v]" selects under parent, found in one walk over
// the children: evaluated as a pattern, index() counts the rows before every
// row again, which takes seconds on a few thousand rows and then stops on
// the query budget. The record set finds places through RowPlaces; this walk
// serves a parent outside its document.
Node rowAtPosition(const Node &parent, const QString &position)
{
    qlonglong wanted = 0;
    if (!placeOf(position, wanted))
        return Node();
    qlonglong at = 0;
    for (Node row = parent.firstChild(); row; row = row.nextSibling()) {
        if (!isRow(row))
            continue;
        if (at++ == wanted)
            return row;
    }
    return Node();
}

// "@M!='D'": the row has an M, and it is not "D".
bool isUndeleted(const Node &row)
{
    const vb::Variant m = row.getAttribute(QStringLiteral("M"));
    return !m.isNull() && m.asString() != QLatin1String("D");
}

// A looked-up text as the pattern's variable holds it: the DOM hands the
// query engine the text's UTF-8 form as a C string, so it stops before a
// U+0000 (lookupText) and an unpaired surrogate reads as "?".
QString idText(const QString &value)
{
    const QString text = lookupText(value);
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return text;
    return QString::fromUtf8(text.toUtf8());
}

constexpr size_t kNoSlot = std::numeric_limits<size_t>::max();

// The predicate that finds a row by identifier or caption (a position is
// found by rowAtPosition, an identifier in the document by RowPlaces).
QString byWhatPredicate(int32_t byWhat)
{
    switch (byWhat) {
    case QEBID:
        return QStringLiteral("@I=$v");
    case QEBCaption:
        return QStringLiteral("@C=$v");
    default:
        throw vb::Error(vb::err::InvalidCall);
    }
}
}  // namespace

// --- rows by place ---
//
// A layer holds the rows a walk over its parent's children has reached, in
// order, and walks on only as far as a lookup needs: visiting every place in
// turn walks the children once. Rows the class removes stay in their slot
// as Nothing, counted out in a binary indexed tree, so a removal and the
// lookup of any place after it cost the logarithm of the rows held; the
// slots are closed up once as many are empty as are held.

TXmlRecords::RowPlaces::Layer &TXmlRecords::RowPlaces::layer(const Node &parent)
{
    // Two layers: the top layer's and the one of the row a host looks under.
    constexpr size_t kLayers = 2;
    const auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer &l) { return l.parent == parent; });
    if (it != layers_.end() && it == layers_.begin())
        return layers_.front();
    Layer l;
    if (it == layers_.end()) {
        l.parent = parent;
    } else {
        l = std::move(*it);
        layers_.erase(it);
    }
    layers_.insert(layers_.begin(), std::move(l));
    if (layers_.size() > kLayers)
        layers_.pop_back();
    return layers_.front();
}

void TXmlRecords::RowPlaces::Layer::push(const Node &row)
{
    rows.push_back(row);
    if (counts.empty())
        counts.push_back(0);
    // The new entry j covers the rows (j - lowbit(j), j]: this one and the
    // entries that cover the rest.
    const size_t j = rows.size();
    int32_t sum = 1;
    for (size_t k = j - 1, stop = j - (j & (~j + 1)); k > stop; k -= k & (~k + 1))
        sum += counts[k];
    counts.push_back(sum);
    ++live;
    if (slotsMapped)
        slotOf[nodeIdentity(row)] = rows.size() - 1;
    if (idsMade) {
        nextOfId.push_back(kNoSlot);
        addId(rows.size() - 1);
    }
}

void TXmlRecords::RowPlaces::Layer::addId(size_t slot)
{
    const vb::Variant id = rows[slot].getAttribute(QStringLiteral("I"));
    if (id.isNull())
        return;  // "@I=$v" holds for no value
    const auto it = ids.find(id.asString());
    if (it == ids.end()) {
        ids.insert(id.asString(), {slot, slot});
        return;
    }
    nextOfId[it->last] = slot;
    it->last = slot;
}

// The rows by id are made from every row, so the walk is completed first;
// rows appended later join them in push.
void TXmlRecords::RowPlaces::Layer::makeIds()
{
    while (!complete)
        walkOn();
    ids.clear();
    nextOfId.assign(rows.size(), kNoSlot);
    idsMade = true;
    for (size_t slot = 0; slot < rows.size(); ++slot)
        if (rows[slot])
            addId(slot);
}

void TXmlRecords::RowPlaces::Layer::dropIds()
{
    ids = {};
    nextOfId = {};
    idsMade = false;
    idScans.reset();
}

// The first of a text, at slot, leaves it: the next of its rows still there
// becomes the first (the first of a text is always a row still there), or
// the text goes.
void TXmlRecords::RowPlaces::Layer::firstLeaves(QHash<QString, IdChain>::iterator it, size_t slot)
{
    size_t next = nextOfId[slot];
    while (next != kNoSlot && !rows[next])
        next = nextOfId[next];
    if (next == kNoSlot)
        ids.erase(it);
    else
        it->first = next;
}

// Takes slot out of the chain of rows whose I is id.
void TXmlRecords::RowPlaces::Layer::unlinkId(size_t slot, const QString &id)
{
    const auto it = ids.find(id);
    if (it == ids.end())
        return;
    if (it->first == slot) {
        firstLeaves(it, slot);
    } else {
        size_t before = it->first;
        while (before != kNoSlot && nextOfId[before] != slot)
            before = nextOfId[before];
        if (before == kNoSlot)
            return;
        nextOfId[before] = nextOfId[slot];
        if (it->last == slot)
            it->last = before;
    }
    nextOfId[slot] = kNoSlot;
}

// Puts slot into the chain of rows whose I is id, at its place.
void TXmlRecords::RowPlaces::Layer::linkId(size_t slot, const QString &id)
{
    const auto it = ids.find(id);
    if (it == ids.end()) {
        ids.insert(id, {slot, slot});
        nextOfId[slot] = kNoSlot;
        return;
    }
    if (slot < it->first) {
        nextOfId[slot] = it->first;
        it->first = slot;
        return;
    }
    size_t before = it->first;
    while (nextOfId[before] != kNoSlot && nextOfId[before] < slot)
        before = nextOfId[before];
    nextOfId[slot] = nextOfId[before];
    nextOfId[before] = slot;
    if (it->last == before)
        it->last = slot;
}

size_t TXmlRecords::RowPlaces::Layer::slotOfRow(const Node &row)
{
    if (lastFound && lastFound == row)
        return lastSlot;
    if (!slotsMapped) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i])
                slotOf.emplace(nodeIdentity(rows[i]), i);
        slotsMapped = true;
    }
    const auto it = slotOf.find(nodeIdentity(row));
    return it == slotOf.end() ? kNoSlot : it->second;
}

void TXmlRecords::RowPlaces::idChanged(const Node &parent, const Node &row, const QString &from, const QString &to)
{
    for (Layer &l : layers_) {
        if (l.parent != parent || !l.idsMade)
            continue;
        const size_t slot = l.slotOfRow(row);
        if (slot == kNoSlot)
            continue;
        l.unlinkId(slot, from);
        l.linkId(slot, to);
    }
}

// One more row from the walk; false at the end of the children.
bool TXmlRecords::RowPlaces::Layer::walkOn()
{
    Node c = walked ? walked.nextSibling() : parent.firstChild();
    while (c && !isRow(c))
        c = c.nextSibling();
    if (!c) {
        complete = true;
        return false;
    }
    push(c);
    walked = c;
    return true;
}

// The slot of the row at place (place < live).
size_t TXmlRecords::RowPlaces::Layer::slotOfPlace(size_t place) const
{
    if (live == rows.size())
        return place;
    size_t slot = 0;
    size_t rest = place + 1;
    size_t step = 1;
    while (step * 2 <= rows.size())
        step *= 2;
    for (; step > 0; step /= 2)
        if (slot + step <= rows.size() && size_t(counts[slot + step]) < rest) {
            slot += step;
            rest -= size_t(counts[slot]);
        }
    return slot;
}

void TXmlRecords::RowPlaces::Layer::remove(size_t slot)
{
    if (idsMade) {
        // The first of the row's text moves on to the next row still there.
        const vb::Variant id = rows[slot].getAttribute(QStringLiteral("I"));
        const auto it = id.isNull() ? ids.end() : ids.find(id.asString());
        if (it != ids.end() && it->first == slot)
            firstLeaves(it, slot);
    }
    const Node row = std::exchange(rows[slot], Node());
    for (size_t j = slot + 1; j < counts.size(); j += j & (~j + 1))
        --counts[j];
    --live;
    if (slotsMapped)
        slotOf.erase(nodeIdentity(row));
    if (row == lastFound)
        lastFound = Node();
    if (row == walked && !complete)
        walked = live > 0 ? rows[slotOfPlace(live - 1)] : Node();
    if (rows.size() - live > std::max<size_t>(live, 64))
        compact();
}

void TXmlRecords::RowPlaces::Layer::compact()
{
    std::vector<Node> held;
    held.reserve(live);
    for (Node &row : rows)
        if (row)
            held.push_back(std::move(row));
    rows.clear();
    counts.clear();
    live = 0;
    slotOf.clear();  // made again when needed
    slotsMapped = false;
    lastFound = Node();
    ids.clear();  // made again by the pushes, when made
    nextOfId.clear();
    for (const Node &row : held)
        push(row);
}

Node TXmlRecords::RowPlaces::at(const Node &parent, qlonglong place)
{
    Layer &l = layer(parent);
    while (qlonglong(l.live) <= place && !l.complete)
        l.walkOn();
    if (qlonglong(l.live) <= place)
        return Node();
    l.lastSlot = l.slotOfPlace(size_t(place));
    l.lastFound = l.rows[l.lastSlot];
    return l.lastFound;
}

void TXmlRecords::RowPlaces::appended(const Node &parent, const Node &row)
{
    // A walk that has not reached the end will reach the row in its turn.
    for (Layer &l : layers_)
        if (l.parent == parent && l.complete)
            l.push(row);
}

void TXmlRecords::RowPlaces::removed(const Node &parent, const Node &child)
{
    for (Layer &l : layers_) {
        if (l.parent != parent)
            continue;
        // A child the walk has not reached, or no row: no place held changes.
        if (const size_t slot = l.slotOfRow(child); slot != kNoSlot)
            l.remove(slot);
        return;
    }
}

bool TXmlRecords::RowPlaces::idsServe(const Node &parent)
{
    Layer &l = layer(parent);
    if (!l.idsMade && l.idScans.buildNow())
        l.makeIds();
    return l.idsMade;
}

void TXmlRecords::RowPlaces::makeIdsNow(const Node &parent)
{
    Layer &l = layer(parent);
    if (!l.idsMade)
        l.makeIds();
}

Node TXmlRecords::RowPlaces::byId(const Node &parent, const QString &id, bool undeletedOnly)
{
    Layer &l = layer(parent);
    const auto it = l.ids.constFind(id);
    if (it == l.ids.cend())
        return Node();
    // Rows marked deleted are passed over, as the pattern passes them.
    for (size_t slot = it->first; slot != kNoSlot; slot = l.nextOfId[slot]) {
        const Node &row = l.rows[slot];
        if (row && (!undeletedOnly || isUndeleted(row))) {
            l.lastFound = row;
            l.lastSlot = slot;
            return row;
        }
    }
    return Node();
}

void TXmlRecords::RowPlaces::idsDropped()
{
    for (Layer &l : layers_)
        l.dropIds();
}

void TXmlRecords::followChanges()
{
    const uint64_t structure = dom_.structureChanges();
    const uint64_t ids = dom_.attributeChanges(QStringLiteral("I"));
    if (structure != placesChanges_)
        places_.clear();
    else if (ids != idsChanges_)
        places_.idsDropped();
    placesChanges_ = structure;
    idsChanges_ = ids;
}

// The row at a position among parent's rows (rowAtPosition's answer),
// through the table while the class knows its document; a parent outside
// the document is walked.
Node TXmlRecords::rowAtPlace(const Node &parent, const QString &position)
{
    qlonglong place = 0;
    if (!placeOf(position, place))
        return Node();
    if (!dom_ || parent.ownerDocument() != dom_)
        return rowAtPosition(parent, position);
    followChanges();
    return places_.at(parent, place);
}

// What "z:row[@I=$v and @M!='D']" (undeletedOnly) or "z:row[@I=$v]" selects
// under parent, through the rows by id while the class knows its document
// and they serve; else, and for a parent outside the document, the pattern.
Node TXmlRecords::rowById(const Node &parent, const QString &id, bool undeletedOnly)
{
    const bool inDocument = dom_ && parent.ownerDocument() == dom_;
    if (inDocument) {
        followChanges();
        if (places_.idsServe(parent))
            return places_.byId(parent, idText(id), undeletedOnly);
    }
    try {
        return parent.selectSingleNode(undeletedOnly ? QStringLiteral("z:row[@I=$v and @M!='D']")
                                                     : QStringLiteral("z:row[@I=$v]"),
                                       {{QStringLiteral("v"), vb::Variant(id)}});
    } catch (const vb::Error &) {
        // The pattern stops at the query budget past about a million rows;
        // the rows by id have no such stop.
        if (!inDocument)
            throw;
    }
    places_.makeIdsNow(parent);
    return places_.byId(parent, idText(id), undeletedOnly);
}

bool TXmlRecords::DelRecord(bool IsTrueDele, const QString &vValue, int32_t vByWhat)
{
    const QString proc = QStringLiteral("DelRecord");
    errValue_.clear();
    if (!root_)
        return fail(proc, RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
    try {
        Node target;
        if (!vValue.isEmpty()) {
            target = vByWhat == QEBBookMark ? rowAtPlace(root_, vValue)
                : vByWhat == QEBID          ? rowById(root_, vValue, false)
                                            : root_.selectSingleNode(kRow + QLatin1Char('[') + byWhatPredicate(vByWhat) + QLatin1Char(']'),
                                         {{QStringLiteral("v"), vb::Variant(vValue)}});
            if (!target)
                return fail(proc, RecordsError::NotFound, QStringLiteral("未找到满足条件的记录!"));
        } else {
            if (!current_)
                throw vb::Error(vb::err::ObjectVariableNotSet);
            target = current_;
        }
        if (target == current_) {
            Node next = target.nextSibling();
            while (next && isDeleted(next))
                next = next.nextSibling();
            if (next)
                current_ = next;
            else
                setFirst(target);
        }
        const Known before = known();
        if (IsTrueDele) {
            Node parent = target.parentNode();
            parent.removeChild(target);
            places_.removed(parent, target);
        } else
            target.setAttribute(QStringLiteral("M"), vb::Variant(QStringLiteral("D")));
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

bool TXmlRecords::SetRecord(const QString &vValue, int32_t vByWhat, bool ISCurrentRecord)
{
    const QString proc = QStringLiteral("SetRecord");
    errValue_.clear();
    if (!root_)
        return fail(proc, RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
    if (ISCurrentRecord && !current_)
        return fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录, 定位失败!"));
    try {
        const Node context = ISCurrentRecord ? current_ : root_;
        Node found;
        if (vByWhat == QEBBookMark) {
            found = rowAtPlace(context, vValue);
            if (found && !isUndeleted(found))
                found = Node();
        } else if (vByWhat == QEBID) {
            found = rowById(context, vValue, true);
        } else {
            const QString pattern = kRow + QLatin1Char('[') + byWhatPredicate(vByWhat) + QStringLiteral(" and @M!='D']");
            found = context.selectSingleNode(pattern, {{QStringLiteral("v"), vb::Variant(vValue)}});
        }
        if (!found)
            return fail(proc, RecordsError::NotFound, QStringLiteral("未找到满足条件的记录!"));
        current_ = found;
        updateRootBookMark();
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

namespace {
// A filter that names a row's position (index() or end()) is not evaluated
// as a pattern: there each position counts the rows beside every row again,
// which takes seconds on a few thousand rows and then stops on the query
// budget. The rows are walked once instead, each row's position known as
// the walk passes it, with what the pattern would select first as answer.

// One condition of a layer filter as the walk tests it on a row.
struct RowTest {
    enum Kind { Attribute, Index, End, NodeName, Text, Value };
    Kind kind = Attribute;
    QString name;  // the attribute's
    QString value;
};
using LayerTests = std::vector<RowTest>;

// The tests of a layer filter that layerPredicate has accepted.
LayerTests layerTests(const QString &layerFilter)
{
    static const std::pair<QString, RowTest::Kind> functions[] = {
        {QStringLiteral("index()"), RowTest::Index}, {QStringLiteral("end()"), RowTest::End},
        {QStringLiteral("nodeName()"), RowTest::NodeName}, {QStringLiteral("text()"), RowTest::Text},
        {QStringLiteral("value()"), RowTest::Value}};
    LayerTests tests;
    for (const QString &cond : layerFilter.split(QLatin1Char(','))) {
        const Condition c = splitCondition(cond);
        // The value as the pattern's variable holds it.
        RowTest t{RowTest::Attribute, c.name, lookupText(c.value)};
        for (const auto &[name, kind] : functions)
            if (c.name == name)
                t.kind = kind;
        tests.push_back(t);
    }
    return tests;
}

bool namesPosition(const LayerTests &tests)
{
    return std::any_of(tests.begin(), tests.end(),
                       [](const RowTest &t) { return t.kind == RowTest::Index || t.kind == RowTest::End; });
}

// A z:row on the walk's path from the top, with its position among its
// parent's z:row children and what is known of it so far.
struct PathRow {
    Node node;
    qlonglong position = -1;  // -1: not a z:row
    int8_t last = -1;         // -1: not yet known
    std::vector<int8_t> holds; // per layer filter: -1 not yet tested
};

bool isLastRow(PathRow &r)
{
    if (r.last < 0) {
        Node n = r.node.nextSibling();
        while (n && !isRow(n))
            n = n.nextSibling();
        r.last = n ? 0 : 1;
    }
    return r.last == 1;
}

// What "z:row[t1 and t2 ... and @M!='D']" tests on a row: index() as the
// decimal text of the position, end() against a value that is not empty (a
// truth compared with a text), text() on any text child, value() on the
// row's whole text.
bool passes(PathRow &r, const LayerTests &tests)
{
    for (const RowTest &t : tests) {
        bool ok = false;
        switch (t.kind) {
        case RowTest::Attribute: {
            const vb::Variant v = r.node.getAttribute(t.name);
            ok = !v.isNull() && v.asString() == t.value;
            break;
        }
        case RowTest::Index:
            ok = QString::number(r.position) == t.value;
            break;
        case RowTest::End:
            ok = isLastRow(r) == !t.value.isEmpty();
            break;
        case RowTest::NodeName:
            ok = r.node.nodeName() == t.value;
            break;
        case RowTest::Text:
            for (Node c = r.node.firstChild(); c && !ok; c = c.nextSibling())
                ok = (c.nodeType() == msxml::NodeType::Text || c.nodeType() == msxml::NodeType::CData)
                    && c.text() == t.value;
            break;
        case RowTest::Value:
            ok = r.node.text() == t.value;
            break;
        }
        if (!ok)
            return false;
    }
    const vb::Variant m = r.node.getAttribute(QStringLiteral("M"));
    return !m.isNull() && m.asString() != QLatin1String("D");
}

// Whether the last row of path ends "z:row[P0]/z:row[P1]/.../z:row[Pk]".
bool endsPath(std::vector<PathRow> &path, const std::vector<LayerTests> &layers)
{
    const size_t k = layers.size() - 1;
    if (path.size() < k + 1)
        return false;
    for (size_t j = 0; j <= k; ++j) {
        PathRow &r = path[path.size() - 1 - (k - j)];
        if (r.position < 0)
            return false;
    }
    for (size_t j = k + 1; j-- > 0;) {
        PathRow &r = path[path.size() - 1 - (k - j)];
        if (r.holds.empty())
            r.holds.assign(layers.size(), -1);
        if (r.holds[j] < 0)
            r.holds[j] = passes(r, layers[j]) ? 1 : 0;
        if (r.holds[j] == 0)
            return false;
    }
    return true;
}

// The first row in document order that "//z:row[P0]/z:row[P1]..." selects
// in the document of top (its document node), in one walk.
Node firstRowOnPath(const Node &top, const std::vector<LayerTests> &layers)
{
    std::vector<PathRow> path;                // the walk's node and its ancestors below top
    std::vector<qlonglong> rowsBefore{0};     // per level: z:row met so far among the siblings
    Node n = top.firstChild();
    while (n) {
        PathRow r;
        r.node = n;
        if (isRow(n))
            r.position = rowsBefore.back()++;
        path.push_back(std::move(r));
        if (path.back().position >= 0 && endsPath(path, layers))
            return n;
        if (Node child = n.firstChild()) {
            rowsBefore.push_back(0);
            n = child;
            continue;
        }
        n = Node();
        while (!path.empty()) {
            const Node done = path.back().node;
            path.pop_back();
            if ((n = done.nextSibling()))
                break;
            if (!path.empty())
                rowsBefore.pop_back();
        }
    }
    return Node();
}

// The top of the tree a node is in: its document, or a detached node.
Node treeTop(Node n)
{
    for (Node up = n.parentNode(); up; up = up.parentNode())
        n = up;
    return n;
}
}  // namespace

bool TXmlRecords::SetRecordByFilter(const QString &vFilterString, bool vIsCurrentRecord)
{
    const QString proc = QStringLiteral("SetRecordByFilter");
    errValue_.clear();
    if (!root_)
        return fail(proc, RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
    if (vFilterString.isEmpty())
        return fail(proc, RecordsError::EmptyFilter, QStringLiteral("[vFilterString]参数不能为空!"));
    if (!firstConditionHasEquals(vFilterString))
        return fail(proc, RecordsError::BadFilter, QStringLiteral("[vFilterString]参数不符合规范!"));
    try {
        writeBookMark();  // the search may take in the root
        const QStringList layers = vFilterString.split(QLatin1Char('/'));
        msxml::Variables vars;
        QString pattern = QStringLiteral("//z:row") + layerPredicate(layers[0], true, vars);
        for (int i = 1; i < layers.size(); ++i)
            pattern += QStringLiteral("/z:row") + layerPredicate(layers[i], false, vars);
        if (vIsCurrentRecord && !current_)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        const Node context = vIsCurrentRecord ? current_ : root_;
        std::vector<LayerTests> tests;
        for (const QString &layer : layers)
            tests.push_back(layerTests(layer));
        // A detached row's pattern sees its own tree only: left to the pattern.
        const Node top = treeTop(context);
        const Node found = namesPosition(tests.front()) && top.nodeType() == msxml::NodeType::Document
            ? firstRowOnPath(top, tests)
            : context.selectSingleNode(pattern, vars);
        if (!found)
            return fail(proc, RecordsError::NotFound, QStringLiteral("未找到满足条件的记录!"));
        current_ = found;
        updateRootBookMark();
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

NodeList TXmlRecords::GetFreshBody()
{
    errValue_.clear();
    if (!root_) {
        fail(QStringLiteral("GetFreshBody"), RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
        return NodeList();
    }
    try {
        writeBookMark();
        return root_.selectNodes(kFresh);
    } catch (const vb::Error &) {
        failRuntime(QStringLiteral("GetFreshBody"));
        return NodeList();
    }
}

bool TXmlRecords::ClearFreshBody()
{
    const QString proc = QStringLiteral("ClearFreshBody");
    errValue_.clear();
    if (!root_)
        return fail(proc, RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
    try {
        const Known before = known();
        for (Node row : root_.selectNodes(kFresh).toVector())
            row.setAttribute(QStringLiteral("M"), vb::Variant(QStringLiteral("U")));
        keep(before);
        return true;
    } catch (const vb::Error &) {
        return failRuntime(proc);
    }
}

msxml::Document TXmlRecords::GetDomByFilterStr(const QString &vFilterString)
{
    const QString proc = QStringLiteral("GetDomByFilterStr");
    errValue_.clear();
    if (!root_) {
        fail(proc, RecordsError::BadRoot, QStringLiteral("XML文档不完整或根节点有错误。"));
        return msxml::Document();
    }
    try {
        if (!vFilterString.isEmpty() && !firstConditionHasEquals(vFilterString)) {
            fail(proc, RecordsError::BadFilter, QStringLiteral("[vFilterString]参数不符合规范!"));
            return msxml::Document();
        }
        msxml::Variables vars;
        const QString pattern =
            kRow + layerPredicate(vFilterString.section(QLatin1Char('/'), 0, 0), false, vars);
        const std::vector<Node> rows = root_.selectNodes(pattern, vars).toVector();
        if (rows.empty()) {
            fail(proc, RecordsError::NotFound, QStringLiteral("未找到满足条件的记录!"));
            return msxml::Document();
        }
        writeBookMark();
        // The copies leave through this document's store of loose nodes.
        const Known before = known();
        msxml::Document doc = msxml::Document::create();
        Node newRoot = root_.cloneNode(false);
        doc.appendChild(newRoot);
        int32_t b = 0;
        for (const Node &row : rows)
            newRoot.appendChild(row.cloneNode(true)).setAttribute(QStringLiteral("B"), vb::Variant(QString::number(b++)));
        keep(before);
        return doc;
    } catch (const vb::Error &) {
        failRuntime(proc);
        return msxml::Document();
    }
}

QString TXmlRecords::GetLayerProperty(int32_t vLayerPropType)
{
    const QString proc = QStringLiteral("GetLayerProperty");
    errValue_.clear();
    if (!current_) {
        fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可获取值!"));
        return QString();
    }
    try {
        static const char *const names[] = {"B", "I", "M", "C"};
        if (vLayerPropType < 0 || vLayerPropType > 3)
            throw vb::Error(vb::err::InvalidCall);
        return attr(current_, names[vLayerPropType]);
    } catch (const vb::Error &) {
        failRuntime(proc);
        return QString();
    }
}

// --- formatting ---

QString CapitalAmount(const QString &value)
{
    QString text = value;
    text.remove(QLatin1Char(','));
    // A plain number is read exactly; anything else by its leading number.
    const vb::Variant plain(text);
    const vb::Currency amount = vb::IsNumeric(plain) ? vb::CCur(plain) : vb::Currency::fromDouble(vb::Val(text));
    if (amount.raw() == std::numeric_limits<int64_t>::min())
        throw vb::Error(vb::err::Overflow);
    const int64_t raw = amount.raw() < 0 ? -amount.raw() : amount.raw();
    const int64_t fen = raw / 100 + (raw % 100 >= 50 ? 1 : 0);
    // "#.00": no digit before the point below one yuan.
    const QString digits = (fen >= 100 ? QString::number(fen / 100) : QString())
        + QStringLiteral("%1").arg(fen % 100, 2, 10, QLatin1Char('0'));
    const QString units = QString::fromUtf16(money::CapitalUnits).right(digits.size());
    const QString capitals = QString::fromUtf16(money::CapitalDigits);
    QString result = amount.raw() < 0 && fen > 0 ? QStringLiteral("负") : QString();
    for (qsizetype i = 0; i < digits.size(); ++i)
        {
        result += capitals.at(digits.at(i).digitValue());
        result += units.at(i);
    }
    return result;
}

void TXmlRecords::setFormatNodeList(const NodeList &list)
{
    errValue_.clear();
    if (!list || list.length() == 0) {
        fail(QStringLiteral("FormatNodelist"), RecordsError::EmptyFormatList,
             QStringLiteral("属性赋值错误,FormatNodeList为空!"));
        return;
    }
    auto cols = std::make_shared<TFormatCols>();
    cols->Initialize();
    cols->CreateFormatCol(Name(), QStringLiteral("临时Col集"), QString());
    cols->AddColNodeList(list.item(0).childNodes());
    formatCols_ = cols;
    formatNodeList_ = list;
}

// The display name of a code through the column bound to the field: entries
// "field/column" separated by ","; the code itself when nothing matches.
QString TXmlRecords::LookupSelectColName(const QString &code, const QString &fieldName)
{
    errValue_.clear();
    if (!formatNodeList_ || colBindString_.isEmpty())
        return QString();
    for (const QString &entry : colBindString_.split(QLatin1Char(','))) {
        if (entry.section(QLatin1Char('/'), 0, 0) != fieldName)
            continue;
        if (!entry.contains(QLatin1Char('/')))
            throw vb::Error(vb::err::InvalidCall);
        const QString column = entry.section(QLatin1Char('/'), 1, 1);
        const QString name = formatCols_ && formatCols_->SetCol(column) ? formatCols_->GetRowName(code) : QString();
        return name.isEmpty() ? code : name;
    }
    return code;
}

QString TXmlRecords::GetFormatValue(int32_t vFromatType, const QString &vFormatString, const QString &vFieldName)
{
    errValue_.clear();
    if (!current_) {
        fail(QStringLiteral("GetFormatValue"), RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可获取值!"));
        return QString();
    }
    const Node field = fieldAttribute(vFieldName);
    const QString value = field.text();
    if (value.isEmpty() || vFormatString.isEmpty())
        return value;
    using F = QEbFormattype;
    switch (static_cast<F>(vFromatType)) {
    case F::QEBNoFormat:
        return value;
    case F::QEBNumberFormat:
    case F::QEBDateFormat:
        return vb::Format(vb::Variant(value), vFormatString);
    case F::QEBCurrencyFormat:
        if (vFormatString == QLatin1String("BigCurrency"))
            return CapitalAmount(value);
        if (vFormatString == QLatin1String("Direction")) {
            const double d = vb::CDbl(vb::Variant(value));
            return d < 0 ? QStringLiteral("借") : d == 0 ? QStringLiteral("平") : QStringLiteral("贷");
        }
        return vb::Format(vb::Variant(value), vFormatString);
    case F::QEBBooleanFormat: {
        const qsizetype slash = vFormatString.indexOf(QLatin1Char('/'));
        if (slash < 0)
            throw vb::Error(vb::err::InvalidCall);
        return vb::CBool(vb::Variant(value)) ? vFormatString.left(slash) : vFormatString.mid(slash + 1);
    }
    case F::QEBStringFormat:
        return value.left(vFormatString.size());
    case F::QEBSelectColFormat:
        return LookupSelectColName(value, field.baseName());
    default:
        return QString();
    }
}

int32_t TXmlRecords::GetStateValue(const QString &vFieldName, const QString &vLimtString)
{
    const QString proc = QStringLiteral("GetStateValue");
    errValue_.clear();
    // A failure must never read as a value in range.
    if (!current_) {
        fail(proc, RecordsError::NoCurrent, QStringLiteral("没有当前记录,不可获取值!"));
        return QEBOut;
    }
    try {
        const QString value = fieldAttribute(vFieldName).text();
        if (value.isEmpty() || vLimtString.isEmpty() || !vb::IsNumeric(vb::Variant(value)))
            return QEBOut;
        const qsizetype slash = vLimtString.indexOf(QLatin1Char('/'));
        if (slash < 0)
            throw vb::Error(vb::err::InvalidCall);
        const double v = vb::CDbl(vb::Variant(value));
        const double low = vb::CDbl(vb::Variant(vLimtString.left(slash)));
        const double high = vb::CDbl(vb::Variant(vLimtString.mid(slash + 1)));
        if (v < low)
            return QEBLow;
        if (v == low)
            return QEBOnLowline;
        if (v > high)
            return QEBHight;
        if (v == high)
            return QEBOnHightline;
        return QEBBetween;
    } catch (const vb::Error &) {
        failRuntime(proc);
        return QEBOut;
    }
}

}  // namespace lxdom
