/*
 * Checks how PrintableText turns raw text into something fit to show, as one line or as several,
 * and how RecordJson escapes control characters in JSON bytes. A table of rows feeds one test
 * body, in which a flag picks the function to call. Results are compared as whole strings, so a
 * character too many or too few fails a row.
 */
#include <QtTest>

#include "core/PrintableText.h"
#include "services/http/RecordJson.h"

class TestPrintableText : public QObject
{
    Q_OBJECT

private slots:
    void madePrintable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepLines");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("printable");
        const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
        // clang-format off
        QTest::newRow("plain text as it is") << "Not today, Pr\u00fcfer" << false << 200 << "Not today, Pr\u00fcfer";
        QTest::newRow("ESC, BEL, DEL and C1 in a line")
            << "\x1b]0;t\x07\x7f\u009b2J\u0085" << false << 200 << "\uFFFD]0;t\uFFFD\uFFFD\uFFFD2J\uFFFD";
        // CR and LF each become a space of their own, hence the two spaces between a and b.
        QTest::newRow("breaks and tabs in a line are spaces") << "a\r\nb\tc" << false << 200 << "a  b c";
        QTest::newRow("lines keep breaks and tabs, not lone returns")
            << "a\r\nb\tc\rd" << true << 200 << "a\nb\tc\uFFFDd";
        // The ellipsis counts towards the limit: with 5 allowed, four letters and the ellipsis
        // remain.
        QTest::newRow("cut, ending in an ellipsis") << "abcdefgh" << false << 5 << "abcd\u2026";
        QTest::newRow("as long as allowed: not cut") << "abcde" << false << 5 << "abcde";
        // The smiley takes two UTF-16 units, so this text is 8 long. Keeping 4 units before the
        // ellipsis would split the pair; its first half is dropped too, and the result is only 4
        // long.
        QTest::newRow("never half a surrogate pair") << "abc" + smiley + "def" << false << 5 << "abc\u2026";
        // clang-format on
    }
    void madePrintable()
    {
        QFETCH(QString, text);
        QFETCH(bool, keepLines);
        QFETCH(int, maxLength);
        QFETCH(QString, printable);
        QCOMPARE(keepLines ? PrintableText::lines(text, maxLength) : PrintableText::line(text, maxLength), printable);
    }

    // JSON that QJsonDocument writes keeps DEL and the C1 controls raw.
    void jsonFromElsewhereEscaped()
    {
        // The literal is broken before 2J because a hex escape takes in every hex digit that
        // follows, so \x9b2 would be one escape. The bytes C2 9B are U+009B and get escaped; C2 A0
        // has the same lead byte but lies past the C1 range and stays.
        QCOMPARE(RecordJson::escapeControls(QByteArray("{\"t\":\"a\x7f\xc2\x9b"
                                                       "2J\xc2\xa0\xc3\xbc\"}")),
            QByteArray("{\"t\":\"a\\u007F\\u009B2J\xc2\xa0\xc3\xbc\"}"));
        // A lead byte C2 with no continuation byte after it passes through unchanged.
        QCOMPARE(RecordJson::escapeControls(QByteArray("[\"\xc2\"]")), QByteArray("[\"\xc2\"]"));
    }
};

QTEST_GUILESS_MAIN(TestPrintableText)
#include "tst_printabletext.moc"
