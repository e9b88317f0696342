<?php
// A PHP SoapServer (ext/soap, WSDL mode) whose logon tells what PHP handed the service: the type
// of each argument, as in "string(0),string(4),NULL". Run: php -S 127.0.0.1:0 logon-probe-server.php
// with SK_WSDL naming contract/sk.wsdl.
$wsdl = str_replace(
    ['@TARGET_NAMESPACE@', '@ENDPOINT@'],
    ['urn:sk', 'http://' . $_SERVER['HTTP_HOST'] . '/sk2/classes/Soap/FrontEnd.php'],
    file_get_contents(getenv('SK_WSDL')));
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if ($path === '/sk2/sk.wsdl') {
    header('Content-Type: text/xml; charset=utf-8');
    echo $wsdl;
    return true;
}
function seen($v) { return is_null($v) ? 'NULL' : gettype($v) . '(' . strlen((string)$v) . ')'; }
class FrontEnd
{
    function logon($domain, $username, $password)
    {
        return (object)['sessionId' => implode(',', [seen($domain), seen($username), seen($password)]),
                        'userData' => null, 'settings' => null];
    }
}
$file = tempnam(sys_get_temp_dir(), 'skwsdl');
file_put_contents($file, $wsdl);
ini_set('soap.wsdl_cache_enabled', '0');
$server = new SoapServer($file);
$server->setClass('FrontEnd');
$server->handle();
unlink($file);
