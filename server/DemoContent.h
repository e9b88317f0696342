#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// An organisation's documentation as the demo server holds it: the node tree with its links and
// bullets, element styles, attached files (their bytes in memory), users, departments, groups and
// settings profiles. The XML format is described in content/README.md.
class DemoContent
{
public:
    struct Style
    {
        int id = 0;
        int lineColor = 0;
        int bgColor = 0xFFFFFF;
        bool depth = false;
        bool dropShadow = false;
        QString shape = QStringLiteral("rectangle");
    };

    struct Link
    {
        int id = 0;
        QString label;
        QString type;
        QString action;
        QString status; // "@BASE@" stands for the server's base URL
        bool adopted = false;
        bool deflink = false;
    };

    struct Permission
    {
        int id = 0;
        bool isGroup = false;
        bool writeable = false;
    };

    struct Bullet
    {
        int id = 0;
        QString label;
        QString info;
        std::optional<Link> link;
        int style = 0;
        int owner = 0;
        bool deftext = false;
        bool definfo = false;
        bool searchable = true;
        bool writeable = false;
    };

    struct Node
    {
        int id = 0;
        int parent = 0; // 0 for the root
        QString label;
        QString info;
        QString type;
        int style = 0;
        int owner = 0;
        double childheightratio = 1;
        double childwidthratio = 1;
        double heightratio = 1;
        double widthratio = 1;
        bool deftext = false;
        bool definfo = false;
        bool searchable = true;
        bool writeable = false;
        QList<Link> links;
        QList<Bullet> bullets;
        QList<int> children;
        QList<Permission> permissions;
        bool readall = true;
        bool writeall = false;
        double level = 1;
    };

    struct File
    {
        int id = 0;
        QString label;
        QByteArray contentType;
        QString directory; // "Quality/Audits"; empty: the top directory
        QByteArray data;
    };

    struct Directory
    {
        QString label;
        QList<Directory> children;
    };

    struct Language
    {
        QString id;
        QString name;
        QString uiLanguage;
    };

    struct Settings
    {
        QStringList allowedtype;
        QList<QPair<QString, QString>> browsermap; // folder, replace
        bool registerVisits = false;
        bool statistics = false;
        bool showFavorites = true;
        bool hidepath = false;
        bool sitemapenabled = false;
        int defaultLanguage = 0;
        bool navmenu = false;
        bool servermail = false;
    };

    struct User
    {
        int id = 0;
        QString username;
        QString domain;
        QString passwordHash; // DemoPassword form
        QString firstName;
        QString lastName;
        QString initials;
        QString email;
        QList<int> groups;
        int departmentID = 0;
        int accessNode = 0;
        int startNode = 0;
        bool editor = false;
        bool admin = false;
        bool links = false;
        QString language;
        QString settings; // name of a settings profile
        QList<int> favorites; // node or bullet identifiers, in order
    };

    struct Department
    {
        int id = 0;
        int an = 0;
        QString lang;
        QString name;
        QString domain;
        QList<Department> children;
    };

    struct Group
    {
        int id = 0;
        QString name;
        int departmentID = 0;
    };

    // Reads a content file; relative file paths inside it are resolved against its folder.
    static std::optional<DemoContent> load(const QString &path, QString *error);
    static std::optional<DemoContent> parse(const QByteArray &xml, const QString &baseDir, QString *error);

    QString name;
    int rootId = 0;
    QMap<int, Node> nodes; // ordered by id
    QMap<int, Style> styles; // ordered by id
    QHash<int, File> files;
    QList<Directory> directories;
    QList<Language> languages;
    QHash<QString, Settings> settingsProfiles;
    QMap<int, User> users;
    QList<Department> departments; // top level
    QMap<int, Group> groups;

    // Where a bullet lives: bullet id -> node id.
    QHash<int, int> bulletOwners;

    const Node *node(int id) const;
    const User *findUser(const QString &domain, const QString &username) const;
    // Labels and identifiers from the root down to the node, the node last.
    QStringList pathLabels(int nodeId) const;
    QList<int> pathIds(int nodeId) const;
    // Checks the references between the parts; used after parsing and after generating.
    bool validate(QString *error);
};
