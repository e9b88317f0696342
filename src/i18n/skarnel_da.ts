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
    <message id="KEYCHAIN_COULD_NOT_DELETE">
        <source>The keychain could not remove the saved password.</source>
        <translation>Nøgleringen kunne ikke fjerne den gemte adgangskode.</translation>
    </message>
    <message id="KEYCHAIN_DENIED_BY_USER">
        <source>Access to the keychain was refused, so the password is not kept: type it to log on.</source>
        <translation>Adgang til nøgleringen blev afvist, så adgangskoden gemmes ikke: skriv den for at logge på.</translation>
    </message>
    <message id="KEYCHAIN_ACCESS_DENIED">
        <source>The keychain is locked or refused access, so the password is not kept: type it to log on.</source>
        <translation>Nøgleringen er låst eller nægtede adgang, så adgangskoden gemmes ikke: skriv den for at logge på.</translation>
    </message>
    <message id="KEYCHAIN_NO_BACKEND">
        <source>No keychain is available on this device, so the password is not kept: type it to log on.</source>
        <translation>Der er ingen nøglering på denne enhed, så adgangskoden gemmes ikke: skriv den for at logge på.</translation>
    </message>
    <message id="KEYCHAIN_NOT_IMPLEMENTED">
        <source>This device's keychain cannot keep the password: type it to log on.</source>
        <translation>Denne enheds nøglering kan ikke gemme adgangskoden: skriv den for at logge på.</translation>
    </message>
    <message id="KEYCHAIN_OTHER_ERROR">
        <source>The keychain did not answer as it should, so the password is not kept: type it to log on.</source>
        <translation>Nøgleringen svarede ikke som forventet, så adgangskoden gemmes ikke: skriv den for at logge på.</translation>
    </message>
    <message id="KEYCHAIN_NOT_ANSWERING">
        <source>The keychain does not answer, so the password is neither read nor kept: type it to log on.</source>
        <translation>Nøgleringen svarer ikke, så adgangskoden hverken læses eller gemmes: skriv den for at logge på.</translation>
    </message>
    <message id="STORAGE_PAGES_NOT_KEPT">
        <source>Pages are no longer kept on this device for reading offline: its storage cannot be written.</source>
        <translation>Sider gemmes ikke længere på denne enhed til læsning offline: dens lager kan ikke skrives.</translation>
    </message>
    <message id="STORAGE_POSITION_NOT_SAVED">
        <source>Where you are is no longer saved for the next start: the settings cannot be written.</source>
        <translation>Hvor du er, gemmes ikke længere til næste start: indstillingerne kan ikke skrives.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED">
        <source>The settings file was damaged: what could be read of it is used, and the damaged file is kept as “%1”.</source>
        <translation>Indstillingsfilen var beskadiget: det, der kunne læses af den, bruges, og den beskadigede fil gemmes som “%1”.</translation>
    </message>
    <message id="STORAGE_SETTINGS_DAMAGED_LOST">
        <source>The settings file was damaged and the saved server could not be read from it: log on again. The damaged file is kept as “%1”.</source>
        <translation>Indstillingsfilen var beskadiget, og den gemte server kunne ikke læses af den: log på igen. Den beskadigede fil gemmes som “%1”.</translation>
    </message>
    <message id="LINK_URL_INVALID">
        <source>A launch link was not used: its server address is not an http:// or https:// address with a host name.</source>
        <translation>Et startlink blev ikke brugt: dets serveradresse er ikke en http://- eller https://-adresse med et værtsnavn.</translation>
    </message>
    <message id="SAVED_URL_INVALID">
        <source>The saved server address is not an http:// or https:// address with a host name, so it was not used.</source>
        <translation>Den gemte serveradresse er ikke en http://- eller https://-adresse med et værtsnavn, så den blev ikke brugt.</translation>
    </message>
    <message id="LOGIN_URL_INVALID">
        <source>The server address must be an http:// or https:// address with a host name.</source>
        <translation>Serveradressen skal være en http://- eller https://-adresse med et værtsnavn.</translation>
    </message>
    <message id="LINK_STAGED">
        <source>A link for %1 on %2 arrived and will be used at the next log on.</source>
        <translation>Et link til %1 på %2 er modtaget og bruges, næste gang du logger på.</translation>
    </message>
    <message id="LOGIN_SESSION_NOTE">
        <source>Logged on to %1 as %2. Changes to these fields take effect at the next log on.</source>
        <translation>Logget på %1 som %2. Ændringer i disse felter træder i kraft, næste gang du logger på.</translation>
    </message>
    <message id="PAGE_NO_NODE">
        <source>The server sent this page without its content.</source>
        <translation>Serveren sendte denne side uden indhold.</translation>
    </message>
    <message id="PAGE_FAILED">
        <source>This page could not be loaded.</source>
        <translation>Siden kunne ikke hentes.</translation>
    </message>
    <message id="KEYCHAIN_NOT_FOUND">
        <source>The keychain holds no saved password, or it is locked: type the password to log on.</source>
        <translation>Nøgleringen har ingen gemt adgangskode, eller den er låst: skriv adgangskoden for at logge på.</translation>
    </message>
    <message id="OFFLINE_BANNER">
        <source>Offline, as saved on %1</source>
        <translation>Offline, som gemt %1</translation>
    </message>
    <message id="OFFLINE_NOT_STORED">
        <source>This page is not stored for reading offline. It needs the server, which cannot be reached.</source>
        <translation>Denne side er ikke gemt til læsning offline. Den kræver serveren, som ikke kan nås.</translation>
    </message>
    <message id="OFFLINE_SEARCH">
        <source>Search needs the server, which cannot be reached. Saved pages can still be read.</source>
        <translation>Søgning kræver serveren, som ikke kan nås. Gemte sider kan stadig læses.</translation>
    </message>
    <message id="OFFLINE_HIT_SAVED">
        <source>Saved on this device on %1</source>
        <translation>Gemt på denne enhed %1</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS">
        <source>The server cannot be reached: these hits are from pages saved on this device.</source>
        <translation>Serveren kan ikke nås: disse fund er fra sider gemt på denne enhed.</translation>
    </message>
    <message id="OFFLINE_SEARCH_RESULTS_BACK">
        <source>These hits are from pages saved on this device. The server answers again.</source>
        <translation>Disse fund er fra sider gemt på denne enhed. Serveren svarer igen.</translation>
    </message>
    <message id="OFFLINE_SEARCH_STORED">
        <source>The server cannot be reached: Search looks through the pages saved on this device.</source>
        <translation>Serveren kan ikke nås: Søgning gennemsøger siderne gemt på denne enhed.</translation>
    </message>
    <message id="FIND_POSITION">
        <source>%1 of %2</source>
        <translation>%1 af %2</translation>
    </message>
    <message id="FIND_NO_MATCHES">
        <source>No matches</source>
        <translation>Ingen fund</translation>
    </message>
    <message id="FIND_OPEN">
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message id="FIND_FIELD">
        <source>Find on this page</source>
        <translation>Find på denne side</translation>
    </message>
    <message id="FIND_PLACEHOLDER">
        <source>Find on this page</source>
        <translation>Find på denne side</translation>
    </message>
    <message id="FIND_PREVIOUS">
        <source>Previous match</source>
        <translation>Forrige fund</translation>
    </message>
    <message id="FIND_NEXT">
        <source>Next match</source>
        <translation>Næste fund</translation>
    </message>
    <message id="FIND_CLOSE">
        <source>Close find</source>
        <translation>Luk søgning på siden</translation>
    </message>
    <message id="OFFLINE_FAVORITES">
        <source>Favourites need the server, which cannot be reached. Recent pages below are saved on this device.</source>
        <translation>Favoritter kræver serveren, som ikke kan nås. De seneste sider nedenfor er gemt på denne enhed.</translation>
    </message>
    <message id="OFFLINE_LOGIN_NOTE">
        <source>Offline: the server cannot be reached, so saved pages are shown. The app logs on as soon as the server answers.</source>
        <translation>Offline: serveren kan ikke nås, så gemte sider vises. Appen logger på, så snart serveren svarer.</translation>
    </message>
    <message id="RECENT_TITLE">
        <source>Recent</source>
        <translation>Seneste</translation>
    </message>
    <message id="RECENT_CLEAR">
        <source>Clear</source>
        <translation>Ryd</translation>
    </message>
    <message id="FAULT_UNREACHABLE">
        <source>Cannot reach the server.</source>
        <translation>Serveren kan ikke nås.</translation>
    </message>
    <message id="FAULT_NETWORK">
        <source>The connection to the server failed.</source>
        <translation>Forbindelsen til serveren mislykkedes.</translation>
    </message>
    <message id="FAULT_TIMEOUT">
        <source>The server did not answer in time: %1</source>
        <translation>Serveren svarede ikke i tide: %1</translation>
    </message>
    <message id="FAULT_TLS">
        <source>The server's TLS certificate was refused.</source>
        <translation>Serverens TLS-certifikat blev afvist.</translation>
    </message>
    <message id="FAULT_SERVER">
        <source>The server answered with an error: %1</source>
        <translation>Serveren svarede med en fejl: %1</translation>
    </message>
    <message id="FAULT_CREDENTIALS">
        <source>The server refused the user name or password.</source>
        <translation>Serveren afviste brugernavnet eller adgangskoden.</translation>
    </message>
    <message id="SHARE_PAGE">
        <source>Share</source>
        <translation>Del</translation>
    </message>
    <message id="SHARE_COPIED">
        <source>Link to this page copied</source>
        <translation>Link til denne side kopieret</translation>
    </message>
    <message id="LOGIN_THEME">
        <source>Appearance</source>
        <translation>Udseende</translation>
    </message>
    <message id="THEME_SYSTEM">
        <source>As the system</source>
        <translation>Som systemet</translation>
    </message>
    <message id="THEME_LIGHT">
        <source>Light</source>
        <translation>Lys</translation>
    </message>
    <message id="THEME_DARK">
        <source>Dark</source>
        <translation>Mørk</translation>
    </message>
    <message id="DOC_KEEP_OFFLINE">
        <source>Keep offline</source>
        <translation>Gem offline</translation>
    </message>
    <message id="DOC_REMOVE_OFFLINE">
        <source>Remove from this device</source>
        <translation>Fjern fra denne enhed</translation>
    </message>
    <message id="DOC_KEPT">
        <source>Kept on this device for reading offline</source>
        <translation>Gemt på denne enhed til læsning offline</translation>
    </message>
    <message id="DOC_NOT_KEPT">
        <source>This document is not kept on this device; it needs the server, which cannot be reached.</source>
        <translation>Dette dokument er ikke gemt på denne enhed; det kræver serveren, som ikke kan nås.</translation>
    </message>
    <message id="DOC_CANNOT_KEEP">
        <source>The document can only be kept while the server can be reached.</source>
        <translation>Dokumentet kan kun gemmes, mens serveren kan nås.</translation>
    </message>
    <message id="LINK_NOT_AN_ADDRESS">
        <source>This link is not a complete web address, so it does not open.</source>
        <translation>Dette link er ikke en fuldstændig webadresse, så det kan ikke åbnes.</translation>
    </message>
    <message id="LINK_SCHEME_REFUSED">
        <source>Only web and e-mail links open here; this one is a “%1:” link.</source>
        <translation>Kun web- og e-maillinks åbnes her; dette er et “%1:”-link.</translation>
    </message>
    <message id="DOC_WRITE_FAILED">
        <source>The document could not be written to the device.</source>
        <translation>Dokumentet kunne ikke skrives til enheden.</translation>
    </message>
    <message id="DOC_TOO_LARGE">
        <source>The document is larger than the room for documents kept offline.</source>
        <translation>Dokumentet er større end pladsen til dokumenter, der gemmes offline.</translation>
    </message>
    <message id="DOC_OVER_CAP">
        <source>The document is larger than %1; it was not kept.</source>
        <translation>Dokumentet er større end %1; det blev ikke gemt.</translation>
    </message>
    <message id="DOC_SILENT">
        <source>Nothing of the document came for %1; it was not kept.</source>
        <translation>Der kom intet af dokumentet i %1; det blev ikke gemt.</translation>
    </message>
    <message id="DOC_DEADLINE">
        <source>The document did not arrive within %1; it was not kept.</source>
        <translation>Dokumentet kom ikke inden for %1; det blev ikke gemt.</translation>
    </message>
    <message id="DOC_REDIRECTED">
        <source>The server sent the document from elsewhere; it was not fetched.</source>
        <translation>Serveren sendte dokumentet fra et andet sted; det blev ikke hentet.</translation>
    </message>
    <message id="DOC_FETCH_FAILED">
        <source>The document could not be fetched (%1).</source>
        <translation>Dokumentet kunne ikke hentes (%1).</translation>
    </message>
    <message id="SEARCH_FIELD">
        <source>Search text</source>
        <translation>Søgetekst</translation>
    </message>
    <message id="SEARCH_TYPE_LABEL">
        <source>Search in</source>
        <translation>Søg i</translation>
    </message>
    <message id="SEARCH_NOT_LOGGED_ON">
        <source>Nobody is logged on. Log on to search.</source>
        <translation>Ingen er logget på. Log på for at søge.</translation>
    </message>
    <message id="SEARCH_FAILED">
        <source>The search failed.</source>
        <translation>Søgningen mislykkedes.</translation>
    </message>
    <message id="ACTION_RETRY">
        <source>Retry</source>
        <translation>Prøv igen</translation>
    </message>
    <message id="SESSION_ENDED">
        <source>Nobody is logged on. The pages shown stay; log on again to fetch new ones.</source>
        <translation>Ingen er logget på. De viste sider bliver stående; log på igen for at hente nye.</translation>
    </message>
    <message id="BUSY_LOADING">
        <source>Loading</source>
        <translation>Indlæser</translation>
    </message>
    <message id="DOCUMENT_FAILED">
        <source>The document could not be opened.</source>
        <translation>Dokumentet kunne ikke åbnes.</translation>
    </message>
    <message id="DOCUMENT_NO_VIEWER">
        <source>This device has no app that can open the document.</source>
        <translation>Denne enhed har ingen app, der kan åbne dokumentet.</translation>
    </message>
    <message id="ACTION_CLOSE">
        <source>Close</source>
        <translation>Luk</translation>
    </message>
    <message id="PAGE_NO_SESSION">
        <source>Nobody is logged on. Log on to see this page.</source>
        <translation>Ingen er logget på. Log på for at se denne side.</translation>
    </message>
    <message id="PAGE_DOT">
        <source>Column %1 of %2</source>
        <translation>Kolonne %1 af %2</translation>
    </message>
    <message id="PAGE_DOTS_COUNT">
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message id="PAGE_PREVIOUS_COLUMN">
        <source>Previous column</source>
        <translation>Forrige kolonne</translation>
    </message>
    <message id="PAGE_NEXT_COLUMN">
        <source>Next column</source>
        <translation>Næste kolonne</translation>
    </message>
    <message id="FAULT_UNREACHABLE_HOST">
        <source>Cannot reach %1: %2</source>
        <translation>%1 kan ikke nås: %2</translation>
    </message>
    <message id="LOGIN_CHECK_CONNECTION">
        <source>Log-on failed. Check the server address and the network connection.</source>
        <translation>Det lykkedes ikke at logge på. Kontrollér serveradressen og netværksforbindelsen.</translation>
    </message>
    <message id="SEARCH_HITS_FOR">
        <source>Hits for “%1” in: %2</source>
        <translation>Resultater for “%1” i: %2</translation>
    </message>
    <message id="SEARCH_HITS_EARLIER">
        <source>Hits of the last search, for “%1” in: %2. Search to find the new choice.</source>
        <translation>Resultater fra sidste søgning, efter “%1” i: %2. Søg for at finde det nye valg.</translation>
    </message>
    <message id="SEARCH_NO_HITS_FOR">
        <source>No hits for “%1” in: %2.</source>
        <translation>Ingen resultater for “%1” i: %2.</translation>
    </message>
    <message id="FAULT_CANCELLED">
        <source>You stopped waiting for the server.</source>
        <translation>Du holdt op med at vente på serveren.</translation>
    </message>
    <message id="FAULT_CANCELLED_HOST">
        <source>You stopped waiting for %1.</source>
        <translation>Du holdt op med at vente på %1.</translation>
    </message>
    <message id="BUSY_WAITING_FOR">
        <source>Waiting for %1…</source>
        <translation>Venter på %1…</translation>
    </message>
    <message id="BUSY_STILL_WAITING">
        <source>Still waiting…</source>
        <translation>Venter stadig…</translation>
    </message>
    <message id="ACTION_CANCEL">
        <source>Cancel</source>
        <translation>Annullér</translation>
    </message>
</context>
</TS>
