// WaitCursor: the Qt busy cursor behind platform/BusyCursor.h, the wait cursor as the application's override
// cursor; showing it is also the moment the wait window paints itself, just before the UI thread blocks. It
// shows only on the thread of a running QGuiApplication, so a scope on a worker thread or in a program without a
// display changes nothing.
#pragma once

#include "platform/BusyCursor.h"

class WaitCursor : public BusyCursor
{
public:
    bool Show() override;
    void Restore() override;
};

// Installs the Qt busy cursor; call once the QApplication exists (and before it goes away, SetBusyCursor(nullptr)).
void InstallWaitCursor();
