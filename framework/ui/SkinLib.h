// The skin library: the client's own stand-in for the skin painter the platform's games load. It holds one skin
// at a time (a folder with a skin.ini), hands out the skin's bitmaps by name and gives the application the
// skin's colours through the Qt palette. The per-window operations exist for the callers' sake and do nothing:
// every window of this client paints its own skin images.
//
// Bitmap names: section "SkinLib" of skin.ini maps a name to a file of the skin folder ("QPLarge=qplarge.bmp");
// without such a key the file "<name>.png", then "<name>.bmp" is taken. Names of keys and files match without
// regard to letter case. A value that leads outside the skin folder is refused (no bitmap).
//
// Colours: section "Palette" of skin.ini, keys "Window", "WindowText", "Base", "AlternateBase", "Text", "Button",
// "ButtonText", "Highlight", "HighlightedText", "ToolTipBase", "ToolTipText", each "R G B"; a key left out keeps
// the colour of the style's own palette. Unloading restores the palette the application had before.
#pragma once

#include <QPixmap>

#include <string>

class QWidget;

// Loads the skin whose skin.ini is at `skinIni` (any earlier skin is dropped). `flags` is kept for the callers'
// sake. Non-zero when the skin.ini exists; 0 (no skin held) otherwise.
int SkinLibLoad(const std::string& skinIni, int flags);
// Drops the skin and restores the application's palette.
void SkinLibUnload();
// Replaces the held skin with another one, as SkinLibLoad.
int SkinLibSwitch(const std::string& skinIni, int flags);

// Per-window operations of the painter; no-ops here.
void SkinLibAttachFrame(QWidget* frame, int flags);
void SkinLibWindowCreated(QWidget* window, int flags);
void SkinLibWindowShowing(QWidget* window, int flags);
void SkinLibWindowHiding(QWidget* window);
void skinppSetBackgroundDC(QWidget* window, void* deviceContext);
void skinppSetDialogEraseBkgnd(QWidget* dialog, int erase);

// The skin's bitmap of that name; a null pixmap when there is no skin, no such file or the file does not decode.
// The pixmap shares its pixels with the library's copy (Qt's implicit sharing), so callers keep it as long as they
// like; bitmaps are decoded once per skin.
QPixmap skinppGetBitmapRes(const std::string& name);

// The skin.ini of the held skin, empty when none.
const std::string& SkinLibCurrentSkin();
