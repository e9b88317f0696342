// Arbitrary bytes through the parser and the reader's checks (SoapXmlReader), held against Qt's
// own XML reader: both take a document or both refuse it, and where both take it they read the
// same tree. A difference stops the run like a crash. Left out: what one of them reads and the
// other does not read at all (a document type declaration, an encoding other than UTF-8), and the
// few places where Qt's reader is not right (below).
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/XmlTreeForms.h"
#include "services/http/soap/SoapXmlReader.h"

namespace {

bool outOfScope(const QByteArray &xml)
{
    return xml.contains("<!DOCTYPE") || xml.contains("encoding") || xml.startsWith("\xFE\xFF")
        || xml.startsWith("\xFF\xFE") || xml.contains('\0');
}

bool endsInACutCharacter(const QByteArray &xml)
{
    for (qsizetype back = 1; back <= 3 && back <= xml.size(); ++back) {
        const auto c = static_cast<unsigned char>(xml[xml.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        return len > back;
    }
    return false;
}

bool longReference(const QByteArray &xml)
{
    static const QRegularExpression reference(QStringLiteral("&#x?[0-9a-fA-F]{9,};"));
    return reference.match(QString::fromLatin1(xml)).hasMatch();
}

// Whether the reader refused a name whose part at the offset named holds bytes beyond ASCII.
bool nameBeyondAscii(const QByteArray &xml, const QString &message)
{
    static const QRegularExpression at(
        QStringLiteral("^Document is not well-formed XML: Invalid name \\(at byte (\\d+)\\)"));
    const QRegularExpressionMatch match = at.match(message);
    if (!match.hasMatch())
        return false;
    for (qsizetype i = match.captured(1).toLongLong(); i < xml.size(); ++i) {
        const char c = xml[i];
        if (c & 0x80)
            return true;
        if (c == ':' || c == '=' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return false;
    }
    return false;
}

bool badName(QStringView name)
{
    // A part (prefix or local name) that starts with a digit, '-' or '.', or is empty.
    for (QStringView part : name.split(u':')) {
        if (part.isEmpty())
            return true;
        const char16_t first = part.front().unicode();
        if ((first >= '0' && first <= '9') || first == '-' || first == '.')
            return true;
    }
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80
            && !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-'
                || u == '_' || u == ':');
    });
}

bool qtTakesABadName(const QByteArray &xml)
{
    QXmlStreamReader q(xml);
    while (!q.atEnd()) {
        const QXmlStreamReader::TokenType t = q.readNext();
        if (t == QXmlStreamReader::ProcessingInstruction && badName(q.processingInstructionTarget()))
            return true;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (badName(q.qualifiedName()))
            return true;
        for (const QXmlStreamAttribute &a : q.attributes()) {
            if (badName(a.qualifiedName()))
                return true;
        }
        for (const QXmlStreamNamespaceDeclaration &d : q.namespaceDeclarations()) {
            if (!d.prefix().isEmpty() && badName(d.prefix()))
                return true;
        }
    }
    return false;
}

// Qt's reader takes these, which XML (with namespaces) refuses.
bool qtLenient(const QByteArray &xml, const SoapXmlReader &ours)
{
    const QString m = ours.error().message();
    // a namespace declared twice on one element (xmlns:p twice, xmlns twice)
    return (xml.contains("xmlns") && m.contains(QLatin1String("twice")))
        // a processing instruction's target that starts with a character no name starts with
        || m.contains(QLatin1String("Invalid processing instruction target"))
        // a control character or U+FFFF, U+FFFE (in a processing instruction, say: Qt's reader
        // does not look), bytes that are no UTF-8
        || m.contains(QLatin1String("control character")) || m.contains(QLatin1String("invalid UTF-8"))
        || m.contains(QLatin1String("which XML does not allow"))
        // a character reference of more than 8 digits (leading zeros): ours refuses it, a bound
        || (m.contains(QLatin1String("character reference")) && longReference(xml))
        // a name beyond ASCII that XML's fifth edition does not take (a character of plane 15)
        || nameBeyondAscii(xml, m)
        // a name with an ASCII character that no name holds ('@', a control character)
        || qtTakesABadName(xml)
        // a character cut off by the end, after the root
        || endsInACutCharacter(xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    if (outOfScope(xml))
        return 0;
    QString qtError;
    const QString qt = XmlTreeForms::qtTree(xml, &qtError);
    const SoapXmlReader ours(xml, 256, 1000000);
    const bool qtTakes = qtError.isEmpty();
    if (ours.hasError() && qtTakes && qtLenient(xml, ours))
        return 0;
    // XML 1.0 reads a document of version 1.x as its own; Qt's reader refuses all but 1.0.
    if (!ours.hasError() && qtError.contains(QLatin1String("Unsupported XML version")))
        return 0;
    // Names beyond ASCII as XML 1.0's fifth edition has them; Qt's reader keeps to the older
    // edition's letters (U+02CF starts a name in one, not in the other).
    const bool beyondAscii = std::any_of(xml.cbegin(), xml.cend(), [](char c) { return c & 0x80; });
    if (!ours.hasError() && beyondAscii
        && (qtError.contains(QLatin1String("Invalid XML name"))
            || qtError.contains(QLatin1String("invalid processing instruction name"))))
        return 0;
    if (ours.hasError() == qtTakes) {
        std::fprintf(stderr, "verdicts differ: ours: %s; Qt's: %s\n",
            ours.hasError() ? qPrintable(ours.error().message()) : "taken", qtTakes ? "taken" : qPrintable(qtError));
        std::abort();
    }
    if (!ours.hasError()) {
        const QString mine = XmlTreeForms::ourTree(ours, ours.root());
        if (mine != qt) {
            std::fprintf(stderr, "trees differ:\nours: %s\nQt's: %s\n", qPrintable(mine), qPrintable(qt));
            std::abort();
        }
    }
    return 0;
}
