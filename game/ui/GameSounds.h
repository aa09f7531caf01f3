// The game's sounds on the sound player: the application's PlayGameSound plays the sound resource of its id with
// the caller's flags. Synchronous sounds (capture 2006, check 2007) play to their end before a later one (the
// move 2000) starts, without holding the UI thread.
#pragma once

class CChessApp;

// Makes `app` play its game sounds through the sound player (from the UI thread, once the QApplication exists).
void InstallGameSounds(CChessApp& app);
