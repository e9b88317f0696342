#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>
#include <QVector>
#include <QXmlStreamReader>

#include "services/http/ServiceFault.h"

// QXmlStreamReader with the limits every document from the network gets: no DTD (so no entity
// declarations or expansion), bounded nesting and a bounded number of elements. Callers read through next()/readText()
// so the depth is counted; the first violation sticks and ends reading.
class SoapXmlReader
{
public:
    SoapXmlReader(const QByteArray &data, int maxDepth, int maxElements);

    // Next StartElement or EndElement (text, comments and processing instructions are passed
    // over); Invalid at the end of the document or on any error.
    QXmlStreamReader::TokenType next();
    // Any next token (text included), with the same checks; Invalid at the end or on error.
    QXmlStreamReader::TokenType nextToken();
    // At a StartElement: its text up to the matching end; child elements are skipped but
    // counted in *childElements. Leaves the reader at the EndElement.
    QString readText(int *childElements = nullptr);
    // Same for short values (numbers, flags): the text lands in `buffer`, no heap allocation.
    QStringView readShortText(QVarLengthArray<char16_t, 64> &buffer, int *childElements);
    // At a StartElement: move to its matching EndElement.
    void skipElement();

    int depth() const { return m_depth; }
    bool hasError() const { return m_failed || m_xml.hasError(); }
    ServiceFault error() const;
    void fail(ServiceFault::Kind kind, const QString &message);

    QXmlStreamReader &xml() { return m_xml; }
    const QXmlStreamReader &xml() const { return m_xml; }
    QStringView name() const { return m_xml.name(); }
    QStringView namespaceUri() const { return m_xml.namespaceUri(); }
    QStringView attribute(QStringView ns, QStringView name) const;
    // Resolves a prefix (or a prefixed value such as "xsd:int") against the declarations in scope.
    QString resolvePrefix(QStringView prefix) const;
    struct QName
    {
        QString ns;
        QString name;
    };
    QName resolveQName(QStringView value) const;

private:
    // Reads to the end of the current element, handing each run of its own text to append;
    // returns the number of child elements.
    template<typename Append> int readContent(Append append);

    bool checkToken(QXmlStreamReader::TokenType t);

    QXmlStreamReader m_xml;
    int m_maxDepth;
    int m_maxElements;
    int m_depth = 0;
    int m_elements = 0;
    bool m_failed = false;
    ServiceFault m_error;
    struct Decl
    {
        int depth;
        QString prefix;
        QString uri;
    };
    QVector<Decl> m_scope;
};
