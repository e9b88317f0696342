/*
 * Answers questions about the offline page stores on disk, and removes them, without a password or
 * a call to the server. wanted() decides from the command line whether it belongs here, and run()
 * parses the same line again with the same option table. run() checks the usage first, then
 * handles the actions that can span all accounts, and only then opens the one named account's
 * store, read-only, for the rest. Results go to the output stream as JSON, and notes and errors to
 * the error stream, so the output can be piped.
 */
#include "OfflineCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

#include "services/http/RecordJson.h"
#include "services/offline/OfflineStore.h"
#include "services/valueObjects/Tree.h"
#include "utils/SearchHighlight.h"

namespace {

// wanted() and run() share this table so that they split a line in the same way. Options must
// stand before "offline"; whatever follows it is an argument, so a search text may begin with a
// dash.
QCommandLineParser *parserFor(QCommandLineParser &p)
{
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    p.addOptions({
        { QStringLiteral("url"), QString(), QStringLiteral("BASE") },
        { QStringLiteral("domain"), QString(), QStringLiteral("D") },
        { QStringLiteral("user"), QString(), QStringLiteral("U") },
        { QStringLiteral("store"), QString(), QStringLiteral("DIR") },
        // Accepted so that the usual options can stay on the line; no password is read.
        { QStringLiteral("password-stdin"), QString() },
        { QStringLiteral("password-env"), QString(), QStringLiteral("VAR") },
        { QStringLiteral("pretty"), QString() },
        { QStringLiteral("compact"), QString() },
    });
    return &p;
}

// Times are given in UTC whatever the local zone: 14:00 at +02:00 prints as 12:00:00Z.
QString isoTime(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

QJsonObject accountJson(const OfflineAccount &a)
{
    return { { QStringLiteral("server"), a.server() }, { QStringLiteral("domain"), a.domain() },
        { QStringLiteral("user"), a.user() } };
}

// Looks for the database file without constructing a store. This lets run() tell "there is none"
// from "it cannot be opened".
bool storeExists(const QString &root, const OfflineAccount &a)
{
    return QFileInfo::exists(
        QDir(root).filePath(a.folderName() + QLatin1Char('/') + QLatin1String(OfflineStore::DATABASE_FILE)));
}

} // namespace

// A line that this table cannot parse gives false, as does one whose first positional argument is
// something else. An option known only to the online commands, such as --timeout, is enough for
// that.
bool OfflineCommand::wanted(const QStringList &argv)
{
    QCommandLineParser p;
    parserFor(p);
    return p.parse(argv) && !p.positionalArguments().isEmpty()
        && p.positionalArguments().first() == QLatin1String("offline");
}

QString OfflineCommand::usage()
{
    return QStringLiteral(
        "Usage: skarnel-cli [--store DIR] [--url BASE [--domain D] --user U] [--pretty | --compact]\n"
        "                   offline list|show ID|search TEXT [text|info|both]|clear\n"
        "  offline list      the accounts that have a store; with --url and --user, the account's\n"
        "                    stored pages, kept documents and recent pages\n"
        "  offline show ID   the stored page of node ID as JSON\n"
        "  offline search TEXT [text|info|both]\n"
        "                    the stored pages' hits for TEXT in labels (text, the default), info\n"
        "                    texts or both, as JSON, most recently saved first\n"
        "  offline clear     remove the account's store (without --url and --user: every store)\n"
        "Output: JSON, indented on a terminal and compact otherwise (--pretty, --compact choose).\n"
        "No password is needed and the server is not called. Quit the app before clearing its store.\n");
}

// Hands the code back so that callers can report and return in one statement. The usage text
// follows only for a usage error, not for a store that is missing or unreadable.
int OfflineCommand::fail(int code, const QString &message)
{
    m_err << "skarnel-cli: " << message << Qt::endl;
    if (code == Usage)
        m_err << '\n' << usage();
    return code;
}

int OfflineCommand::run(const QStringList &argv)
{
    QCommandLineParser p;
    parserFor(p);
    if (!p.parse(argv))
        return fail(Usage, p.errorText());
    // Drops the word "offline", so pos.at(0) is the action and its arguments start at 1. An empty
    // list is fine here and ends in the usage error below.
    const QStringList pos = p.positionalArguments().mid(1);
    if (p.isSet(QStringLiteral("pretty")) && p.isSet(QStringLiteral("compact")))
        return fail(Usage, QStringLiteral("give at most one of --pretty and --compact"));
    // As the other commands: indented on a terminal, compact otherwise, unless told.
    const bool pretty
        = p.isSet(QStringLiteral("pretty")) || (!p.isSet(QStringLiteral("compact")) && isatty(fileno(stdout)));
    const QJsonDocument::JsonFormat format = pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    const QString root
        = p.isSet(QStringLiteral("store")) ? p.value(QStringLiteral("store")) : OfflineStore::defaultRoot();
    // Either option is enough to mean one particular account. A line with only one of the two is
    // then refused as invalid instead of being taken for "all accounts", which matters most for
    // clear.
    const bool named = p.isSet(QStringLiteral("url")) || p.isSet(QStringLiteral("user"));
    const OfflineAccount account = OfflineAccount::of(
        p.value(QStringLiteral("url")), p.value(QStringLiteral("domain")), p.value(QStringLiteral("user")));
    if (named && !account.isValid())
        return fail(Usage, QStringLiteral("--url must be an http or https URL and --user must be given"));
    // value() gives an empty string when no action was typed, where at() would be out of range;
    // the message below depends on it.
    const QString action = pos.value(0);
    // The count includes the action itself: "search TEXT info" has n == 3, "list" has n == 1.
    const int n = int(pos.size());
    if (!((action == u"list" && n == 1) || (action == u"show" && n == 2) || (action == u"clear" && n == 1)
            || (action == u"search" && (n == 2 || n == 3))))
        return fail(Usage,
            action.isEmpty() ? QStringLiteral("offline needs list, show ID, search TEXT or clear")
                             : QStringLiteral("offline: wrong command or arguments"));
    // Evaluated for each action, with "text" standing in when no type was typed, so only a search
    // with a third word can fail here. After this check *type may be read freely.
    const std::optional<OfflineSearchIndex::Type> type
        = OfflineSearchIndex::typeOf(action == u"search" && n == 3 ? pos.at(2) : QStringLiteral("text"));
    if (!type)
        return fail(Usage, QStringLiteral("the search type is text, info or both"));

    // Without an account, list is a summary of the stores found under the root. It must return
    // here, because the code further down needs a named account.
    if (action == u"list" && !named) {
        QJsonArray accounts;
        for (const OfflineAccount &a : OfflineStore::accounts(root)) {
            // Opened read-only, so that listing the stores does not alter them.
            OfflineStore store(root, a, OfflineStore::DEFAULT_CAP_BYTES, OfflineStore::Access::ReadOnly);
            QJsonObject o = accountJson(a);
            // A store that fails to open stays in the list with its error instead of ending the
            // run, so one damaged store does not hide the others.
            if (!store.isOpen())
                o.insert(QStringLiteral("error"), store.lastError());
            o.insert(QStringLiteral("pages"), store.pageCount());
            o.insert(QStringLiteral("documents"), int(store.documents().size()));
            // JSON numbers are doubles, which hold byte counts exactly up to 2^53.
            o.insert(QStringLiteral("bytes"), double(store.usedBytes()));
            accounts.append(o);
        }
        const QJsonObject result { { QStringLiteral("store"), QDir(root).absolutePath() },
            { QStringLiteral("accounts"), accounts } };
        m_out << QString::fromUtf8(RecordJson::escapeControls(QJsonDocument(result).toJson(format)));
        m_out.flush();
        return Ok;
    }
    // Handled before the store is opened below, so a store that can no longer be opened can still
    // be cleared.
    if (action == u"clear") {
        const QList<OfflineAccount> accounts = named ? QList<OfflineAccount> { account } : OfflineStore::accounts(root);
        for (const OfflineAccount &a : accounts) {
            // Stops at the first failure. Stores removed before it stay removed, and the closing
            // count is not printed.
            if (!OfflineStore::remove(root, a))
                return fail(Fault, QStringLiteral("cannot remove the store of %1 on %2").arg(a.user(), a.server()));
        }
        // Reached only when each removal succeeded, so the size of the list is the number to
        // report. It goes to the error stream because clear has no JSON result.
        m_err << "skarnel-cli: removed " << accounts.size() << " offline store(s)" << Qt::endl;
        return Ok;
    }
    // What gets past this point is show, search, or list for one account. The two checks that
    // follow give separate messages for a missing store and for one that does not open.
    if (!named)
        return fail(Usage, QStringLiteral("offline %1 needs --url and --user").arg(action));
    if (!storeExists(root, account))
        return fail(Fault, QStringLiteral("no offline store for %1 on %2").arg(account.user(), account.server()));
    // Only looked at: a store the app would replace or empty stays as it is for the app to decide.
    OfflineStore store(root, account, OfflineStore::DEFAULT_CAP_BYTES, OfflineStore::Access::ReadOnly);
    if (!store.isOpen())
        return fail(Fault, QStringLiteral("cannot open the offline store: %1").arg(store.lastError()));

    if (action == u"show") {
        bool ok = false;
        // The number is checked only here, after the store is open, so a bad ID is reported as
        // such only for an account that has a readable store.
        const int id = pos.at(1).toInt(&ok);
        if (!ok)
            return fail(Usage, QStringLiteral("ID must be an integer"));
        const std::optional<OfflineStore::StoredPage> page = store.page(id);
        if (!page)
            return fail(Fault, QStringLiteral("no stored page %1").arg(id));
        bool tooLarge = false;
        // Uses the record writer that also serves the online commands, with the same indents of 2
        // or 0, so a stored page prints in the same form as a fetched one.
        const QByteArray json
            = RecordJson::write(QVariant::fromValue(RecordRef(page->tree)), pretty ? 2 : 0, &tooLarge);
        if (tooLarge)
            return fail(Fault, QStringLiteral("the page is too large to print"));
        m_out << QString::fromUtf8(json) << Qt::endl;
        // The time of saving goes to the error stream, which leaves the page's JSON alone on the
        // output.
        m_err << "skarnel-cli: page " << id << " as saved on " << isoTime(page->savedAt) << Qt::endl;
        return Ok;
    }

    if (action == u"search") {
        // Searching needs an index inside the store, and the read-only access here does not add
        // one. This is an error and not an empty result, which would read as "no hits".
        if (!store.searchable())
            return fail(Fault,
                QStringLiteral(
                    "the offline store has no search index yet; the app adds it when it next opens the store"));
        const QString text = pos.at(1);
        QJsonArray hits;
        for (const OfflineSearchIndex::Hit &h : store.search(text, *type)) {
            QJsonObject o { { QStringLiteral("page"), h.pageId }, { QStringLiteral("column"), h.element },
                { QStringLiteral("kind"),
                    h.kind == OfflineSearchIndex::Kind::Page        ? QStringLiteral("page")
                        : h.kind == OfflineSearchIndex::Kind::Child ? QStringLiteral("node")
                                                                    : QStringLiteral("bullet") },
                { QStringLiteral("id"), h.itemId }, { QStringLiteral("label"), h.label },
                { QStringLiteral("path"), h.path }, { QStringLiteral("savedAt"), isoTime(h.savedAt) } };
            if (!h.info.isEmpty())
                o.insert(QStringLiteral("info"), h.info);
            QJsonArray in;
            // A hit can match in both places, and matchedIn then holds "label" and "info". The
            // snippet is cut from the info text, so it is present only when that text matched.
            if (h.inLabel)
                in.append(QStringLiteral("label"));
            if (h.inInfo) {
                in.append(QStringLiteral("info"));
                o.insert(QStringLiteral("snippet"), SearchHighlight::snippetText(h.info, text));
            }
            o.insert(QStringLiteral("matchedIn"), in);
            hits.append(o);
        }
        // The account, text and type are repeated in the result, so the output can be understood
        // without the command line that made it. No hits gives an empty array.
        QJsonObject result = accountJson(account);
        result.insert(QStringLiteral("text"), text);
        result.insert(QStringLiteral("type"), OfflineSearchIndex::nameOf(*type));
        result.insert(QStringLiteral("hits"), hits);
        m_out << QString::fromUtf8(QJsonDocument(result).toJson(format));
        m_out.flush();
        return Ok;
    }

    // Only list with a named account is left. It describes the store itself first, then its pages,
    // documents and recent pages as arrays, which stay present when they are empty.
    QJsonObject result = accountJson(account);
    result.insert(QStringLiteral("folder"), store.folder());
    result.insert(QStringLiteral("bytes"), double(store.usedBytes()));
    result.insert(QStringLiteral("capBytes"), double(store.capBytes()));
    result.insert(QStringLiteral("startNode"), store.startNode());
    QJsonArray pages;
    for (const OfflineStore::PageInfo &info : store.pages()) {
        pages.append(QJsonObject { { QStringLiteral("id"), info.nodeId }, { QStringLiteral("title"), info.title },
            { QStringLiteral("savedAt"), isoTime(info.savedAt) }, { QStringLiteral("bytes"), double(info.bytes) } });
    }
    result.insert(QStringLiteral("pages"), pages);
    QJsonArray documents;
    for (const OfflineStore::DocumentInfo &doc : store.documents()) {
        documents.append(QJsonObject { { QStringLiteral("id"), doc.linkId }, { QStringLiteral("label"), doc.label },
            { QStringLiteral("file"), doc.filePath }, { QStringLiteral("savedAt"), isoTime(doc.savedAt) },
            { QStringLiteral("bytes"), double(doc.bytes) } });
    }
    result.insert(QStringLiteral("documents"), documents);
    QJsonArray recent;
    for (const OfflineStore::RecentPage &r : store.recentPages()) {
        recent.append(QJsonObject { { QStringLiteral("id"), r.nodeId }, { QStringLiteral("label"), r.label },
            { QStringLiteral("path"), r.path }, { QStringLiteral("openedAt"), isoTime(r.openedAt) } });
    }
    result.insert(QStringLiteral("recent"), recent);
    m_out << QString::fromUtf8(RecordJson::escapeControls(QJsonDocument(result).toJson(format)));
    m_out.flush();
    return Ok;
}
