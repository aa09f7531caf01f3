// WaitCursor: shows the busy cursor for as long as the object lives, around the operations that block the UI
// thread (connecting, an awaited request). Nothing happens without a GUI application or off the UI thread, so the
// connection also runs in tests and tools that have no display.
#pragma once

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = false;
};
