/*
 * Grows the synthetic tree breadth first: a queue of pages is worked through from the root, each
 * page appending its child pages to the queue, until the requested node count is reached exactly.
 * Node identifiers are handed out in creation order, so the same count gives the same tree. The
 * demo user is added after the nodes because it starts at the root, and the finished content must
 * pass validate() before it is returned.
 */
#include "DemoContentGenerator.h"

#include "DemoPassword.h"

namespace {

constexpr int MAX_NODES = 2000000;
constexpr int TILES_PER_PAGE = 10;
constexpr int COLUMNS_PER_PROCESS = 6;
constexpr int BULLETS_PER_COLUMN = 3;
// With 2, the root (level 0) gets ten main pages (level 1) and each of those gets ten process
// pages (level 2): 1 + 10 + 100 = 111 nodes before the first column appears.
constexpr int MAIN_LEVELS = 2; // main pages below the top before the process pages begin

} // namespace

std::optional<DemoContent> DemoContentGenerator::generate(int nodeCount, QString *error)
{
    if (nodeCount < 1 || nodeCount > MAX_NODES) {
        if (error)
            *error = QStringLiteral("--synthetic-nodes must be between 1 and %1").arg(MAX_NODES);
        return std::nullopt;
    }
    DemoContent c;
    c.name = QStringLiteral("Synthetic documentation (%1 nodes)").arg(nodeCount);
    c.styles.insert(1, { 1, 0x404040, 0xFFFFFF, false, false, QStringLiteral("rectangle") });
    c.styles.insert(2, { 2, 0x000000, 0x1F3A5F, true, true, QStringLiteral("roundedrectangle") });
    c.styles.insert(3, { 3, 0x1F3A5F, 0xDDEEF7, false, true, QStringLiteral("chevron") });
    c.styles.insert(4, { 4, 0x808080, 0xFFF4CC, false, false, QStringLiteral("ellipse") });
    c.languages.append({ QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("en") });
    c.groups.insert(10, { 10, QStringLiteral("Everyone"), 1 });
    c.departments.append({ 1, 0, QStringLiteral("en"), QStringLiteral("Synthetic"), QStringLiteral("DEMO"), {} });

    int nextId = 1;
    // Starts above MAX_NODES, so a bullet never shares an identifier with a node; a user's
    // favorites hold both kinds in one list.
    int nextBullet = 10000000;
    struct Pending
    {
        int id;
        int level;
    };
    QList<Pending> queue;
    // The parent must be in the map already, as operator[] would otherwise create an empty node
    // for it. Only the root passes 0, and it is in no list of children.
    auto addNode = [&](int parent, const QString &type, int style, const QString &label) {
        DemoContent::Node n;
        n.id = nextId++;
        n.parent = parent;
        n.type = type;
        n.style = style;
        n.label = label;
        n.info = QStringLiteral("Generated %1 %2.").arg(type).arg(n.id);
        c.nodes.insert(n.id, n);
        if (parent)
            c.nodes[parent].children.append(n.id);
        return n.id;
    };
    c.rootId = addNode(0, QStringLiteral("mainpage"), 1, QStringLiteral("Synthetic map"));
    queue.append({ c.rootId, 0 });
    for (int head = 0; head < queue.size() && int(c.nodes.size()) < nodeCount; ++head) {
        // Copied rather than referenced, because the appends below can move the list's storage.
        const Pending page = queue.at(head);
        if (page.level < MAIN_LEVELS) {
            for (int i = 0; i < TILES_PER_PAGE && int(c.nodes.size()) < nodeCount; ++i) {
                const bool main = page.level + 1 < MAIN_LEVELS;
                const int id = addNode(page.id, main ? QStringLiteral("mainpage") : QStringLiteral("process"), 2,
                    QStringLiteral("Area %1.%2").arg(page.id).arg(i + 1));
                queue.append({ id, page.level + 1 });
            }
        } else {
            // A full process page adds seven nodes: six columns and, straight after the first, one
            // sub-process. That sub-process keeps the queue from running dry before the count is
            // met.
            for (int i = 0; i < COLUMNS_PER_PROCESS && int(c.nodes.size()) < nodeCount; ++i) {
                const int id = addNode(page.id, QStringLiteral("column"), 3, QStringLiteral("Step %1").arg(i + 1));
                auto &column = c.nodes[id];
                for (int b = 0; b < BULLETS_PER_COLUMN; ++b) {
                    DemoContent::Bullet bullet;
                    bullet.id = nextBullet++;
                    bullet.style = 4;
                    bullet.label = QStringLiteral("Task %1 of step %2").arg(b + 1).arg(id);
                    column.bullets.append(bullet);
                    c.bulletOwners.insert(bullet.id, id);
                }
                // Process pages fan out further once the tree is wider than one level of tiles.
                if (int(c.nodes.size()) < nodeCount && i == 0)
                    queue.append({ addNode(page.id, QStringLiteral("process"), 2,
                                       QStringLiteral("Sub-process of %1").arg(page.id)),
                        page.level + 1 });
            }
        }
    }

    DemoContent::User demo;
    demo.id = 1;
    demo.username = QStringLiteral("demo");
    demo.domain = QStringLiteral("DEMO");
    demo.passwordHash = DemoPassword::hash(QStringLiteral("demo"));
    demo.firstName = QStringLiteral("Demo");
    demo.lastName = QStringLiteral("User");
    demo.initials = QStringLiteral("DU");
    demo.email = QStringLiteral("demo@example.com");
    demo.groups = { 10 };
    demo.departmentID = 1;
    demo.accessNode = c.rootId;
    demo.startNode = c.rootId;
    demo.language = QStringLiteral("en");
    demo.settings = QStringLiteral("default");
    c.users.insert(demo.id, demo);
    if (!c.validate(error))
        return std::nullopt;
    return c;
}
