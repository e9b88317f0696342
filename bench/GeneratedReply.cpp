/*
 * Builds a SOAP reply in memory as one byte string, by plain appending with no XML writer, so
 * equal arguments give identical bytes. The small helpers each append one complete element or a
 * run of them, except arrayStart, which returns only an opening tag that the caller has to fill
 * and close. generatedTreeReply nests their output: styles first, then the process node holding
 * its columns, which hold their bullet lines, then the path. No whitespace is written between
 * elements.
 */
#include "GeneratedReply.h"

namespace {

// The value goes in unescaped, so a caller must pass text that is already valid XML content, with
// < written as &lt;.
void field(QByteArray &out, const char *name, const char *type, const QByteArray &value)
{
    out += '<';
    out += name;
    out += " xsi:type=\"xsd:";
    out += type;
    out += "\">";
    out += value;
    out += "</";
    out += name;
    out += '>';
}

void owner(QByteArray &out)
{
    out += "<owner xsi:type=\"ns1:Owner\">";
    field(out, "owner", "int", "101");
    field(out, "email", "string", "anna.berg@example.com");
    out += "</owner>";
}

// The element name is a parameter because a column holds its link as an "item" of an array, while
// a bullet holds it directly as "link".
void link(QByteArray &out, const char *element, int id)
{
    out += '<';
    out += element;
    out += " xsi:type=\"ns1:Link\">";
    field(out, "label", "string", "Document " + QByteArray::number(id) + ".pdf");
    field(out, "id", "int", QByteArray::number(id));
    field(out, "type", "string", "file");
    field(out, "action", "string", "download");
    field(out, "status", "string", "ok");
    field(out, "adopted", "boolean", "false");
    field(out, "deflink", "boolean", "true");
    out += "</";
    out += element;
    out += '>';
}

void flags(QByteArray &out)
{
    field(out, "deftext", "boolean", "false");
    field(out, "definfo", "boolean", "false");
    field(out, "searchable", "boolean", "true");
    field(out, "writeable", "boolean", "true");
}

void ratios(QByteArray &out)
{
    field(out, "childheightratio", "double", "1");
    field(out, "childwidthratio", "double", "0.5");
    field(out, "heightratio", "double", "0.25");
    field(out, "widthratio", "double", "0.33333333333333");
}

// n is only the declared length: the caller must append that many items itself. For n = 0 callers
// chop the final '>' and add "/>", which turns the opening tag into a complete empty element.
QByteArray arrayStart(const char *name, int n)
{
    return QByteArray("<") + name + " SOAP-ENC:arrayType=\"xsd:ur-type[" + QByteArray::number(n)
        + "]\" xsi:type=\"ns1:resargs\">";
}

} // namespace

QByteArray generatedTreeReply(int columns, int bullets)
{
    QByteArray out;
    // Room for about 1000 bytes per bullet line, plus two more lines' worth for each column: 300
    // columns of 20 bullets reserve 300 * 22 * 1000 = 6.6 million bytes. An estimate only, since
    // the array grows if the text needs more.
    out.reserve(columns * (bullets + 2) * 1000);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:getTreeResponse>"
           "<return xsi:type=\"ns1:Tree\">";
    out += arrayStart("style", 3);
    // The ids 1 to 3 are the ones the style fields below refer to: 1 for the process, 2 for
    // columns, 3 for bullets.
    for (int s = 1; s <= 3; ++s) {
        out += "<item xsi:type=\"ns1:Elementstyle\">";
        field(out, "id", "int", QByteArray::number(s));
        field(out, "lineColor", "int", "2046559");
        field(out, "bgColor", "int", "14543863");
        field(out, "depth", "boolean", "true");
        field(out, "dropShadow", "boolean", "false");
        field(out, "shape", "string", "chevron");
        out += "</item>";
    }
    out += "</style><node xsi:type=\"ns1:Treenode\">";
    field(out, "label", "string", "&lt;p&gt;Sales&lt;/p&gt;&lt;p&gt;Europe&lt;/p&gt;");
    owner(out);
    field(out, "info", "string", "Selling to customers in the EU.");
    out += arrayStart("link", 0).chopped(1) + "/>";
    out += arrayStart("node", columns);
    // Incremented before each use, so no two links, bullets or columns share an id, and all stay
    // above the fixed 210 of the process node. A column uses 2 * bullets + 2 ids: with 2 bullets
    // the first has link 1001, bullet links 1002 and 1004, bullets 1003 and 1005, and its own id
    // 1006.
    int id = 1000;
    for (int c = 0; c < columns; ++c) {
        out += "<item xsi:type=\"ns1:Treenode\">";
        // Escaped twice: after XML parsing the label still contains the entity &amp;, as HTML text
        // would.
        field(out, "label", "string", "Step " + QByteArray::number(c) + " &amp;amp; review");
        owner(out);
        field(out, "info", "string", "&lt;p&gt;What happens in step " + QByteArray::number(c) + ".&lt;/p&gt;");
        out += arrayStart("link", 1);
        link(out, "item", ++id);
        out += "</link>";
        out += arrayStart("node", 0).chopped(1) + "/>";
        out += arrayStart("bullet", bullets);
        for (int b = 0; b < bullets; ++b) {
            out += "<item xsi:type=\"ns1:Bullet\">";
            field(out, "label", "string", "Check item " + QByteArray::number(b) + " of the list");
            owner(out);
            field(out, "info", "string", "Tick it before sending.");
            link(out, "link", ++id);
            field(out, "id", "int", QByteArray::number(++id));
            field(out, "style", "int", "3");
            flags(out);
            out += "</item>";
        }
        out += "</bullet>";
        field(out, "id", "int", QByteArray::number(++id));
        field(out, "style", "int", "2");
        field(out, "type", "string", "column");
        ratios(out);
        flags(out);
        out += "</item>";
    }
    out += "</node>";
    out += arrayStart("bullet", 0).chopped(1) + "/>";
    field(out, "id", "int", "210");
    field(out, "style", "int", "1");
    field(out, "type", "string", "process");
    ratios(out);
    flags(out);
    out += "</node>";
    field(out, "path", "string", "Process Map|&lt;p&gt;Sales&lt;/p&gt;");
    // The last id must match the id written for the process node above.
    field(out, "pathids", "string", "100|210");
    out += "</return></ns1:getTreeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return out;
}
