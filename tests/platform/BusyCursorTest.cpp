// The busy-cursor hook: a scope shows the installed cursor and takes back exactly what it showed.
#include "platform/BusyCursor.h"

#include <gtest/gtest.h>

namespace {

class CountingCursor : public BusyCursor
{
public:
    bool Show() override
    {
        if (!allowed)
            return false;
        ++shown;
        return true;
    }
    void Restore() override { --shown; }

    bool allowed = true;
    int shown = 0;
};

TEST(BusyCursor, ScopesStackAndRestoreWhatTheyShowed)
{
    {
        BusyCursorScope nothingInstalled;
    }
    CountingCursor cursor;
    SetBusyCursor(&cursor);
    {
        BusyCursorScope outer;
        EXPECT_EQ(cursor.shown, 1);
        {
            BusyCursorScope inner;
            EXPECT_EQ(cursor.shown, 2);
        }
        EXPECT_EQ(cursor.shown, 1);
    }
    EXPECT_EQ(cursor.shown, 0);

    // A cursor that declines (off the UI thread) is not restored either.
    cursor.allowed = false;
    {
        BusyCursorScope declined;
    }
    EXPECT_EQ(cursor.shown, 0);

    // A scope restores the cursor it showed, even once another is installed.
    cursor.allowed = true;
    CountingCursor other;
    {
        BusyCursorScope scope;
        SetBusyCursor(&other);
    }
    EXPECT_EQ(cursor.shown, 0);
    EXPECT_EQ(other.shown, 0);
    SetBusyCursor(nullptr);
}

} // namespace
