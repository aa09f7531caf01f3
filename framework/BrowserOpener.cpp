#include "framework/BrowserOpener.h"

#include "framework/WebAddress.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "transport/Log.h"

#include <mutex>
#include <thread>

namespace {

std::mutex g_hookLock;
std::function<bool(const std::string&)> g_opener;

bool StartBrowser(const std::string& utf8Address)
{
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        opener = g_opener;
    }
    if (opener)
        return opener(utf8Address);
    return SpawnProcess("/usr/bin/xdg-open", {utf8Address});
}

void RunBrowserThread(std::unique_ptr<BrowserRequest> request)
{
    request->opened = OpenWebAddress(request->address);
    if (!request->window)
        return;
    NotifyWindow window = request->window;
    ThreadMessage message;
    message.message = WM_BROWSER_OPENED;
    message.data = std::move(request);
    // On a failed post the message (and with it the request) is still ours and goes away here.
    window(message);
}

}  // namespace

bool OpenWebAddress(const std::string& address)
{
    const std::string trimmed = TrimAddress(address);
    if (!IsWebAddress(trimmed)) {
        // The address itself is not logged: it may hold text from other players.
        LogPrintf("refused to open a link that is not an http or https address (%zu bytes)", trimmed.size());
        return false;
    }
    return StartBrowser(GbkToUtf8(trimmed));
}

void SetUrlOpenerHook(std::function<bool(const std::string& address)> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_opener = std::move(hook);
}

void StartBrowserThread(std::unique_ptr<BrowserRequest> request)
{
    std::thread(RunBrowserThread, std::move(request)).detach();
}
