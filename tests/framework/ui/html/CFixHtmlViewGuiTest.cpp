// The HTML pane on the web engine against real web servers on loopback: one serves the allowed site, another a
// host off the list, whose request log shows that nothing off the list was ever asked for.
#include "framework/ui/html/CHtmlCtrl.h"

#include "PeerProcess.h"
#include "Screenshot.h"
#include "SiteListFile.h"
#include "TempFolder.h"
#include "framework/BrowserOpener.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// One answer of the filter: the address it was asked about, whether it was for the main frame, and
// whether it was refused.
struct Decision {
    std::string url;
    bool mainFrame;
    bool cancelled;
};

// A pane that records the filter's decisions; it keeps the filter by calling the base.
class RecordingHtmlCtrl : public CHtmlCtrl
{
public:
    void OnBeforeNavigate2(const std::string& url, int type, bool isMainFrame, bool* cancel) override
    {
        // The base must run first, because it sets the cancel flag that is recorded next.
        CHtmlCtrl::OnBeforeNavigate2(url, type, isMainFrame, cancel);
        navigations.push_back({url, isMainFrame, *cancel});
    }
    void OnNewWindow(const std::string& url, bool* cancel) override
    {
        CHtmlCtrl::OnNewWindow(url, cancel);
        // A new window has no frame information, so it is stored as a main frame.
        windows.push_back({url, true, *cancel});
    }
    // False means either that the address was decided the other way or that it has not come up
    // yet. For that reason the tests poll it through WaitUntil.
    bool Decided(const std::string& url, bool cancelled) const
    {
        for (const auto* list : {&navigations, &windows})
            for (const Decision& d : *list)
                if (d.url == url && d.cancelled == cancelled)
                    return true;
        return false;
    }
    std::vector<Decision> navigations;
    std::vector<Decision> windows;
};

// Keeps the event loop running between checks, so page loads and script results can arrive. The
// condition is tested before the clock, so one that already holds succeeds at once.
template <class Condition> bool WaitUntil(Condition done, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Whether a server's log holds a request line with the text.
bool Requested(PeerProcess& server, const std::string& text)
{
    // Looks only at request lines, so other output of the server cannot match by accident.
    for (const std::string& line : server.Lines())
        if (line.rfind("REQUEST ", 0) == 0 && line.find(text) != std::string::npos)
            return true;
    return false;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The byte is taken as unsigned so that values from 0x80 up give a valid index. The letter
    // "u", 0x75, becomes "75".
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

} // namespace

class HtmlPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both servers start before any file is written, because their ports go into the page's
        // links and into the site list.
        ASSERT_TRUE(site.Start("tests/peer/webserver.py", "", {"--root", siteRoot.Path()}, 90));
        ASSERT_TRUE(offList.Start("tests/peer/webserver.py", "", {"--root", offRoot.Path()}, 90));
        siteBase = "http://127.0.0.1:" + std::to_string(site.Port());
        offBase = "http://127.0.0.1:" + std::to_string(offList.Port());
        // The page offers one way out for each case: a plain link, pop-ups off and on the list, a
        // redirect that starts on the allowed site, and a frame that loads without a click.
        siteRoot.Write("index.html", "<html><head><meta charset='utf-8'><title>advert</title></head>"
                                     "<body style='margin:0;background:#f6ead0;font:15px sans-serif'>"
                                     "<div style='background:#a3201b;color:#fff;padding:10px 14px;font-size:22px'>"
                                     "象棋 · 新春对弈赛</div><div style='padding:6px 14px'>"
                                     "<p><a id='off' href='" +
                                         offBase +
                                         "/off.html'>off the list</a></p>"
                                         "<p><a id='offpop' target='_blank' href='" +
                                         offBase +
                                         "/pop.html'>pop-up off the list</a></p>"
                                         "<p><a id='onpop' target='_blank' href='" +
                                         siteBase +
                                         "/pop.html'>pop-up on the list</a></p>"
                                         "<p><a id='redirect' href='/redirect?to=" +
                                         offBase +
                                         "/redirected.html'>redirect off</a></p>"
                                         "<p><a id='on' href='/second.html'>next page</a></p>"
                                         "<iframe src='" +
                                         offBase +
                                         "/frame.html' width='220' height='30'></iframe>"
                                         "</div></body></html>");
        siteRoot.Write("second.html", "<html><body style='background:#dfe'>second</body></html>");
        offRoot.Write("off.html", "<html><body>off</body></html>");
        siteList =
            platform.Write("Share/advert/domain.dat", SiteListBytes({"127.0.0.1:" + std::to_string(site.Port())}));
        SetUrlOpenerHook([this](const std::string& address) {
            // The lock allows the hook to run on another thread than the test that reads the
            // addresses through Opened.
            std::lock_guard<std::mutex> guard(openedLock);
            opened.push_back(address);
            return true;
        });
    }
    // The hook points to this fixture and must not remain installed after it.
    void TearDown() override { SetUrlOpenerHook({}); }

    // Loads the address and waits for the page's end; the load's result.
    bool Load(RecordingHtmlCtrl& pane, const std::string& url, const char* headers = nullptr,
              const void* post = nullptr, int postLength = 0)
    {
        pane.Navigate(url, 0, nullptr, headers, post, postLength);
        return Finished(pane);
    }
    // Waits for the current load to end; its result.
    bool Finished(RecordingHtmlCtrl& pane)
    {
        bool finished = false, ok = false;
        // Call this right after starting a load, since a signal sent before the connection is not
        // seen. Being single shot, the handler does not run for a later load, when these locals
        // are gone.
        QObject::connect(
            pane.GetBrowser()->page(), &QWebEnginePage::loadFinished, &pane,
            [&](bool result) {
                finished = true;
                ok = result;
            },
            Qt::SingleShotConnection);
        // A load that fails and one that does not end in time both give false.
        return WaitUntil([&] { return finished; }) && ok;
    }
    // Clicks the page's element as a user would, at its centre.
    void Click(RecordingHtmlCtrl& pane, const char* id)
    {
        QWebEngineView* view = pane.GetBrowser();
        QVariant centre;
        // The script runs asynchronously and its result comes through the callback. An element at
        // left 14, top 60, 100 wide and 20 high gives the point 64, 70.
        view->page()->runJavaScript(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                   ".getBoundingClientRect();return [r.left+r.width/2,"
                                                   "r.top+r.height/2];})()")
                                        .arg(QLatin1String(id)),
                                    [&](const QVariant& v) { centre = v; });
        ASSERT_TRUE(WaitUntil([&] { return centre.isValid(); })) << id;
        const QVariantList xy = centre.toList();
        ASSERT_EQ(xy.size(), 2) << id;
        const QPoint at(static_cast<int>(xy[0].toDouble()), static_cast<int>(xy[1].toDouble()));
        // The view's focus proxy is the widget that receives the page's input, so a click sent to
        // the view itself would not reach the page.
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    }
    std::vector<std::string> Opened()
    {
        // A copy is returned, so the caller can compare it after the lock is released.
        std::lock_guard<std::mutex> guard(openedLock);
        return opened;
    }

    TempFolder siteRoot;
    TempFolder offRoot;
    TempFolder platform;
    // The servers are declared after the folders they serve, so they are destroyed first.
    PeerProcess site;
    PeerProcess offList;
    std::string siteBase;
    std::string offBase;
    std::string siteList;
    std::mutex openedLock;
    std::vector<std::string> opened;
};

TEST(HtmlPaneControl, PlaceholderUntilTheBrowserIsNeededAndMadeInPlaceOfAStatic)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* title = new QLabel(QStringLiteral("title"), &form);
    auto* placeholder = new QLabel(&form);
    placeholder->setObjectName(QStringLiteral("advert"));
    layout->addWidget(title);
    layout->addWidget(placeholder);
    form.resize(300, 200);
    form.show();

    CHtmlCtrl pane;
    // A null label, or one without a parent, gives no place to put the pane, so both calls return
    // 0.
    EXPECT_EQ(pane.CreateFromStatic(nullptr), 0);
    QLabel orphan;
    EXPECT_EQ(pane.CreateFromStatic(&orphan), 0);
    ASSERT_EQ(pane.CreateFromStatic(placeholder), 1);
    EXPECT_EQ(pane.parentWidget(), &form);
    EXPECT_EQ(pane.objectName(), QStringLiteral("advert"));
    // The pane takes over the placeholder's slot in the layout, behind the title, as well as its
    // parent and object name. The title is then the one label left in the form.
    EXPECT_EQ(layout->indexOf(&pane), 1);
    EXPECT_EQ(form.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(pane.IsSiteFilterEnabled(), 0);
    EXPECT_TRUE(pane.GetAllowedSitesFile().empty());

    // Nothing of the web engine until a page is wanted.
    QTest::qWait(50);
    EXPECT_FALSE(pane.HasBrowser());
    EXPECT_TRUE(pane.findChildren<QWebEngineView*>().isEmpty());
}

TEST_F(HtmlPane, PageShownLinksFramesRedirectsAndPopUpsOffTheListRefused)
{
    RecordingHtmlCtrl pane;
    // The filter and its list are set before the first load, so the frame in the page is already
    // judged by them.
    pane.EnableSiteFilter(1);
    pane.SetAllowedSitesFile(siteList);
    pane.resize(420, 300);
    pane.show();
    EXPECT_FALSE(pane.HasBrowser());

    ASSERT_TRUE(Load(pane, siteBase + "/index.html"));
    EXPECT_TRUE(Requested(site, "GET /index.html "));
    // The frame off the list was asked about as a sub-frame and refused.
    ASSERT_TRUE(WaitUntil([&] { return pane.Decided(offBase + "/frame.html", true); }));
    for (const Decision& d : pane.navigations) {
        if (d.url == offBase + "/frame.html") {
            EXPECT_FALSE(d.mainFrame);
        }
    }

    // Drawn: the banner's red shows in the pane (the engine paints a moment after the load ends).
    QImage shot;
    EXPECT_TRUE(WaitUntil([&] {
        shot = pane.grab().toImage();
        // The banner colour #a3201b is 163, 32, 27, which meets the limits of 140, 60 and 60 with
        // room for small differences in drawing.
        const QColor c = shot.pixelColor(200, 15);
        return c.red() > 140 && c.green() < 60 && c.blue() < 60;
    }));
    EXPECT_FALSE(SaveScreenshot(pane, "html_pane_advert").empty());

    Click(pane, "off");
    // Waiting for each decision before the next click keeps one navigation from overtaking
    // another.
    ASSERT_TRUE(WaitUntil([&] { return pane.Decided(offBase + "/off.html", true); }));
    Click(pane, "offpop");
    ASSERT_TRUE(WaitUntil([&] { return pane.Decided(offBase + "/pop.html", true); }));
    Click(pane, "redirect");
    ASSERT_TRUE(WaitUntil([&] { return pane.Decided(offBase + "/redirected.html", true); }));
    // The first step of the redirect goes to the allowed site and is requested. The filter is
    // asked again for the target and refuses that.
    EXPECT_TRUE(Requested(site, "GET /redirect?to="));
    Click(pane, "onpop");
    ASSERT_TRUE(WaitUntil([&] { return !Opened().empty(); }));
    // A pop-up on the list goes to the URL opener, and the pane itself stays on its page.
    EXPECT_EQ(Opened(), std::vector<std::string>{siteBase + "/pop.html"});
    EXPECT_EQ(pane.GetBrowser()->url().toString().toStdString(), siteBase + "/index.html");

    Click(pane, "on");
    ASSERT_TRUE(WaitUntil([&] { return pane.GetBrowser()->url().toString().endsWith("/second.html"); }));
    EXPECT_TRUE(WaitUntil([&] { return Requested(site, "GET /second.html "); }));

    // The host off the list never saw a request.
    EXPECT_TRUE(offList.Lines(300).empty());
}

TEST_F(HtmlPane, ExtraHeadersAndPostDataReachTheServer)
{
    RecordingHtmlCtrl pane;
    pane.EnableSiteFilter(1);
    pane.SetAllowedSitesFile(siteList);
    pane.show();
    // The line without a colon stands between two good headers and must not stop the second from
    // being sent. The spaces around the 2 are gone on arrival. A length of 0 sends the post data
    // as text up to its end.
    ASSERT_TRUE(Load(pane, siteBase + "/post.html", "X-Qnbe-Note: advert 7\r\nbroken line\r\nX-Qnbe-Seat:  2 \r\n",
                     "uid=1001&room=5", 0));
    EXPECT_TRUE(WaitUntil([&] {
        return Requested(site, "POST /post.html ") && Requested(site, "\"X-Qnbe-Note\": \"advert 7\"") &&
               Requested(site, "\"X-Qnbe-Seat\": \"2\"") && Requested(site, " " + Hex("uid=1001&room=5"));
    }));
    const char bytes[] = {'a', '\0', 'b'}; // a length given: the NUL is sent too
    ASSERT_TRUE(Load(pane, siteBase + "/post2.html", nullptr, bytes, 3));
    // The server logs the body in hex: "a" is 61, the NUL is 00 and "b" is 62. Measuring the data
    // as text would have stopped after 61.
    EXPECT_TRUE(WaitUntil([&] { return Requested(site, "POST /post2.html ") && Requested(site, " 610062"); }));
    // A load without post data must be a GET again, so nothing is left over from the posts.
    ASSERT_TRUE(Load(pane, siteBase + "/index.html"));
    EXPECT_TRUE(Requested(site, "GET /index.html "));
}

TEST_F(HtmlPane, FilterOffShowsAnyHostAndNoListShowsNone)
{
    RecordingHtmlCtrl pane;
    pane.show();
    // The filter has not been enabled yet, so the host off the list loads normally.
    ASSERT_TRUE(Load(pane, offBase + "/off.html"));
    EXPECT_TRUE(Requested(offList, "GET /off.html "));

    pane.EnableSiteFilter(1);
    // The file was never written. Without a readable list no host is allowed, not even the one the
    // other tests use.
    pane.SetAllowedSitesFile(platform / "Share/advert/missing.dat");
    // Load would wait for a page that is refused, so the test starts the navigation itself and
    // waits for the filter's decision.
    pane.Navigate(siteBase + "/second.html");
    ASSERT_TRUE(WaitUntil([&] { return pane.Decided(siteBase + "/second.html", true); }));
    EXPECT_FALSE(Requested(site, "/second.html"));
}
