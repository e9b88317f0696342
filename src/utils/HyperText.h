#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// Static helpers for the HTML-formatted texts the server sends (labels, breadcrumb paths) and for
// the query parameters of links. A null QString stands for an absent text.
class HyperText
{
public:
    // Parameter name -> value; std::nullopt for a pair without "=".
    using UrlParameters = QMap<QString, std::optional<QString>>;

    HyperText() = delete;

    // Plain text, paragraphs that follow each other on one line put on separate lines.
    static QString stripHTMLWithNewLine(const QString &html);
    // Plain text, paragraphs that follow each other on one line separated by a space.
    static QString stripHTML(const QString &html);

    // Replaces everything from the first opening font tag to the last closing font tag of a line
    // with two non-breaking-space references; the tags stay.
    static QString stripText(const QString &html);

    // The XML element is given as its serialised text (core has no DOM). Returns the content of its
    // first direct child element "label", reduced with stripHTMLWithNewLine. A label of plain text
    // gives that text with the XML references decoded; a label holding child elements gives those
    // elements written back as markup. No label, or text that is not well-formed XML, gives "".
    static QString labelFunction(const QString &elementXml);

    // The whole of `html` takes the character and paragraph format of the first character of
    // `formatHtml` (aligned left when `alignLeft`); returns the result as Qt rich-text HTML.
    static QString copyFormat(const QString &html, const QString &formatHtml, bool alignLeft);
    // The whole text takes its first character's format, aligned left.
    static QString leftAlign(const QString &html);
    // The whole text takes its first character's format, underlined.
    static QString addUnderLine(const QString &html);

    static QString compressFormat(const QString &format);
    static QString unCompressFormat(const QString &format);

    // Escapes "<" and ">" only.
    static QString htmlEncode(const QString &text);

    // Appends name=value with "?" or "&"; nothing is percent-encoded.
    static QString addUrlParameter(const QString &url, const QString &name, const QVariant &value);
    // Reads the query between the first and a second "?" without decoding anything. A URL without
    // "?" gives an empty table.
    static UrlParameters getUrlParameters(const QString &url);

private:
    friend class TestHyperText;

    // Our own converter: tags removed, character references decoded, every other character kept.
    // A line-break element gives a line feed; paragraph ends give nothing. References need their
    // ";"; an unknown, malformed or unterminated one stays as text. Numeric references to 0, to a
    // surrogate or beyond U+10FFFF give U+FFFD. A "<" that starts no complete tag stays as text.
    static QString simpleStripHTML(const QString &html);
    static QString stripWithSeparator(const QString &html, const QString &replacement);
    // Decodes the reference that starts with the "&" at `pos`; on success appends the character(s)
    // to `out` and returns the length consumed, else returns 0.
    static int decodeReference(const QString &html, int pos, QString &out);
};
