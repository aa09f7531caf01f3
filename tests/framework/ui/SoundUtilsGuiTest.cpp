/*
 * Checks that the sound resources are compiled in and that sounds play in the right order. The
 * playing tests give the shared SoundPlayer a recording sink, call the play functions, pump events
 * until the player is idle and compare the log of starts and stops. The player is one instance for
 * the whole process, so each playing test installs its own sink and drains the player before it
 * ends.
 */
#include "framework/ui/SoundUtils.h"

#include "platform/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void RunUntilIdle()
{
    QElapsedTimer clock;
    clock.start();
    // The time limit turns a sound that never ends into a failed assertion below instead of a
    // hang.
    while (SoundPlayer::Instance().IsBusy() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(SoundPlayer::Instance().IsBusy());
}

std::shared_ptr<std::vector<std::string>> RecordSounds()
{
    auto sink = std::make_unique<CRecordingSoundSink>();
    // The log must be taken before the sink is moved into the player, because the local pointer is
    // empty afterwards.
    auto log = sink->Log();
    SoundPlayer::Instance().SetSink(std::move(sink));
    return log;
}

TEST(SoundUtilsGuiTest, EverySoundIdIsCompiledIn)
{
    std::vector<int> ids;
    for (int id = 2000; id <= 2010; ++id)
        ids.push_back(id);
    for (int id = 29000; id <= 29015; ++id)
        ids.push_back(id);
    for (int id : ids) {
        QFile file(QString(QNBE_SOURCE_DIR) + QStringLiteral("/resources/sounds/%1.wav").arg(id));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
        EXPECT_EQ(FindSoundResource(id), file.readAll()) << id;
    }
    // Apart from 0 and -1, these are the direct neighbours of both ranges, so a range that is one
    // id too wide shows up here.
    for (int missing : {0, -1, 1999, 2011, 28999, 29016})
        EXPECT_TRUE(FindSoundResource(missing).isEmpty()) << missing;
}

TEST(SoundUtilsGuiTest, PlaySoundResDoesNotDisturbAPlayingSound)
{
    auto log = RecordSounds();
    EXPECT_EQ(PlaySoundRes(2011), 0); // no such resource: nothing plays
    EXPECT_EQ(PlaySoundRes(29013), 1);
    EXPECT_EQ(PlaySoundRes(29010), 0); // busy
    RunUntilIdle();
    EXPECT_EQ(PlaySoundRes(29010), 1);
    RunUntilIdle();
    // The refused calls leave no trace, and there is no "stop" because the second start came after
    // the first sound had ended.
    EXPECT_EQ(*log, (std::vector<std::string>{"start 29013", "start 29010"}));
}

TEST(SoundUtilsGuiTest, CaptureAndCheckPlayToTheirEndBeforeTheMoveSound)
{
    auto log = RecordSounds();
    EXPECT_EQ(PlaySoundResEx(2010, 5), 1); // piece picked up, asynchronous
    EXPECT_EQ(PlaySoundResEx(2006, 4), 1); // capture, synchronous: ends the pick-up sound
    EXPECT_EQ(PlaySoundResEx(2007, 4), 1); // check, synchronous
    EXPECT_EQ(PlaySoundResEx(2000, 5), 1); // the move
    EXPECT_EQ(PlaySoundResEx(1, 5), 0);
    RunUntilIdle();
    // The one "stop" is 2010 cut short by the synchronous 2006. The unknown id 1 must not
    // interrupt 2000, which would add a second "stop".
    EXPECT_EQ(*log, (std::vector<std::string>{"start 2010", "stop", "start 2006", "start 2007", "start 2000"}));
}

} // namespace
