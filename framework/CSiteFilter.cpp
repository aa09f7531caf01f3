/*
 * Decides whether a pane may go to an address. FilterHost reduces the address to the text that is
 * looked up, and IsUrlAllowed compares that text with the list LoadAllowedSites fills. While the
 * filter is off, AllowsNavigation answers without reading the file.
 */
#include "framework/CSiteFilter.h"

#include "framework/AllowedSites.h"

namespace {

// Folds only the ASCII letters of `text`, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kJavascript = "javascript:";

} // namespace

std::string CSiteFilter::FilterHost(std::string_view url)
{
    if (StartsWithNoCase(url, kHttp))
        url.remove_prefix(kHttp.size());
    // A browser ends the host at any of these, so the filter must too: "http://evil.net?.ok.com" goes to evil.net.
    url = url.substr(0, url.find_first_of("/?#\\"));
    if (url.empty())
        return {};
    // Returned in its own letter case, which is why IsUrlAllowed tests the prefix without case
    // again.
    if (StartsWithNoCase(url, kJavascript))
        return std::string(url);
    // "ok.com@evil.net" goes to evil.net: user information is never part of an allowed host.
    if (url.find('@') != std::string_view::npos)
        return {};
    std::string host(url);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return host;
}

int CSiteFilter::AllowsNavigation(const std::string& url)
{
    return m_filterOn == 0 || IsUrlAllowed(url) != 0;
}

int CSiteFilter::IsUrlAllowed(const std::string& url)
{
    const std::string host = FilterHost(url);
    if (host.empty())
        return 0;
    if (StartsWithNoCase(host, kJavascript))
        return 1;
    std::vector<std::string> sites;
    // A count of 0 means an unreadable file or an empty list, and both refuse the host. The call
    // is virtual, so a derived class can supply the sites.
    if (LoadAllowedSites(sites) == 0)
        return 0;
    return IsAllowedSite(host, sites) ? 1 : 0;
}

int CSiteFilter::LoadAllowedSites(std::vector<std::string>& sites)
{
    if (!::LoadAllowedSites(m_sitesFile, sites))
        return 0;
    return static_cast<int>(sites.size());
}
