// No label, image or request in QML reaches the network: a server's text that names a remote
// image must not make the app fetch it. Checked with a real engine set up as the app sets it up,
// against a real server on 127.0.0.1 that counts the connections it gets.

#include <QtTest>

#include "common/LoopbackServer.h"
#include "ui/AppSetup.h"
#include "ui/QmlNetworkPolicy.h"
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// Answers each request with a small valid PNG, so an unguarded fetch would succeed.
void answerWithPng(QTcpSocket *socket, const LoopbackServer::Request &)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
    LoopbackServer::reply(socket, "200 OK", "Content-Type: image/png\r\n", png);
}

const char *const ITEMS
    = "import QtQuick\n"
      "Item {\n"
      "    property string base\n"
      "    readonly property bool imageFailed: image.status === Image.Error\n"
      "    property int requestStatus: -1\n"
      "    Text { textFormat: Text.StyledText; text: \"Info: <img src=\\\"\" + base + \"styled.png\\\"> here\" }\n"
      "    Text { textFormat: Text.RichText; text: \"<p><img src=\\\"\" + base + \"rich.png\\\"></p>\" }\n"
      "    Image { id: image; source: base + \"image.png\" }\n"
      "    Component.onCompleted: {\n"
      "        const request = new XMLHttpRequest()\n"
      "        request.onreadystatechange = function() {\n"
      "            if (request.readyState === XMLHttpRequest.DONE)\n"
      "                requestStatus = request.status\n"
      "        }\n"
      "        request.open(\"GET\", base + \"data.xml\")\n"
      "        request.send()\n"
      "    }\n"
      "}\n";

int g_refusals = 0;
QtMessageHandler g_previous = nullptr;

void countRefusals(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("refused a request to http://127.0.0.1")))
        ++g_refusals;
    g_previous(type, context, message);
}

std::unique_ptr<QObject> create(QQmlEngine &engine, const QString &base)
{
    QQmlComponent component(&engine);
    component.setData(ITEMS, QUrl(QStringLiteral("qrc:/test/Items.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("base"), base } }));
    if (!root)
        qWarning() << component.errors();
    return root;
}

} // namespace

class TestQmlNetworkPolicy : public QObject
{
    Q_OBJECT

private slots:
    void policy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        // clang-format off
        QTest::newRow("the app's resources") << "qrc:/qt/qml/Skarnel/images/Refresh.qml" << true;
        QTest::newRow("http") << "http://127.0.0.1/a.png" << false;
        QTest::newRow("https") << "https://example.com/a.png" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("ftp") << "ftp://example.com/a.png" << false;
    }

    void policy()
    {
        QFETCH(QString, url);
        // clang-format on
        QFETCH(bool, allowed);
        QCOMPARE(QmlNetworkPolicy::isAllowed(QUrl(url)), allowed);
    }

    // The same items fetch from the server in an engine without the policy, so the case is real.
    void withoutThePolicyTheItemsWouldFetch()
    {
        LoopbackServer server(answerWithPng);
        QVERIFY(server.isListening());
        QQmlEngine engine;
        auto root = create(engine, server.url());
        QVERIFY(root);
        QTRY_COMPARE(root->property("requestStatus").toInt(), 200);
        QTRY_VERIFY(server.connections() >= 3);
    }

    void theAppsEngineFetchesNothing()
    {
        LoopbackServer server(answerWithPng);
        QVERIFY(server.isListening());
        QQmlEngine engine;
        AppSetup::prepareEngine(&engine);
        g_refusals = 0;
        g_previous = qInstallMessageHandler(countRefusals);
        auto root = create(engine, server.url());
        QVERIFY(root);
        QTRY_COMPARE(root->property("requestStatus").toInt(), 0);
        QTRY_VERIFY(root->property("imageFailed").toBool());
        // the two rich-text images, the Image and the request
        QTRY_COMPARE(g_refusals, 4);
        qInstallMessageHandler(g_previous);
        QCOMPARE(server.connections(), 0);
    }
};

QTEST_MAIN(TestQmlNetworkPolicy)
#include "tst_qmlnetworkpolicy.moc"
