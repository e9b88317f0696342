#pragma once

#include <QString>

// Passwords in a content file are stored as "pbkdf2-sha256$ITERATIONS$SALT$KEY" (salt and key in
// hex), never in clear; verification compares in constant time. Any thread may call these.
class DemoPassword
{
public:
    static constexpr int DEFAULT_ITERATIONS = 20000;

    static QString hash(const QString &password, int iterations = DEFAULT_ITERATIONS);
    static bool verify(const QString &password, const QString &stored);
    static bool isValidHash(const QString &stored);
};
