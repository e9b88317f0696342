/*
 * Checks HyperText's handling of HTML, label XML and URL parameters, mostly through tables that
 * pair an input with the exact text expected. Functions that return formatted HTML are judged
 * differently: the result is loaded into a QTextDocument, and the formats and plain text found
 * there are compared, so the exact markup does not matter. Parsed URL parameters are flattened to
 * one string for their table. A last test feeds random markup to several of the functions and
 * compares the two strip functions with each other. The test class has no data members, so the
 * tests do not depend on their order.
 */
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "utils/HyperText.h"

// Named so that HyperText's friend declaration lets it reach simpleStripHTML.
class TestHyperText : public QObject
{
    Q_OBJECT

private slots:
    void strip_data();
    void strip();
    void simpleStrip_data();
    void simpleStrip();
    void stripText_data();
    void stripText();
    void labelFunction_data();
    void labelFunction();
    void htmlEncode_data();
    void htmlEncode();
    void formatsKeptAsGiven();
    void addUrlParameter_data();
    void addUrlParameter();
    void getUrlParameters_data();
    void getUrlParameters();
    void leftAlign();
    void addUnderLine();
    void copyFormat_data();
    void copyFormat();
    void formatOfEmptyText();
    void randomInputBothStripsAgree();
};

namespace {

// Written by code because neither character can be told apart reliably in a table. U+FFFD is the
// expected result for numeric references that name no valid character.
const QString NBSP = QString(QChar(0xA0));
const QString FFFD = QString(QChar(0xFFFD));

// "name=value" or a bare "name" for an absent value, in table order, joined by "&".
QString describe(const HyperText::UrlParameters &table)
{
    QStringList parts;
    // A value that is present but empty still prints its "=", so "u?x=" reads "x=" while a bare
    // "flag" reads "flag". That keeps the two cases apart in the expected strings.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        parts << (it.value() ? it.key() + u'=' + *it.value() : it.key());
    return parts.join(u'&');
}

// A count equal to characters means the format holds throughout, and zero means it holds nowhere.
// Lengths are in UTF-16 units.
struct CharacterFormats
{
    int characters = 0;
    int bold = 0;
    int italic = 0;
    int underlined = 0;
    int leftAligned = 0; // counted per character, from its paragraph
};

// Reads HTML back and counts, character by character, which formats hold.
CharacterFormats formatsOf(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    CharacterFormats f;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment align = block.blockFormat().alignment();
        // Left is taken as the lack of any other horizontal alignment, so a paragraph that sets
        // none counts as left too.
        const bool left = !(align & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
        // An empty paragraph has no fragments and adds nothing, so characters can end up as zero.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int n = frag.length();
            const QTextCharFormat cf = frag.charFormat();
            f.characters += n;
            // Weights heavier than bold count as bold as well.
            f.bold += cf.fontWeight() >= QFont::Bold ? n : 0;
            f.italic += cf.fontItalic() ? n : 0;
            f.underlined += cf.fontUnderline() ? n : 0;
            f.leftAligned += left ? n : 0;
        }
    }
    return f;
}

// Paragraph ends come back as line feeds and no-break spaces as ordinary blanks, so this suits
// comparing wording, not exact characters.
QString plainTextOf(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

// One input with two expected results, which may differ only in the character put where one
// paragraph ends and another begins on the same line: a line feed for stripHTMLWithNewLine, a
// blank for stripHTML.
void TestHyperText::strip_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("withNewLine");
    QTest::addColumn<QString>("withSpace");

    // clang-format off
    QTest::newRow("absent") << QString() << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("single paragraph") << "<p>Sales</p>" << "Sales" << "Sales";
    QTest::newRow("two paragraphs on one line")
        << "<p>Sales</p><p>Europe</p>" << "Sales\nEurope" << "Sales Europe";
    QTest::newRow("three paragraphs") << "<p>a</p><p>b</p><p>c</p>" << "a\nb\nc" << "a b c";
    QTest::newRow("upper-case tags")
        << "<P>Sales</P><P>Europe</P>" << "Sales\nEurope" << "Sales Europe";
    QTest::newRow("mixed case") << "<p>a</P><P>b</p>" << "a\nb" << "a b";
    QTest::newRow("paragraph with attributes")
        << "<p>a</p><P ALIGN=\"LEFT\">b</P>" << "a\nb" << "a b";
    // The separator takes the place of the </p>, ahead of the text in between: "a", the separator,
    // " - ", then "b".
    QTest::newRow("text between paragraphs kept")
        << "<p>a</p> - <p>b</p>" << "a\n - b" << "a  - b";
    // A line break already standing between the paragraphs is kept and no separator is added, so
    // both functions return the same text. The next three rows ask the same of the other
    // line-breaking characters.
    QTest::newRow("line feed between paragraphs")
        << "<p>Sales</p>\n<p>Europe</p>" << "Sales\nEurope" << "Sales\nEurope";
    QTest::newRow("carriage return between paragraphs")
        << "<p>a</p>\r\n<p>b</p>" << "a\r\nb" << "a\r\nb";
    QTest::newRow("line separator between paragraphs")
        << QString("<p>a</p>%1<p>b</p>").arg(QChar(0x2028)) << QString("a%1b").arg(QChar(0x2028))
        << QString("a%1b").arg(QChar(0x2028));
    QTest::newRow("paragraph separator between paragraphs")
        << QString("<p>a</p>%1<p>b</p>").arg(QChar(0x2029)) << QString("a%1b").arg(QChar(0x2029))
        << QString("a%1b").arg(QChar(0x2029));
    // "<p" also starts <pre>: the rule matches any tag whose name begins with p.
    QTest::newRow("tag beginning with p") << "<p>a</p><pre>b</pre>" << "a\nb" << "a b";
    // Only the </p> yields a separator. The </span> before the second paragraph yields none, so
    // "x" and "b" run together.
    QTest::newRow("shortest run up to the next <p")
        << "<p>a</p><span>x</span><p>b</p>" << "a\nxb" << "a xb";
    QTest::newRow("font and reference")
        << "<P ALIGN=\"LEFT\"><FONT FACE=\"Arial\" SIZE=\"12\">R&amp;D</FONT></P>" << "R&D" << "R&D";
    QTest::newRow("whitespace kept") << "<p>  a   b  </p>" << "  a   b  " << "  a   b  ";
    QTest::newRow("plain text") << "no markup" << "no markup" << "no markup";
    QTest::newRow("danish letters")
        << "<p>Bl&aring;b&aelig;r</p><p>&Oslash;l</p>" << "Blåbær\nØl" << "Blåbær Øl";
    // clang-format on
}

void TestHyperText::strip()
{
    QFETCH(QString, html);
    QFETCH(QString, withNewLine);
    QFETCH(QString, withSpace);
    QCOMPARE(HyperText::stripHTMLWithNewLine(html), withNewLine);
    QCOMPARE(HyperText::stripHTML(html), withSpace);
    // QCOMPARE treats a null and an empty QString as equal, so the promise that the result is not
    // null needs its own check.
    QVERIFY(!HyperText::stripHTML(html).isNull());
}

void TestHyperText::simpleStrip_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    // Named references
    // clang-format off
    QTest::newRow("markup characters") << "&lt;b&gt; &quot;q&quot; &apos;a&apos; &amp;"
                                       << "<b> \"q\" 'a' &";
    // The result is U+00A0, not an ordinary blank.
    QTest::newRow("nbsp") << "a&nbsp;b" << "a" + NBSP + "b";
    QTest::newRow("latin-1 letters") << "&aring;&oslash;&uuml;&eacute;&AElig;&szlig;&yuml;&Yacute;"
                                     << "åøüéÆßÿÝ";
    QTest::newRow("punctuation and symbols")
        << "&ndash;&mdash;&hellip;&euro;&copy;&reg;&trade;&laquo;&raquo;&ldquo;&rdquo;&bull;"
        << QString::fromUtf8("–—…€©®™«»“”•");
    QTest::newRow("greek and math") << "&alpha;&Omega;&sigmaf;&thetasym;&le;&infin;"
                                    << QString::fromUtf8("αΩςϑ≤∞");
    // "&Aring;" and "&aring;" are two different letters, so names cannot be compared without case;
    // "&AMP;" is therefore unknown and stays as written.
    QTest::newRow("names are case-sensitive") << "&Aring;&aring;&AMP;" << "Åå&AMP;";
    // Numeric references
    QTest::newRow("decimal") << "&#65;&#066;&#230;" << "ABæ";
    QTest::newRow("hex") << "&#x41;&#X42;&#xe6;&#xE6;" << "ABææ";
    // 128512 is 0x1F600, above 0xFFFF, so one reference becomes two UTF-16 units, a surrogate
    // pair.
    QTest::newRow("outside the BMP") << "&#128512;&#x1F600;" << QString::fromUtf8("😀😀");
    QTest::newRow("last code point") << "&#x10FFFF;" << QString::fromUcs4(U"\U0010FFFF");
    QTest::newRow("zero") << "a&#0;b" << "a" + FFFD + "b";
    // 0xD800 is the first surrogate and 57343, or 0xDFFF, the last. Neither is a character by
    // itself, so each reference gives one U+FFFD.
    QTest::newRow("surrogate") << "&#xD800;&#57343;" << FFFD + FFFD;
    // One past 0x10FFFF, the last code point, which the row for the last code point still accepts.
    QTest::newRow("beyond the last code point") << "&#x110000;" << FFFD;
    // Numbers too large for 32 bits must end as U+FFFD and not wrap round into some valid
    // character.
    QTest::newRow("far too many digits") << "&#99999999999999999999999;&#xFFFFFFFFFFFFFFFFF;"
                                         << FFFD + FFFD;
    // Malformed references stay as they are
    QTest::newRow("stray ampersand") << "R & D" << "R & D";
    QTest::newRow("ampersand at the end") << "R&" << "R&";
    // The first ampersand stays as text, and the scan has to look at the second one afresh, since
    // it starts a valid reference.
    QTest::newRow("double ampersand") << "&&lt;" << "&<";
    QTest::newRow("unknown name") << "&foo; &Agrave" << "&foo; &Agrave";
    QTest::newRow("no semicolon") << "&amp &lt" << "&amp &lt";
    // "&thetasym;" is a known name, but one letter more makes it unknown: a name must match as a
    // whole, not by its beginning.
    QTest::newRow("overlong name") << "&thetasymx; &nbspnbspnbsp;" << "&thetasymx; &nbspnbspnbsp;";
    QTest::newRow("empty name") << "&;" << "&;";
    QTest::newRow("no digits") << "&#; &#x; &#xg;" << "&#; &#x; &#xg;";
    QTest::newRow("digits not closed") << "&#65 &#x41" << "&#65 &#x41";
    QTest::newRow("bad digit") << "&#6a5;" << "&#6a5;";
    // References are decoded once
    QTest::newRow("escaped reference") << "&amp;lt;" << "&lt;";
    // Tags
    QTest::newRow("tags removed in order") << "<b>a</b><i>b</i>c" << "abc";
    // Unlike stripHTML, this function puts nothing between paragraphs; only a line break element
    // adds a line feed.
    QTest::newRow("paragraph end adds nothing") << "<p>a</p><p>b</p>" << "ab";
    QTest::newRow("line feeds kept") << "a\n<p>b</p>\n" << "a\nb\n";
    QTest::newRow("line break element") << "a<br>b<BR/>c<br />d" << "a\nb\nc\nd";
    // The tag name has to be exactly "br" in an opening tag: "<bra>" and "</br>" are removed like
    // other tags and add nothing.
    QTest::newRow("not a line break") << "a<bra>b</br>c" << "abc";
    // A ">" inside single or double quotes does not end the tag; otherwise part of the attribute
    // would appear in the text.
    QTest::newRow("quoted > in attribute") << "<a title=\"x>y\" href='p>q'>link</a>" << "link";
    QTest::newRow("comment") << "a<!-- <p>hidden</p> -->b" << "ab";
    QTest::newRow("processing instruction and doctype") << "<?xml version=\"1.0\"?><!DOCTYPE x>t"
                                                        << "t";
    // A "<" followed by a blank or "=" does not open a tag and remains text.
    QTest::newRow("less-than in text") << "1 < 2 and 3 <= 4" << "1 < 2 and 3 <= 4";
    QTest::newRow("unterminated tag kept") << "a <b and more" << "a <b and more";
    QTest::newRow("unterminated comment kept") << "a <!-- b" << "a <!-- b";
    // The open quote hides the ">", so the tag never ends and the whole input is kept.
    QTest::newRow("unterminated quote kept") << "<a title=\"x>y" << "<a title=\"x>y";
    QTest::newRow("lone <") << "<" << "<";
    // The tag starts at the first "<" and runs to the first ">" outside quotes, so the second "<"
    // is swallowed with it.
    QTest::newRow("< inside a tag") << "<a <b>x" << "x";
    QTest::newRow("many unclosed tags") << "<a <b <c" << "<a <b <c";
    // The outer tag never closes, so its "<" is kept as text and the scan goes on behind it. There
    // "<b>" is a complete tag and is removed, leaving the two quotes side by side.
    QTest::newRow("quoted tag inside an unterminated one") << "<a x=\"<b>\" y" << "<a x=\"\" y";
    QTest::newRow("comment after an unclosed one") << "a<!--b" << "a<!--b";
    QTest::newRow("two comments") << "<!--a-->b<!--c-->" << "b";
    // clang-format on
}

void TestHyperText::simpleStrip()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(HyperText::simpleStripHTML(html), plain);
}

// The content of a font element is replaced by two no-break spaces, while its opening tag keeps
// its attributes and the text around it stays.
void TestHyperText::stripText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("one font element")
        << "x<font color=\"red\">text</font>y" << "x<font color=\"red\">&nbsp;&nbsp;</font>y";
    // The match runs from the first opening tag to the last </font> on the line, so " and " and
    // the whole second element disappear.
    QTest::newRow("two font elements on one line")
        << "<P><FONT FACE=\"A\">one</FONT> and <font size=\"2\">two</font></P>"
        << "<P><FONT FACE=\"A\">&nbsp;&nbsp;</font></P>";
    QTest::newRow("each line separately")
        << "<font>a</font>\n<font>b</font>" << "<font>&nbsp;&nbsp;</font>\n<font>&nbsp;&nbsp;</font>";
    // A line break is allowed inside the opening tag, unlike in the content, as the next row
    // shows.
    QTest::newRow("opening tag over a line break")
        << "<font\nface=\"A\">a</font>" << "<font\nface=\"A\">&nbsp;&nbsp;</font>";
    QTest::newRow("closing tag on the next line") << "<font>a\nb</font>" << "<font>a\nb</font>";
    QTest::newRow("no font") << "<p>plain</p>" << "<p>plain</p>";
    // An element without content receives the two spaces as well.
    QTest::newRow("empty font") << "<font></font>" << "<font>&nbsp;&nbsp;</font>";
    // clang-format on
}

void TestHyperText::stripText()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HyperText::stripText(html), expected);
}

// The text comes from the first label that is a direct child of the root element, with its markup
// stripped. Escaped content is decoded twice: the XML step turns "R&amp;amp;D" into "R&amp;D", and
// stripping the HTML turns that into "R&D".
void TestHyperText::labelFunction_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("escaped html")
        << "<node id=\"3\"><label>&lt;p&gt;R&amp;amp;D&lt;/p&gt;&lt;p&gt;Europe&lt;/p&gt;</label></node>"
        << "R&D\nEurope";
    QTest::newRow("cdata") << "<node><label><![CDATA[<P>Sales</P><P>Europe</P>]]></label></node>"
                           << "Sales\nEurope";
    // The label may also hold real child elements. They must give the same text as escaped or
    // CDATA markup, with the line break element giving a line feed.
    QTest::newRow("markup children") << "<node><label><p>Sales</p><p>R&amp;D<br/>x</p></label></node>"
                                     << "Sales\nR&D\nx";
    // The inner label comes first in the text but lies one level deeper, so it is passed over.
    QTest::newRow("label after other children")
        << "<node><id>7</id><children><label>inner</label></children><label>outer</label></node>"
        << "outer";
    QTest::newRow("first label wins") << "<node><label>a</label><label>b</label></node>" << "a";
    QTest::newRow("only a nested label") << "<node><x><label>deep</label></x></node>" << "";
    QTest::newRow("no label") << "<node><name>x</name></node>" << "";
    QTest::newRow("empty label") << "<node><label/></node>" << "";
    // A syntax error gives an empty result, even though the label's text was read before the
    // error.
    QTest::newRow("not well-formed") << "<node><label>x</node>" << "";
    QTest::newRow("not xml") << "just text" << "";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestHyperText::labelFunction()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QCOMPARE(HyperText::labelFunction(xml), expected);
}

// Only the two angle brackets are replaced. Ampersands are left alone, so a text that already
// contains "&lt;" is not encoded a second time.
void TestHyperText::htmlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("brackets only") << "a<b>d & e" << "a&lt;b&gt;d & e";
    QTest::newRow("quotes and references untouched") << "\"x\" 'y' &lt;" << "\"x\" 'y' &lt;";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestHyperText::htmlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(HyperText::htmlEncode(text), expected);
}

void TestHyperText::formatsKeptAsGiven()
{
    const QString format = "<TEXTFORMAT LEADING=\"2\"><P ALIGN=\"LEFT\">x</P></TEXTFORMAT>";
    QCOMPARE(HyperText::compressFormat(format), format);
    QCOMPARE(HyperText::unCompressFormat(format), format);
}

// The new parameter goes at the very end, after "?" when the URL has none yet and after "&"
// otherwise.
void TestHyperText::addUrlParameter_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("no query") << "http://h/p" << "start" << QVariant(7) << "http://h/p?start=7";
    // Only the presence of "?" counts, not whether a parameter follows it, hence "?&a=b".
    QTest::newRow("ends in ?") << "http://h/p?" << "a" << QVariant("b") << "http://h/p?&a=b";
    QTest::newRow("has a query") << "http://h/p?a=1" << "b" << QVariant(2) << "http://h/p?a=1&b=2";
    // The fragment is not treated specially, so the parameter lands behind it.
    QTest::newRow("? anywhere") << "http://h/p?x#frag" << "b" << QVariant(true)
                                << "http://h/p?x#frag&b=true";
    // Name and value are written as they are; a caller that passes "&" or "=" in a value must
    // encode it first.
    QTest::newRow("nothing encoded") << "u" << "a b" << QVariant("c&d=e") << "u?a b=c&d=e";
    QTest::newRow("negative number") << "u" << "id" << QVariant(-12) << "u?id=-12";
    // A null value is written as empty text, and the "=" stays.
    QTest::newRow("null value") << "u" << "x" << QVariant() << "u?x=";
    // clang-format on
}

void TestHyperText::addUrlParameter()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(HyperText::addUrlParameter(url, name, value), expected);
}

// The part after the "?" is cut at each "&" and each pair at its "=", with nothing decoded. For a
// repeated name the last value stands: "a=1&b=2&a=3" gives a=3.
void TestHyperText::getUrlParameters_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("table");

    // clang-format off
    QTest::newRow("repeated name") << "http://h/p?a=1&b=2&a=3" << "a=3&b=2";
    // Only the piece between the first and second "=" is kept, so "a=b" becomes "a".
    QTest::newRow("second =") << "http://h/p?x=a=b" << "x=a";
    // Likewise everything from a second "?" on is dropped, and b does not appear.
    QTest::newRow("second ?") << "http://h/p?a=1?b=2" << "a=1";
    QTest::newRow("pair without =") << "http://h/p?flag&start=7" << "flag&start=7";
    QTest::newRow("fragment stays in value") << "http://h/p?start=7#top" << "start=7#top";
    // The gap between the two "&" makes an entry with an empty name and no value. It is listed
    // first, hence the leading "&" in the expected text.
    QTest::newRow("empty pair") << "http://h/p?a=1&&b=2" << "&a=1&b=2";
    QTest::newRow("empty value") << "u?x=" << "x=";
    QTest::newRow("nothing decoded") << "u?na%20me=a+b%26c" << "na%20me=a+b%26c";
    QTest::newRow("no ?") << "http://h/p" << "";
    QTest::newRow("ends in ?") << "http://h/p?" << "";
    QTest::newRow("empty url") << "" << "";
    // clang-format on
}

void TestHyperText::getUrlParameters()
{
    QFETCH(QString, url);
    QFETCH(QString, table);
    const HyperText::UrlParameters parameters = HyperText::getUrlParameters(url);
    QCOMPARE(describe(parameters), table);
}

void TestHyperText::leftAlign()
{
    const QString html = "<p align=\"center\"><b>Bold</b> plain</p><p align=\"right\">more</p>";
    const CharacterFormats before = formatsOf(html);
    // Makes sure that the input is not left-aligned to begin with; otherwise the check after the
    // call would prove nothing.
    QCOMPARE(before.leftAligned, 0);

    const QString result = HyperText::leftAlign(html);
    const CharacterFormats after = formatsOf(result);
    QCOMPARE(plainTextOf(result), plainTextOf(html));
    // Without this, a result with no text would pass the next comparisons as zero equals zero.
    QVERIFY(after.characters > 0);
    QCOMPARE(after.leftAligned, after.characters);
    // The first character was bold, so now every character is.
    QCOMPARE(after.bold, after.characters);
}

void TestHyperText::addUnderLine()
{
    const QString html = "<p align=\"center\"><i>It</i> plain</p>";
    const QString result = HyperText::addUnderLine(html);
    const CharacterFormats after = formatsOf(result);
    QCOMPARE(plainTextOf(result), "It plain");
    QCOMPARE(after.underlined, after.characters);
    // The first character was italic, and its format is spread over the whole text, just as with
    // bold in leftAlign().
    QCOMPARE(after.italic, after.characters);
    // Alignment is left as the first paragraph had it.
    QCOMPARE(after.leftAligned, 0);
}

void TestHyperText::copyFormat_data()
{
    QTest::addColumn<bool>("alignLeft");
    QTest::addColumn<bool>("expectLeft");
    // clang-format off
    QTest::newRow("align left") << true << true;
    QTest::newRow("keep the format's alignment") << false << false;
    // clang-format on
}

void TestHyperText::copyFormat()
{
    QFETCH(bool, alignLeft);
    QFETCH(bool, expectLeft);
    // Only the first character of the format text is bold and underlined; "rest" is neither. The
    // checks below therefore show that the first character decides.
    const QString format = "<p align=\"right\"><u><b>F</b></u>rest</p>";
    const QString html = "<P>first</P><P><i>second</i></P>";

    const QString result = HyperText::copyFormat(html, format, alignLeft);
    const CharacterFormats after = formatsOf(result);
    // "first" and "second" make 5 + 6 = 11 characters; the bound leaves room for whatever stands
    // between them.
    QVERIFY(after.characters >= 11);
    QCOMPARE(after.underlined, after.characters);
    QCOMPARE(after.bold, after.characters);
    // The italics of the text itself must be gone: its formats are replaced, not merged with the
    // new ones.
    QCOMPARE(after.italic, 0);
    QCOMPARE(after.leftAligned, expectLeft ? after.characters : 0);
    QVERIFY(plainTextOf(result).contains("first"));
    QVERIFY(plainTextOf(result).contains("second"));
}

// Empty text has no first character to take a format from; the result must still read back as
// empty. Both a null and an empty string are tried.
void TestHyperText::formatOfEmptyText()
{
    QCOMPARE(plainTextOf(HyperText::leftAlign(QString())), QString());
    QCOMPARE(plainTextOf(HyperText::addUnderLine("")), QString());
    QCOMPARE(plainTextOf(HyperText::copyFormat("", "", true)), QString());
}

// Random markup-heavy input: never a crash, and the two strip functions differ only in the one
// character they insert between paragraphs.
void TestHyperText::randomInputBothStripsAgree()
{
    // Mostly characters that mean something in markup, so broken tags and references come up
    // often. The lone surrogate U+D800 is not valid text by itself, and U+2028 breaks a line
    // without being a line feed.
    const QString alphabet
        = QStringLiteral("<>&#x;/=\"' pPaAbrfont0123\n\r") + QChar(0x2028) + QChar(0xD800) + QChar(0xE6);
    const QStringList pieces = { "</p>", "<p>", "</P><P>", "&amp;", "&#x1F600;", "&#0;", "<br/>", "<!--", "-->",
        "<font face=\"a\">", "</font>", "&nbsp" };
    // The fixed seed draws the same inputs in every run, so a failure can be repeated.
    QRandomGenerator random(20261222);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        // Lengths run from 0 to 39 draws, so the empty string occurs too.
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i) {
            // About one draw in three takes a whole piece, since complete tags would seldom arise
            // from single characters.
            if (random.bounded(3) == 0)
                html += pieces.at(random.bounded(int(pieces.size())));
            else
                html += alphabet.at(random.bounded(int(alphabet.size())));
        }
        const QString withNewLine = HyperText::stripHTMLWithNewLine(html);
        const QString withSpace = HyperText::stripHTML(html);
        // Must come before the loop, which uses one index for both strings.
        QCOMPARE(withNewLine.size(), withSpace.size());
        for (int i = 0; i < withNewLine.size(); ++i) {
            if (withNewLine.at(i) != withSpace.at(i)) {
                QVERIFY2(withNewLine.at(i) == u'\n' && withSpace.at(i) == u' ', qPrintable(html));
            }
        }
        // The results of these three calls are not looked at; the calls only have to return.
        HyperText::stripText(html);
        // The input goes in unescaped, so many of these documents are not well-formed and take the
        // error path.
        HyperText::labelFunction("<n><label>" + html + "</label></n>");
        HyperText::getUrlParameters(html);
    }
}

QTEST_MAIN(TestHyperText)
#include "tst_hypertext.moc"
