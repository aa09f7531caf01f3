// The web page of an HTML pane: it hands every navigation the engine is about to make, in the main frame and in
// every sub-frame, redirects included, to its view's OnBeforeNavigate2, and every request for a new window
// (links with a target, window.open) to its view's OnNewWindow. It never makes a window of its own: a new window
// that the view lets through opens in the user's browser.
#pragma once

#include <QWebEnginePage>

class CFixHtmlView;

class SiteFilterPage : public QWebEnginePage
{
    Q_OBJECT

public:
    SiteFilterPage(QWebEngineProfile* profile, CFixHtmlView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // No page is made here, so the engine asks newWindowRequested, which carries the address, instead.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    CFixHtmlView* m_view;
};
