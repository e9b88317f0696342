// The WSDL reader and the request envelopes written from it.

#include <QtTest>

#include "services/http/soap/SoapEnvelopeWriter.h"
#include "services/http/soap/WsdlDefinition.h"
#include "tst_soap_support.h"

using namespace SoapTest;

// Every test starts from a parsed WSDL: contractWsdl() gives the RPC/encoded contract,
// sk-doclit.wsdl the document/literal one. The reader tests look into the parsed definition; the
// envelope tests hand it, with one of its operations, to SoapEnvelopeWriter::write. Tests with a
// _data partner run once per row of that table.
class TestSoapWsdl : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so a Qt warning fails even a row that expects an
    // error: bad input has to be reported through the error string alone.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void contractIsRpcEncoded()
    {
        QString error;
        // The namespace chosen here must come back in the target namespace, the SOAP action, the
        // body namespace and the resargs type below, which shows that it is read from the
        // document.
        const auto wsdl = WsdlDefinition::parse(contractWsdl(QStringLiteral("urn:example:42")), &error);
        QVERIFY2(wsdl, qPrintable(error));
        QCOMPARE(wsdl->targetNamespace(), QStringLiteral("urn:example:42"));
        QCOMPARE(wsdl->serviceName(), QStringLiteral("sk"));
        QCOMPARE(wsdl->portName(), QStringLiteral("FrontEnd"));
        QCOMPARE(wsdl->address(), QStringLiteral("http://127.0.0.1:1/elsewhere.php"));
        QCOMPARE(wsdl->style(), WsdlDefinition::Style::Rpc);
        QCOMPARE(wsdl->use(), WsdlDefinition::Use::Encoded);
        QCOMPARE(wsdl->operations().size(), 19);
        // With the count, the first and last names show that the operations keep a fixed order
        // from end to end.
        QCOMPARE(wsdl->operations().first().name, QStringLiteral("retrieveStats"));
        QCOMPARE(wsdl->operations().last().name, QStringLiteral("getUser"));

        const WsdlDefinition::Operation *logon = wsdl->operation(u"logon");
        QVERIFY(logon);
        QCOMPARE(logon->soapAction, QStringLiteral("urn:example:42#logon"));
        QCOMPARE(logon->bodyNamespace, QStringLiteral("urn:example:42"));
        QStringList names;
        // Joining name and type lets one comparison cover names, types and order. Order matters
        // because the writer takes its arguments by position.
        for (const auto &p : logon->inputs)
            names << p.name + QLatin1Char(':') + p.type.name;
        QCOMPARE(names, QStringList({ "domain:string", "username:string", "password:string" }));
        QCOMPARE(logon->outputs.size(), 1);
        QCOMPARE(logon->outputs.first().type.name, QStringLiteral("LogonResponse"));

        const WsdlDefinition::Operation *search = wsdl->operation(u"searchNodes");
        QVERIFY(search);
        QCOMPARE(search->inputs.at(1).type.name, QStringLiteral("anyType"));
        // For a list result, items holds the type of the entries.
        QCOMPARE(search->outputs.first().items.name, QStringLiteral("SearchElement"));
        const WsdlDefinition::Operation *lastFault = wsdl->operation(u"getLastFault");
        QVERIFY(lastFault);
        // The whole QName is compared, so the type must come from the contract's namespace and not
        // from XML Schema. The outer parentheses are needed: the preprocessor would split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(lastFault->inputs.first().type, (WsdlDefinition::QName { "urn:example:42", "resargs" }));
        // An unknown name gives a null pointer, so a caller has to check the result before using
        // it.
        QVERIFY(!wsdl->operation(u"nosuch"));
    }

    void documentLiteral()
    {
        QString error;
        const auto wsdl = WsdlDefinition::parse(data(QStringLiteral("sk-doclit.wsdl")), &error);
        QVERIFY2(wsdl, qPrintable(error));
        QCOMPARE(wsdl->style(), WsdlDefinition::Style::Document);
        QCOMPARE(wsdl->use(), WsdlDefinition::Use::Literal);
        QVERIFY(wsdl->qualifiedElements());
        const WsdlDefinition::Operation *logon = wsdl->operation(u"logon");
        QVERIFY(logon);
        QCOMPARE(logon->soapAction, QStringLiteral("urn:sk:doclit/logon"));
        // In document style the parameters sit inside one wrapper element. The reader keeps its
        // name here and lists its children as inputs, so logon has three inputs just as in the RPC
        // contract.
        QCOMPARE(logon->inputWrapper, (WsdlDefinition::QName { "urn:sk:doclit", "logon" }));
        QCOMPARE(logon->inputs.size(), 3);
        QCOMPARE(logon->inputs.at(2).name, QStringLiteral("password"));
        // the wrapper given through a named complex type
        const WsdlDefinition::Operation *tree = wsdl->operation(u"getTree");
        QVERIFY(tree);
        QCOMPARE(tree->inputs.size(), 2);
        QCOMPARE(tree->inputs.at(0).name, QStringLiteral("nodeId"));
        QCOMPARE(tree->inputs.at(1).type.name, QStringLiteral("boolean"));
    }

    void unusableWsdl_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Part of the expected message, so that each document is refused for its own reason and
        // not for some other one.
        QTest::addColumn<QString>("errorPart");
        // clang-format off
        QTest::newRow("empty") << QByteArray() << "ends before";
        // The root element decides before the missing end tags do: this is reported as no WSDL,
        // not as truncated.
        QTest::newRow("not xml") << QByteArray("<html><body>It works!") << "Not a WSDL";
        QTest::newRow("html page") << QByteArray("<html><body>It works!</body></html>") << "Not a WSDL";
        // clang-format on
        QByteArray truncated = contractWsdl();
        truncated.truncate(truncated.size() / 2);
        // clang-format off
        QTest::newRow("truncated") << truncated << "truncated";
        // clang-format on
        QByteArray dtd = contractWsdl();
        // The DTD goes in just before the root element. Nothing refers to its entities, so the
        // declaration alone must be enough for a refusal. The closing tag starts with "</" and is
        // not matched by the replacement.
        dtd.replace("<wsdl:definitions",
            "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n<wsdl:definitions");
        // clang-format off
        QTest::newRow("dtd") << dtd << "DTD";
        // clang-format on
        QByteArray noBinding = contractWsdl();
        // Every use of the SOAP 1.1 binding namespace is replaced, so the document remains a WSDL
        // but has no binding that the reader accepts.
        noBinding.replace("http://schemas.xmlsoap.org/wsdl/soap/", "http://schemas.xmlsoap.org/wsdl/soap12/");
        // clang-format off
        QTest::newRow("soap 1.2 only") << noBinding << "no SOAP 1.1 binding";
        // clang-format on
    }

    // Types declared while a sequence is still open make the type table grow under the field
    // being read; the fields must still land in their own type (an address sanitizer build
    // catches a write through a stale reference here).
    void typesDeclaredInsideAnOpenSequence()
    {
        QByteArray document = contractWsdl();
        QByteArray inner = "<xsd:schema>";
        // Extra0 to Extra299: distinct names, so that each one is a new type.
        for (int i = 0; i < 300; ++i)
            inner += "<xsd:complexType name=\"Extra" + QByteArray::number(i) + "\"/>";
        inner += "</xsd:schema>";
        const int at = document.indexOf("<xsd:sequence>");
        // Without this check a missing tag would give -1, and the types would go in at offset 13
        // (-1 + 14), far from any sequence.
        QVERIFY(at > 0);
        document.insert(at + int(qstrlen("<xsd:sequence>")), inner);
        QString error;
        const auto wsdl = WsdlDefinition::parse(document, &error);
        QVERIFY2(wsdl, qPrintable(error));
        // The same number as in contractIsRpcEncoded: the added types must not cost any operation.
        QCOMPARE(wsdl->operations().size(), 19);
    }

    void unusableWsdl()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, errorPart);
        QString error;
        QVERIFY(!WsdlDefinition::parse(document, &error));
        QVERIFY2(error.contains(errorPart, Qt::CaseInsensitive), qPrintable(error));
    }

    // What we send, compared with what PHP's SoapClient sends for the same call.
    void rpcEncodedEnvelope_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("arguments");
        // The name of a file for data() to load, not the XML itself.
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("logon") << "logon" << QVariantList{ "SKDOM", "anna", "Tulip-42" } << "php/request-logon.xml";
        // The password holds &, < and >, which would break the envelope if they were written
        // unescaped.
        QTest::newRow("escaped password") << "logon" << QVariantList{ "SKDOM", "jmueller", "s3cr&t<pw>" }
                                          << "php/request-logon-jmueller.xml";
        QTest::newRow("getTree") << "getTree" << QVariantList{ 100, false } << "php/request-getTree-main.xml";
        QTest::newRow("getUser") << "getUser" << QVariantList{ 102 } << "php/request-getUser.xml";
        // The second input of searchNodes is declared as anyType, so the contract does not tell
        // the writer what "both" is.
        QTest::newRow("untyped argument") << "searchNodes" << QVariantList{ "lead", "both", 0 }
                                          << "php/request-searchNodes.xml";
        // The explicit QVariant keeps the inner list together as the single argument. Without it
        // the braces could be read as a copy of the inner list, giving two arguments, 3 and -7.
        QTest::newRow("list argument") << "getLastFault" << QVariantList{ QVariant(QVariantList{ 3, -7 }) }
                                       << "request-getLastFault.xml";
        // clang-format on
    }

    void rpcEncodedEnvelope()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        const auto wsdl = WsdlDefinition::parse(contractWsdl(), nullptr);
        QVERIFY(wsdl);
        QString error;
        const QByteArray envelope = SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(operation), arguments, &error);
        // A null byte array is how the writer reports failure, with the reason in error.
        QVERIFY2(!envelope.isNull(), qPrintable(error));
        // The canonical form names elements and attributes by namespace URI instead of prefix, so
        // the choice of prefixes does not affect the comparison.
        QCOMPARE(canonicalXml(envelope), canonicalXml(data(expected)));
    }

    void documentLiteralEnvelope()
    {
        const auto wsdl = WsdlDefinition::parse(data(QStringLiteral("sk-doclit.wsdl")), nullptr);
        QVERIFY(wsdl);
        QString error;
        // The same arguments as the first RPC row, so the two expected files show what the style
        // alone changes.
        const QByteArray envelope
            = SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(u"logon"), { "SKDOM", "anna", "Tulip-42" }, &error);
        QVERIFY2(!envelope.isNull(), qPrintable(error));
        QCOMPARE(canonicalXml(envelope), canonicalXml(data(QStringLiteral("request-doclit-logon.xml"))));
    }

    void absentArgumentIsNil()
    {
        const auto wsdl = WsdlDefinition::parse(contractWsdl(), nullptr);
        // An invalid QVariant stands for an absent argument, while "" is a value that happens to
        // be empty. The two must be written differently.
        const QByteArray envelope
            = SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(u"logon"), { QVariant(), "anna", "" }, nullptr);
        const QStringList xml = canonicalXml(envelope);
        // The ">" straight after nil=true shows that nil is the last attribute. The empty braces
        // mean that the parameter element has no namespace.
        QVERIFY(xml.contains("<{}domain {http://www.w3.org/2001/XMLSchema-instance}nil=true>"));
        // an empty string is sent as an empty string
        QVERIFY(xml.contains("<{}password {http://www.w3.org/2001/XMLSchema-instance}type="
                             "{http://www.w3.org/2001/XMLSchema}string>"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("errorPart");
        // clang-format off
        QTest::newRow("too few") << "logon" << QVariantList{ "d", "u" } << "takes 3 argument(s), 2 given";
        QTest::newRow("too many") << "getUser" << QVariantList{ 1, 2 } << "takes 1 argument(s), 2 given";
        QTest::newRow("text for int") << "getTree" << QVariantList{ "abc", true } << "(nodeId) of getTree must be an integer";
        // 2^40 is 1099511627776, above the 32-bit limit of 2147483647. The qlonglong comes before
        // the shift because shifting a plain int that far is undefined.
        QTest::newRow("int too big") << "getUser" << QVariantList{ qlonglong(1) << 40 } << "must be an integer";
        // QVariant would turn true into 1 without complaint, so the writer has to look at the
        // argument's type and not only at whether it converts.
        QTest::newRow("bool for int") << "getUser" << QVariantList{ true } << "must be an integer";
        // QVariant::toBool() gives true for "maybe", as for most non-empty text, so a plain
        // conversion would let this through.
        QTest::newRow("text for bool") << "getTree" << QVariantList{ 1, "maybe" } << "must be true or false";
        // A single value is not wrapped into a list of one.
        QTest::newRow("number for list") << "getLastFault" << QVariantList{ 5 } << "must be a list";
        // clang-format on
    }

    void badArguments()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, errorPart);
        const auto wsdl = WsdlDefinition::parse(contractWsdl(), nullptr);
        QString error;
        // Bad arguments must give no envelope at all, not a partly written one.
        QVERIFY(SoapEnvelopeWriter::write(*wsdl, *wsdl->operation(operation), arguments, &error).isNull());
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestSoapWsdl)
#include "tst_soapwsdl.moc"
