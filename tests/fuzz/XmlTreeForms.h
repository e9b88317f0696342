/*
 * Writes an XML tree as one string in two independent ways, so that comparing the strings compares
 * the readers. One function recurses over nodes that are already parsed; the other parses the
 * bytes itself and builds the string from the token stream, with a list of open elements in place
 * of recursion. Both must use the same punctuation, or equal trees would compare as different.
 */
#pragma once

// One form for a tree as SoapXmlReader reads it and as QXmlStreamReader does, for tests that hold
// one against the other: {namespace}local name, the attributes in order (not the namespace
// declarations) and, for an element without child elements, its text; else its children. The
// text of an element with children (indentation, mostly) is no reader's concern.
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <string_view>

#include "services/http/soap/SoapXmlReader.h"

namespace XmlTreeForms {

inline QString fromUtf8(std::string_view s)
{
    return SoapXmlReader::fromUtf8(s.data(), qsizetype(s.size()));
}

inline QString ourTree(const SoapXmlReader &r, XmlNode e)
{
    QString out = QLatin1Char('{') + fromUtf8(r.namespaceOf(e)) + QLatin1Char('}')
        + fromUtf8(SoapXmlReader::localName(e.name()));
    for (XmlAttribute a = e.firstAttribute(); a; a = a.nextAttribute()) {
        const std::string_view prefix = SoapXmlReader::prefixOf(a.name());
        // QXmlStreamReader keeps declarations out of attributes(), so both spellings,
        // xmlns:p="..." and xmlns="...", are skipped here.
        if (prefix == "xmlns" || std::string_view(a.name()) == "xmlns")
            continue;
        // A default namespace does not apply to attributes, so one without a prefix gets the empty
        // namespace.
        const std::string_view ns = prefix.empty() ? std::string_view() : r.resolvePrefix(e, prefix);
        out += QLatin1String(" {") + fromUtf8(ns) + QLatin1Char('}') + fromUtf8(SoapXmlReader::localName(a.name()))
            + QLatin1Char('=') + SoapXmlReader::decoded(a.value());
    }
    int children = 0;
    const QString text = SoapXmlReader::text(e, &children);
    // With no namespace, <a>x</a> becomes {}a"x" and <a><b/></a> becomes {}a({}b"").
    if (children == 0)
        return out + QLatin1Char('"') + text + QLatin1Char('"');
    QStringList inner;
    for (XmlNode c = e.firstChild(); c; c = c.nextSibling()) {
        if (c.isElement())
            inner << ourTree(r, c);
    }
    return out + QLatin1Char('(') + inner.join(QLatin1Char(',')) + QLatin1Char(')');
}

inline QString qtTree(const QByteArray &xml, QString *error)
{
    QXmlStreamReader q(xml);
    struct Open
    {
        QString head;
        QStringList children;
        QString text;
    };
    // The innermost open element is last; a closed one is handed as a finished string to the one
    // before it.
    QList<Open> open;
    QString root;
    while (!q.atEnd()) {
        switch (q.readNext()) {
        case QXmlStreamReader::StartElement: {
            Open o;
            o.head = QLatin1Char('{') + q.namespaceUri().toString() + QLatin1Char('}') + q.name().toString();
            for (const QXmlStreamAttribute &a : q.attributes()) {
                o.head += QLatin1String(" {") + a.namespaceUri().toString() + QLatin1Char('}') + a.name().toString()
                    + QLatin1Char('=') + a.value().toString();
            }
            open.append(o);
            break;
        }
        case QXmlStreamReader::Characters:
            // Text can come in several pieces, for example around a comment, so it is appended;
            // outside the root there is no element to take it.
            if (!open.isEmpty())
                open.last().text += q.text();
            break;
        case QXmlStreamReader::EndElement: {
            const Open o = open.takeLast();
            const QString done = o.head
                + (o.children.isEmpty() ? QLatin1Char('"') + o.text + QLatin1Char('"')
                                        : QLatin1Char('(') + o.children.join(QLatin1Char(',')) + QLatin1Char(')'));
            if (open.isEmpty())
                root = done;
            else
                open.last().children << done;
            break;
        }
        default:
            break;
        }
    }
    *error = q.hasError() ? q.errorString() : QString();
    // Empty when the input fails before the root closes; an error after that leaves the finished
    // form, so error has to be checked too.
    return root;
}

} // namespace XmlTreeForms
