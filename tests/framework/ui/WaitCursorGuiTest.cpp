// The busy cursor around a blocking request: shown while the request waits, gone afterwards, never shown off
// the UI thread.
#include "ScriptedLink.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/ui/WaitCursor.h"
#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

bool BusyCursorShown()
{
    // Qt returns null when no override cursor is set, which counts as not shown.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Samples the cursor at the moment the request is sent, then lets the scripted link answer. A
// check after the call would come too late, as the cursor is already restored.
class CursorLink : public ScriptedLink<CGameConnection>
{
public:
    using ScriptedLink<CGameConnection>::ScriptedLink;
    int SendRequest(const MsgContext* context, const NetMessage* request, NetMessage* response, int* timedOut,
                    int timeoutMs, std::uint32_t e, std::uint32_t c, int crc, const char* host, int port) override
    {
        shownWhileWaiting = BusyCursorShown();
        return ScriptedLink<CGameConnection>::SendRequest(context, request, response, timedOut, timeoutMs, e, c, crc,
                                                          host, port);
    }
    bool shownWhileWaiting = false;
};

TEST(WaitCursor, AroundAnAwaitedRequest)
{
    // Connects the busy state to the real cursor and must precede the request.
    InstallWaitCursor();
    CGameApp app("qnbe", 31310, 6, 1);
    CursorLink link(app);
    std::string text;
    int length = 0, code = 0;
    std::unique_ptr<std::uint8_t[]> data;
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_EQ(link.CallServer(text, 201140, length, nullptr, code, data, 1), 1);
    EXPECT_TRUE(link.shownWhileWaiting);
    EXPECT_FALSE(BusyCursorShown());

    // Starts as true so that the check fails if the worker never writes its result.
    bool shownOnWorker = true;
    std::thread worker([&] {
        BusyCursorScope busy;
        shownOnWorker = BusyCursorShown();
    });
    // Joining first ensures that the worker's write is complete before it is read.
    worker.join();
    EXPECT_FALSE(shownOnWorker);
    // Removes the installed handler so that it does not stay active for other tests in the
    // process.
    SetBusyCursor(nullptr);
}

} // namespace
