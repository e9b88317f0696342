#pragma once

#include "Contract.h"

#include <QSet>
#include <QString>

namespace skgen {

// Writes the generated sources below `outputDir` (services/valueObjects/..., services/http/...).
// Files whose content did not change are left untouched, so that nothing rebuilds needlessly.
class Emitter
{
public:
    Emitter(const Contract &contract, const QString &outputDir, const QSet<QString> &handWritten);

    bool run(QString &error);

private:
    QString superHeader(const RecordDef &r) const;
    QString superSource(const RecordDef &r) const;
    QString metadataHeader(const RecordDef &r) const;
    QString recordHeader(const RecordDef &r) const;
    QString typeTable() const;
    QString skHeader() const;
    QString skSource() const;
    bool write(const QString &relativePath, const QString &content, QString &error) const;

    const Contract &m_contract;
    QString m_outputDir;
    QSet<QString> m_handWritten;
};

} // namespace skgen
