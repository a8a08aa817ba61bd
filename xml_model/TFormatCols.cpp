/*
 * Keeps an XML document of format sets ("FormatCol" elements under the root, told apart by Name
 * and ActionString), their "Col" columns and each column's "z:row" rows, with a cursor of the
 * current set, column and row. Lookups go through child indexes keyed by attribute values, and
 * RowIndex goes through a row-place table (RowPlaces) that counts the live rows before a slot.
 * Every change first records with indexState which indexes are current for their parents, then
 * changes the DOM, then hands that record to indexesAfter so each index is extended, trimmed,
 * restamped or dropped. typeInfo exposes the properties and methods by dispatch id, reading
 * arguments by position.
 */
#include "xml_model/TFormatCols.h"
#include "xml_model/XmlFrame.h"
#include "xml_model/XmlSupport.h"
#include "platform/vb/Error.h"
#include <algorithm>

namespace lxdom {

namespace {
using automation::Args;
using msxml::Node;

// Name and action go in as pattern variables rather than being spliced into the pattern text, so
// the texts match as they are.
const QString kFormatSetPattern = QStringLiteral("*[@ Name=$name $and$ @ ActionString =$action]");
const QString kNamePattern = QStringLiteral("*[@ Name=$name]");
const QString kRowTag = QStringLiteral("z:row");

// The methods that have an error handler: any run-time error gives False,
// and what changed before it stays changed.
template <class F>
bool handled(F &&step)
{
    // The step's own early False returns pass through unchanged; only a vb::Error is turned into
    // False, and no other exception type is caught.
    try {
        return step();
    } catch (const vb::Error &) {
        return false;
    }
}

// The text of the attribute at a position (0-based; a missing one raises 91).
QString attributeTextAt(const Node &element, int32_t index) { return element.attributes().item(index).text(); }

// Whether node has two children or more, without counting them all.
bool hasTwoChildren(const Node &node)
{
    // Stops after two children, so a long child list is not walked or counted.
    const Node first = node.firstChild();
    return first && first.nextSibling();
}

// Rows are read by position: the identifier is the second attribute, the
// name the third (after the prefix declaration).
constexpr int32_t kIdPosition = 1;
// These positions hold because AddRow sets "xmlns:z" first, then "I", then "N".
constexpr int32_t kNamePosition = 2;

// RowIndex by the walk over the column's rows (what "z:row" selects from
// it), where no table serves: it stops at the first row of the pair.
int32_t walkedRowIndex(const Node &col, const QString &id, const QString &name)
{
    int32_t position = 0;
    // Counts only "z:row" elements, so text, comments and other elements between rows do not shift
    // a row's position.
    for (Node row = col.firstChild(); row; row = row.nextSibling()) {
        if (row.nodeType() != msxml::NodeType::Element || row.nodeName() != kRowTag)
            continue;
        // The position is 1-based: the first row gives 1, and 0 is left to mean "not found".
        ++position;
        // The id is compared first, so a row lacking a name raises only when its id equals the one
        // sought; a row lacking an id always raises once reached.
        if (attributeTextAt(row, kIdPosition) == id && attributeTextAt(row, kNamePosition) == name)
            return position;
    }
    return 0;
}
}  // namespace

const automation::TypeInfo &TFormatCols::typeInfo() const
{
    using T = TFormatCols;
    // Built once on first use and shared by every instance, since the table depends only on the
    // type.
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<T> b(QStringLiteral("TFormatCols"));
        b.property(
             QStringLiteral("Dom"), kDom, [](T &f) { return f.Dom().toVariant(); },
             [](T &f, const vb::Variant &v) { f.setDom(documentArg(v)); })
            .property(QStringLiteral("Http"), kHttp, &T::Http, &T::setHttp)
            .property(QStringLiteral("Name"), kName, &T::Name, &T::setName)
            .property(QStringLiteral("Caption"), kCaption, &T::Caption, &T::setCaption)
            .property(QStringLiteral("ActionString"), kActionString, &T::ActionString, &T::setActionString)
            .property(
                QStringLiteral("Body"), kBody, [](T &f) { return f.Body().toVariant(); },
                [](T &f, const vb::Variant &v) { f.setBody(nodeListArg(v)); })
            .property(QStringLiteral("ColName"), kColName, &T::ColName)
            .property(QStringLiteral("ColCaption"), kColCaption, &T::ColCaption)
            .property(QStringLiteral("RowCount"), kRowCount, &T::RowCount)
            .property(QStringLiteral("ColCount"), kColCount, &T::ColCount)
            .property(QStringLiteral("ColNodeList"), kColNodeList, [](T &f) { return f.ColNodeList().toVariant(); })
            .property(QStringLiteral("RowNode"), kRowNode, [](T &f) { return f.RowNode().toVariant(); })
            .property(QStringLiteral("RowIndex"), kRowIndex, &T::RowIndex)
            .property(QStringLiteral("RowID"), kRowID, &T::RowID)
            .property(QStringLiteral("RowName"), kRowName, &T::RowName)
            .method(QStringLiteral("Initialize"), kInitialize, [](T &f, Args &) { return vb::Variant(f.Initialize()); })
            .method(QStringLiteral("CreateFormatCol"), kCreateFormatCol,
                    [](T &f, Args &a) {
                        // Arguments are read by position, so callers must pass name, caption and
                        // action string in that order.
                        return vb::Variant(f.CreateFormatCol(textAt(a, 0), textAt(a, 1), textAt(a, 2)));
                    })
            .method(QStringLiteral("AddCol"), kAddCol,
                    [](T &f, Args &a) { return vb::Variant(f.AddCol(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("AddRow"), kAddRow,
                    [](T &f, Args &a) { return vb::Variant(f.AddRow(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("GetRowName"), kGetRowName,
                    [](T &f, Args &a) { return vb::Variant(f.GetRowName(textAt(a, 0))); })
            .method(QStringLiteral("GetRowID"), kGetRowID,
                    [](T &f, Args &a) { return vb::Variant(f.GetRowID(textAt(a, 0))); })
            .method(QStringLiteral("DelCol"), kDelCol, [](T &f, Args &a) { return vb::Variant(f.DelCol(textAt(a, 0))); })
            .method(QStringLiteral("DelRow"), kDelRow,
                    [](T &f, Args &a) { return vb::Variant(f.DelRow(textAt(a, 0), longAt(a, 1))); })
            .method(QStringLiteral("SetRow"), kSetRow,
                    [](T &f, Args &a) { return vb::Variant(f.SetRow(textAt(a, 0), longAt(a, 1))); })
            .method(QStringLiteral("GetCol"), kGetCol, [](T &f, Args &a) { return f.GetCol(textAt(a, 0)).toVariant(); })
            .method(QStringLiteral("AddColNodeList"), kAddColNodeList,
                    [](T &f, Args &a) { return vb::Variant(f.AddColNodeList(nodeListArg(argAt(a, 0)))); })
            .method(QStringLiteral("SetFormatCol"), kSetFormatCol,
                    [](T &f, Args &a) { return vb::Variant(f.SetFormatCol(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("DelFormatCol"), kDelFormatCol,
                    [](T &f, Args &a) { return vb::Variant(f.DelFormatCol(textAt(a, 0), textAt(a, 1))); })
            .method(QStringLiteral("SetCol"), kSetCol, [](T &f, Args &a) { return vb::Variant(f.SetCol(textAt(a, 0))); });
        return b.build();
    }();
    return info;
}

std::vector<TFormatCols::IndexState> TFormatCols::indexState() const
{
    std::vector<IndexState> state;
    // Each index is paired with the node it is keyed under: the sets under the root, the columns
    // under the current set, the rows under the current column.
    for (const auto &[index, parent] : {std::pair{&sets_, root_}, {&setsByName_, root_}, {&cols_, set_},
                                        {&rowsById_, col_}, {&rowsByName_, col_}, {&rowsByI_, col_},
                                        {&rowsByN_, col_}})
        state.push_back({index, parent, index->current(parent)});
    // places_ has no ChildIndex pointer, so a null index marks its entry for indexesAfter.
    state.push_back({nullptr, col_, places_.current(col_)});
    return state;
}

void TFormatCols::indexesAfter(const std::vector<IndexState> &was, Change change, const Node &parent,
                               const Node &child)
{
    // An index whose parent was not the one changed, or a change of None, is only restamped if it
    // was current, or dropped if not.
    const auto after = [&](auto &index, const IndexState &s) {
        if (change == Change::None || s.parent != parent)
            index.keep(s.current, s.parent);
        else if (change == Change::Appended)
            index.add(s.current, parent, child);
        else
            index.remove(s.current, parent, child);
    };
    for (const IndexState &s : was) {
        // The entries must come from indexState taken before the DOM changed; otherwise "current"
        // would be judged against the already changed document.
        if (s.index)
            after(*s.index, s);
        else
            after(places_, s);
    }
}

void TFormatCols::adopt(const msxml::Document &doc)
{
    // indexState is used only to reach every ChildIndex; the current flags it computes are
    // ignored.
    for (const IndexState &s : indexState())
        if (s.index)
            s.index->clear();
    places_.clear();
    dom_ = doc;
    // With no document the root and every cursor node are empty, and the methods guarded by dom_
    // or set_ return False.
    root_ = dom_ ? dom_.documentElement() : Node();
    set_ = Node();
    col_ = Node();
    row_ = Node();
}

void TFormatCols::setDom(const msxml::Document &doc) { adopt(doc); }

QString TFormatCols::Name() const { return set_ ? attributeText(set_, QStringLiteral("Name")) : QString(); }
QString TFormatCols::Caption() const { return set_ ? attributeText(set_, QStringLiteral("Caption")) : QString(); }
QString TFormatCols::ActionString() const
{
    return set_ ? attributeText(set_, QStringLiteral("ActionString")) : QString();
}

void TFormatCols::setSetAttribute(const QString &name, const QString &v)
{
    // Without a current set the setter does nothing and raises nothing.
    if (!set_)
        return;
    // The set's own names change, not those of anything below it.
    std::vector<IndexState> was = indexState();
    // Marking the root's indexes as not current makes indexesAfter drop them, because the set's
    // Name or ActionString is one of their keys; the indexes below the set are only restamped.
    for (IndexState &s : was)
        if (s.parent == root_)
            s.current = false;
    // getNamedItem returns an existing attribute; a set lacking the named attribute leaves nothing
    // to set the text on.
    set_.attributes().getNamedItem(name).setText(v);
    // With only the recorded state passed, nothing is treated as added or removed.
    indexesAfter(was);
}
void TFormatCols::setName(const QString &v) { setSetAttribute(QStringLiteral("Name"), v); }
void TFormatCols::setCaption(const QString &v) { setSetAttribute(QStringLiteral("Caption"), v); }
void TFormatCols::setActionString(const QString &v) { setSetAttribute(QStringLiteral("ActionString"), v); }

void TFormatCols::setBody(const msxml::NodeList &v)
{
    // Nodes are appended as they are (moved, not copied), and no index is updated here.
    if (!root_)
        return;
    // The nodes present now: moving them out of a live child list shortens it.
    for (const Node &node : v.toVector())
        root_.appendChild(node);
}

msxml::NodeList TFormatCols::Body() const { return root_ ? root_.childNodes() : msxml::NodeList(); }

QString TFormatCols::ColName() const { return col_ ? attributeText(col_, QStringLiteral("Name")) : QString(); }
QString TFormatCols::ColCaption() const { return col_ ? attributeText(col_, QStringLiteral("Caption")) : QString(); }
// Counts every child node of the column, not only "z:row" elements, so it can differ from the
// largest RowIndex.
int32_t TFormatCols::RowCount() const { return col_ ? col_.childNodes().length() : 0; }
int32_t TFormatCols::ColCount() const { return set_ ? set_.childNodes().length() : 0; }
msxml::NodeList TFormatCols::ColNodeList() const { return set_ ? set_.childNodes() : msxml::NodeList(); }
QString TFormatCols::RowID() const { return row_ ? attributeTextAt(row_, kIdPosition) : QString(); }
// Both row accessors raise through attributeTextAt when the current row lacks that attribute.
QString TFormatCols::RowName() const { return row_ ? attributeTextAt(row_, kNamePosition) : QString(); }

int32_t TFormatCols::RowIndex() const
{
    if (!row_)
        return 0;
    // Both attributes are read first, so a current row lacking either raises before any lookup.
    const QString id = attributeTextAt(row_, kIdPosition);
    const QString name = attributeTextAt(row_, kNamePosition);
    if (!col_)
        return walkedRowIndex(col_, id, name);
    // The table answers with the same position walkedRowIndex would give, including its raise at
    // an unreadable row before the match.
    return places_.place(col_, id, name);
}

bool TFormatCols::Initialize()
{
    return handled([&] {
        msxml::Document doc = msxml::Document::create();
        // The new document is adopted even when loading fails, so the cursor and indexes are reset
        // in either case.
        const bool loaded = doc.loadXML(XmlPrologue(QStringLiteral("FormatColbody")));
        adopt(doc);
        return loaded;
    });
}

bool TFormatCols::CreateFormatCol(const QString &vName, const QString &vCaption, const QString &vActionString)
{
    return handled([&] {
        if (!dom_)
            return false;
        // This runs before anything is created, so a vb::Error raised here leaves the document and
        // cursor unchanged.
        checkHostTexts({vName, vCaption, vActionString});
        const std::vector<IndexState> was = indexState();
        Node set = dom_.createElement(QStringLiteral("FormatCol"));
        // Uses root_ unchecked: a document without a root element gets past the dom_ test and
        // raises here, giving False.
        root_.appendChild(set);
        set_ = set;
        col_ = Node();
        row_ = Node();
        // The attributes are set before indexesAfter, so the index entry added for the set is
        // keyed by its real names.
        set.setAttribute(QStringLiteral("Name"), vName);
        set.setAttribute(QStringLiteral("Caption"), vCaption);
        set.setAttribute(QStringLiteral("ActionString"), vActionString);
        indexesAfter(was, Change::Appended, root_, set);
        return true;
    });
}

bool TFormatCols::AddCol(const QString &vColName, const QString &vColCaption)
{
    return handled([&] {
        if (!set_)
            return false;
        checkHostTexts({vColName, vColCaption});
        // Recorded before the append, when col_ still points at the previous column, so that
        // column's row indexes are judged against the parent they were built for.
        const std::vector<IndexState> was = indexState();
        const Node set = set_;
        Node col = dom_.createElement(QStringLiteral("Col"));
        set_.appendChild(col);
        col_ = col;
        row_ = Node();
        col.setAttribute(QStringLiteral("Name"), vColName);
        col.setAttribute(QStringLiteral("Caption"), vColCaption);
        // Only the indexes whose parent is the set take the new column; the row indexes, keyed
        // under the old column, are restamped or dropped.
        indexesAfter(was, Change::Appended, set, col);
        return true;
    });
}

bool TFormatCols::AddRow(const QString &vRowID, const QString &vRowName)
{
    return handled([&] {
        if (!col_)
            return false;
        checkHostTexts({vRowID, vRowName});
        // A column moved by hand may be the root itself or a set: its index
        // takes the row like any other.
        const std::vector<IndexState> was = indexState();
        Node row = dom_.createElement(kRowTag);
        col_.appendChild(row);
        row_ = row;
        // An empty "xmlns:z" is written first so that "I" and "N" land at the second and third
        // positions that RowID, RowName and RowIndex read.
        row.setAttribute(QStringLiteral("xmlns:z"), QString());
        row.setAttribute(QStringLiteral("I"), vRowID);
        row.setAttribute(QStringLiteral("N"), vRowName);
        // The row is appended last among col_'s children, which is where RowPlaces::add puts its
        // slot.
        indexesAfter(was, Change::Appended, col_, row);
        return true;
    });
}

QString TFormatCols::rowLookup(ChildIndex &rows, const QString &value, const QString &wanted) const
{
    // Each step is skipped when it fails: no column, no row, no attribute
    // all give the empty text.
    try {
        if (!col_)
            return QString();
        // A row that is not found or lacks the wanted attribute gives the empty text through the
        // catch below.
        return attributeText(rows.find(col_, {value}), wanted);
    } catch (const vb::Error &) {
        return QString();
    }
}

// GetRowName looks rows up by their "I" value with rowsByI_, while SetRow and DelRow use
// rowsById_; the two indexes are separate.
QString TFormatCols::GetRowName(const QString &vRowID) const { return rowLookup(rowsByI_, vRowID, QStringLiteral("N")); }

QString TFormatCols::GetRowID(const QString &vRowName) const { return rowLookup(rowsByN_, vRowName, QStringLiteral("I")); }

msxml::NodeList TFormatCols::GetCol(const QString &vFormName) const
{
    if (!dom_)
        return msxml::NodeList();
    // Without a root the pattern raises what it always raised.
    const Node set = root_ ? setsByName_.find(root_, {vFormName})
                           : root_.selectSingleNode(kNamePattern, {{QStringLiteral("name"), vFormName}});
    // Returns only the "Col" children of the first set whose Name matches; ActionString plays no
    // part here.
    return set ? set.selectNodes(QStringLiteral("Col")) : msxml::NodeList();
}

bool TFormatCols::AddColNodeList(const msxml::NodeList &vNodeList)
{
    return handled([&] {
        // An empty list gives False and leaves the cursor where it was.
        if (!set_ || vNodeList.length() == 0)
            return false;
        for (const Node &node : vNodeList.toVector()) {
            // State is taken for each node, because each append changes what the set's indexes
            // hold.
            const std::vector<IndexState> was = indexState();
            // Deep copies are appended, so the passed nodes stay where they are.
            const Node copy = set_.appendChild(node.cloneNode(true));
            indexesAfter(was, Change::Appended, set_, copy);
        }
        // The cursor goes to the last child of the set, which is the last copy, and then to that
        // copy's last child, whatever kind of node they are.
        col_ = set_.lastChild();
        row_ = col_ ? col_.lastChild() : Node();
        return true;
    });
}

Node TFormatCols::findSet(const QString &name, const QString &actionString) const
{
    // The first set with both names wins; duplicates after it are reached only through the
    // cursor's siblings.
    if (root_)
        return sets_.find(root_, {name, actionString});
    return root_.selectSingleNode(kFormatSetPattern, {{QStringLiteral("name"), name}, {QStringLiteral("action"), actionString}});
}

bool TFormatCols::SetFormatCol(const QString &vName, const QString &vActionString)
{
    return handled([&] {
        if (!dom_)
            return false;
        set_ = findSet(vName, vActionString);
        // The first child is taken by position, not by tag, so a non-"Col" node there becomes the
        // current column.
        col_ = set_ ? set_.firstChild() : Node();
        row_ = col_ ? col_.firstChild() : Node();
        // On a miss set_ is left empty, so the previous cursor is lost, not kept.
        return bool(set_);
    });
}

bool TFormatCols::SetCol(const QString &vColName)
{
    return handled([&] {
        if (!set_)
            return false;
        // On a miss the current column is cleared while the set stays current.
        col_ = cols_.find(set_, {vColName});
        row_ = col_ ? col_.firstChild() : Node();
        return bool(col_);
    });
}

Node TFormatCols::findRow(const QString &value, int32_t type) const
{
    if (!col_)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    // vRowID selects rowsById_; any other type value selects rowsByName_, and callers check the
    // type first.
    return (type == vRowID ? rowsById_ : rowsByName_).find(col_, {value});
}

bool TFormatCols::SetRow(const QString &vString, int32_t vStringType)
{
    return handled([&] {
        // A type other than the two constants gives False without touching the cursor.
        if (!col_ || (vStringType != vRowID && vStringType != vRowName))
            return false;
        // On a miss the current row is cleared.
        row_ = findRow(vString, vStringType);
        return bool(row_);
    });
}

bool TFormatCols::DelFormatCol(const QString &vName, const QString &vActionString)
{
    return handled([&] {
        if (!dom_)
            return false;
        const Node found = findSet(vName, vActionString);
        if (!found)
            return false;
        // Sets are told apart by their names here; with no current set the
        // comparison fails and nothing is removed.
        if (attributeText(set_, QStringLiteral("Name")) == attributeText(found, QStringLiteral("Name"))
            && attributeText(set_, QStringLiteral("ActionString")) == attributeText(found, QStringLiteral("ActionString"))) {
            // The cursor moves before the removal, since set_ may be the very node removed.
            if (Node next = set_.nextSibling())
                set_ = next;
            else
                set_ = hasTwoChildren(root_) ? root_.firstChild() : Node();
            col_ = set_ ? set_.firstChild() : Node();
            row_ = col_ ? col_.firstChild() : Node();
        }
        // Taken after the cursor moved and before the removal, so the column and row indexes are
        // judged against the parents the cursor now holds.
        const std::vector<IndexState> was = indexState();
        root_.removeChild(found);
        indexesAfter(was, Change::Removed, root_, found);
        return true;
    });
}

bool TFormatCols::DelCol(const QString &vColName)
{
    return handled([&] {
        if (!set_)
            return false;
        const Node found = cols_.find(set_, {vColName});
        if (!found)
            return false;
        // Columns are matched by Name alone; a different column sharing the name also moves the
        // cursor.
        if (attributeText(col_, QStringLiteral("Name")) == attributeText(found, QStringLiteral("Name"))) {
            if (Node next = col_.nextSibling())
                col_ = next;
            else
                col_ = hasTwoChildren(set_) ? firstChildNamed(set_, QStringLiteral("Col")) : Node();
            row_ = col_ ? firstChildNamed(col_, kRowTag) : Node();
        }
        const std::vector<IndexState> was = indexState();
        const Node set = set_;
        set_.removeChild(found);
        indexesAfter(was, Change::Removed, set, found);
        return true;
    });
}

bool TFormatCols::DelRow(const QString &vString, int32_t vStringType)
{
    return handled([&] {
        if (!col_ || (vStringType != vRowID && vStringType != vRowName))
            return false;
        const Node found = findRow(vString, vStringType);
        if (!found)
            return false;
        // Rows are matched by the id in the second attribute only, even when the row was found by
        // name.
        if (attributeTextAt(row_, kIdPosition) == attributeTextAt(found, kIdPosition)) {
            if (Node next = row_.nextSibling())
                row_ = next;
            else
                row_ = hasTwoChildren(col_) ? col_.firstChild() : Node();
        }
        const std::vector<IndexState> was = indexState();
        col_.removeChild(found);
        // The removed row's slot is emptied in RowPlaces when that table was current.
        indexesAfter(was, Change::Removed, col_, found);
        return true;
    });
}

// --- rows by place ---

namespace {
// How RowIndex's walk reads a child: not a row, a row without an identifier
// (the second attribute), one with an identifier and no name (the third),
// or a row of both.
enum class RowRead { Other, NoId, NoName, Pair };

// Mirrors walkedRowIndex: the name is read only when the id exists, so each row falls into exactly
// one of the four cases.
RowRead readRow(const Node &child, QString &id, QString &name)
{
    if (child.nodeType() != msxml::NodeType::Element || child.nodeName() != kRowTag)
        return RowRead::Other;
    const msxml::NamedNodeMap attributes = child.attributes();
    const Node first = attributes.item(kIdPosition);
    if (!first)
        return RowRead::NoId;
    id = first.text();
    const Node second = attributes.item(kNamePosition);
    if (!second)
        return RowRead::NoName;
    name = second.text();
    return RowRead::Pair;
}

// Ending each part with a NUL keeps pairs apart, so id "ab" with name "c" does not meet id "a"
// with name "bc", and the "id + NUL" keys of rows without a name never equal a pair key.
QString pairKey(const QString &id, const QString &name) { return id + QChar(0) + name + QChar(0); }
}  // namespace

// Slots are handed out in call order, so insert must see rows in document order: build walks the
// children in order, and add takes only appended rows.
void TFormatCols::RowPlaces::insert(const Node &child)
{
    QString id, name;
    const RowRead read = readRow(child, id, name);
    if (read == RowRead::Other)
        return;
    // The slot is 0-based and its Fenwick entry is slot + 1; counts_[0] is a placeholder that is
    // never summed.
    const size_t slot = rows_.size();
    rows_.push_back(child);
    slotOf_[child.identity()] = slot;
    // Entry j of the tree covers the rows (j - lowbit(j), j]: this one and
    // the entries that cover the rest.
    if (counts_.empty())
        counts_.push_back(0);
    const size_t j = rows_.size();
    int32_t sum = 1;
    // For j = 4, lowbit 4, stop is 0, so k runs 3 then 2: counts_[3] covers row 3 and counts_[2]
    // rows 1 and 2, and the new entry counts 4 live rows.
    for (size_t k = j - 1, stop = j - (j & (~j + 1)); k > stop; k -= k & (~k + 1))
        sum += counts_[k];
    counts_.push_back(sum);
    ++live_;
    switch (read) {
    case RowRead::NoId:
        withoutId_.at.push_back(slot);
        break;
    case RowRead::NoName:
        // Rows with an id and no name are filed by that id, since the walk raises at them only
        // when their id equals the one sought.
        byIdOnly_[id + QChar(0)].at.push_back(slot);
        break;
    case RowRead::Pair:
        byPair_[pairKey(id, name)].at.push_back(slot);
        break;
    case RowRead::Other:
        break;
    }
}

// Removed rows stay in the lists as empty slots; head is moved past them for good, so later calls
// do not rescan them.
size_t TFormatCols::RowPlaces::firstStaying(Slots *s)
{
    if (!s)
        return kNone;
    while (s->head < s->at.size() && !rows_[s->at[s->head]])
        ++s->head;
    return s->head < s->at.size() ? s->at[s->head] : kNone;
}

namespace {
// What the rows by place read of a document: its structure and the first
// three attributes of its elements (a row's identifier and name stand
// second and third), as one number that moves whenever either does.
uint64_t rowPlacesChanges(const msxml::Document &document)
{
    // The two counters are summed, so any structural change or change to a leading attribute
    // anywhere in the document makes the table stale.
    return document.structureChanges() + document.leadingAttributeChanges();
}
}  // namespace

void TFormatCols::RowPlaces::stamp(const Node &parent)
{
    parent_ = parent;
    document_ = parent.ownerDocument();
    // A parent that is the document itself has no owner document, so the document is taken from
    // the parent.
    if (!document_)
        document_ = msxml::Document::fromVariant(parent.toVariant());
    changes_ = rowPlacesChanges(document_);
}

void TFormatCols::RowPlaces::build(const Node &parent)
{
    dropTable();
    for (Node child = parent.firstChild(); child; child = child.nextSibling())
        insert(child);
    built_ = true;
    stamp(parent);
}

void TFormatCols::RowPlaces::compact()
{
    std::vector<Node> held;
    // Live rows keep their relative order, so after reinsertion every prefix count, and so every
    // position, is unchanged.
    held.reserve(live_);
    for (Node &row : rows_)
        if (row)
            held.push_back(std::move(row));
    dropTable();
    for (const Node &row : held)
        insert(row);
    // compact does not stamp; remove stamps after calling it.
    built_ = true;
}

bool TFormatCols::RowPlaces::current(const Node &parent) const
{
    // A table never stamped, or stamped for another parent, counts as stale even if the document
    // did not change.
    return parent_ && parent == parent_ && rowPlacesChanges(document_) == changes_;
}

int32_t TFormatCols::RowPlaces::place(const Node &parent, const QString &id, const QString &name)
{
    // A stale table is dropped and restamped for this parent before any lookup.
    if (!current(parent)) {
        clear();
        stamp(parent);
    }
    if (!built_) {
        // Until scans_ says to build, each call walks the rows instead of building the table.
        if (!scans_.buildNow())
            return walkedRowIndex(parent, id, name);
        build(parent);
    }
    const auto slotsOf = [](QHash<QString, Slots> &table, const QString &key) {
        const auto it = table.find(key);
        return it == table.end() ? nullptr : &it.value();
    };
    const size_t match = firstStaying(slotsOf(byPair_, pairKey(id, name)));
    // kNone is the largest value, so std::min picks whichever unreadable row comes first, and none
    // when both are missing.
    const size_t unreadable = std::min(firstStaying(&withoutId_), firstStaying(slotsOf(byIdOnly_, id + QChar(0))));
    // The walk stops at the first row it cannot read before the match.
    if (unreadable < match)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    if (match == kNone)
        return 0;
    int32_t before = 0;
    // With match = 2 the sum runs over j = 3 (row 3) and j = 2 (rows 1 and 2), giving 3 when no
    // earlier row was removed.
    for (size_t j = match + 1; j > 0; j -= j & (~j + 1))
        before += counts_[j];
    return before;
}

void TFormatCols::RowPlaces::keep(bool wasCurrent, const Node &parent)
{
    if (wasCurrent)
        stamp(parent);
    else
        clear();
}

void TFormatCols::RowPlaces::add(bool wasCurrent, const Node &parent, const Node &child)
{
    if (!wasCurrent) {
        clear();
        return;
    }
    // A table not yet built just restamps; it reads the new row whenever it is built.
    if (built_)
        insert(child);
    stamp(parent);
}

void TFormatCols::RowPlaces::remove(bool wasCurrent, const Node &parent, const Node &child)
{
    if (!wasCurrent) {
        clear();
        return;
    }
    // A removed child that was never a row has no slot, and only the stamp moves.
    if (const auto it = slotOf_.find(child.identity()); it != slotOf_.end()) {
        const size_t slot = it->second;
        slotOf_.erase(it);
        rows_[slot] = Node();
        // Each Fenwick entry that covers the slot loses one, so every later position drops by one.
        for (size_t j = slot + 1; j < counts_.size(); j += j & (~j + 1))
            --counts_[j];
        --live_;
        // Closed up once as many have left as stay, so the table stays
        // within twice the rows it holds and each removal pays a share.
        if (rows_.size() - live_ > std::max<size_t>(live_, 64))
            compact();
    }
    stamp(parent);
}

void TFormatCols::RowPlaces::dropTable()
{
    rows_.clear();
    counts_.clear();
    live_ = 0;
    slotOf_.clear();
    byPair_.clear();
    byIdOnly_.clear();
    // The slot lists are rebuilt with the table, so their heads start again at 0.
    withoutId_ = Slots();
    built_ = false;
}

void TFormatCols::RowPlaces::clear()
{
    dropTable();
    // Unlike dropTable, clear also resets scans_ and the stamp, so the next place call starts as
    // on a fresh parent.
    scans_.reset();
    parent_ = Node();
    document_ = msxml::Document();
    changes_ = 0;
}

}  // namespace lxdom
