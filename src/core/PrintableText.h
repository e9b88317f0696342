#pragma once

#include <QString>
#include <QStringView>

// Text that came from outside (a server's reason phrase, content type, fault, host name), made fit
// for a message on a terminal, in a log or on a screen: no control character survives to retitle
// or clear a terminal or forge a line, and no text is longer than a message can carry.
namespace PrintableText {

// What a server-given part of a one-line message may take (a reason phrase, a content type, a
// fault code, a host) and what a whole message may take.
inline constexpr qsizetype PART_LENGTH = 200;
inline constexpr qsizetype MESSAGE_LENGTH = 1000;

// One line: tabs and line breaks become spaces, every other control character (C0, DEL, C1)
// U+FFFD; beyond maxLength characters the text is cut and ends in "…".
QString line(QStringView text, qsizetype maxLength = PART_LENGTH);
// Lines as they are, with tabs, for a log or a screen: CR LF becomes LF, every other control
// character U+FFFD (a lone CR too: it would let a line overwrite itself); beyond maxLength
// characters the text is cut and ends in "…".
QString lines(QStringView text, qsizetype maxLength);

} // namespace PrintableText
