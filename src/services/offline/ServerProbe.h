#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Sk;

// Asks whether a server can be reached again, without the busy blocker and without a session:
// by loading its service description, as every client does first.
class ServerProbe : public QObject
{
    Q_OBJECT
public:
    explicit ServerProbe(QObject *parent = nullptr);
    ~ServerProbe() override;

    // Starts a probe of the server at baseUrl unless one is under way.
    void probe(const QString &baseUrl);
    bool running() const { return bool(m_client); }

signals:
    void answered();
    void failed();

private:
    void finish(bool answered);

    std::unique_ptr<Sk> m_client;
};
