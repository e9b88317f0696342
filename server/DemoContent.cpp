#include "DemoContent.h"

#include "DemoPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// The outermost level counts as 0 and the test is depth > MAX_DEPTH, so 65 levels pass and the
// 66th fails. This bounds the recursion for departments, directories and nodes.
constexpr int MAX_DEPTH = 64;
constexpr qint64 MAX_CONTENT_BYTES = 64 * 1024 * 1024;
constexpr qint64 MAX_FILE_BYTES = 16 * 1024 * 1024;

class Parser
{
public:
    Parser(const QByteArray &data, const QString &baseDir)
        : m_xml(data)
        , m_baseDir(baseDir)
    { }

    bool run(DemoContent &content, QString *error);

private:
    // Keeps only the first message, with the line where the reader stood, since later failures
    // tend to follow from it. It always returns false, so a bool method can return it directly.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
        return false;
    }

    QString attr(const char *name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    bool boolAttr(const char *name, bool *out)
    {
        if (!has(name))
            return true;
        const QString v = attr(name);
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            *out = true;
        else if (v == QLatin1String("false") || v == QLatin1String("0"))
            *out = false;
        else
            return fail(QStringLiteral("%1=\"%2\" is not true or false").arg(QLatin1String(name), v));
        return true;
    }

    // A value starting with # is read as hexadecimal, so #ff and 255 give the same number. toInt
    // refuses what doesn't fit a signed 32-bit int, which makes #7fffffff the largest hexadecimal
    // value. On failure *out keeps its old value.
    bool intAttr(const char *name, int *out, bool required = false)
    {
        if (!has(name))
            return required ? fail(QStringLiteral("<%1> needs the attribute %2").arg(m_xml.name(), QLatin1String(name)))
                            : true;
        const QString v = attr(name).trimmed();
        bool ok = false;
        const int n = v.startsWith(u'#') ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("%1=\"%2\" is not a 32-bit integer").arg(QLatin1String(name), v));
        *out = n;
        return true;
    }

    bool doubleAttr(const char *name, double *out)
    {
        if (!has(name))
            return true;
        bool ok = false;
        const double d = attr(name).toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("%1=\"%2\" is not a number").arg(QLatin1String(name), attr(name)));
        *out = d;
        return true;
    }

    // Splits at any run of white space and commas: "1, 2 3" gives 1, 2 and 3. An absent or empty
    // attribute adds nothing and still succeeds.
    bool intList(const char *name, QList<int> *out)
    {
        const auto parts = attr(name).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        for (const auto &p : parts) {
            bool ok = false;
            const int n = p.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("%1: \"%2\" is not an integer").arg(QLatin1String(name), p));
            out->append(n);
        }
        return true;
    }

    // Text of an element that has no child elements (CDATA allowed).
    bool text(QString *out)
    {
        *out = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // readElementText() has already moved to the end tag, so callers must not skip the element
        // again.
        return !m_xml.hasError() || fail(m_xml.errorString());
    }

    bool unexpected() { return fail(QStringLiteral("unexpected element <%1>").arg(m_xml.name())); }

    bool parseStyle(DemoContent &c);
    bool parseSettings(DemoContent &c);
    bool parseUser(DemoContent &c);
    bool parseDepartment(DemoContent::Department &dep, int depth);
    bool parseDirectory(DemoContent::Directory &dir, int depth);
    bool parseFile(DemoContent &c);
    bool parseLink(DemoContent::Link &link);
    bool parseBullet(DemoContent &c, DemoContent::Bullet &bullet, int nodeId);
    bool parseNode(DemoContent &c, int parent, int depth);

    QXmlStreamReader m_xml;
    QString m_baseDir;
    QString m_error;
};

bool Parser::parseStyle(DemoContent &c)
{
    DemoContent::Style s;
    if (!intAttr("id", &s.id, true) || !intAttr("lineColor", &s.lineColor) || !intAttr("bgColor", &s.bgColor)
        || !boolAttr("depth", &s.depth) || !boolAttr("dropShadow", &s.dropShadow))
        return false;
    if (has("shape"))
        s.shape = attr("shape");
    if (c.styles.contains(s.id))
        return fail(QStringLiteral("style %1 is defined twice").arg(s.id));
    c.styles.insert(s.id, s);
    // Moves to the style's end tag. Without this, the caller's next readNextStartElement() would
    // meet that end tag, return false and end the loop after the first style.
    m_xml.skipCurrentElement();
    return true;
}

bool Parser::parseSettings(DemoContent &c)
{
    DemoContent::Settings s;
    const QString name = has("name") ? attr("name") : QStringLiteral("default");
    if (!boolAttr("registerVisits", &s.registerVisits) || !boolAttr("statistics", &s.statistics)
        || !boolAttr("showFavorites", &s.showFavorites) || !boolAttr("hidepath", &s.hidepath)
        || !boolAttr("sitemapenabled", &s.sitemapenabled) || !intAttr("defaultLanguage", &s.defaultLanguage)
        || !boolAttr("navmenu", &s.navmenu) || !boolAttr("servermail", &s.servermail))
        return false;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("allowedtype")) {
            QString t;
            if (!text(&t))
                return false;
            s.allowedtype.append(t.trimmed());
        } else if (m_xml.name() == QLatin1String("browsermap")) {
            s.browsermap.append({ attr("folder"), attr("replace") });
            m_xml.skipCurrentElement();
        } else {
            return unexpected();
        }
    }
    if (c.settingsProfiles.contains(name))
        return fail(QStringLiteral("settings \"%1\" are defined twice").arg(name));
    c.settingsProfiles.insert(name, s);
    return true;
}

// Reads one account. References to groups, nodes and settings are only stored here, as they may be
// defined further down the file; validate() looks them up later.
bool Parser::parseUser(DemoContent &c)
{
    DemoContent::User u;
    if (!intAttr("id", &u.id, true) || !intList("groups", &u.groups) || !intAttr("department", &u.departmentID)
        || !intAttr("accessNode", &u.accessNode) || !intAttr("startNode", &u.startNode)
        || !boolAttr("editor", &u.editor) || !boolAttr("admin", &u.admin) || !boolAttr("links", &u.links))
        return false;
    u.username = attr("username");
    u.domain = attr("domain");
    u.firstName = attr("firstName");
    u.lastName = attr("lastName");
    u.initials = attr("initials");
    u.email = attr("email");
    u.language = attr("language");
    u.settings = has("settings") ? attr("settings") : QStringLiteral("default");
    u.passwordHash = attr("password");
    if (u.id == 0)
        return fail(QStringLiteral("0 is not a user identifier"));
    if (u.username.isEmpty())
        return fail(QStringLiteral("user %1 has no username").arg(u.id));
    // The attribute holds a hash, not the password itself. The message names the user but not the
    // refused text, so a password typed in by mistake isn't echoed.
    if (!DemoPassword::isValidHash(u.passwordHash))
        return fail(QStringLiteral("user %1: password must be a hash made with "
                                   "skarnel-demo-server --hash-password")
                        .arg(u.username));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("favorite"))
            return unexpected();
        int node = 0;
        if (!intAttr("node", &node, true))
            return false;
        u.favorites.append(node);
        m_xml.skipCurrentElement();
    }
    if (c.users.contains(u.id))
        return fail(QStringLiteral("user %1 is defined twice").arg(u.id));
    c.users.insert(u.id, u);
    return true;
}

bool Parser::parseDepartment(DemoContent::Department &dep, int depth)
{
    if (depth > MAX_DEPTH)
        return fail(QStringLiteral("departments nested too deeply"));
    if (!intAttr("id", &dep.id, true) || !intAttr("an", &dep.an))
        return false;
    dep.name = attr("name");
    dep.domain = attr("domain");
    dep.lang = attr("lang");
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("department"))
            return unexpected();
        DemoContent::Department child;
        if (!parseDepartment(child, depth + 1))
            return false;
        dep.children.append(child);
    }
    return true;
}

bool Parser::parseDirectory(DemoContent::Directory &dir, int depth)
{
    if (depth > MAX_DEPTH)
        return fail(QStringLiteral("directories nested too deeply"));
    dir.label = attr("label");
    // validate() splits a file's directory at "/" and compares each part with a label, so a label
    // containing a slash could never be matched.
    if (dir.label.isEmpty() || dir.label.contains(u'/'))
        return fail(QStringLiteral("a directory needs a label without \"/\""));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("dir"))
            return unexpected();
        DemoContent::Directory child;
        if (!parseDirectory(child, depth + 1))
            return false;
        dir.children.append(child);
    }
    return true;
}

bool Parser::parseFile(DemoContent &c)
{
    DemoContent::File f;
    if (!intAttr("id", &f.id, true))
        return false;
    f.label = attr("label");
    f.contentType = attr("contentType").toUtf8();
    f.directory = attr("directory");
    const QString src = attr("src");
    if (f.label.isEmpty() || src.isEmpty() || f.contentType.isEmpty())
        return fail(QStringLiteral("file %1 needs label, src and contentType").arg(f.id));
    if (c.files.contains(f.id))
        return fail(QStringLiteral("file %1 is defined twice").arg(f.id));
    // Read once at start-up: requests never reach the file system.
    QFile file(QDir(m_baseDir).filePath(src));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("file %1: cannot read %2: %3").arg(f.id).arg(src, file.errorString()));
    if (file.size() > MAX_FILE_BYTES)
        return fail(QStringLiteral("file %1: %2 is too large").arg(f.id).arg(src));
    f.data = file.readAll();
    c.files.insert(f.id, f);
    m_xml.skipCurrentElement();
    return true;
}

bool Parser::parseLink(DemoContent::Link &link)
{
    if (!intAttr("id", &link.id) || !boolAttr("adopted", &link.adopted) || !boolAttr("deflink", &link.deflink))
        return false;
    link.type = attr("type");
    link.action = attr("action");
    link.status = attr("status");
    if (has("href"))
        link.status = attr("href");
    // Tests for presence, not for content: action="" stays empty. Without the attribute the type
    // decides, so a linkfile link gets download and a link without a type gets open.
    if (!has("action")) {
        if (link.type == QLatin1String("file") || link.type == QLatin1String("linkfile"))
            link.action = QStringLiteral("download");
        else
            link.action = QStringLiteral("open");
    }
    // Comes last because reading the text moves past the start tag, and the attributes above would
    // be gone.
    return text(&link.label);
}

// Reads one bullet of the node nodeId. The caller stores the bullet inside that node; bulletOwners
// records which node holds the id. Bullets and nodes share one range of identifiers, so both
// tables are searched before the id is taken.
bool Parser::parseBullet(DemoContent &c, DemoContent::Bullet &b, int nodeId)
{
    if (!intAttr("id", &b.id, true) || !intAttr("style", &b.style) || !intAttr("owner", &b.owner)
        || !boolAttr("deftext", &b.deftext) || !boolAttr("definfo", &b.definfo)
        || !boolAttr("searchable", &b.searchable) || !boolAttr("writeable", &b.writeable))
        return false;
    while (m_xml.readNextStartElement()) {
        const auto name = m_xml.name();
        if (name == QLatin1String("label")) {
            if (!text(&b.label))
                return false;
        } else if (name == QLatin1String("info")) {
            if (!text(&b.info))
                return false;
        } else if (name == QLatin1String("link")) {
            if (b.link)
                return fail(QStringLiteral("bullet %1 has more than one link").arg(b.id));
            DemoContent::Link link;
            if (!parseLink(link))
                return false;
            b.link = link;
        } else {
            return unexpected();
        }
    }
    if (c.bulletOwners.contains(b.id) || c.nodes.contains(b.id))
        return fail(QStringLiteral("identifier %1 is used twice").arg(b.id));
    c.bulletOwners.insert(b.id, nodeId);
    return true;
}

bool Parser::parseNode(DemoContent &c, int parent, int depth)
{
    if (depth > MAX_DEPTH)
        return fail(QStringLiteral("nodes nested too deeply"));
    DemoContent::Node n;
    n.parent = parent;
    if (!intAttr("id", &n.id, true) || !intAttr("style", &n.style) || !intAttr("owner", &n.owner)
        || !doubleAttr("childheightratio", &n.childheightratio) || !doubleAttr("childwidthratio", &n.childwidthratio)
        || !doubleAttr("heightratio", &n.heightratio) || !doubleAttr("widthratio", &n.widthratio)
        || !boolAttr("deftext", &n.deftext) || !boolAttr("definfo", &n.definfo)
        || !boolAttr("searchable", &n.searchable) || !boolAttr("writeable", &n.writeable)
        || !boolAttr("readall", &n.readall) || !boolAttr("writeall", &n.writeall) || !doubleAttr("level", &n.level))
        return false;
    // 0 stands for "no parent" in the top node and ends the upward walk in pathIds(), so no node
    // may use it.
    if (n.id == 0)
        return fail(QStringLiteral("0 is not a node identifier"));
    n.type = attr("type");
    if (c.nodes.contains(n.id) || c.bulletOwners.contains(n.id))
        return fail(QStringLiteral("identifier %1 is used twice").arg(n.id));
    c.nodes.insert(n.id, n); // placeholder so children see the identifier taken
    while (m_xml.readNextStartElement()) {
        const auto name = m_xml.name();
        if (name == QLatin1String("label")) {
            if (!text(&n.label))
                return false;
        } else if (name == QLatin1String("info")) {
            if (!text(&n.info))
                return false;
        } else if (name == QLatin1String("link")) {
            DemoContent::Link link;
            if (!parseLink(link))
                return false;
            n.links.append(link);
        } else if (name == QLatin1String("bullet")) {
            DemoContent::Bullet b;
            if (!parseBullet(c, b, n.id))
                return false;
            n.bullets.append(b);
        } else if (name == QLatin1String("permission")) {
            DemoContent::Permission p;
            // group wins if both attributes are there; without group, user is required. An entry
            // thus stands for one group or one user.
            if (has("group")) {
                p.isGroup = true;
                if (!intAttr("group", &p.id))
                    return false;
            } else if (!intAttr("user", &p.id, true)) {
                return false;
            }
            if (!boolAttr("writeable", &p.writeable))
                return false;
            n.permissions.append(p);
            m_xml.skipCurrentElement();
        } else if (name == QLatin1String("node")) {
            const auto childId = m_xml.attributes().value(QLatin1String("id")).toInt();
            if (!parseNode(c, n.id, depth + 1))
                return false;
            n.children.append(childId);
        } else {
            return unexpected();
        }
    }
    // Replaces the placeholder with the complete node. The nodes below it were inserted during the
    // recursion, before this point.
    c.nodes.insert(n.id, n);
    return true;
}

bool Parser::run(DemoContent &c, QString *error)
{
    bool sawRoot = false;
    if (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("skarnel-content")) {
            fail(QStringLiteral("the root element must be <skarnel-content>"));
        } else {
            c.name = attr("name");
            while (m_error.isEmpty() && m_xml.readNextStartElement()) {
                const auto name = m_xml.name();
                bool ok = true;
                auto each = [&](const char *child, auto &&fn) {
                    while (ok && m_xml.readNextStartElement()) {
                        if (m_xml.name() != QLatin1String(child))
                            ok = unexpected();
                        else
                            ok = fn();
                    }
                };
                if (name == QLatin1String("languages")) {
                    each("language", [&] {
                        c.languages.append({ attr("id"), attr("name"), attr("uiLanguage") });
                        m_xml.skipCurrentElement();
                        return true;
                    });
                } else if (name == QLatin1String("settings")) {
                    ok = parseSettings(c);
                } else if (name == QLatin1String("styles")) {
                    each("style", [&] { return parseStyle(c); });
                } else if (name == QLatin1String("departments")) {
                    each("department", [&] {
                        DemoContent::Department d;
                        const bool r = parseDepartment(d, 0);
                        c.departments.append(d);
                        return r;
                    });
                } else if (name == QLatin1String("groups")) {
                    each("group", [&] {
                        DemoContent::Group g;
                        if (!intAttr("id", &g.id, true) || !intAttr("department", &g.departmentID))
                            return false;
                        g.name = attr("name");
                        if (c.groups.contains(g.id))
                            return fail(QStringLiteral("group %1 is defined twice").arg(g.id));
                        c.groups.insert(g.id, g);
                        m_xml.skipCurrentElement();
                        return true;
                    });
                } else if (name == QLatin1String("users")) {
                    each("user", [&] { return parseUser(c); });
                } else if (name == QLatin1String("directories")) {
                    each("dir", [&] {
                        DemoContent::Directory d;
                        const bool r = parseDirectory(d, 0);
                        c.directories.append(d);
                        return r;
                    });
                } else if (name == QLatin1String("files")) {
                    each("file", [&] { return parseFile(c); });
                } else if (name == QLatin1String("node")) {
                    if (sawRoot) {
                        ok = fail(QStringLiteral("only one top node is allowed"));
                    } else {
                        sawRoot = true;
                        c.rootId = m_xml.attributes().value(QLatin1String("id")).toInt();
                        ok = parseNode(c, 0, 0);
                    }
                } else {
                    ok = unexpected();
                }
                if (!ok)
                    break;
            }
        }
    }
    if (m_error.isEmpty() && m_xml.hasError())
        fail(m_xml.errorString());
    if (m_error.isEmpty() && !sawRoot)
        fail(QStringLiteral("the content has no <node>"));
    if (m_error.isEmpty() && !c.validate(&m_error))
        m_error.prepend(QStringLiteral("content: "));
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// Follows path one label per level: for a/b it looks for a at the top and then for b among a's
// children. Running out of parts means that everything matched.
bool containsDirectory(const QList<DemoContent::Directory> &dirs, const QStringList &path, int index = 0)
{
    if (index >= path.size())
        return true;
    for (const auto &d : dirs) {
        if (d.label == path.at(index))
            return containsDirectory(d.children, path, index + 1);
    }
    return false;
}

} // namespace

std::optional<DemoContent> DemoContent::parse(const QByteArray &xml, const QString &baseDir, QString *error)
{
    DemoContent content;
    Parser parser(xml, baseDir);
    if (!parser.run(content, error))
        return std::nullopt;
    return content;
}

// Each failure message starts with the path, so it tells which content file was meant; error may
// be null. The folder of path becomes the base for src, so with demo/content.xml a src of a.pdf is
// read from demo.
std::optional<DemoContent> DemoContent::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Tested before the read, so an oversized file isn't taken into memory. Exactly 64 MiB,
    // 67108864 bytes, still passes.
    if (file.size() > MAX_CONTENT_BYTES) {
        if (error)
            *error = QStringLiteral("%1: the content file is too large").arg(path);
        return std::nullopt;
    }
    QString failure;
    auto content = parse(file.readAll(), QFileInfo(path).absolutePath(), &failure);
    if (!content && error)
        *error = QStringLiteral("%1: %2").arg(path, failure);
    return content;
}

// Returns a pointer into nodes, or null for an unknown id. Don't keep it across a change to nodes.
const DemoContent::Node *DemoContent::node(int id) const
{
    const auto it = nodes.constFind(id);
    return it == nodes.cend() ? nullptr : &it.value();
}

// The user name must match in case, the domain need not. validate() refuses two users that are
// equal by this same rule, so at most one can match and the order of the search doesn't matter.
const DemoContent::User *DemoContent::findUser(const QString &domain, const QString &username) const
{
    for (const auto &u : users) {
        if (u.username == username && u.domain.compare(domain, Qt::CaseInsensitive) == 0)
            return &u;
    }
    return nullptr;
}

// Climbs from the node to the top and puts each id in front, so with 7 below 3 below 1 the result
// for 7 is 1, 3, 7. The climb ends at parent 0, which is no node; seen stops it should the parents
// ever form a ring. An unknown id gives an empty list.
QList<int> DemoContent::pathIds(int nodeId) const
{
    QList<int> ids;
    QSet<int> seen;
    for (const Node *n = node(nodeId); n && !seen.contains(n->id); n = node(n->parent)) {
        seen.insert(n->id);
        ids.prepend(n->id);
    }
    return ids;
}

QStringList DemoContent::pathLabels(int nodeId) const
{
    QStringList labels;
    for (int id : pathIds(nodeId))
        labels.append(nodes.value(id).label);
    return labels;
}

bool DemoContent::validate(QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!node(rootId))
        return fail(QStringLiteral("no top node"));
    if (!settingsProfiles.contains(QStringLiteral("default")))
        settingsProfiles.insert(QStringLiteral("default"), Settings());
    auto checkOwner = [&](int owner, int where) {
        return owner == 0 || users.contains(owner)
            ? true
            : fail(QStringLiteral("element %1: owner %2 is not a user").arg(where).arg(owner));
    };
    auto checkStyle = [&](int style, int where) {
        return style == 0 || styles.contains(style)
            ? true
            : fail(QStringLiteral("element %1: style %2 is not defined").arg(where).arg(style));
    };
    for (const auto &n : std::as_const(nodes)) {
        if (!checkOwner(n.owner, n.id) || !checkStyle(n.style, n.id))
            return false;
        for (const auto &b : n.bullets) {
            if (!checkOwner(b.owner, b.id) || !checkStyle(b.style, b.id))
                return false;
        }
    }
    for (const auto &u : std::as_const(users)) {
        if (!settingsProfiles.contains(u.settings))
            return fail(QStringLiteral("user %1: no settings named \"%2\"").arg(u.username, u.settings));
        if (!node(u.startNode))
            return fail(QStringLiteral("user %1: start node %2 does not exist").arg(u.username).arg(u.startNode));
        for (int g : u.groups) {
            if (!groups.contains(g))
                return fail(QStringLiteral("user %1: group %2 is not defined").arg(u.username).arg(g));
        }
        for (int f : u.favorites) {
            if (!node(f) && !bulletOwners.contains(f))
                return fail(QStringLiteral("user %1: favourite %2 does not exist").arg(u.username).arg(f));
        }
        for (const auto &other : std::as_const(users)) {
            if (other.id != u.id && other.username == u.username
                && other.domain.compare(u.domain, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("user %1 is defined twice in domain %2").arg(u.username, u.domain));
        }
    }
    for (const auto &f : std::as_const(files)) {
        if (!f.directory.isEmpty() && !containsDirectory(directories, f.directory.split(u'/')))
            return fail(QStringLiteral("file %1: directory %2 is not defined").arg(f.id).arg(f.directory));
    }
    return true;
}
