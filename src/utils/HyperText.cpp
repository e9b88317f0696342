/*
 * Reduces HTML fragments to plain text, restyles them through QTextDocument, and writes and reads
 * the query part of links. The strip functions first put a separator between neighbouring
 * paragraphs, then make one pass from left to right in which TagScanner finds where tags end and
 * decodeReference handles "&". A label is cut out of its XML first and then takes the same path.
 * The format functions read the format at the start of a document and lay it over a whole text.
 * Between calls only the reference table and the compiled patterns are kept.
 */
#include "HyperText.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// "." in the server's patterns stops at any of these, not only at a line feed.
constexpr auto NOT_LINE_TERMINATOR = "[^\\n\\r\\x{2028}\\x{2029}]";

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

// HTML 4 named character references, plus "apos". U+00A0..U+00FF follow each other in this order.
// clang-format off
constexpr const char *LATIN1_NAMES[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// clang-format on
static_assert(std::size(LATIN1_NAMES) == 96);

// One UTF-16 unit is enough because the names listed here lie in the basic plane. A code above
// U+FFFF would need a wider field and a different append in decodeReference.
struct NamedReference
{
    const char *name;
    char16_t code;
};

// clang-format off
constexpr NamedReference OTHER_NAMES[] = {
    {"quot", 34},       {"amp", 38},       {"apos", 39},      {"lt", 60},         {"gt", 62},
    {"OElig", 338},     {"oelig", 339},    {"Scaron", 352},   {"scaron", 353},    {"Yuml", 376},
    {"fnof", 402},      {"circ", 710},     {"tilde", 732},
    {"Alpha", 913},     {"Beta", 914},     {"Gamma", 915},    {"Delta", 916},     {"Epsilon", 917},
    {"Zeta", 918},      {"Eta", 919},      {"Theta", 920},    {"Iota", 921},      {"Kappa", 922},
    {"Lambda", 923},    {"Mu", 924},       {"Nu", 925},       {"Xi", 926},        {"Omicron", 927},
    {"Pi", 928},        {"Rho", 929},      {"Sigma", 931},    {"Tau", 932},       {"Upsilon", 933},
    {"Phi", 934},       {"Chi", 935},      {"Psi", 936},      {"Omega", 937},
    {"alpha", 945},     {"beta", 946},     {"gamma", 947},    {"delta", 948},     {"epsilon", 949},
    {"zeta", 950},      {"eta", 951},      {"theta", 952},    {"iota", 953},      {"kappa", 954},
    {"lambda", 955},    {"mu", 956},       {"nu", 957},       {"xi", 958},        {"omicron", 959},
    {"pi", 960},        {"rho", 961},      {"sigmaf", 962},   {"sigma", 963},     {"tau", 964},
    {"upsilon", 965},   {"phi", 966},      {"chi", 967},      {"psi", 968},       {"omega", 969},
    {"thetasym", 977},  {"upsih", 978},    {"piv", 982},
    {"ensp", 8194},     {"emsp", 8195},    {"thinsp", 8201},  {"zwnj", 8204},     {"zwj", 8205},
    {"lrm", 8206},      {"rlm", 8207},     {"ndash", 8211},   {"mdash", 8212},    {"lsquo", 8216},
    {"rsquo", 8217},    {"sbquo", 8218},   {"ldquo", 8220},   {"rdquo", 8221},    {"bdquo", 8222},
    {"dagger", 8224},   {"Dagger", 8225},  {"bull", 8226},    {"hellip", 8230},   {"permil", 8240},
    {"prime", 8242},    {"Prime", 8243},   {"lsaquo", 8249},  {"rsaquo", 8250},   {"oline", 8254},
    {"frasl", 8260},    {"euro", 8364},    {"image", 8465},   {"weierp", 8472},   {"real", 8476},
    {"trade", 8482},    {"alefsym", 8501}, {"larr", 8592},    {"uarr", 8593},     {"rarr", 8594},
    {"darr", 8595},     {"harr", 8596},    {"crarr", 8629},   {"lArr", 8656},     {"uArr", 8657},
    {"rArr", 8658},     {"dArr", 8659},    {"hArr", 8660},    {"forall", 8704},   {"part", 8706},
    {"exist", 8707},    {"empty", 8709},   {"nabla", 8711},   {"isin", 8712},     {"notin", 8713},
    {"ni", 8715},       {"prod", 8719},    {"sum", 8721},     {"minus", 8722},    {"lowast", 8727},
    {"radic", 8730},    {"prop", 8733},    {"infin", 8734},   {"ang", 8736},      {"and", 8743},
    {"or", 8744},       {"cap", 8745},     {"cup", 8746},     {"int", 8747},      {"there4", 8756},
    {"sim", 8764},      {"cong", 8773},    {"asymp", 8776},   {"ne", 8800},       {"equiv", 8801},
    {"le", 8804},       {"ge", 8805},      {"sub", 8834},     {"sup", 8835},      {"nsub", 8836},
    {"sube", 8838},     {"supe", 8839},    {"oplus", 8853},   {"otimes", 8855},   {"perp", 8869},
    {"sdot", 8901},     {"lceil", 8968},   {"rceil", 8969},   {"lfloor", 8970},   {"rfloor", 8971},
    {"lang", 9001},     {"rang", 9002},    {"loz", 9674},     {"spades", 9824},   {"clubs", 9827},
    {"hearts", 9829},   {"diams", 9830},
};
// clang-format on

constexpr int MAX_NAME_LENGTH = 8; // "thetasym"

// Built on the first call and shared afterwards. Lookup is case-sensitive, as it must be: "dagger"
// and "Dagger" are different characters.
const QHash<QString, char16_t> &namedReferences()
{
    static const QHash<QString, char16_t> table = [] {
        QHash<QString, char16_t> t;
        t.reserve(int(std::size(LATIN1_NAMES) + std::size(OTHER_NAMES)));
        // The position in LATIN1_NAMES gives the code: "nbsp" gets 0xA0, "copy" at index 9 gets
        // 0xA9 and "yuml" at index 95 gets 0xFF. A name moved or left out would shift those after
        // it.
        char16_t code = 0xA0;
        for (const char *name : LATIN1_NAMES)
            t.insert(QString::fromLatin1(name), code++);
        for (const auto &ref : OTHER_NAMES)
            t.insert(QString::fromLatin1(ref.name), ref.code);
        return t;
    }();
    return table;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Letters are first read as 10 to 15 and then held against the base, so "a" gives 10 in base 16
// but -1 in base 10. Anything that is no digit gives -1 too, which ends the caller's loop.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < base ? v : -1;
}

// Finds the ">" that closes tags opened by "<". Quoted attribute values may hold ">". A "<" that
// opens no complete tag is text; remembering which ones failed keeps the scan linear on hostile
// input such as thousands of unclosed "<a".
class TagScanner
{
public:
    explicit TagScanner(const QString &html)
        : m_html(html)
        , m_lastGt(int(html.lastIndexOf(u'>')))
    { }

    // Index of the ">" that closes the tag opened at `pos`, or -1.
    int tagEnd(int pos)
    {
        // At or after the last ">" of the text no tag can close, so a text without any ">"
        // (m_lastGt is -1) is never scanned. m_notTag stays empty until a scan has failed, hence
        // the test before indexing.
        if (pos >= m_lastGt || (!m_notTag.empty() && m_notTag[size_t(pos)]))
            return -1;
        const int n = int(m_html.size());
        QVarLengthArray<int, 8> opened; // "<" seen unquoted: their scans would fail the same way
        for (int i = pos + 1; i < n; ++i) {
            const QChar c = m_html.at(i);
            if (c == u'>')
                return i;
            if (c == u'<') {
                opened.append(i);
            } else if (c == u'=') {
                // A quote opens a value only directly after "=", blanks aside; elsewhere it is an
                // ordinary character. In <a title="x > y"> the scan jumps to the closing quote and
                // so passes over the first ">".
                int j = i + 1;
                while (j < n && m_html.at(j).isSpace())
                    ++j;
                if (j < n && (m_html.at(j) == u'"' || m_html.at(j) == u'\'')) {
                    const int close = int(m_html.indexOf(m_html.at(j), j + 1));
                    // An unclosed quote hides the rest of the text, so the tag cannot end.
                    if (close < 0)
                        break;
                    i = close;
                }
            }
        }
        if (m_notTag.empty())
            m_notTag.resize(size_t(n), false);
        // In <a <b x="> the quote never closes, so the scan from index 0 fails after noting the
        // "<" at 3. A scan from 3 would meet the same characters in the same unquoted state, so it
        // is marked as failed without being run.
        for (int i : opened)
            m_notTag[size_t(i)] = true;
        return -1;
    }

    // Index just past the "-->" that closes the comment opened at `pos`, or -1.
    int commentEnd(int pos)
    {
        // The caller asks with rising positions, so once no "-->" lies ahead none will be found
        // later either, and further searches are saved.
        if (m_commentsUnclosed)
            return -1;
        // The search starts past the four characters of "<!--", so that the opening dashes of
        // "<!-->" do not count as the closing ones.
        const int close = int(m_html.indexOf(u"-->", pos + 4));
        if (close < 0) {
            m_commentsUnclosed = true;
            return -1;
        }
        return close + 3;
    }

private:
    // Held by reference: the string must outlive the scanner and stay unchanged, since the members
    // below are positions in it.
    const QString &m_html;
    const int m_lastGt;
    std::vector<bool> m_notTag;
    bool m_commentsUnclosed = false;
};

// `end` is the index of the closing ">". With at least three characters between the two, the
// character after "br" is at most that ">", so the access stays in range; for "<br>" it is the ">"
// itself.
bool isLineBreakTag(const QString &html, int start, int end)
{
    // "<br", "<br/>", "<BR clear=all>"; not "</br>" nor "<bra>".
    if (end - start < 3 || html.at(start + 1).toLower() != u'b' || html.at(start + 2).toLower() != u'r')
        return false;
    const QChar after = html.at(start + 3);
    return after == u'>' || after == u'/' || after.isSpace();
}

// The match itself is kept and the insert goes in front of it: "<p>a</p><p>b</p>" with a line feed
// becomes "<p>a", line feed, "</p><p>b</p>", which later strips to a and b on two lines.
QString insertBeforeMatches(const QString &text, const QRegularExpression &re, const QString &insert)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += insert;
        out += m.capturedView();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text takes the given formats throughout; returned as HTML.
QString applyFormat(QTextDocument &doc, const QTextCharFormat &charFormat, const QTextBlockFormat &blockFormat)
{
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    // Both setters replace the existing format instead of merging with it, so bold, colour or
    // links on single stretches of the text are lost.
    cursor.setBlockFormat(blockFormat);
    cursor.setCharFormat(charFormat);
    return doc.toHtml();
}

QString reformatWithFirst(const QString &html, bool alignLeft, bool underline)
{
    QTextDocument doc;
    doc.setHtml(html);
    // At position 0 no character stands before the cursor, so Qt reports the format of the one
    // after it, the first of the text. The formats are copies and stay as they were when the
    // document is rewritten.
    QTextCursor first(&doc);
    QTextCharFormat charFormat = first.charFormat();
    QTextBlockFormat blockFormat = first.blockFormat();
    if (alignLeft)
        blockFormat.setAlignment(Qt::AlignLeft);
    if (underline)
        charFormat.setFontUnderline(true);
    return applyFormat(doc, charFormat, blockFormat);
}

} // namespace

QString HyperText::stripHTMLWithNewLine(const QString &html)
{
    return stripWithSeparator(html, QStringLiteral("\n"));
}

QString HyperText::stripHTML(const QString &html)
{
    return stripWithSeparator(html, QStringLiteral(" "));
}

QString HyperText::stripWithSeparator(const QString &html, const QString &separator)
{
    if (html.isEmpty())
        return QStringLiteral("");
    // The lazy quantifier stops at the nearest "<p", so each pair of paragraphs gets its own
    // separator; a greedy one would run to the last "<p" of the line and leave the paragraphs
    // between unseparated. Paragraphs on different lines do not match, as the line break between
    // them survives the stripping.
    static const QRegularExpression paragraphBreak(QStringLiteral("</p>%1*?<p").arg(QLatin1String(NOT_LINE_TERMINATOR)),
        QRegularExpression::CaseInsensitiveOption);
    return simpleStripHTML(insertBeforeMatches(html, paragraphBreak, separator));
}

QString HyperText::simpleStripHTML(const QString &html)
{
    QString out;
    out.reserve(html.size());
    TagScanner tags(html);
    const int n = int(html.size());
    int i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<' && i + 1 < n) {
            const QChar next = html.at(i + 1);
            // Comments are tested before tags because they may hold ">": as a tag, "<!-- a > b
            // -->" would end at the first one and leave " b -->" in the text. When the comment is
            // unclosed its "<" is kept as text and the scan goes on with the next character.
            if (QStringView(html).mid(i, 4) == u"<!--") {
                const int end = tags.commentEnd(i);
                if (end >= 0) {
                    i = end;
                    continue;
                }
            } else if (isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?') {
                const int close = tags.tagEnd(i);
                if (close >= 0) {
                    if (isLineBreakTag(html, i, close))
                        out += u'\n';
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == u'&') {
            // Decoded characters go straight to `out` and are not read again. So "&lt;b&gt;" gives
            // the visible text "<b>" rather than a tag, and "&amp;lt;" gives "&lt;", decoded once.
            const int used = decodeReference(html, i, out);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// `out` is touched only on success, so after a 0 the caller can still append the "&" as text. For
// "&#233;" the loop stops at the ";" at offset 5 and 6 is returned, the length with both ends.
int HyperText::decodeReference(const QString &html, int pos, QString &out)
{
    const int n = int(html.size());
    int j = pos + 1;
    if (j < n && html.at(j) == u'#') {
        ++j;
        int base = 10;
        if (j < n && (html.at(j) == u'x' || html.at(j) == u'X')) {
            base = 16;
            ++j;
        }
        const int digitsStart = j;
        char32_t value = 0;
        // The multiplication runs only while the value is at most 0x10FFFF, so it can reach
        // 0x10FFFFF and still fits in 32 bits. Further digits are consumed but not added.
        for (int d; j < n && (d = digitValue(html.at(j), base)) >= 0; ++j) {
            // Saturate instead of overflowing; anything past the last code point is invalid anyway.
            if (value <= MAX_CODE_POINT)
                value = value * char32_t(base) + char32_t(d);
        }
        // Refuses "&#;" and "&#x;", which have no digits, and a number that is not followed by
        // ";".
        if (j == digitsStart || j >= n || html.at(j) != u';')
            return 0;
        if (value == 0 || value > MAX_CODE_POINT || (value >= 0xD800 && value <= 0xDFFF))
            value = REPLACEMENT_CHARACTER;
        // Above U+FFFF this appends two UTF-16 units; the return value counts input characters and
        // does not depend on it.
        out += QString::fromUcs4(&value, 1);
        return j + 1 - pos;
    }
    // The limit keeps a long run of letters after "&" from being read to its end. Up to nine
    // characters are taken, one more than the longest name: a ninth either misses in the table or
    // is followed by something other than ";".
    while (j < n && j - pos - 1 <= MAX_NAME_LENGTH && isAsciiAlnum(html.at(j)))
        ++j;
    if (j == pos + 1 || j >= n || html.at(j) != u';')
        return 0;
    const auto &table = namedReferences();
    const auto found = table.constFind(html.mid(pos + 1, j - pos - 1));
    if (found == table.constEnd())
        return 0;
    out += QChar(*found);
    return j + 1 - pos;
}

QString HyperText::stripText(const QString &html)
{
    // The middle part is greedy, so several font runs on one line become one: "<font>a</font> b
    // <font>c</font>" gives "<font>&nbsp;&nbsp;</font>", with the first opening and the last
    // closing tag.
    static const QRegularExpression fontRun(
        QStringLiteral("(<FONT[^>]*>)%1*(</FONT>)").arg(QLatin1String(NOT_LINE_TERMINATOR)),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = fontRun.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += m.capturedView(1);
        out += u"&nbsp;&nbsp;";
        out += m.capturedView(2);
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

QString HyperText::labelFunction(const QString &elementXml)
{
    QXmlStreamReader xml(elementXml);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.isStartElement())
        return QStringLiteral("");

    // Both forms are collected side by side because only the end of the label tells whether it
    // held elements. `text` has the XML references decoded, so "&lt;b&gt;Hi&lt;/b&gt;" turns into
    // "<b>Hi</b>" and is stripped to "Hi". `markup` is escaped again by the writer, so a plain "&"
    // next to real elements stays a valid reference for the stripping.
    QString text;
    QString markup;
    bool found = false;
    bool hasElements = false;
    // Counts the open elements below the root; at 0 the next start tag is a direct child. A
    // "label" further down is therefore passed over.
    int depth = 0;
    while (!xml.atEnd() && !found) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && xml.name() == u"label") {
                found = true;
                QXmlStreamWriter writer(&markup);
                int inner = 0;
                while (!xml.atEnd()) {
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::StartElement) {
                        hasElements = true;
                        writer.writeStartElement(xml.qualifiedName().toString());
                        writer.writeAttributes(xml.attributes());
                        ++inner;
                    } else if (t == QXmlStreamReader::EndElement) {
                        // With no inner element open, this end tag is the label's own.
                        if (inner == 0)
                            break;
                        writer.writeEndElement();
                        --inner;
                    } else if (t == QXmlStreamReader::Characters) {
                        text += xml.text();
                        writer.writeCharacters(xml.text().toString());
                    }
                }
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The root itself has closed without a direct label.
            if (depth == 0)
                break;
            --depth;
        }
    }
    // Reads the rest as well, so that an error behind the label is noticed and the whole text
    // counts as not well-formed.
    while (!xml.atEnd())
        xml.readNext();
    if (!found || xml.hasError())
        return QStringLiteral("");
    return stripHTMLWithNewLine(hasElements ? markup : text);
}

// Two documents are needed: `target` supplies the text, while `source` is read for its formats
// only and its text is dropped.
QString HyperText::copyFormat(const QString &html, const QString &formatHtml, bool alignLeft)
{
    QString prepared = html;
    prepared.replace(QStringLiteral("</P>"), QStringLiteral("\n</P>"));

    QTextDocument target;
    target.setHtml(prepared);
    QTextDocument source;
    source.setHtml(formatHtml);
    QTextCursor first(&source);
    const QTextCharFormat charFormat = first.charFormat();
    QTextBlockFormat blockFormat = first.blockFormat();
    if (alignLeft)
        blockFormat.setAlignment(Qt::AlignLeft);
    return applyFormat(target, charFormat, blockFormat);
}

QString HyperText::leftAlign(const QString &html)
{
    return reformatWithFirst(html, true, false);
}

QString HyperText::addUnderLine(const QString &html)
{
    return reformatWithFirst(html, false, true);
}

QString HyperText::compressFormat(const QString &format)
{
    return format;
}

QString HyperText::unCompressFormat(const QString &format)
{
    return format;
}

// "&" passes through, so a reference already in the text remains one: "&amp; <b>" gives "&amp;
// &lt;b&gt;".
QString HyperText::htmlEncode(const QString &text)
{
    QString out = text;
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

// Repeated calls chain: "p" becomes "p?a=1" and then "p?a=1&b=2". For getUrlParameters to give the
// same pairs back, name and value must hold no "?", "&" or "=".
QString HyperText::addUrlParameter(const QString &url, const QString &name, const QVariant &value)
{
    return url + (url.contains(u'?') ? u'&' : u'?') + name + u'=' + value.toString();
}

HyperText::UrlParameters HyperText::getUrlParameters(const QString &url)
{
    UrlParameters table;
    const qsizetype start = url.indexOf(u'?');
    if (start < 0)
        return table;
    const qsizetype end = url.indexOf(u'?', start + 1);
    // A length of -1 takes the rest of the string. "u?a=1&b?c=2" is cut to "a=1&b", which gives a
    // the value "1" and b no value.
    const QString query = url.mid(start + 1, end < 0 ? -1 : end - start - 1);
    const QStringList pairs = query.split(u'&');
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(u'=');
        // "a=" has two parts and gets an empty value, unlike a bare "a". Anything behind a second
        // "=" is dropped, and when a name occurs twice the later pair wins.
        if (parts.size() == 1)
            table.insert(parts.at(0), std::nullopt);
        else
            table.insert(parts.at(0), parts.at(1));
    }
    return table;
}
