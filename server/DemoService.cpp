/*
 * Answers the SOAP operations from demo content held in memory, as QVariant trees whose keys name
 * the fields of the reply. call picks a branch by operation name, and the branch passes content
 * structs to small builders that nest into each other, such as treenode with link, bullet and
 * owner. An error travels in the optional fault argument next to an invalid result; a plain
 * refusal is an ordinary value such as false. The content is only read after construction, while
 * favorites, visits, mails, sessions and the last fault change as calls come in. For a logon,
 * logonCheck must come first, then the password verification, then logonResult.
 */
#include "DemoService.h"

#include "DemoPassword.h"
#include "HtmlText.h"

#include <QSet>

namespace {

// Limit for dir, department and treepage. An entry at depth 64 is still written, but with an empty
// child list, so the recursion ends even if the child ids of nodes formed a loop.
constexpr int MAX_DEPTH = 64;
// Stands in the stored link status for the base URL, which is known only when a call arrives; link
// puts it in.
const QString BASE_PLACEHOLDER = QStringLiteral("@BASE@");

// For errors in what the caller sent, such as an unknown id; recordFault stores this kind with
// code 400.
SoapFault clientFault(const QString &message)
{
    return SoapFault { SoapFault::Code::Client, message };
}

// Having children makes a node a page whatever its type; the two named types count even without
// children. So getPages leaves out only childless nodes of other types.
bool isPage(const DemoContent::Node &n)
{
    return !n.children.isEmpty() || n.type == QLatin1String("mainpage") || n.type == QLatin1String("process");
}

// Follows one label per level. For the path "a", "b" it finds "a" at index 0, goes into its
// children with index 1, and returns the match there because 1 + 1 equals the path size. The path
// must not be empty, since path.at(index) is read without a check. The result points into the
// content.
const DemoContent::Directory *findDirectory(
    const QList<DemoContent::Directory> &dirs, const QStringList &path, int index)
{
    // By reference, because the address of d is returned and must outlive the loop.
    for (const auto &d : dirs) {
        // The first directory with the right label decides: if the rest of the path is not below
        // it, a later sibling with the same label is not tried.
        if (d.label == path.at(index))
            return index + 1 == path.size() ? &d : findDirectory(d.children, path, index + 1);
    }
    return nullptr;
}

// Turns a directory and all below it into nested maps; label and children are passed apart so that
// the top level, which is a bare list, can be wrapped too.
QVariantMap dir(const QString &label, const QList<DemoContent::Directory> &children, int depth)
{
    QVariantList list;
    if (depth < MAX_DEPTH) {
        for (const auto &c : children)
            list.append(dir(c.label, c.children, depth + 1));
    }
    return { { QStringLiteral("dir"), list }, { QStringLiteral("label"), label } };
}

} // namespace

// The body reads m_content and not the parameter, which has been moved from by then.
DemoService::DemoService(DemoContent content, qint64 sessionIdleMs)
    : m_content(std::move(content))
    , m_sessions(sessionIdleMs)
{
    // Favorites get a working copy per user, so adding and deleting leaves the content as loaded
    // and lasts as long as this object.
    for (const auto &u : std::as_const(m_content.users))
        m_favorites.insert(u.id, u.favorites);
    // The plain text for search is made once here instead of in every search. Nodes and bullets
    // share the map, so their ids must differ: an insert with a used id would replace the earlier
    // text.
    for (const auto &n : std::as_const(m_content.nodes)) {
        m_plain.insert(n.id, { HtmlText::plain(n.label), HtmlText::plain(n.info) });
        for (const auto &b : n.bullets)
            m_plain.insert(b.id, { HtmlText::plain(b.label), HtmlText::plain(b.info) });
    }
}

// The user behind a session, or nullptr for an empty id, a session that yields user 0, or a user
// the content does not have. The pointer goes into m_content and is not owned by the caller.
const DemoContent::User *DemoService::sessionUser(const QString &sessionId)
{
    if (sessionId.isEmpty())
        return nullptr;
    const int id = m_sessions.touch(sessionId);
    const auto it = m_content.users.constFind(id);
    return id == 0 || it == m_content.users.cend() ? nullptr : &it.value();
}

// Keeps the latest fault only, for getLastFault. call does not do this itself when it sets a
// fault, so its caller has to.
void DemoService::recordFault(const QString &operation, const SoapFault &fault)
{
    m_lastFault = LastFault { fault.message, fault.code == SoapFault::Code::Client ? 400 : 500,
        fault.code == SoapFault::Code::Client ? QStringLiteral("Client") : QStringLiteral("Server"), operation };
}

// An unknown id is no error: the id is kept and the email stays empty.
QVariantMap DemoService::owner(int id) const
{
    const auto it = m_content.users.constFind(id);
    return { { QStringLiteral("owner"), id },
        { QStringLiteral("email"), it == m_content.users.cend() ? QString() : it->email } };
}

QVariantMap DemoService::link(const DemoContent::Link &l, const QString &baseUrl) const
{
    QString status = l.status;
    // Works on the copy, so the stored status keeps its placeholder and the next call can use
    // another base URL.
    status.replace(BASE_PLACEHOLDER, baseUrl);
    QString label = l.label;
    // A link without a label of its own takes that of the file with the same id; if there is no
    // such file, it stays empty.
    if (label.isEmpty() && m_content.files.contains(l.id))
        label = m_content.files.value(l.id).label;
    return {
        { QStringLiteral("label"), label },
        { QStringLiteral("id"), l.id },
        { QStringLiteral("type"), l.type },
        { QStringLiteral("action"), l.action },
        { QStringLiteral("status"), status },
        { QStringLiteral("adopted"), l.adopted },
        { QStringLiteral("deflink"), l.deflink },
    };
}

// A bullet has one link or none, and none is a null value rather than an empty map. A node, by
// contrast, has a list of links.
QVariantMap DemoService::bullet(const DemoContent::Bullet &b, const QString &baseUrl) const
{
    return {
        { QStringLiteral("label"), b.label },
        { QStringLiteral("owner"), owner(b.owner) },
        { QStringLiteral("info"), b.info },
        { QStringLiteral("link"), b.link ? QVariant(link(*b.link, baseUrl)) : QVariant() },
        { QStringLiteral("id"), b.id },
        { QStringLiteral("style"), b.style },
        { QStringLiteral("deftext"), b.deftext },
        { QStringLiteral("definfo"), b.definfo },
        { QStringLiteral("searchable"), b.searchable },
        { QStringLiteral("writeable"), b.writeable },
    };
}

// childLevels counts down and bounds the recursion. With 2, the children are built with 1 and the
// grandchildren with 0, which still carry their links and bullets but an empty node list. Child
// ids that match no node are skipped.
QVariantMap DemoService::treenode(const DemoContent::Node &n, int childLevels, const QString &baseUrl) const
{
    QVariantList links;
    for (const auto &l : n.links)
        links.append(link(l, baseUrl));
    QVariantList bullets;
    for (const auto &b : n.bullets)
        bullets.append(bullet(b, baseUrl));
    QVariantList children;
    if (childLevels > 0) {
        for (int id : n.children) {
            if (const auto *child = m_content.node(id))
                children.append(treenode(*child, childLevels - 1, baseUrl));
        }
    }
    return {
        { QStringLiteral("label"), n.label },
        { QStringLiteral("owner"), owner(n.owner) },
        { QStringLiteral("info"), n.info },
        { QStringLiteral("link"), links },
        { QStringLiteral("node"), children },
        { QStringLiteral("bullet"), bullets },
        { QStringLiteral("id"), n.id },
        { QStringLiteral("style"), n.style },
        { QStringLiteral("type"), n.type },
        { QStringLiteral("childheightratio"), n.childheightratio },
        { QStringLiteral("childwidthratio"), n.childwidthratio },
        { QStringLiteral("heightratio"), n.heightratio },
        { QStringLiteral("widthratio"), n.widthratio },
        { QStringLiteral("deftext"), n.deftext },
        { QStringLiteral("definfo"), n.definfo },
        { QStringLiteral("searchable"), n.searchable },
        { QStringLiteral("writeable"), n.writeable },
    };
}

// Shared by getUser and the logon answer. The password hash is not among the fields.
QVariantMap DemoService::user(const DemoContent::User &u) const
{
    QVariantList groups;
    for (int g : u.groups)
        groups.append(g);
    return {
        { QStringLiteral("username"), u.username },
        { QStringLiteral("firstName"), u.firstName },
        { QStringLiteral("lastName"), u.lastName },
        { QStringLiteral("initials"), u.initials },
        { QStringLiteral("email"), u.email },
        { QStringLiteral("group"), groups },
        { QStringLiteral("ID"), u.id },
        { QStringLiteral("departmentID"), u.departmentID },
        { QStringLiteral("accessNode"), u.accessNode },
        { QStringLiteral("startNode"), u.startNode },
        { QStringLiteral("editor"), u.editor },
        { QStringLiteral("admin"), u.admin },
        { QStringLiteral("links"), u.links },
        { QStringLiteral("language"), u.language },
    };
}

// Describes a node or a bullet as a search hit or favorite; ids are tried as nodes first. An id
// that is neither gives an invalid QVariant, which callers can test for. The path stops one level
// above the element: at the parent for a node, at the holding node for a bullet.
QVariant DemoService::searchElement(int id) const
{
    if (const auto *n = m_content.node(id)) {
        // The top node has no parent in the content, so its path is empty and its position 0.
        const auto *parent = m_content.node(n->parent);
        const QStringList path = parent ? m_content.pathLabels(parent->id) : QStringList();
        return QVariantMap {
            { QStringLiteral("label"), n->label },
            { QStringLiteral("info"), n->info },
            { QStringLiteral("id"), n->id },
            { QStringLiteral("path"), path.join(u'|') },
            { QStringLiteral("pos"), parent ? int(parent->children.indexOf(n->id)) : 0 },
            { QStringLiteral("parent"), n->parent },
            { QStringLiteral("parentPage"), n->parent },
        };
    }
    const auto owner = m_content.bulletOwners.constFind(id);
    if (owner == m_content.bulletOwners.cend())
        return {};
    const auto *column = m_content.node(owner.value());
    if (!column)
        return {};
    // Counted by index because the position of the bullet is part of the answer. Here parent is
    // the node that holds the bullet and parentPage the node above that, whereas for a node both
    // are the same.
    for (int i = 0; i < column->bullets.size(); ++i) {
        const auto &b = column->bullets.at(i);
        if (b.id != id)
            continue;
        return QVariantMap {
            { QStringLiteral("label"), b.label },
            { QStringLiteral("info"), b.info },
            { QStringLiteral("id"), b.id },
            { QStringLiteral("path"), m_content.pathLabels(column->id).join(u'|') },
            { QStringLiteral("pos"), i },
            { QStringLiteral("parent"), column->id },
            { QStringLiteral("parentPage"), column->parent },
        };
    }
    return {};
}

QVariantMap DemoService::settings(const DemoContent::User &u) const
{
    // A profile name without an entry gives a default profile, not an error.
    const auto s = m_content.settingsProfiles.value(u.settings);
    QVariantList allowed;
    for (const auto &t : s.allowedtype)
        allowed.append(t);
    QVariantList languages;
    for (const auto &l : m_content.languages)
        languages.append(QVariantMap { { QStringLiteral("id"), l.id }, { QStringLiteral("name"), l.name },
            { QStringLiteral("uiLanguage"), l.uiLanguage } });
    QVariantList maps;
    for (const auto &m : s.browsermap)
        maps.append(QVariantMap { { QStringLiteral("folder"), m.first }, { QStringLiteral("replace"), m.second } });
    // Favorites are stored as bare ids and looked up afresh each time; ids that match no element
    // are left out of the answer but stay in the list.
    QVariantList favorites;
    for (int id : m_favorites.value(u.id)) {
        const QVariant e = searchElement(id);
        if (e.isValid())
            favorites.append(e);
    }
    return {
        { QStringLiteral("allowedtype"), allowed },
        { QStringLiteral("language"), languages },
        { QStringLiteral("browsermap"), maps },
        { QStringLiteral("favorite"), favorites },
        { QStringLiteral("registerVisits"), s.registerVisits },
        { QStringLiteral("statistics"), s.statistics },
        { QStringLiteral("showFavorites"), s.showFavorites },
        { QStringLiteral("hidepath"), s.hidepath },
        { QStringLiteral("sitemapenabled"), s.sitemapenabled },
        { QStringLiteral("defaultLanguage"), s.defaultLanguage },
        { QStringLiteral("navmenu"), s.navmenu },
        { QStringLiteral("servermail"), s.servermail },
    };
}

// Members are found by going through all users and groups for each department, as the department
// itself does not list them.
QVariantMap DemoService::department(const DemoContent::Department &d, int depth) const
{
    QVariantList deps;
    if (depth < MAX_DEPTH) {
        for (const auto &c : d.children)
            deps.append(department(c, depth + 1));
    }
    QVariantList users;
    QStringList mails;
    QStringList names;
    for (const auto &u : m_content.users) {
        if (u.departmentID != d.id)
            continue;
        users.append(QVariantMap { { QStringLiteral("un"), u.username }, { QStringLiteral("fn"), u.firstName },
            { QStringLiteral("ln"), u.lastName }, { QStringLiteral("id"), u.id }, { QStringLiteral("e"), u.editor },
            { QStringLiteral("a"), u.admin } });
        // Mails and names are filled in the same pass, so the same position in both means the same
        // user; an empty email still takes its place between the commas.
        mails.append(u.email);
        // Both names go in with one arg call, so a "%2" inside a first name is not replaced.
        // Trimming removes the blank left over when one of them is empty.
        names.append(QStringLiteral("%1 %2").arg(u.firstName, u.lastName).trimmed());
    }
    QVariantList groups;
    for (const auto &g : m_content.groups) {
        if (g.departmentID == d.id)
            groups.append(QVariantMap { { QStringLiteral("id"), g.id } });
    }
    // clang-format off
    return {
        {QStringLiteral("dep"), deps},       {QStringLiteral("user"), users},
        {QStringLiteral("group"), groups},   {QStringLiteral("id"), d.id},
        {QStringLiteral("an"), d.an},        {QStringLiteral("lang"), d.lang},
        {QStringLiteral("name"), d.name},    {QStringLiteral("domain"), d.domain},
        {QStringLiteral("mails"), mails.join(u',')}, {QStringLiteral("names"), names.join(u',')},
    };
    // clang-format on
}

QVariantMap DemoService::treepage(const DemoContent::Node &n, int depth) const
{
    QVariantList pages;
    if (depth < MAX_DEPTH) {
        for (int id : n.children) {
            const auto *child = m_content.node(id);
            // Nothing further down is lost by skipping a child here, because a node that is not a
            // page has no children.
            if (child && isPage(*child))
                pages.append(treepage(*child, depth + 1));
        }
    }
    return { { QStringLiteral("lbl"), n.label }, { QStringLiteral("p"), pages }, { QStringLiteral("id"), n.id },
        { QStringLiteral("main"), n.type == QLatin1String("mainpage") } };
}

QVariantMap DemoService::permissions(const DemoContent::Node &n) const
{
    QVariantList perms;
    for (const auto &p : n.permissions)
        perms.append(QVariantMap { { QStringLiteral("id"), p.id }, { QStringLiteral("isGroup"), p.isGroup },
            { QStringLiteral("writeable"), p.writeable } });
    return { { QStringLiteral("perm"), perms }, { QStringLiteral("readall"), n.readall },
        { QStringLiteral("writeall"), n.writeall }, { QStringLiteral("level"), n.level } };
}

// Finds the node that decides for an element: the node itself, or the one holding the bullet.
// *bullet is cleared first and set only when the id is a bullet of that node, so the caller can
// tell the two cases apart. Null means the id is unknown.
const DemoContent::Node *DemoService::elementNode(int id, const DemoContent::Bullet **bullet) const
{
    *bullet = nullptr;
    if (const auto *n = m_content.node(id))
        return n;
    const auto owner = m_content.bulletOwners.constFind(id);
    if (owner == m_content.bulletOwners.cend())
        return nullptr;
    const auto *n = m_content.node(owner.value());
    if (n) {
        for (const auto &b : n->bullets) {
            if (b.id == id)
                *bullet = &b;
        }
    }
    return n;
}

// An unknown user gets id 0 and the hash of a fixed word, so there is a stored hash to verify
// against in both cases. That hash is made once, on the first call.
DemoService::LogonCheck DemoService::logonCheck(const QString &domain, const QString &username) const
{
    static const QString dummy = DemoPassword::hash(QStringLiteral("dummy"));
    const auto *u = m_content.findUser(domain, username);
    return u ? LogonCheck { u->id, u->passwordHash } : LogonCheck { 0, dummy };
}

QVariant DemoService::logonResult(const LogonCheck &check, bool passwordMatches, Call &call)
{
    const auto u = m_content.users.constFind(check.userId);
    // The test for id 0 is needed besides the password: the fixed word would match its own hash. A
    // refused logon is a normal answer with session "0" and empty maps, not a fault.
    if (!passwordMatches || check.userId == 0 || u == m_content.users.cend()) {
        return QVariantMap { { QStringLiteral("sessionId"), QStringLiteral("0") },
            { QStringLiteral("userData"), QVariantMap() }, { QStringLiteral("settings"), QVariantMap() } };
    }
    // Also handed back in the call, so the caller learns of the new session without reading the
    // result; a refusal leaves the field as it was.
    call.newSessionId = m_sessions.open(u->id);
    return QVariantMap { { QStringLiteral("sessionId"), call.newSessionId }, { QStringLiteral("userData"), user(*u) },
        { QStringLiteral("settings"), settings(*u) } };
}

// One page with what is needed to draw it: the node with its levels below, the styles in use and
// the way to it from the top.
QVariant DemoService::tree(int nodeId, bool recursive, const QString &baseUrl, std::optional<SoapFault> *fault)
{
    const auto *n = m_content.node(nodeId);
    if (!n) {
        *fault = clientFault(QStringLiteral("Unknown node %1").arg(nodeId));
        return {};
    }
    // A set, so a style shared by several elements is sent once. Ids without an entry in the
    // content are ignored.
    QSet<int> used;
    auto use = [&](int style) {
        if (m_content.styles.contains(style))
            used.insert(style);
    };
    use(n->style);
    for (const auto &b : n->bullets)
        use(b.style);
    for (int id : n->children) {
        if (const auto *child = m_content.node(id)) {
            use(child->style);
            for (const auto &b : child->bullets)
                use(b.style);
        }
    }
    QVariantList styles;
    // Going through the content's styles and not the set gives the order of the content.
    for (const auto &s : m_content.styles) {
        if (!used.contains(s.id))
            continue;
        styles.append(QVariantMap { { QStringLiteral("id"), s.id }, { QStringLiteral("lineColor"), s.lineColor },
            { QStringLiteral("bgColor"), s.bgColor }, { QStringLiteral("depth"), s.depth },
            { QStringLiteral("dropShadow"), s.dropShadow }, { QStringLiteral("shape"), s.shape } });
    }
    QStringList ids;
    for (int id : m_content.pathIds(nodeId))
        ids.append(QString::number(id));
    return QVariantMap { { QStringLiteral("style"), styles },
        // The page's children, and with "recursive" theirs too, so that a tile or a
        // headline knows whether it leads further down.
        { QStringLiteral("node"), treenode(*n, recursive ? 2 : 1, baseUrl) },
        { QStringLiteral("path"), m_content.pathLabels(nodeId).join(u'|') },
        { QStringLiteral("pathids"), ids.join(u'|') } };
}

// Looks for the text in labels, infos or both and returns hits in tree order. A blank text gives
// an empty list, not everything.
QVariant DemoService::search(const QString &text, const QString &type, int maxResults) const
{
    const QString needle = text.trimmed();
    QVariantList hits;
    if (needle.isEmpty())
        return hits;
    // "info" searches only infos, "both" searches both, and any other type, an empty one included,
    // only labels.
    const bool inLabel = type != QLatin1String("info");
    const bool inInfo = type == QLatin1String("info") || type == QLatin1String("both");
    // Compares without regard to case against the plain text made in the constructor, while the
    // hits carry the stored label and info.
    auto matches = [&](int id) {
        const PlainText text = m_plain.value(id);
        return (inLabel && text.label.contains(needle, Qt::CaseInsensitive))
            || (inInfo && text.info.contains(needle, Qt::CaseInsensitive));
    };
    // Zero or a negative maximum means no limit.
    auto full = [&] { return maxResults > 0 && hits.size() >= maxResults; };
    // Depth first from the top, each node followed by its bullets.
    QList<int> stack { m_content.rootId };
    // Keeps a node that is listed under two parents from being reported twice, and ends the walk
    // if the child ids form a loop.
    QSet<int> seen;
    while (!stack.isEmpty() && !full()) {
        const int id = stack.takeLast();
        const auto *n = m_content.node(id);
        if (!n || seen.contains(id))
            continue;
        seen.insert(id);
        // A node without a parent is not a hit itself, but its bullets and children are still
        // looked at. The same holds for a node that is not searchable.
        if (n->parent != 0 && n->searchable && matches(n->id))
            hits.append(searchElement(n->id));
        for (const auto &b : n->bullets) {
            // The limit is checked again for each bullet: with a maximum of 3 and two hits so far,
            // a matching node makes three and its bullets add nothing.
            if (!full() && b.searchable && matches(b.id))
                hits.append(searchElement(b.id));
        }
        // Pushed in reverse because the stack gives back the last one first: children 5, 6, 7 go
        // on as 7, 6, 5, so 5 and all below it come before 6.
        for (auto it = n->children.crbegin(); it != n->children.crend(); ++it)
            stack.append(*it);
    }
    return hits;
}

// Runs one operation. When *fault is set the result is invalid and must not be used; false or an
// empty list is a proper answer. The call is changed only by a logon that succeeds.
QVariant DemoService::call(Call &c, std::optional<SoapFault> *fault)
{
    const auto &a = c.arguments;
    // A missing argument reads as an empty string or 0, and so does text that is no number for
    // num, so the branches need no check of the argument count.
    auto str = [&](int i) { return i < a.size() ? a.at(i).toString() : QString(); };
    auto num = [&](int i) { return i < a.size() ? a.at(i).toInt() : 0; };
    const QString &op = c.operation;

    if (op == QLatin1String("logon")) {
        const LogonCheck check = logonCheck(str(0), str(1));
        // Verifies the password on the spot, so this branch takes as long as the hash check does.
        return logonResult(check, DemoPassword::verify(str(2), check.storedHash), c);
    }
    if (op == QLatin1String("logoff"))
        return m_sessions.close(str(0));
    if (op == QLatin1String("getTree")) {
        int id = num(0);
        // Id 0 asks for the start node of the logged-on user. Without a session it stays 0, and
        // tree answers with a fault unless the content has a node 0.
        if (id == 0) {
            if (const auto *u = sessionUser(c.sessionId))
                id = u->startNode;
        }
        // Compared as text, since both "true" and "1" are valid forms of an XML boolean. Anything
        // else, "TRUE" included, means not recursive.
        const QString recursive = a.size() > 1 ? a.at(1).toString().trimmed() : QString();
        return tree(id, recursive == QLatin1String("true") || recursive == QLatin1String("1"), c.baseUrl, fault);
    }
    if (op == QLatin1String("searchNodes"))
        return search(str(0), str(1), num(2));
    if (op == QLatin1String("addFavorite") || op == QLatin1String("deleteFavorite")) {
        const auto *u = sessionUser(c.sessionId);
        if (!u) {
            *fault = clientFault(QStringLiteral("Not logged on"));
            return {};
        }
        // A reference, so the changes below reach the stored list; a user without an entry gets an
        // empty one.
        auto &favorites = m_favorites[u->id];
        const int id = num(0);
        // Does not ask whether the element exists, so a favorite whose id matches nothing can
        // still be removed. The answer is false if it was not in the list.
        if (op == QLatin1String("deleteFavorite"))
            return favorites.removeAll(id) > 0;
        // Accepts nodes and bullets alike; an unknown id is answered with false, not with a fault.
        if (!m_content.node(id) && !m_content.bulletOwners.contains(id))
            return false;
        // Adding a favorite twice is answered with true but keeps a single entry in its old place.
        if (!favorites.contains(id))
            favorites.append(id);
        return true;
    }
    if (op == QLatin1String("getUser")) {
        const auto it = m_content.users.constFind(num(0));
        if (it == m_content.users.cend()) {
            *fault = clientFault(QStringLiteral("Unknown user %1").arg(num(0)));
            return {};
        }
        return user(it.value());
    }
    if (op == QLatin1String("getPages")) {
        const auto *root = m_content.node(m_content.rootId);
        // Content without a top node gives an empty map.
        return root ? QVariant(treepage(*root, 0)) : QVariant(QVariantMap());
    }
    if (op == QLatin1String("getResourceStatus")) {
        const auto *n = m_content.node(num(0));
        if (!n) {
            *fault = clientFault(QStringLiteral("Unknown node %1").arg(num(0)));
            return {};
        }
        // A copy, so the bullets' links can be appended without changing the node. Links of child
        // nodes are not included.
        QList<DemoContent::Link> all = n->links;
        for (const auto &b : n->bullets) {
            if (b.link)
                all.append(*b.link);
        }
        QVariantList result;
        for (const auto &l : all) {
            QVariantMap m = link(l, c.baseUrl);
            // For these two types the status is replaced by whether the content has a file with
            // the link's id; other links keep their stored status.
            if (l.type == QLatin1String("file") || l.type == QLatin1String("linkfile"))
                m.insert(QStringLiteral("status"),
                    m_content.files.contains(l.id) ? QStringLiteral("ok") : QStringLiteral("missing"));
            result.append(m);
        }
        return result;
    }
    // There is a single counter per node, so all five count fields carry the same number. Nodes
    // without a visit do not appear.
    if (op == QLatin1String("retrieveStats")) {
        QVariantList hits;
        for (auto it = m_visits.cbegin(); it != m_visits.cend(); ++it) {
            const int count = it.value();
            hits.append(QVariantMap { { QStringLiteral("id"), it.key() },
                { QStringLiteral("pid"), m_content.nodes.value(it.key()).parent }, { QStringLiteral("th"), count },
                { QStringLiteral("yh"), count }, { QStringLiteral("mh"), count }, { QStringLiteral("wh"), count },
                { QStringLiteral("dh"), count } });
        }
        return hits;
    }
    if (op == QLatin1String("registerVisit")) {
        // Only nodes are counted, not bullets, so retrieveStats can look up a parent for each id
        // it lists.
        if (!m_content.node(num(0)))
            return false;
        ++m_visits[num(0)];
        return true;
    }
    if (op == QLatin1String("getDepartmentTree")) {
        // The first department is taken as the top of the tree.
        return m_content.departments.isEmpty() ? QVariant(QVariantMap())
                                               : QVariant(department(m_content.departments.first(), 0));
    }
    if (op == QLatin1String("getGroupMembers")) {
        // Checked first, so an empty list always means a known group without members.
        if (!m_content.groups.contains(num(0))) {
            *fault = clientFault(QStringLiteral("Unknown group %1").arg(num(0)));
            return {};
        }
        QVariantList members;
        for (const auto &u : m_content.users) {
            if (u.groups.contains(num(0)))
                members.append(u.id);
        }
        return members;
    }
    // Both accept a node or a bullet. Permissions belong to nodes, so a bullet gets those of the
    // node that holds it, while inspectElement takes label and style from the bullet itself.
    if (op == QLatin1String("getElementPermissions") || op == QLatin1String("inspectElement")) {
        const DemoContent::Bullet *b = nullptr;
        const auto *n = elementNode(num(0), &b);
        if (!n) {
            *fault = clientFault(QStringLiteral("Unknown element %1").arg(num(0)));
            return {};
        }
        if (op == QLatin1String("getElementPermissions"))
            return permissions(*n);
        QVariantList groups;
        for (const auto &p : n->permissions) {
            // Permissions of single users are left out here.
            if (p.isGroup)
                groups.append(p.id);
        }
        return QVariantMap { { QStringLiteral("label"), b ? b->label : n->label }, { QStringLiteral("group"), groups },
            { QStringLiteral("type"), b ? QStringLiteral("bullet") : n->type },
            { QStringLiteral("style"), b ? b->style : n->style } };
    }
    if (op == QLatin1String("getDirectories") || op == QLatin1String("getFileList")) {
        const QString root = str(0).trimmed();
        // Empty parts are dropped, so "/a//b/" and "a/b" are the same path. An empty path means
        // the top and must not reach findDirectory, which reads its first part.
        const QStringList path = root.split(u'/', Qt::SkipEmptyParts);
        const DemoContent::Directory *d = path.isEmpty() ? nullptr : findDirectory(m_content.directories, path, 0);
        if (!path.isEmpty() && !d) {
            *fault = clientFault(QStringLiteral("Unknown directory %1").arg(root));
            return {};
        }
        // The top level has no directory of its own, so it is wrapped in one with an empty label.
        if (op == QLatin1String("getDirectories"))
            return d ? dir(d->label, d->children, 0) : dir(QString(), m_content.directories, 0);
        // Sorted by id, so the order of the labels does not depend on how the container keeps its
        // keys.
        QList<int> ids = m_content.files.keys();
        std::sort(ids.begin(), ids.end());
        QVariantList labels;
        for (int id : ids) {
            const auto &f = m_content.files[id];
            // Split in the same way as the argument, so extra slashes do not matter. Only files
            // directly in the directory match; those in its subdirectories do not.
            if (f.directory.split(u'/', Qt::SkipEmptyParts) == path)
                labels.append(f.label);
        }
        return labels;
    }
    if (op == QLatin1String("sendMail")) {
        // The mail is only recorded, with the time in UTC, and this happens even when the answer
        // is false because the first argument has no "@".
        m_mails.append({ str(0), str(1), str(2), str(3), QDateTime::currentDateTimeUtc() });
        return str(0).contains(u'@');
    }
    if (op == QLatin1String("getLastFault")) {
        // An empty or missing list accepts any fault. Otherwise the code must be in it as text:
        // after a fault with code 500, a list holding only "400" gets the answer with the empty
        // detail. Reading does not clear the fault, so it can be asked for again.
        const QStringList codes = a.value(0).toStringList();
        if (!m_lastFault || (!codes.isEmpty() && !codes.contains(QString::number(m_lastFault->code))))
            return QVariantMap { { QStringLiteral("detail"), QVariant() } };
        return QVariantMap { { QStringLiteral("message"), m_lastFault->message },
            { QStringLiteral("code"), m_lastFault->code },
            { QStringLiteral("detail"),
                QVariantMap { { QStringLiteral("module"), QStringLiteral("FrontEnd") },
                    { QStringLiteral("severity"), QStringLiteral("error") },
                    { QStringLiteral("type"), m_lastFault->type }, { QStringLiteral("action"), m_lastFault->operation },
                    { QStringLiteral("id"), 0 }, { QStringLiteral("table"), QString() } } } };
    }
    *fault = clientFault(QStringLiteral("Unknown operation %1").arg(op));
    // Goes with the fault set just before, for a name that matched no branch.
    return {};
}
