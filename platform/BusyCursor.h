// The busy cursor around operations that block the UI thread (connecting, an awaited request), behind a small
// interface as the message boxes are (platform/Dialogs.h), so the code below the windows needs no Qt: the client
// installs the Qt cursor once its QApplication exists, a test installs one that counts. Without one nothing is
// shown.
#pragma once

class BusyCursor
{
public:
    virtual ~BusyCursor() = default;

    // Shows the busy cursor when the calling thread may change it; true when it did, and Restore follows.
    virtual bool Show() = 0;
    // Takes back what one successful Show put up.
    virtual void Restore() = 0;
};

// Installs the cursor used from now on (not owned); null shows nothing.
void SetBusyCursor(BusyCursor* cursor);

// Shows the installed busy cursor for as long as the object lives (nested scopes stack).
class BusyCursorScope
{
public:
    BusyCursorScope();
    ~BusyCursorScope();
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;

private:
    BusyCursor* m_shown = nullptr;
};
