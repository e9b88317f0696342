<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="LOGIN_LOGIN">
        <source>Log on</source>
        <translation>Log on</translation>
    </message>
    <message id="LOGIN_ERROR">
        <source>Log-on failed. Check the server address, domain, user name and password.</source>
        <translation>Log-on failed. Check the server address, domain, user name and password.</translation>
    </message>
    <message id="SEARCH">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="MS_FAVORITES">
        <source>Favourites</source>
        <translation>Favourites</translation>
    </message>
    <message id="TAB_PROCESS">
        <source>Processes</source>
        <translation>Processes</translation>
    </message>
    <message id="TAB_SEARCH">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="TAB_FAVORITES">
        <source>Favourites</source>
        <translation>Favourites</translation>
    </message>
    <message id="TAB_LOGIN">
        <source>Log on</source>
        <translation>Log on</translation>
    </message>
    <message id="ACTION_REFRESH">
        <source>Reload page</source>
        <translation>Reload page</translation>
    </message>
    <message id="LOGIN_URL">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="LOGIN_DOMAIN">
        <source>Domain</source>
        <translation>Domain</translation>
    </message>
    <message id="LOGIN_USERNAME">
        <source>User name</source>
        <translation>User name</translation>
    </message>
    <message id="LOGIN_PASSWORD">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="LOGIN_REMEMBER">
        <source>Remember me</source>
        <translation>Remember me</translation>
    </message>
    <message id="LOGIN_LOGON">
        <source>Log on</source>
        <translation>Log on</translation>
    </message>
    <message id="LOGIN_LOGOFF">
        <source>Log off</source>
        <translation>Log off</translation>
    </message>
    <message id="SEARCH_TYPE_TEXT">
        <source>Titles</source>
        <translation>Titles</translation>
    </message>
    <message id="SEARCH_TYPE_INFO">
        <source>Info texts</source>
        <translation>Info texts</translation>
    </message>
    <message id="SEARCH_TYPE_BOTH">
        <source>Titles and info</source>
        <translation>Titles and info</translation>
    </message>
    <message id="SEARCH_BUTTON">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="SEARCH_PLACEHOLDER">
        <source>Search the documentation</source>
        <translation>Search the documentation</translation>
    </message>
    <message id="SEARCH_NOTHING_YET">
        <source>Nothing searched yet.</source>
        <translation>Nothing searched yet.</translation>
    </message>
    <message id="FAVORITES_LOG_IN">
        <source>Log on to see your favourites.</source>
        <translation>Log on to see your favourites.</translation>
    </message>
    <message id="FAVORITES_NONE">
        <source>No favourites on the server.</source>
        <translation>No favourites on the server.</translation>
    </message>
    <message id="PAGE_NO_CONTENT">
        <source>This page has no content to show.</source>
        <translation>This page has no content to show.</translation>
    </message>
    <message id="KEYCHAIN_COULD_NOT_DELETE">
        <source>The keychain could not remove the saved password.</source>
        <translation>The keychain could not remove the saved password.</translation>
    </message>
    <message id="KEYCHAIN_DENIED_BY_USER">
        <source>Access to the keychain was refused, so the password is not kept: type it to log on.</source>
        <translation>Access to the keychain was refused, so the password is not kept: type it to log on.</translation>
    </message>
    <message id="KEYCHAIN_ACCESS_DENIED">
        <source>The keychain is locked or refused access, so the password is not kept: type it to log on.</source>
        <translation>The keychain is locked or refused access, so the password is not kept: type it to log on.</translation>
    </message>
    <message id="KEYCHAIN_NO_BACKEND">
        <source>No keychain is available on this device, so the password is not kept: type it to log on.</source>
        <translation>No keychain is available on this device, so the password is not kept: type it to log on.</translation>
    </message>
    <message id="KEYCHAIN_NOT_IMPLEMENTED">
        <source>This device's keychain cannot keep the password: type it to log on.</source>
        <translation>This device's keychain cannot keep the password: type it to log on.</translation>
    </message>
    <message id="KEYCHAIN_OTHER_ERROR">
        <source>The keychain did not answer as it should, so the password is not kept: type it to log on.</source>
        <translation>The keychain did not answer as it should, so the password is not kept: type it to log on.</translation>
    </message>
    <message id="KEYCHAIN_NOT_ANSWERING">
        <source>The keychain does not answer, so the password is neither read nor kept: type it to log on.</source>
        <translation>The keychain does not answer, so the password is neither read nor kept: type it to log on.</translation>
    </message>
    <message id="STORAGE_PAGES_NOT_KEPT">
        <source>Pages are no longer kept on this device for reading offline: its storage cannot be written.</source>
        <translation>Pages are no longer kept on this device for reading offline: its storage cannot be written.</translation>
    </message>
    <message id="STORAGE_POSITION_NOT_SAVED">
        <source>Where you are is no longer saved for the next start: the settings cannot be written.</source>
        <translation>Where you are is no longer saved for the next start: the settings cannot be written.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED">
        <source>The settings file was damaged: what could be read of it is used, and the damaged file is kept as “%1”.</source>
        <translation>The settings file was damaged: what could be read of it is used, and the damaged file is kept as “%1”.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED_LOST">
        <source>The settings file was damaged and the saved server could not be read from it: log on again. The damaged file is kept as “%1”.</source>
        <translation>The settings file was damaged and the saved server could not be read from it: log on again. The damaged file is kept as “%1”.</translation>
    </message>
    <message id="LINK_URL_INVALID">
        <source>A launch link was not used: its server address is not an http:// or https:// address with a host name.</source>
        <translation>A launch link was not used: its server address is not an http:// or https:// address with a host name.</translation>
    </message>
    <message id="SAVED_URL_INVALID">
        <source>The saved server address is not an http:// or https:// address with a host name, so it was not used.</source>
        <translation>The saved server address is not an http:// or https:// address with a host name, so it was not used.</translation>
    </message>
    <message id="LOGIN_URL_INVALID">
        <source>The server address must be an http:// or https:// address with a host name.</source>
        <translation>The server address must be an http:// or https:// address with a host name.</translation>
    </message>
    <message id="LINK_STAGED">
        <source>A link for %1 on %2 arrived and will be used at the next log on.</source>
        <translation>A link for %1 on %2 arrived and will be used at the next log on.</translation>
    </message>
    <message id="LOGIN_SESSION_NOTE">
        <source>Logged on to %1 as %2. Changes to these fields take effect at the next log on.</source>
        <translation>Logged on to %1 as %2. Changes to these fields take effect at the next log on.</translation>
    </message>
    <message id="PAGE_NO_NODE">
        <source>The server sent this page without its content.</source>
        <translation>The server sent this page without its content.</translation>
    </message>
    <message id="PAGE_FAILED">
        <source>This page could not be loaded.</source>
        <translation>This page could not be loaded.</translation>
    </message>
    <message id="KEYCHAIN_NOT_FOUND">
        <source>The keychain holds no saved password, or it is locked: type the password to log on.</source>
        <translation>The keychain holds no saved password, or it is locked: type the password to log on.</translation>
    </message>
    <message id="OFFLINE_BANNER">
        <source>Offline, as saved on %1</source>
        <translation>Offline, as saved on %1</translation>
    </message>
    <message id="OFFLINE_NOT_STORED">
        <source>This page is not stored for reading offline. It needs the server, which cannot be reached.</source>
        <translation>This page is not stored for reading offline. It needs the server, which cannot be reached.</translation>
    </message>
    <message id="OFFLINE_SEARCH">
        <source>Search needs the server, which cannot be reached. Saved pages can still be read.</source>
        <translation>Search needs the server, which cannot be reached. Saved pages can still be read.</translation>
    </message>
    <message id="OFFLINE_HIT_SAVED">
        <source>Saved on this device on %1</source>
        <translation>Saved on this device on %1</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS">
        <source>The server cannot be reached: these hits are from pages saved on this device.</source>
        <translation>The server cannot be reached: these hits are from pages saved on this device.</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS_BACK">
        <source>These hits are from pages saved on this device. The server answers again.</source>
        <translation>These hits are from pages saved on this device. The server answers again.</translation>
    </message>
    <message id="OFFLINE_SEARCH_STORED">
        <source>The server cannot be reached: Search looks through the pages saved on this device.</source>
        <translation>The server cannot be reached: Search looks through the pages saved on this device.</translation>
    </message>
    <message id="FIND_POSITION">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="FIND_NO_MATCHES">
        <source>No matches</source>
        <translation>No matches</translation>
    </message>
    <message id="FIND_OPEN">
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message id="FIND_FIELD">
        <source>Find on this page</source>
        <translation>Find on this page</translation>
    </message>
    <message id="FIND_PLACEHOLDER">
        <source>Find on this page</source>
        <translation>Find on this page</translation>
    </message>
    <message id="FIND_PREVIOUS">
        <source>Previous match</source>
        <translation>Previous match</translation>
    </message>
    <message id="FIND_NEXT">
        <source>Next match</source>
        <translation>Next match</translation>
    </message>
    <message id="FIND_CLOSE">
        <source>Close find</source>
        <translation>Close find</translation>
    </message>
    <message id="OFFLINE_FAVORITES">
        <source>Favourites need the server, which cannot be reached. Recent pages below are saved on this device.</source>
        <translation>Favourites need the server, which cannot be reached. Recent pages below are saved on this device.</translation>
    </message>
    <message id="OFFLINE_LOGIN_NOTE">
        <source>Offline: the server cannot be reached, so saved pages are shown. The app logs on as soon as the server answers.</source>
        <translation>Offline: the server cannot be reached, so saved pages are shown. The app logs on as soon as the server answers.</translation>
    </message>
    <message id="RECENT_TITLE">
        <source>Recent</source>
        <translation>Recent</translation>
    </message>
    <message id="RECENT_CLEAR">
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message id="FAULT_UNREACHABLE">
        <source>Cannot reach the server.</source>
        <translation>Cannot reach the server.</translation>
    </message>
    <message id="FAULT_NETWORK">
        <source>The connection to the server failed.</source>
        <translation>The connection to the server failed.</translation>
    </message>
    <message id="FAULT_TIMEOUT">
        <source>The server did not answer in time: %1</source>
        <translation>The server did not answer in time: %1</translation>
    </message>
    <message id="FAULT_TLS">
        <source>The server's TLS certificate was refused.</source>
        <translation>The server's TLS certificate was refused.</translation>
    </message>
    <message id="FAULT_SERVER">
        <source>The server answered with an error: %1</source>
        <translation>The server answered with an error: %1</translation>
    </message>
    <message id="FAULT_CREDENTIALS">
        <source>The server refused the user name or password.</source>
        <translation>The server refused the user name or password.</translation>
    </message>
    <message id="SHARE_PAGE">
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message id="SHARE_COPIED">
        <source>Link to this page copied</source>
        <translation>Link to this page copied</translation>
    </message>
    <message id="LOGIN_THEME">
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message id="THEME_SYSTEM">
        <source>As the system</source>
        <translation>As the system</translation>
    </message>
    <message id="THEME_LIGHT">
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message id="THEME_DARK">
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message id="DOC_KEEP_OFFLINE">
        <source>Keep offline</source>
        <translation>Keep offline</translation>
    </message>
    <message id="DOC_REMOVE_OFFLINE">
        <source>Remove from this device</source>
        <translation>Remove from this device</translation>
    </message>
    <message id="DOC_KEPT">
        <source>Kept on this device for reading offline</source>
        <translation>Kept on this device for reading offline</translation>
    </message>
    <message id="DOC_NOT_KEPT">
        <source>This document is not kept on this device; it needs the server, which cannot be reached.</source>
        <translation>This document is not kept on this device; it needs the server, which cannot be reached.</translation>
    </message>
    <message id="DOC_CANNOT_KEEP">
        <source>The document can only be kept while the server can be reached.</source>
        <translation>The document can only be kept while the server can be reached.</translation>
    </message>
    <message id="LINK_NOT_AN_ADDRESS">
        <source>This link is not a complete web address, so it does not open.</source>
        <translation>This link is not a complete web address, so it does not open.</translation>
    </message>
    <message id="LINK_SCHEME_REFUSED">
        <source>Only web and e-mail links open here; this one is a “%1:” link.</source>
        <translation>Only web and e-mail links open here; this one is a “%1:” link.</translation>
    </message>
    <message id="DOC_WRITE_FAILED">
        <source>The document could not be written to the device.</source>
        <translation>The document could not be written to the device.</translation>
    </message>
    <message id="DOC_TOO_LARGE">
        <source>The document is larger than the room for documents kept offline.</source>
        <translation>The document is larger than the room for documents kept offline.</translation>
    </message>
    <message id="DOC_OVER_CAP">
        <source>The document is larger than %1; it was not kept.</source>
        <translation>The document is larger than %1; it was not kept.</translation>
    </message>
    <message id="DOC_SILENT">
        <source>Nothing of the document came for %1; it was not kept.</source>
        <translation>Nothing of the document came for %1; it was not kept.</translation>
    </message>
    <message id="DOC_DEADLINE">
        <source>The document did not arrive within %1; it was not kept.</source>
        <translation>The document did not arrive within %1; it was not kept.</translation>
    </message>
    <message id="DOC_REDIRECTED">
        <source>The server sent the document from elsewhere; it was not fetched.</source>
        <translation>The server sent the document from elsewhere; it was not fetched.</translation>
    </message>
    <message id="DOC_FETCH_FAILED">
        <source>The document could not be fetched (%1).</source>
        <translation>The document could not be fetched (%1).</translation>
    </message>
    <message id="SEARCH_FIELD">
        <source>Search text</source>
        <translation>Search text</translation>
    </message>
    <message id="SEARCH_TYPE_LABEL">
        <source>Search in</source>
        <translation>Search in</translation>
    </message>
    <message id="SEARCH_NOT_LOGGED_ON">
        <source>Nobody is logged on. Log on to search.</source>
        <translation>Nobody is logged on. Log on to search.</translation>
    </message>
    <message id="SEARCH_FAILED">
        <source>The search failed.</source>
        <translation>The search failed.</translation>
    </message>
    <message id="ACTION_RETRY">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="SESSION_ENDED">
        <source>Nobody is logged on. The pages shown stay; log on again to fetch new ones.</source>
        <translation>Nobody is logged on. The pages shown stay; log on again to fetch new ones.</translation>
    </message>
    <message id="BUSY_LOADING">
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message id="DOCUMENT_FAILED">
        <source>The document could not be opened.</source>
        <translation>The document could not be opened.</translation>
    </message>
    <message id="DOCUMENT_NO_VIEWER">
        <source>This device has no app that can open the document.</source>
        <translation>This device has no app that can open the document.</translation>
    </message>
    <message id="ACTION_CLOSE">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="PAGE_NO_SESSION">
        <source>Nobody is logged on. Log on to see this page.</source>
        <translation>Nobody is logged on. Log on to see this page.</translation>
    </message>
    <message id="PAGE_DOT">
        <source>Column %1 of %2</source>
        <translation>Column %1 of %2</translation>
    </message>
    <message id="PAGE_DOTS_COUNT">
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message id="PAGE_PREVIOUS_COLUMN">
        <source>Previous column</source>
        <translation>Previous column</translation>
    </message>
    <message id="PAGE_NEXT_COLUMN">
        <source>Next column</source>
        <translation>Next column</translation>
    </message>
    <message id="FAULT_UNREACHABLE_HOST">
        <source>Cannot reach %1: %2</source>
        <translation>Cannot reach %1: %2</translation>
    </message>
    <message id="LOGIN_CHECK_CONNECTION">
        <source>Log-on failed. Check the server address and the network connection.</source>
        <translation>Log-on failed. Check the server address and the network connection.</translation>
    </message>
    <message id="SEARCH_HITS_FOR">
        <source>Hits for “%1” in: %2</source>
        <translation>Hits for “%1” in: %2</translation>
    </message>
    <message id="SEARCH_HITS_EARLIER">
        <source>Hits of the last search, for “%1” in: %2. Search to find the new choice.</source>
        <translation>Hits of the last search, for “%1” in: %2. Search to find the new choice.</translation>
    </message>
    <message id="SEARCH_NO_HITS_FOR">
        <source>No hits for “%1” in: %2.</source>
        <translation>No hits for “%1” in: %2.</translation>
    </message>
    <message id="FAULT_CANCELLED">
        <source>You stopped waiting for the server.</source>
        <translation>You stopped waiting for the server.</translation>
    </message>
    <message id="FAULT_CANCELLED_HOST">
        <source>You stopped waiting for %1.</source>
        <translation>You stopped waiting for %1.</translation>
    </message>
    <message id="BUSY_WAITING_FOR">
        <source>Waiting for %1…</source>
        <translation>Waiting for %1…</translation>
    </message>
    <message id="BUSY_STILL_WAITING">
        <source>Still waiting…</source>
        <translation>Still waiting…</translation>
    </message>
    <message id="ACTION_CANCEL">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
