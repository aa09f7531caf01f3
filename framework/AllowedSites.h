// The platform's allowed-site list: the hosts whose pages the advert pane may show and to which the client
// hands the user's lobby sign. The file (written by the platform) holds 64-byte records without a header, each
// enciphered with AES-128 in ECB mode under the site key of the build; a deciphered record is one host name
// ended by its first NUL (at most 63 characters), the rest filler. A shorter piece at the end is ignored.
// Two readers share the list and its matching: the lobby sign (framework/CGameAppWeb.cpp) and the HTML panes'
// site filter (framework/CSiteFilter.h); each takes the host out of an address by its own rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the hosts of the file to `sites`, lower-cased (ASCII); false when the file cannot be read (the list is
// then unchanged). A record without a NUL gives its 64 bytes; an empty one gives nothing. At most 65536 records
// are read.
bool LoadAllowedSites(const std::string& path, std::vector<std::string>& sites);

// Whether a lower-case host is on the list: the host itself, the host without its first label, or its last two
// labels.
bool IsAllowedSite(std::string_view host, const std::vector<std::string>& sites);
