// The wait window's text, reachable from every thread and from code without a display: what the client is
// waiting for (connecting, opening a page, a reason before it ends). The window installs itself as the sink once
// it exists; without one nothing is shown. The sink takes the calls on whatever thread makes them and brings
// them to its own thread. Texts are GBK.
#pragma once

#include <string>

class WaitTextSink
{
public:
    virtual ~WaitTextSink() = default;

    // Shows the text; with seconds above 0 the window hides itself after that many seconds.
    virtual void ShowWaitText(const std::string& text, int seconds) = 0;
    // Hides the window (an auto-hide time still running goes on and then finds nothing to hide).
    virtual void HideWaitText() = 0;
    // Called on the UI thread just before it blocks (an awaited request, a sleep): the window paints itself now,
    // since no event is handled until the wait ends.
    virtual void PaintBeforeBlocking() = 0;
};

// Installs the sink (not owned); null removes it.
void SetWaitTextSink(WaitTextSink* sink);

// Show flag non-zero: shows the text without auto-hide; zero: hides the window.
void ShowWaitText(const std::string& text, int show);

// Shows the text for `seconds` (0: no auto-hide); non-zero when a window took it.
int ShowWaitTextFor(const std::string& text, int seconds);

// Lets the window paint before the UI thread blocks; nothing without a window.
void PaintWaitTextBeforeBlocking();
