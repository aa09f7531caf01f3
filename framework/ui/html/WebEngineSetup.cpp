#include "framework/ui/html/WebEngineSetup.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

#include <cstdlib>
#include <unistd.h>

void PrepareWebEngine()
{
    // Read by the engine when it starts, at its first profile or page.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

QWebEngineProfile* HtmlPaneProfile()
{
    static QWebEngineProfile* profile = nullptr;
    if (!profile) {
        PrepareWebEngine();
        profile = new QWebEngineProfile(QCoreApplication::instance()); // no storage name: off the record
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}
