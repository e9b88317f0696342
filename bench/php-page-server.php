<?php
// The page benchmark's pages from PHP's own SoapServer (a SOAP stack nobody here wrote), in the
// record shapes of cli/interop/sk-server.php: node 1 a main page of 30 tiles whose first tile
// opens node 2, a process page of COLUMNS columns of BULLETS bullet lines with a link line in
// every column; node 3 a small process page (2 columns of 5 bullets); node 4 a main page of one
// tile. Account: DEMO / demo / demo, as bench/make-page-content.py's.
//   SKARNEL_BENCH_COLUMNS=200 SKARNEL_BENCH_BULLETS=50 php -S 127.0.0.1:PORT bench/php-page-server.php
// (base URL http://127.0.0.1:PORT/sk2/).
require __DIR__ . '/../cli/interop/sk-soap.php';
$wsdl = sk_wsdl_or_answered();
if ($wsdl === null)
    return true;

define('LINK_EVERY', intval(getenv('SKARNEL_BENCH_LINK_EVERY') ?: 8));
define('WORDS_MIN', intval(getenv('SKARNEL_BENCH_WORDS_MIN') ?: 3));
const WORDS = ['check', 'the', 'order', 'against', 'framework', 'agreement', 'and', 'record', 'deviations',
               'in', 'quality', 'log', 'before', 'goods', 'leave', 'warehouse', 'inform', 'customer',
               'about', 'delivery', 'date', 'update', 'production', 'plan', 'verify', 'drawings'];
function words($seed, $count) {
    $out = [];
    for ($i = 0; $i < $count; ++$i)
        $out[] = WORDS[($seed * 7 + $i * 3) % count(WORDS)];
    return ucfirst(implode(' ', $out));
}

// A process page: every column with a link line, every bullet line with an owner, every eighth with
// a link to a document.
function processPage($id, $label, $columns, $bullets) {
    $cols = [];
    $next = $id * 100000;
    for ($c = 0; $c < $columns; ++$c) {
        $lines = [];
        for ($b = 0; $b < $bullets; ++$b) {
            $link = $b % LINK_EVERY == LINK_EVERY - 1 ? link_('Checklist ' . ($b + 1) . '.pdf', 7001, 'file', 'ok') : null;
            $lines[] = bullet(++$next, words($c * 31 + $b, WORDS_MIN + $b % 4), $link);
        }
        $cols[] = node(++$next, 'Step ' . ($c + 1) . ': ' . words($c, 2 + $c % 3), 'column', [], $lines,
                       [link_('Work instruction ' . ($c + 1), 7002, 'http', 'https://wiki.example.com/step/' . ($c + 1))]);
    }
    return node($id, "<p>$label</p>", 'process', $cols);
}

class FrontEnd
{
    function logon($domain, $username, $password)
    {
        $ok = $domain === 'DEMO' && $username === 'demo' && $password === 'demo';
        $user = (object)['username' => $ok ? 'demo' : '', 'firstName' => $ok ? 'Demo' : '', 'lastName' => $ok ? 'User' : '',
                         'initials' => '', 'email' => '', 'group' => $ok ? [10] : [], 'ID' => $ok ? 101 : 0,
                         'departmentID' => 0, 'accessNode' => 1, 'startNode' => $ok ? 1 : 0, 'editor' => false,
                         'admin' => false, 'links' => true, 'language' => 'en'];
        $settings = (object)['allowedtype' => ['pdf'], 'language' => [], 'browsermap' => [], 'favorite' => [],
                             'registerVisits' => false, 'statistics' => false, 'showFavorites' => true,
                             'hidepath' => false, 'sitemapenabled' => false, 'defaultLanguage' => 1,
                             'navmenu' => false, 'servermail' => false];
        return (object)['sessionId' => $ok ? md5('bench-session') : '0', 'userData' => $user, 'settings' => $settings];
    }

    function getTree($nodeId, $recursive)
    {
        $styles = [style(1, 16777215), style(2, 2046559), style(5, 16777215)];
        $columns = intval(getenv('SKARNEL_BENCH_COLUMNS') ?: 200);
        $bullets = intval(getenv('SKARNEL_BENCH_BULLETS') ?: 50);
        // A tile opens its page when it has children: one column of each stands for them.
        $stub = function ($id) { return [node($id * 100000, 'Step 1', 'column')]; };
        if ($nodeId == 1) {
            $tiles = [node(2, '<p>Big process</p>', 'process', $stub(2)),
                      node(3, '<p>Small process</p>', 'process', $stub(3)),
                      node(4, 'One tile', 'mainpage', [node(5, '<p>Only tile</p>', 'process', $stub(5))])];
            for ($t = 0; $t < 27; ++$t)
                $tiles[] = node(100 + $t, 'Area ' . ($t + 4) . ' ' . words($t, 1 + $t % 3), 'process', $stub(100 + $t));
            return (object)['style' => $styles, 'node' => node(1, '<p>Page benchmark</p>', 'mainpage', $tiles),
                            'path' => '<p>Page benchmark</p>', 'pathids' => '1'];
        }
        if ($nodeId == 4) {
            $n = node(4, 'One tile', 'mainpage', [node(5, '<p>Only tile</p>', 'process', $stub(5))]);
            return (object)['style' => $styles, 'node' => $n, 'path' => '<p>Page benchmark</p>|One tile',
                            'pathids' => '1|4'];
        }
        $page = $nodeId == 2 ? processPage(2, 'Big process', $columns, $bullets)
              : processPage($nodeId, 'Process ' . $nodeId, $nodeId == 3 ? 2 : 3, $nodeId == 3 ? 5 : 3);
        return (object)['style' => $styles, 'node' => $page, 'path' => '<p>Page benchmark</p>|' . $page->label,
                        'pathids' => '1|' . $nodeId];
    }

    function searchNodes($searchText, $searchType, $maxResults) { return []; }
    function logoff($sessionId) { return true; }
}

sk_serve($wsdl, 'FrontEnd');
return true;
