<?php
// What the PHP SoapServers of the interop check (sk-server.php) and the page benchmark
// (bench/php-page-server.php) share: contract/sk.wsdl served at /sk2/sk.wsdl with this host's
// endpoint, the records in the shapes PHP's SoapServer writes for it, and the serving itself.

// The contract with this host's endpoint. Answers the request for the WSDL itself and any path but
// the endpoint's (404); returns null when it did, the WSDL when the request is for the endpoint.
function sk_wsdl_or_answered() {
    $wsdl = str_replace(
        ['@TARGET_NAMESPACE@', '@ENDPOINT@'],
        ['urn:sk', 'http://' . $_SERVER['HTTP_HOST'] . '/sk2/classes/Soap/FrontEnd.php'],
        file_get_contents(__DIR__ . '/../../contract/sk.wsdl'));
    $path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
    if ($path === '/sk2/sk.wsdl') {
        header('Content-Type: text/xml; charset=utf-8');
        echo $wsdl;
        return null;
    }
    if ($path !== '/sk2/classes/Soap/FrontEnd.php') {
        http_response_code(404);
        return null;
    }
    return $wsdl;
}

// Answers the request through PHP's SoapServer with the methods of $class.
function sk_serve($wsdl, $class) {
    $file = tempnam(sys_get_temp_dir(), 'skwsdl');
    file_put_contents($file, $wsdl);
    $server = new SoapServer($file, ['cache_wsdl' => WSDL_CACHE_NONE]);
    $server->setClass($class);
    $server->handle();
    unlink($file);
}

// The records, in the shapes of contract/sk.wsdl.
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
