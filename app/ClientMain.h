// The client's run from main(): the application object, the wait window, start-up, the main window and its
// event loop, and shutdown. Tests run it with their own hook on the frame.
#pragma once

#include <functional>

class CGameFrameWnd;
class QnbeApp;

// Called once the main window is shown (tests look at it from here).
using FrameShownHook = std::function<void(QnbeApp& app, CGameFrameWnd& frame)>;

// Runs the client with the QApplication made from argc/argv; the process's exit status.
int RunClient(int argc, char** argv, const FrameShownHook& onShown = {});
