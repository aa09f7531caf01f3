#include "framework/CSiteFilter.h"

#include "BuildKeys.h"
#include "SiteListFile.h"
#include "TempFolder.h"
#include "transport/CAesCipher.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A filter that counts how often the list file was read.
class CountingFilter : public CSiteFilter
{
public:
    int LoadAllowedSites(std::vector<std::string>& sites) override
    {
        ++loads;
        return CSiteFilter::LoadAllowedSites(sites);
    }
    int loads = 0;
};

class SiteFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filter.SetAllowedSitesFile(folder.Write("domain.dat", SiteListBytes({"y.z", "X.CN", "a.b", "y.z:8080x"})));
        filter.EnableSiteFilter(1);
    }
    TempFolder folder;
    CountingFilter filter;
};

// Enciphers one 64-byte record under the build's site key.
std::string Record(const std::uint8_t (&plain)[64])
{
    CAesCipher cipher;
    cipher.AesSetKey(buildkeys::kSiteKey, 128);
    std::uint8_t record[64];
    std::memcpy(record, plain, sizeof record);
    for (int block = 0; block < 64; block += 16)
        cipher.AesEncryptBlock(record + block, record + block);
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

} // namespace

TEST_F(SiteFilter, AddressesAsTheListAllowsThem)
{
    struct Case {
        const char* url;
        int allowed;
    } cases[] = {
        {"HTTP://w.x.y.z/p/q", 1}, // its last two labels
        {"http://x.y.z", 1},       // without its first label
        {"http://y.z", 1},         // exact
        {"http://Y.Z/", 1},        // host in any case
        {"http://q.x.cn/", 1},     // entry lower-cased on loading
        {"http://z", 0},
        {"http://q.x", 0},
        {"http://w.x.y", 0},
        {"http://y.z.evil.net/", 0},
        {"http://evil-y.z/", 0},
        {"http://y.z:8080/", 0}, // a port stays part of the host
        {"https://y.z/", 0},     // only "http://" is taken off: "https:" is looked up
        {"ftp://y.z/", 0},
        {"y.z/page", 1}, // no scheme at all: the host is the text up to "/"
        {"about:blank", 0},
        {"", 0},
        {"http://", 0},
        {"http:///y.z", 0}, // empty host
        // A browser ends the host at "?", "#" and "\": these go to evil.net, never to a listed host.
        {"http://evil.net?u=.y.z", 0},
        {"http://evil.net#.y.z", 0},
        {"http://evil.net\\.y.z", 0},
        {"http://q.x.cn?a", 1}, // and the host before them is looked up alone
        {"http://y.z#top", 1},
        // User information is refused, whichever side names a listed host.
        {"http://u@y.z/", 0},
        {"http://a.y.z@evil.net/", 0},
        {"http://evil.net@y.z/", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.IsUrlAllowed(c.url), c.allowed) << c.url;
}

TEST_F(SiteFilter, JavascriptPassesWithoutReadingTheList)
{
    for (const char* url : {"javascript:void(0)", "JavaScript:x", "javascript:location='http://evil.net/'"}) {
        EXPECT_EQ(filter.IsUrlAllowed(url), 1) << url;
        EXPECT_EQ(filter.AllowsNavigation(url), 1) << url;
    }
    EXPECT_EQ(filter.loads, 0);
    EXPECT_EQ(filter.IsUrlAllowed("http://y.z/"), 1);
    EXPECT_EQ(filter.loads, 1);
}

TEST_F(SiteFilter, ListReadAfreshForEveryAddress)
{
    EXPECT_EQ(filter.IsUrlAllowed("http://new.org/"), 0);
    folder.Write("domain.dat", SiteListBytes({"new.org"}));
    EXPECT_EQ(filter.IsUrlAllowed("http://new.org/"), 1);
    EXPECT_EQ(filter.IsUrlAllowed("http://y.z/"), 0);
    EXPECT_EQ(filter.loads, 3);
}

TEST_F(SiteFilter, OffLetsEverythingPass)
{
    filter.EnableSiteFilter(0);
    for (const char* url : {"http://evil.net/", "about:blank", "file:///etc/passwd", "", "http://u@evil.net/"})
        EXPECT_EQ(filter.AllowsNavigation(url), 1) << url;
    EXPECT_EQ(filter.loads, 0);
    filter.EnableSiteFilter(1);
    EXPECT_EQ(filter.AllowsNavigation("http://evil.net/"), 0);
    EXPECT_EQ(filter.AllowsNavigation("http://y.z/"), 1);
}

TEST_F(SiteFilter, NoUsableListRefusesAllButJavascript)
{
    for (const std::string& path : {std::string(), folder / "missing.dat", folder.Write("short.dat", "0123456789")}) {
        filter.SetAllowedSitesFile(path);
        EXPECT_EQ(filter.AllowsNavigation("http://y.z/"), 0) << path;
        EXPECT_EQ(filter.AllowsNavigation("javascript:void(0)"), 1) << path;
        std::vector<std::string> sites{"kept"};
        EXPECT_EQ(filter.LoadAllowedSites(sites), path.find("short") != std::string::npos ? 1 : 0) << path;
        EXPECT_EQ(sites, std::vector<std::string>{"kept"}) << path;
    }
}

TEST_F(SiteFilter, RecordsAreReadWithinTheirSixtyFourBytes)
{
    // A record without any NUL gives its 64 bytes and no more; the next record is read on its own.
    std::uint8_t full[64];
    std::memset(full, 'a', sizeof full);
    for (int i = 0; i < 4; ++i)
        full[60 + i] = static_cast<std::uint8_t>(".com"[i]);
    std::uint8_t empty[64] = {};
    std::uint8_t filler[64] = {};
    std::memcpy(filler, "Next.ORG\0garbage after the end", 31);
    const std::string bytes = Record(full) + Record(empty) + Record(filler) + std::string(2, 'x'); // 194 bytes
    filter.SetAllowedSitesFile(folder.Write("edge.dat", bytes));
    std::vector<std::string> sites{"before"};
    EXPECT_EQ(filter.LoadAllowedSites(sites), 3);
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[0], "before");
    EXPECT_EQ(sites[1], std::string(60, 'a') + ".com");
    EXPECT_EQ(sites[2], "next.org");
    EXPECT_EQ(filter.IsUrlAllowed("http://www.next.org/"), 1);
}

TEST_F(SiteFilter, FileOfAnotherKeyOrCorruptAllowsNothing)
{
    // Bytes that decipher to noise: read without running past a record, matched by nothing.
    std::string noise;
    for (int i = 0; i < 64 * 4 + 2; ++i)
        noise.push_back(static_cast<char>((i * 73 + 11) & 0xFF));
    filter.SetAllowedSitesFile(folder.Write("noise.dat", noise));
    std::vector<std::string> sites;
    EXPECT_GE(filter.LoadAllowedSites(sites), 0);
    EXPECT_LE(sites.size(), 4u);
    for (const std::string& site : sites)
        EXPECT_LE(site.size(), 64u);
    EXPECT_EQ(filter.IsUrlAllowed("http://y.z/"), 0);

    // The list of the platform's tool with the right key still reads, two records of a 130-byte file.
    filter.SetAllowedSitesFile(folder.Write("two.dat", SiteListBytes({"one.cn", "two.cn"}).substr(0, 130)));
    sites.clear();
    EXPECT_EQ(filter.LoadAllowedSites(sites), 2);
}

TEST(SiteFilterHost, TextLookedUp)
{
    EXPECT_EQ(CSiteFilter::FilterHost("HTTP://W.X.y.z:81/p"), "w.x.y.z:81");
    EXPECT_EQ(CSiteFilter::FilterHost("https://a.b/"), "https:");
    EXPECT_EQ(CSiteFilter::FilterHost("http://a.b\\c"), "a.b");
    EXPECT_EQ(CSiteFilter::FilterHost("http://u:p@a.b/"), "");
    EXPECT_EQ(CSiteFilter::FilterHost("JavaScript:go(1)"), "JavaScript:go(1)");
}
