#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Treenode;

// "Find on this page": the lines of a process page that hold a text, letter case ignored, in the
// order the page shows them (column by column; in each, the headline, the info line, the bullet
// lines), and the match the user is on ("3 of 17"), moved by next() and previous() round the
// ends. The page's texts are taken once when the page is set, so each keystroke only compares.
//
// A line is a headline (line 0), the info line (line 0) or bullet line `line` of the column.
class PageFinder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's own node: its children are the columns.
    Q_PROPERTY(Treenode *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Where finding starts while no match is current: the first match in or after this column.
    Q_PROPERTY(int origin READ origin WRITE setOrigin NOTIFY originChanged)
    Q_PROPERTY(int count READ count NOTIFY matchesChanged)
    // The match the user is on, -1 without one; its column, kind of line and line.
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(int currentColumn READ currentColumn NOTIFY currentChanged)
    Q_PROPERTY(LineKind currentKind READ currentKind NOTIFY currentChanged)
    Q_PROPERTY(int currentLine READ currentLine NOTIFY currentChanged)
    // "3 of 17", "No matches", or "" while there is nothing to find.
    Q_PROPERTY(QString status READ status NOTIFY currentChanged)

public:
    enum LineKind { Headline, Info, BulletLine };
    Q_ENUM(LineKind)

    struct Match
    {
        int column = 0;
        LineKind kind = Headline;
        int line = 0;
        bool operator==(const Match &o) const { return column == o.column && kind == o.kind && line == o.line; }
    };

    explicit PageFinder(QObject *parent = nullptr);

    Treenode *page() const { return m_page; }
    void setPage(Treenode *page);
    QString text() const { return m_text; }
    void setText(const QString &text);
    int origin() const { return m_origin; }
    void setOrigin(int column);

    int count() const { return int(m_matches.size()); }
    QList<Match> matches() const;
    int current() const { return m_current; }
    int currentColumn() const;
    LineKind currentKind() const;
    int currentLine() const;
    QString status() const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // Whether the line is the current match, for the line to show it.
    Q_INVOKABLE bool isCurrent(int column, LineKind kind, int line) const;

signals:
    void pageChanged();
    void textChanged();
    void originChanged();
    void matchesChanged();
    void currentChanged();

private:
    struct Line
    {
        Match where;
        QString text;
    };
    void readPage();
    void find(bool narrowing);
    void setCurrent(int index);

    QPointer<Treenode> m_page;
    QString m_text;
    QString m_needle;
    int m_origin = 0;
    QList<Line> m_lines;
    QList<int> m_matches; // indexes into m_lines
    int m_current = -1;
};
