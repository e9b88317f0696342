#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <charconv>
#include <cstring>
#include <vector>

#include "services/http/json/JsonString.h"

// JSON text as bytes, straight into pieces of a fixed size: commas, line breaks and indentation
// as values come. Indented output has one member or element per line, "key": value, and [] / {}
// when empty. A piece that is full stays as it is and the next one is started: one growing buffer
// was copied at every doubling and touched twice the memory it finally held, which made large
// output slower per byte than small. Called for every value written: what runs per value is
// inline here.
class JsonOut
{
public:
    static constexpr qsizetype FIRST_PIECE_BYTES = 64 * 1024;
    static constexpr qsizetype PIECE_BYTES = 1024 * 1024;

    explicit JsonOut(int indent);

    void beginObject()
    {
        prefix();
        put('{');
        m_empty.push_back(true);
    }
    void beginArray()
    {
        prefix();
        put('[');
        m_empty.push_back(true);
    }
    void end(char bracket)
    {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty)
            newline();
        put(bracket);
    }
    // `quotedKey` is the key as a JSON string, without the colon.
    void key(const QByteArray &quotedKey)
    {
        prefix();
        put(quotedKey);
        put(m_indent > 0 ? QByteArrayView(": ") : QByteArrayView(":"));
        m_afterKey = true;
    }
    void raw(QByteArrayView text)
    {
        prefix();
        put(text);
    }
    void integer(qint64 n)
    {
        prefix();
        char *o = room(24);
        m_at = std::to_chars(o, o + 24, n).ptr;
    }
    void string(QStringView s)
    {
        prefix();
        m_at = JsonString::write(s, room(JsonString::room(s.size())));
    }
    // Bytes written so far.
    qsizetype size() const { return m_before + (m_at - m_pieces.back().constData()); }
    QList<QByteArray> take();

private:
    // The current piece's bytes from m_at to m_end are room, never initialised.
    char *room(size_t n)
    {
        if (size_t(m_end - m_at) < n)
            nextPiece(n);
        return m_at;
    }
    // The current piece closed and one of at least n bytes started: out of line, which keeps
    // room() small where it is inlined.
    void nextPiece(size_t n);
    void startPiece(qsizetype bytes);
    // The current piece cut to what it holds.
    void closePiece();
    void put(char c)
    {
        *room(1) = c;
        ++m_at;
    }
    void put(QByteArrayView text)
    {
        std::memcpy(room(size_t(text.size())), text.data(), size_t(text.size()));
        m_at += text.size();
    }
    void prefix()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_empty.empty())
            return;
        if (!m_empty.back())
            put(',');
        m_empty.back() = false;
        newline();
    }
    void newline()
    {
        if (m_indent <= 0)
            return;
        const size_t n = m_empty.size() * size_t(m_indent);
        char *o = room(n + 1);
        *o = '\n';
        std::memset(o + 1, ' ', n);
        m_at += n + 1;
    }

    QList<QByteArray> m_pieces; // the last one is being written
    qsizetype m_before = 0; // bytes in the pieces before the last
    char *m_at = nullptr;
    char *m_end = nullptr;
    std::vector<bool> m_empty; // per open object or array: nothing written in it yet
    int m_indent;
    bool m_afterKey = false;
};
