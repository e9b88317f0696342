#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

// Decoded values as JSON text: records as objects with their fields under the service's names in
// declared order (absent fields left out), lists as arrays, plain values as they are. A record
// whose label getter shows plain text (Treenode, Bullet) gives both "label" (as sent) and
// "displayLabel" (as shown).
class RecordJson
{
public:
    // Output beyond 64 MB is given up: *tooLarge is set and the result is empty. So is output of
    // more than 400,000 records (a record that several share is written, and counted, wherever
    // it stands; output that reaches 50,000 is weighed first, in time linear in the distinct
    // records) and of records that hold themselves (more than 256 levels deep).
    static QByteArray write(const QVariant &value, int indent = 2, bool *tooLarge = nullptr);
    // The same text in pieces (of a MiB or so) that follow each other: for a writer that puts
    // them out one by one, with no copy to join them. Empty when *tooLarge.
    static QList<QByteArray> writePieces(const QVariant &value, int indent = 2, bool *tooLarge = nullptr);

    // JSON text from elsewhere (QJsonDocument) with DEL and the C1 controls written as \u escapes,
    // as write() writes them: a terminal takes U+009B as it takes ESC [. In JSON text these
    // characters stand only inside strings, where the escape means the same.
    static QByteArray escapeControls(QByteArray json);
};
