// The portrait images of the players, in two lists of the same order: 32 x 32 pixels for the player panels and
// 16 x 16 for the player list, so one index names one portrait in both. The application only counts on the
// indices; the images themselves live on the Qt side (framework/ui/QtPortraitLists.h), set up once the
// QApplication exists.
#pragma once

#include <string>

class PortraitLists
{
public:
    virtual ~PortraitLists() = default;

    // Adds the portrait of a bitmap file to both lists, teal (red 0, green 128, blue 128) transparent; when the
    // file is missing or cannot be read, the built-in fallback portrait instead. Returns the new index, -1 when
    // nothing could be added.
    virtual int Add(const std::string& path) = 0;

    // Number of portraits in each list.
    virtual int Count() const = 0;
};
