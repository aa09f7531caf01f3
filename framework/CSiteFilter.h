// The allowed-site filter of the HTML panes. Once switched on, the pane shows only addresses whose host is on the
// platform's allowed-site list (framework/AllowedSites.h), read afresh from its file for every address examined,
// so a changed file takes effect at the next navigation. "javascript:" addresses pass (they run in a page that was
// allowed). The host is the text of the address after an "http://" (no other scheme is taken off, so an https
// address is looked up with its "https:" and passes only when listed so), up to the first "/", "?", "#" or "\"; a
// port stays part of it. A host holding user information ("@") is refused. The view (framework/ui/html/
// CFixHtmlView.h) asks it about every navigation of every frame and about every new window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CSiteFilter
{
public:
    CSiteFilter() = default;
    CSiteFilter(const CSiteFilter&) = delete;
    CSiteFilter& operator=(const CSiteFilter&) = delete;
    virtual ~CSiteFilter() = default;

    // Switches the filter on (non-zero) or off (0); it is off after construction.
    void EnableSiteFilter(int enable) { m_filterOn = enable != 0 ? 1 : 0; }
    int IsSiteFilterEnabled() const { return m_filterOn; }
    // The allowed-site file (empty after construction: with the filter on, everything but "javascript:" is refused).
    void SetAllowedSitesFile(const std::string& path) { m_sitesFile = path; }
    const std::string& GetAllowedSitesFile() const { return m_sitesFile; }

    // 1 when the filter lets the pane go to the address: the filter is off, or IsUrlAllowed gives 1.
    int AllowsNavigation(const std::string& url);

    // 1 when the address is allowed, 0 when refused (see the file comment).
    virtual int IsUrlAllowed(const std::string& url);
    // Appends the sites of the file to the list; the list's count afterwards, 0 when the file cannot be read.
    virtual int LoadAllowedSites(std::vector<std::string>& sites);

    // The text the filter looks up for an address, lower-cased: empty when it is refused before any look-up (no
    // host, or user information in it). A "javascript:" address gives itself.
    static std::string FilterHost(std::string_view url);

private:
    int m_filterOn = 0;
    std::string m_sitesFile;
};
