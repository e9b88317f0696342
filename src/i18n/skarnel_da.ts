<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da">
<context>
    <name></name>
    <message id="LOGIN_LOGIN">
        <source>Log on</source>
        <translation>Log på</translation>
    </message>
    <message id="LOGIN_ERROR">
        <source>Log-on failed. Check the server address, domain, user name and password.</source>
        <translation>Det lykkedes ikke at logge på. Kontrollér serveradresse, domæne, brugernavn og adgangskode.</translation>
    </message>
    <message id="SEARCH">
        <source>Search</source>
        <translation>Søg</translation>
    </message>
    <message id="MS_FAVORITES">
        <source>Favourites</source>
        <translation>Favoritter</translation>
    </message>
    <message id="TAB_PROCESS">
        <source>Processes</source>
        <translation>Processer</translation>
    </message>
    <message id="TAB_SEARCH">
        <source>Search</source>
        <translation>Søg</translation>
    </message>
    <message id="TAB_FAVORITES">
        <source>Favourites</source>
        <translation>Favoritter</translation>
    </message>
    <message id="TAB_LOGIN">
        <source>Log on</source>
        <translation>Log på</translation>
    </message>
    <message id="ACTION_REFRESH">
        <source>Reload page</source>
        <translation>Genindlæs side</translation>
    </message>
    <message id="LOGIN_URL">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="LOGIN_DOMAIN">
        <source>Domain</source>
        <translation>Domæne</translation>
    </message>
    <message id="LOGIN_USERNAME">
        <source>User name</source>
        <translation>Brugernavn</translation>
    </message>
    <message id="LOGIN_PASSWORD">
        <source>Password</source>
        <translation>Adgangskode</translation>
    </message>
    <message id="LOGIN_REMEMBER">
        <source>Remember me</source>
        <translation>Husk mig</translation>
    </message>
    <message id="LOGIN_LOGON">
        <source>Log on</source>
        <translation>Log på</translation>
    </message>
    <message id="LOGIN_LOGOFF">
        <source>Log off</source>
        <translation>Log af</translation>
    </message>
    <message id="SEARCH_TYPE_TEXT">
        <source>Titles</source>
        <translation>Titler</translation>
    </message>
    <message id="SEARCH_TYPE_INFO">
        <source>Info texts</source>
        <translation>Infotekster</translation>
    </message>
    <message id="SEARCH_TYPE_BOTH">
        <source>Titles and info</source>
        <translation>Titler og info</translation>
    </message>
    <message id="SEARCH_BUTTON">
        <source>Search</source>
        <translation>Søg</translation>
    </message>
    <message id="SEARCH_PLACEHOLDER">
        <source>Search the documentation</source>
        <translation>Søg i dokumentationen</translation>
    </message>
    <message id="SEARCH_NOTHING_YET">
        <source>Nothing searched yet.</source>
        <translation>Der er ikke søgt endnu.</translation>
    </message>
    <message id="SEARCH_NO_HITS">
        <source>No hits.</source>
        <translation>Ingen resultater.</translation>
    </message>
    <message id="FAVORITES_LOG_IN">
        <source>Log on to see your favourites.</source>
        <translation>Log på for at se dine favoritter.</translation>
    </message>
    <message id="FAVORITES_NONE">
        <source>No favourites on the server.</source>
        <translation>Ingen favoritter på serveren.</translation>
    </message>
    <message id="PAGE_NO_CONTENT">
        <source>This page has no content to show.</source>
        <translation>Denne side har intet indhold at vise.</translation>
    </message>
</context>
</TS>
