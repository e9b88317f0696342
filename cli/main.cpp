/*
 * Starts skarnel-cli: a line that asks for the offline command is run by OfflineCommand alone, and
 * any other goes through CliRunner::parse(), whose failure prints the error and the usage text to
 * stderr and ends with CliRunner::Usage.
 */
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "CliRunner.h"
#include "OfflineCommand.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skarnel-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (OfflineCommand::wanted(app.arguments()))
        return OfflineCommand(out, err).run(app.arguments());
    CliRunner::Options options;
    QString error;
    if (!CliRunner::parse(app.arguments(), &options, &error)) {
        err << "skarnel-cli: " << error << "\n\n" << CliRunner::usage();
        return CliRunner::Usage;
    }
    CliRunner runner(out, err);
    return runner.run(options);
}
