// skgen: reads the service contract (WSDL) and writes the record classes, their metadata and the
// operation table of _Super_Sk into the build tree.
//
//   skgen --wsdl contract/sk.wsdl --output <build>/src --handwritten Tree,Treenode,...
//         [--types Tree,Treenode,...] [--stamp FILE]
//
// --types is the list of record types the build expects; skgen fails if the contract differs, so
// that a contract change cannot leave the build compiling a stale set of files.
#include "Contract.h"
#include "Emitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <cstdio>

static int failWith(const QString &message)
{
    std::fprintf(stderr, "skgen: %s\n", qPrintable(message));
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption wsdl(QStringLiteral("wsdl"), QStringLiteral("The contract."), QStringLiteral("file"));
    const QCommandLineOption output(
        QStringLiteral("output"), QStringLiteral("The build's source root."), QStringLiteral("dir"));
    const QCommandLineOption handWritten(QStringLiteral("handwritten"),
        QStringLiteral("Types whose record class is written by hand."), QStringLiteral("names"));
    const QCommandLineOption types(
        QStringLiteral("types"), QStringLiteral("The record types the build expects."), QStringLiteral("names"));
    const QCommandLineOption stamp(
        QStringLiteral("stamp"), QStringLiteral("File to touch when done."), QStringLiteral("file"));
    parser.addOptions({ wsdl, output, handWritten, types, stamp });
    parser.process(app);
    if (!parser.isSet(wsdl) || !parser.isSet(output))
        return failWith(QStringLiteral("--wsdl and --output are required"));

    skgen::Contract contract;
    QString error;
    if (!skgen::readContract(parser.value(wsdl), contract, error))
        return failWith(error);
    if (contract.records.isEmpty() || contract.operations.isEmpty())
        return failWith(QStringLiteral("%1 declares no record types or no operations").arg(parser.value(wsdl)));

    const auto split = [](const QString &v) { return v.split(QLatin1Char(','), Qt::SkipEmptyParts); };
    const QStringList handWrittenNames = split(parser.value(handWritten));
    for (const QString &name : handWrittenNames) {
        if (!contract.record(name))
            return failWith(QStringLiteral("hand-written type %1 is not in the contract").arg(name));
    }
    if (parser.isSet(types)) {
        QStringList declared;
        for (const auto &r : contract.records)
            declared.append(r.name);
        if (declared != split(parser.value(types)))
            return failWith(QStringLiteral("the contract's types (%1) differ from the build's list; re-run cmake")
                                .arg(declared.join(QLatin1Char(','))));
    }

    skgen::Emitter emitter(
        contract, parser.value(output), QSet<QString>(handWrittenNames.begin(), handWrittenNames.end()));
    if (!emitter.run(error))
        return failWith(error);
    if (parser.isSet(stamp)) {
        QFile f(parser.value(stamp));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failWith(QStringLiteral("cannot write %1").arg(parser.value(stamp)));
    }
    return 0;
}
