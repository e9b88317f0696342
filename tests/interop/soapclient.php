<?php
// Calls all nineteen operations of the demo server through PHP's SoapClient in WSDL mode and checks
// the decoded results for shape and exact values of the shipped demo content.
// Usage: php soapclient.php BASE_URL

$base = $argv[1] ?? '';
$failures = 0;

function check($what, $cond) {
    global $failures;
    if (!$cond) {
        $failures++;
        fwrite(STDERR, "FAIL: $what\n");
    }
}

function same($what, $expected, $actual) {
    check("$what: expected " . var_export($expected, true) . ", got " . var_export($actual, true),
          $expected === $actual);
}

function hasFields($what, $object, array $fields) {
    check("$what is an object", is_object($object));
    if (!is_object($object))
        return;
    same("$what fields", $fields, array_keys(get_object_vars($object)));
}

const TREENODE = ['label', 'owner', 'info', 'link', 'node', 'bullet', 'id', 'style', 'type', 'childheightratio',
                  'childwidthratio', 'heightratio', 'widthratio', 'deftext', 'definfo', 'searchable', 'writeable'];
const LINK = ['label', 'id', 'type', 'action', 'status', 'adopted', 'deflink'];
const BULLET = ['label', 'owner', 'info', 'link', 'id', 'style', 'deftext', 'definfo', 'searchable', 'writeable'];
const USER = ['username', 'firstName', 'lastName', 'initials', 'email', 'group', 'ID', 'departmentID', 'accessNode',
              'startNode', 'editor', 'admin', 'links', 'language'];
const SEARCH = ['label', 'info', 'id', 'path', 'pos', 'parent', 'parentPage'];

// Remembers which operations were called, so the script can tell that it called them all.
class TrackingClient extends SoapClient {
    public $called = [];
    public function __call($name, $args) {
        $this->called[$name] = true;
        return $this->__soapCall($name, $args);
    }
}

$client = new TrackingClient($base . 'sk.wsdl', ['cache_wsdl' => WSDL_CACHE_NONE, 'exceptions' => true, 'trace' => true]);

// The WSDL as PHP reads it: nineteen operations.
$functions = $client->__getFunctions();
same('operations in the WSDL', 19, count($functions));

// logon: refused, then the demo account of config/login.xml.
$refused = $client->logon('DEMO', 'demo', 'wrong');
same('refused logon sessionId', '0', $refused->sessionId);
same('refused logon user', 0, $refused->userData->ID);
$logon = $client->logon('DEMO', 'demo', 'demo');
check('sessionId is 32 hex digits', preg_match('/^[0-9a-f]{32}$/', $logon->sessionId) === 1);
hasFields('userData', $logon->userData, USER);
same('user ID', 1, $logon->userData->ID);
same('user firstName', 'Mette', $logon->userData->firstName);
same('user startNode', 1000, $logon->userData->startNode);
same('user groups', [10, 20], $logon->userData->group);
same('user editor', true, $logon->userData->editor);
same('user admin', false, $logon->userData->admin);
same('allowed types', ['pdf', 'docx', 'xlsx', 'txt'], $logon->settings->allowedtype);
same('languages', 3, count($logon->settings->language));
same('language 2', 'Dansk', $logon->settings->language[1]->name);
same('browser map folder', '\\\\nordhavn-fs01\\processes\\', $logon->settings->browsermap[0]->folder);
same('default language', 1, $logon->settings->defaultLanguage);
same('favourites', [1220, 1103, 12111], array_map(fn($f) => $f->id, $logon->settings->favorite));
hasFields('favourite', $logon->settings->favorite[0], SEARCH);
same('favourite 1220 parent', 1200, $logon->settings->favorite[0]->parent);
same('favourite 1220 pos', 1, $logon->settings->favorite[0]->pos);
same('favourite bullet 12111 parent', 1211, $logon->settings->favorite[2]->parent);
same('favourite bullet 12111 parentPage', 1210, $logon->settings->favorite[2]->parentPage);

// getTree: the start page with its tiles one level deep.
$tree = $client->getTree(1000, true);
hasFields('Tree', $tree, ['style', 'node', 'path', 'pathids']);
hasFields('Tree node', $tree->node, TREENODE);
same('page id', 1000, $tree->node->id);
same('page type', 'mainpage', $tree->node->type);
same('page label keeps its HTML', '<p>Nordhavn Components</p><p>Process map</p>', $tree->node->label);
same('tiles', [1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 1950, 1990],
     array_map(fn($n) => $n->id, $tree->node->node));
// Asked for recursively, every tile brings its own children (one level, no further), so the
// client knows which tiles lead on; asked for flat, the tiles come alone.
$quality = $tree->node->node[1];
same('a recursive tile brings its children', true, count($quality->node) > 0);
same('and no level below them', [], array_merge(...array_map(fn($n) => $n->node, $quality->node)));
$flat = $client->getTree(1000, false);
same('a flat tile carries no children', [], $flat->node->node[1]->node);
same('pathids', '1000', $tree->pathids);
same('styles of the page', [1, 2, 3, 4, 6, 10], array_map(fn($s) => $s->id, $tree->style));
hasFields('Elementstyle', $tree->style[0], ['id', 'lineColor', 'bgColor', 'depth', 'dropShadow', 'shape']);
same('style 2 bgColor', 0x13315C, $tree->style[1]->bgColor);
same('style 2 depth', true, $tree->style[1]->depth);
same('childheightratio is a double', 0.33333333333333, $tree->node->childheightratio);
same('R&D label, escaped once more', 'R&amp;D', $tree->node->node[4]->label);
same('tile links', ['Sales handbook 2026.pdf', 'CRM dashboard'], array_map(fn($l) => $l->label, $tree->node->node[0]->link));

// A process page: columns with bullets, a bullet without link, every link type.
$process = $client->getTree(1100, false);
same('columns', [1101, 1102, 1103, 1104, 1105, 1106], array_map(fn($n) => $n->id, $process->node->node));
same('path', "<p>Nordhavn Components</p><p>Process map</p>|<p>Sales &amp;</p><p>Customer Service</p>", $process->path);
same('pathids', '1000|1100', $process->pathids);
$column = $process->node->node[2];
hasFields('Bullet', $column->bullet[0], BULLET);
hasFields('bullet Link', $column->bullet[0]->link, LINK);
same('linkfile', ['linkfile', 8003, 'Offer checklist.txt'],
     [$column->bullet[0]->link->type, $column->bullet[0]->link->id, $column->bullet[0]->link->label]);
same('unknown link type', 'transaction', $column->bullet[2]->link->type);
same('bullet without link', null, $process->node->node[0]->bullet[0]->link);
same('internal link', $base . 'flex/Skarnel.php?start=1500', $process->node->node[1]->bullet[1]->link->status);
same('http link status keeps its query', 'https://erp.nordhavn.example/credit?mode=check',
     $process->node->node[0]->bullet[1]->link->status);
same('column widthratio', 0.16666666666667, $column->widthratio);
try {
    $client->getTree(4242, true);
    check('getTree of an unknown node faults', false);
} catch (SoapFault $f) {
    same('unknown node faultcode', 'SOAP-ENV:Client', $f->faultcode);
    same('unknown node faultstring', 'Unknown node 4242', $f->faultstring);
}

// searchNodes: text, info, both; a limit.
$hits = $client->searchNodes('checklist', 'text', 0);
same('search hits for "checklist" in labels', [11031, 13331, 15031], array_map(fn($h) => $h->id, $hits));
$info = $client->searchNodes('ISO 9001', 'info', 0);
same('search in info texts', [1200], array_map(fn($h) => $h->id, $info));
same('search in labels only misses info', [], $client->searchNodes('ISO 9001', 'text', 0));
$both = $client->searchNodes('RISK', 'both', 0);
check('search is case-insensitive', count($both) > 0);
same('search limit', 2, count($client->searchNodes('the', 'both', 2)));
hasFields('SearchElement', $both[0], SEARCH);

// Favourites: per user, seen at the next logon.
same('addFavorite', true, $client->addFavorite(1500));
same('addFavorite of an unknown node', false, $client->addFavorite(4242));
same('deleteFavorite', true, $client->deleteFavorite(1103));
same('deleteFavorite again', false, $client->deleteFavorite(1103));
$again = $client->logon('DEMO', 'demo', 'demo');
same('favourites after the changes', [1220, 12111, 1500], array_map(fn($f) => $f->id, $again->settings->favorite));

// getUser, getPages, getResourceStatus.
$jm = $client->getUser(2);
hasFields('User', $jm, USER);
same('getUser names', ['jmueller', 'Jürgen', 'Müller'], [$jm->username, $jm->firstName, $jm->lastName]);
same('getUser startNode', 1300, $jm->startNode);
$pages = $client->getPages();
hasFields('Treepage', $pages, ['lbl', 'p', 'id', 'main']);
same('top page', [1000, true], [$pages->id, $pages->main]);
same('pages below the top', 11, count($pages->p));
same('quality sub-pages', [1210, 1220, 1230, 1240], array_map(fn($p) => $p->id, $pages->p[1]->p));
same('process page flag', false, $pages->p[0]->main);
$status = $client->getResourceStatus(1200);
same('resource status', [['Quality manual.pdf', 'ok'], ['Old quality manual 2019.pdf', 'missing']],
     array_map(fn($l) => [$l->label, $l->status], $status));

// Statistics.
same('registerVisit', true, $client->registerVisit(1100, false));
same('registerVisit again', true, $client->registerVisit(1100, false));
same('registerVisit of an unknown node', false, $client->registerVisit(4242, true));
$stats = $client->retrieveStats();
hasFields('NodeHit', $stats[0], ['id', 'pid', 'th', 'yh', 'mh', 'wh', 'dh']);
same('stats', [1100, 1000, 2], [$stats[0]->id, $stats[0]->pid, $stats[0]->th]);

// Departments, groups, permissions, element details.
$dep = $client->getDepartmentTree();
hasFields('Department', $dep, ['dep', 'user', 'group', 'id', 'an', 'lang', 'name', 'domain', 'mails', 'names']);
same('top department', 'Nordhavn Components A/S', $dep->name);
same('sub-departments', [2, 3, 4, 5, 6, 7, 8], array_map(fn($d) => $d->id, $dep->dep));
same('nested department', [9, 10], array_map(fn($d) => $d->id, $dep->dep[2]->dep));
same('quality users', ['demo', 'ahansen'], array_map(fn($u) => $u->un, $dep->dep[1]->user));
hasFields('Simpleuser', $dep->dep[1]->user[0], ['un', 'fn', 'ln', 'id', 'e', 'a']);
same('department groups are records', 10, $dep->group[0]->id);
same('getGroupMembers', [1, 3], $client->getGroupMembers(20));
$perm = $client->getElementPermissions(1100);
hasFields('PermSequence', $perm, ['perm', 'readall', 'writeall', 'level']);
same('permissions', [[40, true, true], [10, true, false]], array_map(fn($p) => [$p->id, $p->isGroup, $p->writeable], $perm->perm));
same('permission level is a double', 1.0, $perm->level);
$details = $client->inspectElement(11032);
hasFields('Elementdetails', $details, ['label', 'group', 'type', 'style']);
same('element details of a bullet', ['Prices from the price list', 'bullet', 9],
     [$details->label, $details->type, $details->style]);
same('element groups are integers', [40, 10], $client->inspectElement(1100)->group);

// Directories and files.
$dirs = $client->getDirectories('');
hasFields('Dir', $dirs, ['dir', 'label']);
same('top directories', 10, count($dirs->dir));
same('quality sub-directories', ['Audits', 'Templates'], array_map(fn($d) => $d->label, $client->getDirectories('Quality')->dir));
same('files of a directory', ['8D report template.txt', 'Prüfprotokoll Wareneingang.txt'],
     $client->getFileList('Quality/Templates'));

// Mail is recorded, not sent.
same('sendMail', true, $client->sendMail('mette.lund@nordhavn.example', 'Hello', 'Body & more', 'demo@nordhavn.example'));
same('sendMail without an address', false, $client->sendMail('nobody', 'Hello', 'Body', 'demo@nordhavn.example'));

// The last fault is the unknown node of getTree above... or of any later fault.
try { $client->getGroupMembers(999); } catch (SoapFault $f) { same('unknown group', 'Unknown group 999', $f->faultstring); }
$last = $client->getLastFault([]);
hasFields('LastFault', $last, ['message', 'code', 'detail']);
same('last fault', ['Unknown group 999', 400], [$last->message, $last->code]);
hasFields('Stdfault', $last->detail, ['module', 'severity', 'type', 'action', 'id', 'table']);
same('last fault operation', 'getGroupMembers', $last->detail->action);
same('last fault filtered by code', '', $client->getLastFault([500])->message);

// logoff ends the session: a second logoff finds nothing, favourites need a session again.
same('logoff', true, $client->logoff($again->sessionId));
same('logoff of the ended session', false, $client->logoff($again->sessionId));
try {
    $client->addFavorite(1500);
    check('addFavorite after logoff faults', false);
} catch (SoapFault $f) {
    same('addFavorite after logoff', 'Not logged on', $f->faultstring);
}

$declared = array_map(fn($f) => preg_replace('/^\S+ (\w+)\(.*$/', '$1', $f), $functions);
sort($declared);
$called = array_keys($client->called);
sort($called);
same('operations called', $declared, $called);

if ($failures > 0) {
    fwrite(STDERR, "$failures checks failed\n");
    exit(1);
}
echo "all checks passed\n";
