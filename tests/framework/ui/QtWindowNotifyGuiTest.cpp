// The browser thread's report reaching a window of the UI thread as a Qt event, and refused once the window has
// detached (the request then goes away with the thread).
#include "framework/ui/QtWindowNotify.h"

#include "framework/AppUiLink.h"
#include "framework/BrowserOpener.h"
#include "framework/CGameApp.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Stands in for the main window and notes what each thread message carried. Other events go on to
// QObject.
class Frame : public QObject
{
public:
    std::vector<std::string> opened;
    std::vector<std::uint32_t> messages;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != ThreadMessageEvent::EventType())
            return QObject::event(event);
        ThreadMessage& message = static_cast<ThreadMessageEvent*>(event)->Message();
        messages.push_back(message.message);
        // The payload is known only by its base type. If it is missing or of another type the cast
        // gives null, and only the message number is recorded.
        if (auto* request = dynamic_cast<BrowserRequest*>(message.data.get()))
            opened.push_back(request->address);
        return true; // the payload goes with the event
    }
};

// Supplies the application with the notify function; the other overrides are fixed answers the
// test does not depend on.
class FrameLink : public AppUiLink
{
public:
    explicit FrameLink(NotifyWindow notify) : m_notify(std::move(notify)) {}
    int GetGameClockTimerId() override { return 0; }
    int AppendChatText(const std::string&) override { return 0; }
    int ShowTimedMsgBox(TimedBox&) override { return 2; }
    void ShowTimedNotice(const TimedBox&) override {}
    bool TransferFromSafeBox(int) override { return false; }
    NotifyWindow GetMainWindowNotify() override { return m_notify; }

private:
    NotifyWindow m_notify;
};

TEST(QtWindowNotify, BrowserThreadReportsToTheFrameByEvent)
{
    // The hook counts on the browser thread while the test polls from its own, hence the atomic.
    std::atomic<int> starts{0};
    SetUrlOpenerHook([&starts](const std::string&) {
        ++starts;
        return true;
    });
    CGameApp app("qnbe", 31310, 6, 1);
    Frame frame;
    QtWindowNotify notify(&frame);
    FrameLink link(notify.Notify());
    app.SetUiLink(&link);
    app.OpenUrlInBrowser("https://www.example.com/skin/qnbe/", 0);
    // qWaitFor keeps processing events while it waits. Without that the posted event would not
    // reach the frame.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.messages.empty(); }, 5000));
    EXPECT_EQ(frame.messages, std::vector<std::uint32_t>{WM_BROWSER_OPENED});
    EXPECT_EQ(frame.opened, std::vector<std::string>{"https://www.example.com/skin/qnbe/"});

    // Detached: the post fails and the message stays with the sender.
    notify.Detach();
    ThreadMessage message;
    message.message = WM_BROWSER_OPENED;
    message.data = std::make_unique<BrowserRequest>();
    // The link still holds the function it got before Detach, so this shows that detaching also
    // works for copies handed out earlier.
    EXPECT_FALSE(link.GetMainWindowNotify()(message));
    EXPECT_NE(message.data, nullptr);
    app.OpenUrlInBrowser("https://www.example.com/", 0);
    // The count includes the first call, so 2 means that the second address was opened although
    // the window is detached.
    EXPECT_TRUE(QTest::qWaitFor([&starts] { return starts.load() == 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.messages.size(), 1U);
    // The link is destroyed before the application and the hook refers to a local counter, so both
    // are removed before the function returns.
    app.SetUiLink(nullptr);
    SetUrlOpenerHook({});
}

}  // namespace
