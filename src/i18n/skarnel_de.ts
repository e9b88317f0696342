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
    <message id="SEARCH_NO_HITS">
        <source>No hits.</source>
        <translation>Keine Treffer.</translation>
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
</context>
</TS>
