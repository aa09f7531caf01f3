// The client's run from main(): the application object, the wait window, start-up, the main window and its
// event loop, and shutdown. Tests run it with their own hook on the frame.
#pragma once

#include <functional>

class CGameFrameWnd;
class CWaitDlg;
class QnbeApp;

// Where tests look at the run: before start-up (the wait window exists), once the main window is shown, and
// after shutdown.
struct ClientHooks {
    std::function<void(QnbeApp& app, CWaitDlg& wait)> beforeStart;
    std::function<void(QnbeApp& app, CGameFrameWnd& frame)> onShown;
    std::function<void(int status)> afterExit;
};

// Runs the client with the QApplication made from argc/argv; the process's exit status.
int RunClient(int argc, char** argv, const ClientHooks& hooks = {});
