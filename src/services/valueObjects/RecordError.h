#pragma once

#include <QString>

#include <stdexcept>

// A programming error in the use of a record or its metadata, e.g.
// "value of style must be a collection" or "n is not a property of Tree".
class RecordError : public std::runtime_error
{
public:
    explicit RecordError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }

    QString message() const { return m_message; }

private:
    QString m_message;
};
