#pragma once

#include <QHostAddress>
#include <QString>

struct DemoServerOptions
{
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0; // 0: any free port
    QString basePath = QStringLiteral("/sk2/");
    QString contentFile; // empty: the shipped demo content
    int syntheticNodes = 0; // > 0: a generated tree instead of a content file
    QString targetNamespace = QStringLiteral("urn:sk");
    qint64 sessionIdleMs = 30 * 60 * 1000;
    qint64 maxRequestBytes = 1024 * 1024;
    // What all requests under way may hold together while they arrive; more are answered 503.
    qint64 maxBufferedRequestBytes = 64 * 1024 * 1024;

    // Fault injection, counted over the calls of the SOAP endpoint (1-based; 0 = off).
    int delayMs = 0;
    int failEvery = 0; // HTTP 500 without a SOAP body
    int faultEvery = 0; // a SOAP fault
    int garbageEvery = 0; // HTTP 200 with malformed XML
    int dropEvery = 0; // the connection is closed without a reply
};
