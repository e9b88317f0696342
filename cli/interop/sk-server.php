<?php
// A PHP SoapServer speaking contract/sk.wsdl, for checking skarnel-cli against a SOAP stack we did
// not write. Run: php -S 127.0.0.1:PORT cli/interop/sk-server.php   (base URL http://127.0.0.1:PORT/sk2/)
require __DIR__ . '/sk-soap.php';
$wsdl = sk_wsdl_or_answered();
if ($wsdl === null)
    return true;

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

sk_serve($wsdl, 'FrontEnd');
return true;
