<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="LOGIN_LOGIN">
        <source>Log on</source>
        <translation>Anmelden</translation>
    </message>
    <message id="LOGIN_ERROR">
        <source>Log-on failed. Check the server address, domain, user name and password.</source>
        <translation>Anmeldung fehlgeschlagen. Prüfen Sie Serveradresse, Domäne, Benutzername und Passwort.</translation>
    </message>
    <message id="SEARCH">
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message id="MS_FAVORITES">
        <source>Favourites</source>
        <translation>Favoriten</translation>
    </message>
    <message id="TAB_PROCESS">
        <source>Processes</source>
        <translation>Prozesse</translation>
    </message>
    <message id="TAB_SEARCH">
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message id="TAB_FAVORITES">
        <source>Favourites</source>
        <translation>Favoriten</translation>
    </message>
    <message id="TAB_LOGIN">
        <source>Log on</source>
        <translation>Anmelden</translation>
    </message>
    <message id="ACTION_REFRESH">
        <source>Reload page</source>
        <translation>Seite neu laden</translation>
    </message>
    <message id="LOGIN_URL">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="LOGIN_DOMAIN">
        <source>Domain</source>
        <translation>Domäne</translation>
    </message>
    <message id="LOGIN_USERNAME">
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message id="LOGIN_PASSWORD">
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message id="LOGIN_REMEMBER">
        <source>Remember me</source>
        <translation>Angemeldet bleiben</translation>
    </message>
    <message id="LOGIN_LOGON">
        <source>Log on</source>
        <translation>Anmelden</translation>
    </message>
    <message id="LOGIN_LOGOFF">
        <source>Log off</source>
        <translation>Sitzung beenden</translation>
    </message>
    <message id="SEARCH_TYPE_TEXT">
        <source>Titles</source>
        <translation>Titel</translation>
    </message>
    <message id="SEARCH_TYPE_INFO">
        <source>Info texts</source>
        <translation>Infotexte</translation>
    </message>
    <message id="SEARCH_TYPE_BOTH">
        <source>Titles and info</source>
        <translation>Titel und Info</translation>
    </message>
    <message id="SEARCH_BUTTON">
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message id="SEARCH_PLACEHOLDER">
        <source>Search the documentation</source>
        <translation>Dokumentation durchsuchen</translation>
    </message>
    <message id="SEARCH_NOTHING_YET">
        <source>Nothing searched yet.</source>
        <translation>Noch nichts gesucht.</translation>
    </message>
    <message id="FAVORITES_LOG_IN">
        <source>Log on to see your favourites.</source>
        <translation>Melden Sie sich an, um Ihre Favoriten zu sehen.</translation>
    </message>
    <message id="FAVORITES_NONE">
        <source>No favourites on the server.</source>
        <translation>Keine Favoriten auf dem Server.</translation>
    </message>
    <message id="PAGE_NO_CONTENT">
        <source>This page has no content to show.</source>
        <translation>Diese Seite hat keinen Inhalt.</translation>
    </message>
    <message id="KEYCHAIN_COULD_NOT_DELETE">
        <source>The keychain could not remove the saved password.</source>
        <translation>Der Schlüsselbund konnte das gespeicherte Passwort nicht entfernen.</translation>
    </message>
    <message id="KEYCHAIN_DENIED_BY_USER">
        <source>Access to the keychain was refused, so the password is not kept: type it to log on.</source>
        <translation>Der Zugriff auf den Schlüsselbund wurde abgelehnt, daher wird das Passwort nicht gespeichert: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="KEYCHAIN_ACCESS_DENIED">
        <source>The keychain is locked or refused access, so the password is not kept: type it to log on.</source>
        <translation>Der Schlüsselbund ist gesperrt oder verweigert den Zugriff, daher wird das Passwort nicht gespeichert: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="KEYCHAIN_NO_BACKEND">
        <source>No keychain is available on this device, so the password is not kept: type it to log on.</source>
        <translation>Auf diesem Gerät ist kein Schlüsselbund verfügbar, daher wird das Passwort nicht gespeichert: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="KEYCHAIN_NOT_IMPLEMENTED">
        <source>This device's keychain cannot keep the password: type it to log on.</source>
        <translation>Der Schlüsselbund dieses Geräts kann das Passwort nicht speichern: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="KEYCHAIN_OTHER_ERROR">
        <source>The keychain did not answer as it should, so the password is not kept: type it to log on.</source>
        <translation>Der Schlüsselbund hat nicht wie erwartet geantwortet, daher wird das Passwort nicht gespeichert: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="KEYCHAIN_NOT_ANSWERING">
        <source>The keychain does not answer, so the password is neither read nor kept: type it to log on.</source>
        <translation>Der Schlüsselbund antwortet nicht, daher wird das Passwort weder gelesen noch gespeichert: Geben Sie es zum Anmelden ein.</translation>
    </message>
    <message id="STORAGE_PAGES_NOT_KEPT">
        <source>Pages are no longer kept on this device for reading offline: its storage cannot be written.</source>
        <translation>Seiten werden nicht mehr auf diesem Gerät zum Offline-Lesen gespeichert: sein Speicher lässt sich nicht beschreiben.</translation>
    </message>
    <message id="STORAGE_POSITION_NOT_SAVED">
        <source>Where you are is no longer saved for the next start: the settings cannot be written.</source>
        <translation>Wo Sie gerade sind, wird für den nächsten Start nicht mehr gespeichert: die Einstellungen lassen sich nicht schreiben.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED">
        <source>The settings file was damaged: what could be read of it is used, and the damaged file is kept as “%1”.</source>
        <translation>Die Einstellungsdatei war beschädigt: Was sich daraus lesen ließ, wird verwendet, und die beschädigte Datei bleibt als „%1“ erhalten.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED_LOST">
        <source>The settings file was damaged and the saved server could not be read from it: log on again. The damaged file is kept as “%1”.</source>
        <translation>Die Einstellungsdatei war beschädigt, und der gespeicherte Server ließ sich nicht daraus lesen: Melden Sie sich erneut an. Die beschädigte Datei bleibt als „%1“ erhalten.</translation>
    </message>
    <message id="LINK_URL_INVALID">
        <source>A launch link was not used: its server address is not an http:// or https:// address with a host name.</source>
        <translation>Ein Startlink wurde nicht verwendet: Seine Serveradresse ist keine http://- oder https://-Adresse mit einem Hostnamen.</translation>
    </message>
    <message id="SAVED_URL_INVALID">
        <source>The saved server address is not an http:// or https:// address with a host name, so it was not used.</source>
        <translation>Die gespeicherte Serveradresse ist keine http://- oder https://-Adresse mit einem Hostnamen und wurde daher nicht verwendet.</translation>
    </message>
    <message id="LOGIN_URL_INVALID">
        <source>The server address must be an http:// or https:// address with a host name.</source>
        <translation>Die Serveradresse muss eine http://- oder https://-Adresse mit einem Hostnamen sein.</translation>
    </message>
    <message id="LINK_STAGED">
        <source>A link for %1 on %2 arrived and will be used at the next log on.</source>
        <translation>Ein Link für %1 auf %2 ist eingegangen und wird bei der nächsten Anmeldung verwendet.</translation>
    </message>
    <message id="LOGIN_SESSION_NOTE">
        <source>Logged on to %1 as %2. Changes to these fields take effect at the next log on.</source>
        <translation>Angemeldet bei %1 als %2. Änderungen an diesen Feldern gelten ab der nächsten Anmeldung.</translation>
    </message>
    <message id="PAGE_NO_NODE">
        <source>The server sent this page without its content.</source>
        <translation>Der Server hat diese Seite ohne Inhalt gesendet.</translation>
    </message>
    <message id="PAGE_FAILED">
        <source>This page could not be loaded.</source>
        <translation>Diese Seite konnte nicht geladen werden.</translation>
    </message>
    <message id="KEYCHAIN_NOT_FOUND">
        <source>The keychain holds no saved password, or it is locked: type the password to log on.</source>
        <translation>Der Schlüsselbund enthält kein gespeichertes Passwort oder ist gesperrt: Geben Sie das Passwort zum Anmelden ein.</translation>
    </message>
    <message id="OFFLINE_BANNER">
        <source>Offline, as saved on %1</source>
        <translation>Offline, gespeichert am %1</translation>
    </message>
    <message id="OFFLINE_NOT_STORED">
        <source>This page is not stored for reading offline. It needs the server, which cannot be reached.</source>
        <translation>Diese Seite ist nicht zum Offline-Lesen gespeichert. Sie braucht den Server, der nicht erreichbar ist.</translation>
    </message>
    <message id="OFFLINE_SEARCH">
        <source>Search needs the server, which cannot be reached. Saved pages can still be read.</source>
        <translation>Die Suche braucht den Server, der nicht erreichbar ist. Gespeicherte Seiten lassen sich weiter lesen.</translation>
    </message>
    <message id="OFFLINE_HIT_SAVED">
        <source>Saved on this device on %1</source>
        <translation>Auf diesem Gerät gespeichert am %1</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS">
        <source>The server cannot be reached: these hits are from pages saved on this device.</source>
        <translation>Der Server ist nicht erreichbar: Diese Treffer stammen von auf diesem Gerät gespeicherten Seiten.</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS_BACK">
        <source>These hits are from pages saved on this device. The server answers again.</source>
        <translation>Diese Treffer stammen von auf diesem Gerät gespeicherten Seiten. Der Server antwortet wieder.</translation>
    </message>
    <message id="OFFLINE_SEARCH_STORED">
        <source>The server cannot be reached: Search looks through the pages saved on this device.</source>
        <translation>Der Server ist nicht erreichbar: Die Suche durchsucht die auf diesem Gerät gespeicherten Seiten.</translation>
    </message>
    <message id="FIND_POSITION">
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message id="FIND_NO_MATCHES">
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message id="FIND_OPEN">
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message id="FIND_FIELD">
        <source>Find on this page</source>
        <translation>Auf dieser Seite suchen</translation>
    </message>
    <message id="FIND_PLACEHOLDER">
        <source>Find on this page</source>
        <translation>Auf dieser Seite suchen</translation>
    </message>
    <message id="FIND_PREVIOUS">
        <source>Previous match</source>
        <translation>Vorheriger Treffer</translation>
    </message>
    <message id="FIND_NEXT">
        <source>Next match</source>
        <translation>Nächster Treffer</translation>
    </message>
    <message id="FIND_CLOSE">
        <source>Close find</source>
        <translation>Suche auf der Seite schließen</translation>
    </message>
    <message id="OFFLINE_FAVORITES">
        <source>Favourites need the server, which cannot be reached. Recent pages below are saved on this device.</source>
        <translation>Favoriten brauchen den Server, der nicht erreichbar ist. Die zuletzt geöffneten Seiten unten sind auf diesem Gerät gespeichert.</translation>
    </message>
    <message id="OFFLINE_LOGIN_NOTE">
        <source>Offline: the server cannot be reached, so saved pages are shown. The app logs on as soon as the server answers.</source>
        <translation>Offline: Der Server ist nicht erreichbar, daher werden gespeicherte Seiten gezeigt. Die App meldet sich an, sobald der Server antwortet.</translation>
    </message>
    <message id="RECENT_TITLE">
        <source>Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message id="RECENT_CLEAR">
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message id="FAULT_UNREACHABLE">
        <source>Cannot reach the server.</source>
        <translation>Der Server ist nicht erreichbar.</translation>
    </message>
    <message id="FAULT_NETWORK">
        <source>The connection to the server failed.</source>
        <translation>Die Verbindung zum Server ist fehlgeschlagen.</translation>
    </message>
    <message id="FAULT_TIMEOUT">
        <source>The server did not answer in time: %1</source>
        <translation>Der Server hat nicht rechtzeitig geantwortet: %1</translation>
    </message>
    <message id="FAULT_TLS">
        <source>The server's TLS certificate was refused.</source>
        <translation>Das TLS-Zertifikat des Servers wurde abgelehnt.</translation>
    </message>
    <message id="FAULT_SERVER">
        <source>The server answered with an error: %1</source>
        <translation>Der Server hat mit einem Fehler geantwortet: %1</translation>
    </message>
    <message id="FAULT_CREDENTIALS">
        <source>The server refused the user name or password.</source>
        <translation>Der Server hat Benutzername oder Passwort abgelehnt.</translation>
    </message>
    <message id="SHARE_PAGE">
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message id="SHARE_COPIED">
        <source>Link to this page copied</source>
        <translation>Link zu dieser Seite kopiert</translation>
    </message>
    <message id="LOGIN_THEME">
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message id="THEME_SYSTEM">
        <source>As the system</source>
        <translation>Wie das System</translation>
    </message>
    <message id="THEME_LIGHT">
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message id="THEME_DARK">
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message id="DOC_KEEP_OFFLINE">
        <source>Keep offline</source>
        <translation>Offline behalten</translation>
    </message>
    <message id="DOC_REMOVE_OFFLINE">
        <source>Remove from this device</source>
        <translation>Von diesem Gerät entfernen</translation>
    </message>
    <message id="DOC_KEPT">
        <source>Kept on this device for reading offline</source>
        <translation>Auf diesem Gerät zum Offline-Lesen gespeichert</translation>
    </message>
    <message id="DOC_NOT_KEPT">
        <source>This document is not kept on this device; it needs the server, which cannot be reached.</source>
        <translation>Dieses Dokument ist nicht auf diesem Gerät gespeichert; es braucht den Server, der nicht erreichbar ist.</translation>
    </message>
    <message id="DOC_CANNOT_KEEP">
        <source>The document can only be kept while the server can be reached.</source>
        <translation>Das Dokument lässt sich nur speichern, solange der Server erreichbar ist.</translation>
    </message>
    <message id="LINK_NOT_AN_ADDRESS">
        <source>This link is not a complete web address, so it does not open.</source>
        <translation>Dieser Link ist keine vollständige Webadresse und lässt sich daher nicht öffnen.</translation>
    </message>
    <message id="LINK_SCHEME_REFUSED">
        <source>Only web and e-mail links open here; this one is a “%1:” link.</source>
        <translation>Hier öffnen sich nur Web- und E-Mail-Links; dies ist ein „%1:“-Link.</translation>
    </message>
    <message id="DOC_WRITE_FAILED">
        <source>The document could not be written to the device.</source>
        <translation>Das Dokument konnte nicht auf das Gerät geschrieben werden.</translation>
    </message>
    <message id="DOC_TOO_LARGE">
        <source>The document is larger than the room for documents kept offline.</source>
        <translation>Das Dokument ist größer als der Platz für offline gespeicherte Dokumente.</translation>
    </message>
    <message id="DOC_OVER_CAP">
        <source>The document is larger than %1; it was not kept.</source>
        <translation>Das Dokument ist größer als %1; es wurde nicht gespeichert.</translation>
    </message>
    <message id="DOC_SILENT">
        <source>Nothing of the document came for %1; it was not kept.</source>
        <translation>%1 lang kam nichts vom Dokument; es wurde nicht gespeichert.</translation>
    </message>
    <message id="DOC_DEADLINE">
        <source>The document did not arrive within %1; it was not kept.</source>
        <translation>Das Dokument kam nicht innerhalb von %1 an; es wurde nicht gespeichert.</translation>
    </message>
    <message id="DOC_REDIRECTED">
        <source>The server sent the document from elsewhere; it was not fetched.</source>
        <translation>Der Server hat das Dokument von anderswo geschickt; es wurde nicht geholt.</translation>
    </message>
    <message id="DOC_FETCH_FAILED">
        <source>The document could not be fetched (%1).</source>
        <translation>Das Dokument konnte nicht geholt werden (%1).</translation>
    </message>
    <message id="SEARCH_FIELD">
        <source>Search text</source>
        <translation>Suchtext</translation>
    </message>
    <message id="SEARCH_TYPE_LABEL">
        <source>Search in</source>
        <translation>Suchen in</translation>
    </message>
    <message id="SEARCH_NOT_LOGGED_ON">
        <source>Nobody is logged on. Log on to search.</source>
        <translation>Niemand ist angemeldet. Melden Sie sich an, um zu suchen.</translation>
    </message>
    <message id="SEARCH_FAILED">
        <source>The search failed.</source>
        <translation>Die Suche ist fehlgeschlagen.</translation>
    </message>
    <message id="ACTION_RETRY">
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message id="SESSION_ENDED">
        <source>Nobody is logged on. The pages shown stay; log on again to fetch new ones.</source>
        <translation>Niemand ist angemeldet. Die gezeigten Seiten bleiben; melden Sie sich wieder an, um neue zu laden.</translation>
    </message>
    <message id="BUSY_LOADING">
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
    <message id="DOCUMENT_FAILED">
        <source>The document could not be opened.</source>
        <translation>Das Dokument konnte nicht geöffnet werden.</translation>
    </message>
    <message id="DOCUMENT_NO_VIEWER">
        <source>This device has no app that can open the document.</source>
        <translation>Auf diesem Gerät gibt es keine App, die das Dokument öffnen kann.</translation>
    </message>
    <message id="ACTION_CLOSE">
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message id="PAGE_NO_SESSION">
        <source>Nobody is logged on. Log on to see this page.</source>
        <translation>Niemand ist angemeldet. Melden Sie sich an, um diese Seite zu sehen.</translation>
    </message>
    <message id="PAGE_DOT">
        <source>Column %1 of %2</source>
        <translation>Spalte %1 von %2</translation>
    </message>
    <message id="PAGE_DOTS_COUNT">
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message id="PAGE_PREVIOUS_COLUMN">
        <source>Previous column</source>
        <translation>Vorige Spalte</translation>
    </message>
    <message id="PAGE_NEXT_COLUMN">
        <source>Next column</source>
        <translation>Nächste Spalte</translation>
    </message>
    <message id="FAULT_UNREACHABLE_HOST">
        <source>Cannot reach %1: %2</source>
        <translation>%1 ist nicht erreichbar: %2</translation>
    </message>
    <message id="LOGIN_CHECK_CONNECTION">
        <source>Log-on failed. Check the server address and the network connection.</source>
        <translation>Anmeldung fehlgeschlagen. Prüfen Sie die Serveradresse und die Netzwerkverbindung.</translation>
    </message>
    <message id="SEARCH_HITS_FOR">
        <source>Hits for “%1” in: %2</source>
        <translation>Treffer für „%1“ in: %2</translation>
    </message>
    <message id="SEARCH_HITS_EARLIER">
        <source>Hits of the last search, for “%1” in: %2. Search to find the new choice.</source>
        <translation>Treffer der letzten Suche, nach „%1“ in: %2. Suchen Sie, um die neue Auswahl zu finden.</translation>
    </message>
    <message id="SEARCH_NO_HITS_FOR">
        <source>No hits for “%1” in: %2.</source>
        <translation>Keine Treffer für „%1“ in: %2.</translation>
    </message>
    <message id="FAULT_CANCELLED">
        <source>You stopped waiting for the server.</source>
        <translation>Sie haben das Warten auf den Server abgebrochen.</translation>
    </message>
    <message id="FAULT_CANCELLED_HOST">
        <source>You stopped waiting for %1.</source>
        <translation>Sie haben das Warten auf %1 abgebrochen.</translation>
    </message>
    <message id="BUSY_WAITING_FOR">
        <source>Waiting for %1…</source>
        <translation>Warten auf %1 …</translation>
    </message>
    <message id="BUSY_STILL_WAITING">
        <source>Still waiting…</source>
        <translation>Es wird noch gewartet …</translation>
    </message>
    <message id="ACTION_CANCEL">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>
