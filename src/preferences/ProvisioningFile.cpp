/*
 * Reads the login defaults in one forward pass over the XML; parse failures and refused content
 * are both raised on the reader, so one check after the loop decides between a full result and
 * none.
 */
#include "ProvisioningFile.h"

#include <QFile>
#include <QXmlStreamReader>

std::optional<ProvisioningFile> ProvisioningFile::read(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("no provisioning file at %1").arg(path);
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    ProvisioningFile result;
    result.domain = result.user = result.password = QStringLiteral("");
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD() || xml.tokenType() == QXmlStreamReader::EntityReference) {
            xml.raiseError(QStringLiteral("document type declarations are not accepted"));
            break;
        }
        if (!xml.isStartElement())
            continue;
        if (!sawRoot) {
            sawRoot = true;
            if (xml.name() != QLatin1String("LoginInfo")) {
                xml.raiseError(QStringLiteral("the root element is not LoginInfo"));
                break;
            }
            // Case counts: "TRUE" or "1" gives false, as does a missing attribute.
            result.start = xml.attributes().value(QLatin1String("start")) == QLatin1String("true");
            continue;
        }
        QString *field = xml.name() == QLatin1String("domain") ? &result.domain
            : xml.name() == QLatin1String("user")              ? &result.user
            : xml.name() == QLatin1String("password")          ? &result.password
                                                               : nullptr;
        // Moves the reader to the field's end tag, so `<user>a<b>c</b></user>` gives "ac" and the
        // inner element is not matched itself; a repeated element overwrites the earlier value.
        if (field)
            *field = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // A file cut off after its user element ends here too: fields already filled are dropped.
    if (xml.hasError() || !sawRoot) {
        *problem = QStringLiteral("the provisioning file is not usable: %1").arg(xml.errorString());
        return std::nullopt;
    }
    return result;
}
