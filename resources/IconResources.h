// The compiled-in icons: one PNG per icon resource id under ":/icons/<id>.png" (128 the game's icon, 151 the
// fallback portrait of the player list, 152 the chat pane's face button).
#pragma once

// Registers the icon resources with Qt (first use, as the sounds). Safe to call any number of times.
void InitIconResources();
