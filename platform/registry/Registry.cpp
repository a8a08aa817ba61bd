/*
 * Opens, creates and edits keys of a registry stored as one file per root key, each file holding a
 * tree of nodes. Key::open and Key::create split a backslash path with splitPath, walk the root's
 * tree, and keep the root, the access mode and the names as the found nodes hold them. Every later
 * call uses those names to find the node again. Reads load the root's current tree through
 * detail::loadRoot; writes check the access, start a RootChange for the root, edit its tree and
 * commit it. Subkey and value names come back sorted without case by sortedNames.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryFile.h"

#include <QDir>
#include <QtGlobal>
#include <algorithm>
#include <utility>
#include <vector>

namespace registry {

using detail::Node;
using detail::RootChange;

namespace {

// splitPath applies this limit to each name in the path on its own, so a single name of 256
// characters is refused with InvalidArgument.
constexpr qsizetype kMaxNameLength = 255;

Status invalid(const QString &why)
{
    return {Status::InvalidArgument, why};
}

Status notFound(const QString &what)
{
    return {Status::NotFound, what};
}

// Splits a key path into its names; the empty path is the root key.
Status splitPath(const QString &path, QStringList &names)
{
    names.clear();
    if (path.isEmpty())
        return {};
    // Only one trailing backslash is dropped, so "A\B\" gives A and B. A path of just "\", a
    // doubled backslash or a leading backslash leaves an empty name, which is refused.
    QString p = path;
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    if (p.isEmpty())
        return invalid(QStringLiteral("注册表项路径[%1]中有空的名称。").arg(path));
    names = p.split(QLatin1Char('\\'));
    for (const QString &n : names) {
        if (n.isEmpty())
            return invalid(QStringLiteral("注册表项路径[%1]中有空的名称。").arg(path));
        if (n.size() > kMaxNameLength)
            return invalid(QStringLiteral("注册表项路径[%1]中有超过 255 个字符的名称。").arg(path));
    }
    return {};
}

// Goes down one name at a time and returns null at the first name with no subkey. With no names it
// returns root itself.
const Node *walk(const Node &root, const QStringList &names)
{
    const Node *n = &root;
    for (const QString &name : names) {
        n = n->findSubkey(name);
        if (!n)
            return nullptr;
    }
    return n;
}

// This overload reuses the const walk, so both overloads follow the same lookup.
Node *walk(Node &root, const QStringList &names)
{
    return const_cast<Node *>(walk(std::as_const(root), names));
}

// Sorted without case, twins in case by their own text. Each name is folded
// once, not at each comparison (comparing folded texts orders them as a
// comparison without case does), and its first four folded units go into a
// number, which settles most comparisons without reading the texts.
QStringList sortedNames(const QStringList &names)
{
    // The head packs the four units as 16-bit fields, padding with zero. Folded "ab" gives
    // 0x0061006200000000 and "abc" gives 0x0061006200630000, so the shorter name sorts first on
    // the head alone.
    struct Entry {
        uint64_t head;
        qsizetype index;
    };
    std::vector<QString> folded;
    std::vector<Entry> order;
    folded.reserve(size_t(names.size()));
    order.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        folded.push_back(detail::foldedName(names.at(i)));
        const QString &f = folded.back();
        uint64_t head = 0;
        for (qsizetype k = 0; k < 4; ++k)
            head = head << 16 | (k < f.size() ? f.at(k).unicode() : 0u);
        order.push_back({head, i});
    }
    // Equal heads fall back to the full folded texts. Identical folded texts fall back to the
    // original names, so "A" and "a" always come out in the same order, "A" first by code unit.
    std::sort(order.begin(), order.end(), [&](const Entry &a, const Entry &b) {
        if (a.head != b.head)
            return a.head < b.head;
        const QString &fa = folded[size_t(a.index)], &fb = folded[size_t(b.index)];
        return fa != fb ? fa < fb : names.at(a.index) < names.at(b.index);
    });
    QStringList out;
    out.reserve(names.size());
    for (const Entry &e : order)
        out.append(names.at(e.index));
    return out;
}

// The node of an open key, in its root's tree as the file holds it now.
Status readNode(bool open, uint32_t root, const QStringList &names, const QString &path,
                std::shared_ptr<const Node> &tree, const Node *&n)
{
    if (!open)
        return invalid(QStringLiteral("注册表项没有打开。"));
    // The tree goes back to the caller because n points into it; the caller's shared_ptr keeps
    // those nodes alive while n is used.
    if (Status s = detail::loadRoot(root, tree); !s)
        return s;
    n = walk(*tree, names);
    if (!n)
        return notFound(QStringLiteral("注册表项[%1]已不存在。").arg(path));
    return {};
}

// The node of a key inside a change of its root's file.
Status changedNode(RootChange &change, const QStringList &names, const QString &path, Node *&n)
{
    // A RootChange that failed to start reports its own status. The n found here points into
    // change's tree and is valid only while change lives.
    if (!change.status())
        return change.status();
    n = walk(change.tree(), names);
    if (!n)
        return notFound(QStringLiteral("注册表项[%1]已不存在。").arg(path));
    return {};
}

Status checkWritable(bool open, Access access, const QString &path)
{
    // Checked before any RootChange is made, so a closed or read-only key never touches the file.
    if (!open)
        return invalid(QStringLiteral("注册表项没有打开。"));
    if (access != Access::ReadWrite)
        return {Status::AccessDenied, QStringLiteral("注册表项[%1]是以只读方式打开的，不能修改。").arg(path)};
    return {};
}

const char *const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS", "HKEY_PERFORMANCE_DATA"};

}  // namespace

QString registryFolder()
{
    // An empty variable counts as unset and falls through to the next choice.
    const QString own = qEnvironmentVariable("QEB_REGISTRY_DIR");
    if (!own.isEmpty())
        return own;
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty())
        return config + QStringLiteral("/varnoke/registry");
    return QDir::homePath() + QStringLiteral("/.config/varnoke/registry");
}

QString rootName(uint32_t root)
{
    // Out-of-range roots get an empty name, and rootFileName then gives an empty file name too.
    // Because kRootNames is indexed by root minus ClassesRoot, its five names must follow the
    // order of those constants.
    if (root < ClassesRoot || root > PerformanceData)
        return QString();
    return QString::fromLatin1(kRootNames[root - ClassesRoot]);
}

QString rootFileName(uint32_t root)
{
    const QString name = rootName(root);
    return name.isEmpty() ? QString() : name + QStringLiteral(".json");
}

Status Key::open(uint32_t root, const QString &path, Access access, Key &out)
{
    // out is reset first, so after any failure the caller holds a closed Key.
    out = Key();
    QStringList names;
    if (Status s = splitPath(path, names); !s)
        return s;
    std::shared_ptr<const Node> tree;
    if (Status s = detail::loadRoot(root, tree); !s)
        return s;
    QStringList stored;
    const Node *n = tree.get();
    for (const QString &name : names) {
        n = n->findSubkey(name);
        if (!n)
            return notFound(QStringLiteral("找不到注册表项[%1]。").arg(path));
        // The node's own name is stored rather than the path text, and later walks use it.
        stored.append(n->name);
    }
    out.open_ = true;
    out.root_ = root;
    out.names_ = stored;
    out.access_ = access;
    return {};
}

Status Key::create(uint32_t root, const QString &path, Access access, Key &out, bool *created)
{
    out = Key();
    if (created)
        *created = false;
    QStringList names;
    if (Status s = splitPath(path, names); !s)
        return s;
    // The whole path is built inside one change, with missing levels added parent before child.
    // The file is written only if something was added, so creating a key that already exists
    // writes nothing. created is set only after the commit succeeds.
    RootChange change(root);
    if (!change.status())
        return change.status();
    QStringList stored;
    bool added = false;
    Node *n = &change.tree();
    for (const QString &name : names) {
        Node *child = n->findSubkey(name);
        if (!child) {
            Node fresh;
            fresh.name = name;
            // child points into n's subkeys, and the next name is added beneath it.
            child = &n->addSubkey(std::move(fresh));
            added = true;
        }
        stored.append(child->name);
        n = child;
    }
    if (added) {
        if (Status s = change.commit(); !s)
            return s;
    }
    if (created)
        *created = added;
    out.open_ = true;
    out.root_ = root;
    out.names_ = stored;
    out.access_ = access;
    return {};
}

Status Key::queryValue(const QString &name, Value &out) const
{
    out = Value{};
    std::shared_ptr<const Node> tree;
    const Node *n = nullptr;
    // The root's file is loaded again on each read, so values committed through other Keys are
    // seen.
    if (Status s = readNode(open_, root_, names_, path(), tree, n); !s)
        return s;
    const detail::NamedValue *v = n->findValue(name);
    if (!v)
        return notFound(QStringLiteral("注册表项[%2]中找不到值[%1]。").arg(name, path()));
    out = v->value;
    return {};
}

Status Key::setValue(const QString &name, uint32_t type, const QByteArray &data) const
{
    if (Status s = checkWritable(open_, access_, path()); !s)
        return s;
    RootChange change(root_);
    Node *n = nullptr;
    if (Status s = changedNode(change, names_, path(), n); !s)
        return s;
    if (detail::NamedValue *v = n->findValue(name)) {
        // A new name is appended instead; nothing reaches the file until the commit below.
        v->value = Value{type, data};  // the value keeps its first spelling
    } else {
        n->addValue({name, Value{type, data}});
    }
    return change.commit();
}

Status Key::deleteValue(const QString &name) const
{
    if (Status s = checkWritable(open_, access_, path()); !s)
        return s;
    RootChange change(root_);
    Node *n = nullptr;
    if (Status s = changedNode(change, names_, path(), n); !s)
        return s;
    const detail::NamedValue *v = n->findValue(name);
    if (!v)
        return notFound(QStringLiteral("注册表项[%2]中找不到值[%1]。").arg(name, path()));
    // The value is removed from the change's tree only; a failed commit leaves the file as it was.
    n->removeValue(*v);
    return change.commit();
}

Status Key::deleteSubkey(const QString &subkey) const
{
    if (Status s = checkWritable(open_, access_, path()); !s)
        return s;
    QStringList names;
    if (Status s = splitPath(subkey, names); !s)
        return s;
    if (names.isEmpty())
        return invalid(QStringLiteral("要删除的子项没有名称。"));
    RootChange change(root_);
    Node *n = nullptr;
    if (Status s = changedNode(change, names_, path(), n); !s)
        return s;
    // The subkey may be a path below this key. For "A\B", the walk finds A and B is looked up
    // under it. A target that still has subkeys is refused with HasSubkeys, so only keys without
    // subkeys are removed.
    Node *parent = walk(*n, names.mid(0, names.size() - 1));
    Node *target = parent ? parent->findSubkey(names.last()) : nullptr;
    if (!target)
        return notFound(QStringLiteral("注册表项[%2]中找不到子项[%1]。").arg(subkey, path()));
    if (!target->subkeys().empty())
        return {Status::HasSubkeys, QStringLiteral("注册表项[%1]还有子项，不能删除。").arg(subkey)};
    parent->removeSubkey(*target);
    return change.commit();
}

Status Key::subkeyNames(QStringList &out) const
{
    out.clear();
    std::shared_ptr<const Node> tree;
    const Node *n = nullptr;
    if (Status s = readNode(open_, root_, names_, path(), tree, n); !s)
        return s;
    QStringList names;
    names.reserve(qsizetype(n->subkeys().size()));
    for (const Node &k : n->subkeys())
        names.append(k.name);
    // Names are gathered in stored order and then sorted, so callers never depend on the order the
    // file keeps.
    out = sortedNames(names);
    return {};
}

Status Key::valueNames(QStringList &out) const
{
    out.clear();
    std::shared_ptr<const Node> tree;
    const Node *n = nullptr;
    if (Status s = readNode(open_, root_, names_, path(), tree, n); !s)
        return s;
    QStringList names;
    names.reserve(qsizetype(n->values().size()));
    for (const detail::NamedValue &v : n->values())
        names.append(v.name);
    out = sortedNames(names);
    return {};
}

}  // namespace registry
