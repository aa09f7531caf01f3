#include "framework/ui/html/SiteFilterPage.h"

#include "framework/BrowserOpener.h"
#include "framework/ui/html/CFixHtmlView.h"

#include <QWebEngineNewWindowRequest>

#include <memory>

SiteFilterPage::SiteFilterPage(QWebEngineProfile* profile, CFixHtmlView* view)
    : QWebEnginePage(profile, view), m_view(view)
{
    // A request left unanswered (no openIn) makes no window.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const std::string url = request.requestedUrl().toEncoded().toStdString();
        bool cancel = false;
        m_view->OnNewWindow(url, &cancel);
        if (cancel)
            return;
        auto open = std::make_unique<BrowserRequest>(); // no window to tell
        open->address = url;
        StartBrowserThread(std::move(open));
    });
}

bool SiteFilterPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    bool cancel = false;
    m_view->OnBeforeNavigate2(url.toEncoded().toStdString(), static_cast<int>(type), isMainFrame, &cancel);
    return !cancel;
}

QWebEnginePage* SiteFilterPage::createWindow(WebWindowType /*type*/)
{
    return nullptr;
}
