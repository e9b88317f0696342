<?php
// A PHP SoapServer speaking contract/sk.wsdl, for checking skarnel-cli against a SOAP stack we did
// not write. Run: php -S 127.0.0.1:PORT cli/interop/sk-server.php   (base URL http://127.0.0.1:PORT/sk2/)
$wsdl = str_replace(
    ['@TARGET_NAMESPACE@', '@ENDPOINT@'],
    ['urn:sk', 'http://' . $_SERVER['HTTP_HOST'] . '/sk2/classes/Soap/FrontEnd.php'],
    file_get_contents(__DIR__ . '/../../contract/sk.wsdl'));
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if ($path === '/sk2/sk.wsdl') {
    header('Content-Type: text/xml; charset=utf-8');
    echo $wsdl;
    return true;
}
if ($path !== '/sk2/classes/Soap/FrontEnd.php') {
    http_response_code(404);
    return true;
}

function owner($id) { return (object)['owner' => $id, 'email' => 'anna.berg@example.com']; }
function link_($label, $id, $type, $status) {
    return (object)['label' => $label, 'id' => $id, 'type' => $type, 'action' => 'open', 'status' => $status,
                    'adopted' => false, 'deflink' => true];
}
function bullet($id, $label, $link) {
    return (object)['label' => $label, 'owner' => owner(101), 'info' => '', 'link' => $link, 'id' => $id,
                    'style' => 5, 'deftext' => false, 'definfo' => false, 'searchable' => true, 'writeable' => true];
}
function node($id, $label, $type, $children = [], $bullets = [], $links = []) {
    return (object)['label' => $label, 'owner' => owner(101), 'info' => "Info of $id", 'link' => $links,
                    'node' => $children, 'bullet' => $bullets, 'id' => $id, 'style' => 2, 'type' => $type,
                    'childheightratio' => 1, 'childwidthratio' => 0.5, 'heightratio' => 0.25,
                    'widthratio' => 1 / 3, 'deftext' => false, 'definfo' => false, 'searchable' => true,
                    'writeable' => true];
}
function style($id, $bg) {
    return (object)['id' => $id, 'lineColor' => 0, 'bgColor' => $bg, 'depth' => true, 'dropShadow' => false,
                    'shape' => 'rectangle'];
}
function hit($id, $label, $path, $pos, $parent) {
    return (object)['label' => $label, 'info' => '', 'id' => $id, 'path' => $path, 'pos' => $pos,
                    'parent' => $parent, 'parentPage' => 210];
}

class FrontEnd
{
    function logon($domain, $username, $password)
    {
        $ok = $domain === 'SKDOM' && $username === 'anna' && $password === 'Tulip-42';
        $user = (object)['username' => $ok ? 'anna' : '', 'firstName' => $ok ? 'Anna' : '', 'lastName' => $ok ? 'Berg' : '',
                         'initials' => '', 'email' => '', 'group' => $ok ? [10, 20] : [], 'ID' => $ok ? 101 : 0,
                         'departmentID' => 0, 'accessNode' => 100, 'startNode' => $ok ? 100 : 0, 'editor' => $ok,
                         'admin' => false, 'links' => true, 'language' => 'en'];
        $settings = (object)['allowedtype' => ['pdf'], 'language' => [], 'browsermap' => [],
                             'favorite' => $ok ? [hit(220, 'R&amp;D', 'Process Map', 1, 100)] : [],
                             'registerVisits' => false, 'statistics' => false, 'showFavorites' => true,
                             'hidepath' => false, 'sitemapenabled' => false, 'defaultLanguage' => 1,
                             'navmenu' => false, 'servermail' => false];
        return (object)['sessionId' => $ok ? md5('session') : '0', 'userData' => $user, 'settings' => $settings];
    }

    function getTree($nodeId, $recursive)
    {
        if ($nodeId == 100) {
            $n = node(100, 'Process Map', 'mainpage', [node(210, '<p>Sales</p><p>Europe</p>', 'process'),
                                                       node(220, 'R&amp;D', 'process')]);
            return (object)['style' => [style(1, 16777215), style(2, 2046559)], 'node' => $n,
                            'path' => 'Process Map', 'pathids' => '100'];
        }
        if ($nodeId == 210) {
            $col = node(211, 'Acquire customers', 'column', [], [
                bullet(5001, 'Use the current price list', link_('Price list 2024.pdf', 7001, 'file', 'ok')),
                bullet(5003, 'Qualify the lead', null)]);
            return (object)['style' => [style(2, 2046559)], 'node' => node(210, '<p>Sales</p><p>Europe</p>', 'process', [$col]),
                            'path' => 'Process Map|<p>Sales</p><p>Europe</p>', 'pathids' => '100|210'];
        }
        throw new SoapFault('Client', "Unknown node $nodeId");
    }

    function searchNodes($searchText, $searchType, $maxResults)
    {
        if (stripos('lead', $searchText) === false)
            return [];
        return [hit(211, 'Acquire customers', 'Process Map|Sales', 0, 210),
                hit(5003, 'Qualify the lead', 'Process Map|Sales|Acquire customers', 1, 211)];
    }

    function getUser($userId) { return $this->logon('SKDOM', 'anna', 'Tulip-42')->userData; }
    function logoff($sessionId) { return true; }
}

$file = tempnam(sys_get_temp_dir(), 'skwsdl');
file_put_contents($file, $wsdl);
$server = new SoapServer($file, ['cache_wsdl' => WSDL_CACHE_NONE]);
$server->setClass('FrontEnd');
$server->handle();
unlink($file);
return true;
