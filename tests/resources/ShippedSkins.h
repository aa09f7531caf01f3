// The table of the images our shipped skins hold (resources/skins/<skin>/), shared by their tests.
#pragma once

#include <string>
#include <vector>

// How the client draws a picture, and so what the file must hold.
enum class Kind {
    Opaque,     // copied or stretched as it is: no transparency
    KeyMagenta, // copied leaving out pure magenta (255, 0, 255): no alpha, the key in the top-left corner
    KeyGreen,   // the same with pure green (0, 255, 0)
    Alpha,      // blended by its own alpha plane
};

struct SkinImage {
    const char* file;
    int width;
    int height;
    Kind kind;
    const char* bitmapName; // the name under which the skin library hands it out ([SkinLib]), or null
};

// Every image of a shipped skin folder, with its size and kind.
const std::vector<SkinImage>& SkinImages();

// The shipped skins, in the order the skin manager indexes them, and their names in the skin menu (UTF-8).
struct ShippedSkin {
    const char* folder;
    const char* name;
};
const std::vector<ShippedSkin>& ShippedSkins();

// resources/skins of the source tree.
std::string ShippedSkinsDir();
