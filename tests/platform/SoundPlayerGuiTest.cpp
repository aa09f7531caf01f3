#include "platform/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A silent mono 16-bit WAV of the given length.
QByteArray MakeWav(int ms)
{
    const std::uint32_t rate = 22050;
    const std::uint32_t dataBytes = rate * 2 * static_cast<std::uint32_t>(ms) / 1000;
    QByteArray b;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](unsigned v) {
        b.append(static_cast<char>(v));
        b.append(static_cast<char>(v >> 8));
    };
    b.append("RIFF");
    put32(36 + dataBytes);
    b.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    b.append("data");
    put32(dataBytes);
    b.append(QByteArray(static_cast<qsizetype>(dataBytes), 0));
    return b;
}

// Runs the event loop until the player is idle (bounded).
void RunUntilIdle(const SoundPlayer& player)
{
    QElapsedTimer clock;
    clock.start();
    while (player.IsBusy() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(player.IsBusy());
}

struct Request {
    int id;
    unsigned flags;
    int result;
};

TEST(SoundPlayerGuiTest, OrdersSoundsLikeTheSoundCall)
{
    const unsigned async = SND_ASYNC | SND_MEMORY | SND_NODEFAULT;
    const unsigned sync = SND_MEMORY | SND_NODEFAULT;
    const unsigned nostop = async | SND_NOSTOP;
    struct Case {
        const char* name;
        std::vector<Request> requests; // made one after the other, without waiting
        std::vector<std::string> log;  // what the sink saw until the player went idle
    };
    const std::vector<Case> cases = {
        {"one sound", {{1, async, 1}}, {"start 1"}},
        {"a new sound replaces the playing one", {{1, async, 1}, {2, async, 1}}, {"start 1", "stop", "start 2"}},
        {"synchronous sounds play in order, then the move sound",
         {{2006, sync, 1}, {2007, sync, 1}, {2000, async, 1}},
         {"start 2006", "start 2007", "start 2000"}},
        {"a synchronous sound ends the playing asynchronous one", {{2010, async, 1}, {2006, sync, 1}},
         {"start 2010", "stop", "start 2006"}},
        {"behind a synchronous sound the last asynchronous request wins",
         {{2006, sync, 1}, {2000, async, 1}, {2010, async, 1}},
         {"start 2006", "start 2010"}},
        {"no-stop sound while one plays is refused", {{1, async, 1}, {29010, nostop, 0}}, {"start 1"}},
        {"no-stop sound behind synchronous ones waits its turn", {{1, sync, 1}, {2, sync, 1}, {3, nostop, 1}},
         {"start 1", "start 2", "start 3"}},
        {"no-stop sound behind a waiting asynchronous one is refused", {{1, sync, 1}, {2, async, 1}, {3, nostop, 0}},
         {"start 1", "start 2"}},
        {"no-stop sound on an idle player plays", {{29010, nostop, 1}}, {"start 29010"}},
    };
    SoundPlayer player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_unique<CRecordingSoundSink>();
        auto log = sink->Log();
        player.SetSink(std::move(sink));
        for (const Request& r : c.requests)
            EXPECT_EQ(player.Play(r.id, MakeWav(30), r.flags), r.result) << "sound " << r.id;
        RunUntilIdle(player);
        EXPECT_EQ(*log, c.log);
    }
}

TEST(SoundPlayerGuiTest, RefusesBytesThatAreNoWav)
{
    SoundPlayer player;
    auto sink = std::make_unique<CRecordingSoundSink>();
    auto log = sink->Log();
    player.SetSink(std::move(sink));
    const QByteArray cut = MakeWav(30).left(40);
    for (const QByteArray& bad : {QByteArray(), QByteArray("RIFF"), cut}) {
        EXPECT_EQ(player.Play(1, bad, SND_ASYNC), 0);
        EXPECT_FALSE(player.IsBusy());
    }
    EXPECT_TRUE(log->empty());
}

TEST(SoundPlayerGuiTest, HandsTheWholeWavToTheSinkAndStopsOnRequest)
{
    SoundPlayer player;
    auto sink = std::make_unique<CRecordingSoundSink>();
    auto log = sink->Log();
    auto last = sink->LastSound();
    player.SetSink(std::move(sink));
    const QByteArray wav = MakeWav(2000);
    ASSERT_EQ(player.Play(7, wav, SND_MEMORY), 1);
    ASSERT_EQ(player.Play(8, MakeWav(10), SND_ASYNC), 1);
    EXPECT_EQ(*last, wav);
    EXPECT_TRUE(player.IsBusy());
    player.StopAll();
    EXPECT_FALSE(player.IsBusy());
    EXPECT_EQ(*log, (std::vector<std::string>{"start 7", "stop"}));
}

// With the real output and no audio device (as on a build machine) sounds are taken and time out silently.
TEST(SoundPlayerGuiTest, AudioDeviceSinkIsSilentWithoutADevice)
{
    SoundPlayer player;
    EXPECT_EQ(player.Play(1, MakeWav(30), SND_MEMORY), 1);
    EXPECT_EQ(player.Play(2, MakeWav(30), SND_ASYNC), 1);
    RunUntilIdle(player);
}

} // namespace
