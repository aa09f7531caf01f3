// What the HTML panes need of Qt WebEngine before its first page: the engine's sandbox switched off when the
// process runs as root (Chromium refuses to start as root with it; never otherwise), and the one profile all panes
// share. The profile keeps nothing on disk (cookies, cache and storage live as long as the process), so several
// clients running at once never share or lock a profile folder.
#pragma once

class QWebEngineProfile;

// Sets up the engine's environment; safe to call more than once, and before or after the QApplication exists,
// as long as no web engine object was made yet. The panes call it before their first page.
void PrepareWebEngine();

// The panes' profile, made at the first call and owned by the application object.
QWebEngineProfile* HtmlPaneProfile();
