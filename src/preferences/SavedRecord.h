#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The saved record in the persistent store: the server, the user and where the user was, under
// the keys "url", "username", "domain", "activeElement" and "currentPage". The password is kept
// apart in protected storage (PasswordKeeper); an older save may have left a plain copy under
// "password", which is read once and then removed.
//
// Pages are saved after every page shown, so a write that would store what this run stored last
// is skipped.
class SavedRecord
{
public:
    struct Values
    {
        QString url;
        QString username;
        QString domain;
        int activeElement = 0;
        int currentPage = 0;
        bool operator==(const Values &o) const
        {
            return url == o.url && username == o.username && domain == o.domain && activeElement == o.activeElement
                && currentPage == o.currentPage;
        }
        bool operator!=(const Values &o) const { return !(*this == o); }
    };

    // What a start finds in the store.
    struct Found
    {
        QString url;
        QString username;
        QString domain;
        int activeElement = 0;
        // Only when the store holds an integer there.
        std::optional<int> currentPage;
        // A plain password an older save left in the store.
        std::optional<QString> plainPassword;
    };

    enum class Presence { Found, None, Unreadable };

    // The store the preferences are kept in.
    static std::unique_ptr<QSettings> openStore();

    // A record counts as present when the store holds a string under "url". *found is filled
    // only when it is.
    static Presence read(Found *found);

    // Writes the record; false when the store could not be written.
    bool write(const Values &values);
    // Writes only where the user is, into the record that is there; nothing without one.
    bool writePosition(int activeElement, int currentPage);
    // The plain password of an older save, once protected storage holds it.
    void removePlainPassword();
    // Removes every key.
    void clear();
    // The next write goes through, whatever this run wrote before (a new logon).
    void forgetWritten();
    // Cleared, and nothing written since.
    bool knownEmpty() const { return m_knownEmpty; }

private:
    std::optional<Values> m_lastWritten;
    bool m_knownEmpty = false;
};
