// Web addresses as the client builds and checks them: appending a query, percent-encoding a value, the MD5 text
// of a signature, and the test that an address is a web page the client may hand to the browser or sign (an
// absolute http:// or https:// address, so a link from a chat line or from the server can never name a local
// file, a program or another scheme). Addresses are bytes (GBK where a text was put in).
#pragma once

#include <string>
#include <string_view>

// The base alone when the parameters are empty; otherwise the base, "&" when it already holds "?" and "?" when it
// does not, and the parameters.
std::string AppendUrlQuery(const std::string& base, const std::string& params);

// The text with every byte except the unreserved ones of RFC 3986 (letters, digits, "-", ".", "_", "~") written
// as "%XX" (upper-case hex).
std::string PercentEncode(std::string_view text);

// The MD5 digest (RFC 1321) of the text's bytes as 32 lower-case hex digits.
std::string Md5Hex(std::string_view text);

// True for an absolute "http://" or "https://" address (the scheme in any case) with a host, free of blanks and
// control characters. Blanks around the address are not trimmed here.
bool IsWebAddress(std::string_view address);

// The host of a web address in lower case, without user information and port; empty when the address is not a
// web address. A back-slash ends the host as a slash does, as browsers read it.
std::string WebAddressHost(std::string_view address);

// The address without blanks, tabs and line breaks around it.
std::string TrimAddress(std::string_view address);
