#include "resources/IconResources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterIcons() { Q_INIT_RESOURCE(icons); }

void InitIconResources()
{
    static const bool registered = (RegisterIcons(), true);
    (void)registered;
}
