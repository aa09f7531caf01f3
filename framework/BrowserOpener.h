// Opening web pages in the user's browser. Only absolute http:// and https:// addresses are opened (links come
// from chat lines and from the server, so anything else, a local file, a program, another scheme, is refused),
// and the browser is started by argument vector ("xdg-open" with the address as its one argument), never through
// a shell. Starting the browser can take long, so the frame's pages open on a short-lived thread that reports
// back to the main window with WM_BROWSER_OPENED. Tests replace the opener through a hook.
#pragma once

#include "platform/ThreadQueue.h"
#include "transport/CNetSocket.h"

#include <functional>
#include <memory>
#include <string>

// Posted to the main window when the browser thread is done; the payload is the BrowserRequest.
constexpr std::uint32_t WM_BROWSER_OPENED = 0x8618;

// One page to open: the main window to tell (none: nobody is told) and the address (GBK).
struct BrowserRequest : ThreadMessageData {
    NotifyWindow window;
    std::string address;
    bool opened = false; // set by the browser thread: a browser was started
};

// Opens the address (trimmed of blanks around it) when it is a web address; false, with nothing started, when it
// is not or the browser could not be started. The address reaches the opener as UTF-8.
bool OpenWebAddress(const std::string& address);

// Replaces the opener that starts the browser (it gets a checked web address in UTF-8); an empty function
// restores "/usr/bin/xdg-open".
void SetUrlOpenerHook(std::function<bool(const std::string& address)> hook);

// Starts the browser thread for the request and returns at once. The thread opens the address, then posts
// WM_BROWSER_OPENED with the request to its window; when there is no window or the post fails the request is freed
// by the thread.
void StartBrowserThread(std::unique_ptr<BrowserRequest> request);
