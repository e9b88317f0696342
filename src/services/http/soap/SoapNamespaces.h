#pragma once

#include <QStringView>

#include <string_view>

namespace SoapNs {
inline constexpr QStringView Envelope = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr QStringView Encoding = u"http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr QStringView Xsd = u"http://www.w3.org/2001/XMLSchema";
inline constexpr QStringView Xsi = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr QStringView Wsdl = u"http://schemas.xmlsoap.org/wsdl/";
inline constexpr QStringView WsdlSoap = u"http://schemas.xmlsoap.org/wsdl/soap/";
// The contract's own annotation: sk:items names a list's element type.
inline constexpr QStringView Contract = u"urn:skarnel:contract";
} // namespace SoapNs

// The same as UTF-8, as the XML reader gives names.
namespace SoapNs::Utf8 {
inline constexpr std::string_view Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view Xsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view Wsdl = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::string_view WsdlSoap = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::string_view Contract = "urn:skarnel:contract";
} // namespace SoapNs::Utf8
