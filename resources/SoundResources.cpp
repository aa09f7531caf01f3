#include "resources/SoundResources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterSounds() { Q_INIT_RESOURCE(sounds); }

void InitSoundResources()
{
    static const bool registered = (RegisterSounds(), true);
    (void)registered;
}
