#include "framework/ui/WaitCursor.h"

#include "framework/WaitText.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

bool WaitCursor::Show()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Nothing is painted while the UI thread waits: the wait window shows its text now.
    PaintWaitTextBeforeBlocking();
    return true;
}

void WaitCursor::Restore()
{
    QGuiApplication::restoreOverrideCursor();
}

void InstallWaitCursor()
{
    static WaitCursor cursor;
    SetBusyCursor(&cursor);
}
