# Sourced by the benchmark scripts: soap_call BASE_URL NAMESPACE OPERATION ARGUMENTS sends one
# rpc/encoded call to the service below BASE_URL and prints the reply.
soap_call() {
  curl -sf -H 'Content-Type: text/xml; charset=utf-8' -H "SOAPAction: \"$2#$3\"" --data-binary @- \
    "${1}classes/Soap/FrontEnd.php" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ns1="$2" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body><ns1:$3>$4</ns1:$3></SOAP-ENV:Body></SOAP-ENV:Envelope>
XML
}
