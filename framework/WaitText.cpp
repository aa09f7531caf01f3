/*
 * Routes wait-text calls to one process-wide sink held in an atomic pointer; the showing and
 * painting functions do nothing while it is null.
 */
#include "framework/WaitText.h"

#include <atomic>

namespace {

std::atomic<WaitTextSink*> g_sink{nullptr};

}  // namespace

void SetWaitTextSink(WaitTextSink* sink) { g_sink.store(sink); }

void ShowWaitText(const std::string& text, int show)
{
    // A single load serves both the null test and the call, so both see the same pointer even if
    // another thread replaces it.
    WaitTextSink* sink = g_sink.load();
    if (!sink)
        return;
    if (show != 0)
        sink->ShowWaitText(text, 0);
    else
        sink->HideWaitText();
}

int ShowWaitTextFor(const std::string& text, int seconds)
{
    WaitTextSink* sink = g_sink.load();
    if (!sink)
        return 0;
    sink->ShowWaitText(text, seconds);
    return 1;
}

void PaintWaitTextBeforeBlocking()
{
    if (WaitTextSink* sink = g_sink.load())
        sink->PaintBeforeBlocking();
}
