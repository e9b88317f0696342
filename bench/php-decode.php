<?php
// PHP's SoapClient decoding a recorded getTree reply in-process (no network): the reply comes
// from __doRequest. Prints the median of N decodes and the rate in MB/s (10^6 bytes per second).
// Usage: php php-decode.php WSDL_FILE REPLY_FILE [N]
[$_, $wsdl, $replyFile] = $argv;
$n = (int)($argv[3] ?? 10);

class CannedClient extends SoapClient
{
    public $reply;
    public function __doRequest($request, $location, $action, $version, $oneWay = 0): ?string
    {
        return $this->reply;
    }
}

$client = new CannedClient($wsdl, ['location' => 'http://127.0.0.1:1/', 'cache_wsdl' => WSDL_CACHE_NONE]);
$client->reply = file_get_contents($replyFile);
$times = [];
for ($i = 0; $i < $n; ++$i) {
    $t = hrtime(true);
    $tree = $client->getTree(1, true);
    $times[] = (hrtime(true) - $t) / 1e9;
    unset($tree);
}
sort($times);
$median = $times[intdiv($n, 2)];
printf("php_soapclient_decode  %.1f ms  %.1f MB/s  (%d bytes, median of %d)\n", $median * 1e3,
       strlen($client->reply) / $median / 1e6, strlen($client->reply), $n);
