#include "framework/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

bool WaitCursor::Show()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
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
