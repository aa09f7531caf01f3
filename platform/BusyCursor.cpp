#include "platform/BusyCursor.h"

#include <atomic>

namespace {
std::atomic<BusyCursor*> g_cursor{nullptr};
} // namespace

void SetBusyCursor(BusyCursor* cursor)
{
    g_cursor.store(cursor);
}

BusyCursorScope::BusyCursorScope()
{
    BusyCursor* cursor = g_cursor.load();
    if (cursor && cursor->Show())
        m_shown = cursor;
}

BusyCursorScope::~BusyCursorScope()
{
    // The cursor that showed is the one that takes it back, even if another was installed meanwhile.
    if (m_shown)
        m_shown->Restore();
}
