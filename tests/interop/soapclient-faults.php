<?php
// With --fault-every 2, every second SOAP call is a fault PHP's SoapClient understands as one.
// Usage: php soapclient-faults.php BASE_URL

$client = new SoapClient($argv[1] . 'sk.wsdl', ['cache_wsdl' => WSDL_CACHE_NONE, 'exceptions' => true]);
$outcomes = [];
for ($i = 1; $i <= 4; $i++) {
    try {
        $outcomes[] = $client->getUser(1)->username;
    } catch (SoapFault $f) {
        $outcomes[] = $f->faultcode . ' ' . $f->faultstring;
    }
}
$expected = ['demo', 'SOAP-ENV:Server Injected fault on call 2', 'demo', 'SOAP-ENV:Server Injected fault on call 4'];
if ($outcomes !== $expected) {
    fwrite(STDERR, "FAIL: expected " . var_export($expected, true) . ", got " . var_export($outcomes, true) . "\n");
    exit(1);
}
echo "all checks passed\n";
