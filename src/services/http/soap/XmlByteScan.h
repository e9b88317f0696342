#pragma once

#include <QByteArrayView>
#include <QString>

#include "services/http/ServiceFault.h"

// Before parsing: valid UTF-8 without control characters, and an upper bound of the number of
// elements and attributes, so that the tree is never built for a document beyond the limits.
// Every element starts with '<' and no '/', every attribute has its '=': with comments, text and
// the like these are upper bounds. Attributes may be twice as many as elements (real replies have
// fewer). One pass does both, sixteen bytes at a time where the processor allows. It also notes
// whether every '&' in the document starts a reference that resolves: then the texts and
// attribute values of the tree, which are cut from these bytes, need no look for references.
class XmlByteScan
{
public:
    XmlByteScan(QByteArrayView data, int maxElements);

    bool ok() const { return m_ok; }
    // What is wrong, when not ok.
    ServiceFault::Kind failureKind() const { return m_kind; }
    const QString &failure() const { return m_failure; }
    // Every '&' of the document starts a reference that resolves.
    bool referencesResolve() const { return m_referencesResolve; }
    // Upper bounds of the elements and attributes, room for the tree.
    qint64 elements() const { return m_elements; }
    qint64 attributes() const { return m_attributes; }

private:
    bool run(QByteArrayView data, int maxElements);
    void fail(ServiceFault::Kind kind, const QString &message);

    bool m_ok = true;
    ServiceFault::Kind m_kind = ServiceFault::Kind::Malformed;
    QString m_failure;
    bool m_referencesResolve = true;
    qint64 m_elements = 0;
    qint64 m_attributes = 0;
};
