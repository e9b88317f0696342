// The service types as QML sees them: a CallResponder made in QML hears its token's result as a
// plain object and reads a fault's message.

#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>

#include "services/http/CallResponder.h"
#include "services/http/Sk.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "tst_soap_support.h"

using namespace SoapTest;

// Qt's QML type registrar generates this function for the module with the URI Skarnel. Calling it
// by hand registers the module's types, so that the component below can import them.
void qml_register_types_Skarnel();

class TestSkQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Record::registerMetaTypes();
        qml_register_types_Skarnel();
    }

    void responderInQml()
    {
        Server server;
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-main.xml")) });
        server.replies.insert(QStringLiteral("getUser"), { 500, data(QStringLiteral("php/getTree-unknown.xml")) });
        Sk sk(server.base());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Skarnel\n"
                          "CallResponder {\n"
                          "  property var got: null\n"
                          "  property string faultText: \"\"\n"
                          "  property int nodeId: lastResult && lastResult.node ? lastResult.node.id : -1\n"
                          "  onResult: (value) => got = value\n"
                          "  onFault: (f) => faultText = f.message + \" / \" + f.code\n"
                          "}\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *responder = qobject_cast<CallResponder *>(object.get());
        QVERIFY(responder);

        responder->setToken(sk.getTree(100, true));
        QTRY_VERIFY(object->property("got").value<QObject *>());
        QCOMPARE(qobject_cast<Tree *>(object->property("got").value<QObject *>())->nodeRef()->id(), 100);
        QCOMPARE(object->property("nodeId").toInt(), 100);

        responder->setToken(sk.getUser(1));
        QTRY_COMPARE(object->property("faultText").toString(), QStringLiteral("Unknown node 999 / SOAP-ENV:Client"));
    }
};

QTEST_MAIN(TestSkQml)
#include "tst_sk_qml.moc"
