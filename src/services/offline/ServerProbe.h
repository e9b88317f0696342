#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

class Sk;
class Tree;

// Asks whether a server can be reached again, one question at a time and never with the busy
// blocker. With a session it asks for a page, since that is what the user waits for: a server that
// gives its service description but trickles its pages is not back. Without one it loads the
// service description, as every client does first.
class ServerProbe : public QObject
{
    Q_OBJECT
public:
    explicit ServerProbe(QObject *parent = nullptr);
    ~ServerProbe() override;

    // Each starts a probe unless one is under way.
    void probe(const QString &baseUrl);
    void probePage(Sk *client, int nodeId);
    bool running() const { return bool(m_client) || m_pagePending; }

signals:
    // The page a page probe brought; answered() follows.
    void pageArrived(const QSharedPointer<Tree> &tree);
    // The server answered, with a page, its description, or an error of its own.
    void answered();
    // No connection, or no answer in time.
    void failed();

private:
    void finish(bool answered);

    std::unique_ptr<Sk> m_client;
    bool m_pagePending = false;
};
