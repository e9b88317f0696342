<?php
// PHP's SoapClient doing what `skarnel-cli --compact tree 0` does: load the WSDL, log on, fetch
// the start page, print it as JSON, log off.
// Usage: php php-client.php BASE_URL DOMAIN USER PASSWORD
[$_, $base, $domain, $user, $password] = $argv;
$client = new SoapClient($base . 'sk.wsdl', [
    'location' => $base . 'classes/Soap/FrontEnd.php',
    'cache_wsdl' => WSDL_CACHE_NONE, // every run loads and reads the WSDL, as skarnel-cli does
    'exceptions' => true,
]);
$logon = $client->logon($domain, $user, $password);
$tree = $client->getTree($logon->userData->startNode, true);
echo json_encode($tree, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE | JSON_INVALID_UTF8_SUBSTITUTE), "\n";
$client->logoff($logon->sessionId);
