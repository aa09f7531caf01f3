/*
 * Checks the steps an address goes through: building its query, testing that it is an absolute web
 * address, taking out its host and looking that host up in the list of allowed sites. Each
 * function is tested alone with literal inputs. WebAddressHost gives the host in lower case
 * without port or user name, and an empty string when there is none, which IsAllowedSite refuses.
 * The MD5 and percent-encoding helpers are compared with fixed results.
 */
#include "framework/WebAddress.h"

#include "framework/AllowedSites.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, AppendUrlQuery)
{
    // The separator depends on whether the base holds a question mark: "&" if it does, even
    // directly behind it, and "?" if not. Empty parameters leave the base unchanged.
    struct Case {
        const char* base;
        const char* params;
        const char* expected;
    } cases[] = {
        {"http://a.com/p?x=1", "uid=5&sign=x", "http://a.com/p?x=1&uid=5&sign=x"},
        {"http://a.com/p", "uid=5&sign=x", "http://a.com/p?uid=5&sign=x"},
        {"http://a.com/p", "", "http://a.com/p"},
        {"http://a.com/p?", "a=1", "http://a.com/p?&a=1"},
        {"", "a=1", "?a=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendUrlQuery(c.base, c.params), c.expected) << c.base << " + " << c.params;
}

TEST(WebAddress, PercentEncodeKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(PercentEncode("a+b/c=d&e f"), "a%2Bb%2Fc%3Dd%26e%20f");
    // Works byte by byte with upper-case hex digits. The percent sign is encoded too, so text that
    // has been encoded once would change if encoded again.
    EXPECT_EQ(PercentEncode("\xC6\xE5#%"), "%C6%E5%23%25");
    EXPECT_EQ(PercentEncode(""), "");
}

TEST(WebAddress, Md5HexOfRfc1321Examples)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // These 80 bytes exceed one 64-byte MD5 block, so the step from one block to the next is
    // covered, which the shorter inputs do not reach.
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(WebAddress, OnlyAbsoluteHttpAndHttpsAddressesAreWebAddresses)
{
    for (const char* good : {"http://a.com", "https://a.com/x?y=1", "HTTPS://Example.COM:8443/p", "http://[::1]:80/",
                             "http://u:p@a.com/"})
        EXPECT_TRUE(IsWebAddress(good)) << good;
    // Refused are other schemes, paths, addresses without a host and any blank or line break. A
    // leading space is enough, so an address with blanks around it passes only after TrimAddress.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "./run.sh", "~/x",
                            "rm -rf ~; http://a.com", "$(reboot)", "`id`", "ftp://a.com/", "mailto:a@b.c", "http://",
                            "http:///path", "http://a.com/a b", "http://a.com/\n--new-window", "http:a.com",
                            "http://@/", "http://[::1/", " http://a.com", ""})
        EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

TEST(WebAddress, HostAsTheBrowserReadsIt)
{
    // The host begins behind the user part and its "@", and ends at a slash, back-slash, question
    // mark, "#" or port. The brackets of an IPv6 host are kept.
    struct Case {
        const char* address;
        const char* host;
    } cases[] = {
        {"http://Games.Example.com/x", "games.example.com"},
        {"https://a.com:8080/x", "a.com"},
        {"http://a.com?x=/", "a.com"},
        {"http://a.com#frag", "a.com"},
        {"http://user:pw@a.com/", "a.com"},
        {"http://ok.com@evil.com/", "evil.com"},
        {"http://evil.com\\@ok.com/", "evil.com"}, // the back-slash ends the host for a browser
        {"http://[::1]:80/", "[::1]"},
        {"file:///etc/passwd", ""},
        {"javascript:alert('http://ok.com')", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebAddressHost(c.address), c.host) << c.address;
}

TEST(WebAddress, TrimAddress)
{
    // Removes tabs and line ends as well as spaces, unlike TrimSpaces.
    EXPECT_EQ(TrimAddress(" \thttp://a.com/ \r\n"), "http://a.com/");
    EXPECT_EQ(TrimAddress(" \t "), "");
}

TEST(AllowedSites, HostItselfWithoutFirstLabelOrLastTwoLabels)
{
    // Comparison is by whole labels. "evil-qnbe.net" therefore does not match "qnbe.net", and
    // listing "games.example.com" does not admit its parent "example.com".
    const std::vector<std::string> sites = {"games.example.com", "example.org", "qnbe.net"};
    struct Case {
        const char* host;
        bool allowed;
    } cases[] = {
        {"games.example.com", true},
        {"www.games.example.com", true},    // without its first label
        {"a.b.example.org", true},          // its last two labels
        {"qnbe.net", true},
        {"example.com", false},
        {"evil-qnbe.net", false},
        {"qnbe.net.evil.com", false},
        {"net", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedSite(c.host, sites), c.allowed) << c.host;
}

TEST(AllowedSites, MissingFileLoadsNothing)
{
    std::vector<std::string> sites;
    // An empty path fails just like a file that does not exist, and neither adds an entry.
    EXPECT_FALSE(LoadAllowedSites("", sites));
    EXPECT_FALSE(LoadAllowedSites("/nonexistent/domain.dat", sites));
    EXPECT_TRUE(sites.empty());
}

}  // namespace
