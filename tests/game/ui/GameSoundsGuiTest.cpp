// The game's sounds on the real sound player (a recording sink in place of the audio device): capture and check
// play to their end before the move sound starts, and "Silence" keeps every game sound quiet.
#include "TempFolder.h"
#include "game/CChessApp.h"
#include "game/ui/GameSounds.h"
#include "platform/ExecutableDir.h"
#include "platform/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class GameSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExecutableDirOverride(folder.Path());
        auto sink = std::make_unique<CRecordingSoundSink>();
        log = sink->Log();
        SoundPlayer::Instance().SetSink(std::move(sink));
        InstallGameSounds(app);
    }
    void TearDown() override
    {
        SoundPlayer::Instance().SetSink(nullptr);
        SetExecutableDirOverride("");
    }
    // Runs the event loop until the player is idle (at most 10 s).
    void PlayOut() const
    {
        QElapsedTimer clock;
        clock.start();
        while (SoundPlayer::Instance().IsBusy() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    TempFolder folder;
    CChessApp app;
    std::shared_ptr<std::vector<std::string>> log;
};

TEST_F(GameSounds, CaptureAndCheckPlayToTheirEndBeforeTheMove)
{
    // A move that captures and gives check, as the table plays it.
    app.PlayGameSound(2006, 4);
    app.PlayGameSound(2007, 4);
    app.PlayGameSound(2000, 5);
    EXPECT_EQ(*log, (std::vector<std::string>{"start 2006"})); // the others wait their turn
    PlayOut();
    EXPECT_EQ(*log, (std::vector<std::string>{"start 2006", "start 2007", "start 2000"}));

    // The clock's last seconds: each replaces the one before.
    log->clear();
    app.PlayGameSound(29003, 1);
    app.PlayGameSound(29002, 1);
    EXPECT_EQ(*log, (std::vector<std::string>{"start 29003", "stop", "start 29002"}));
    PlayOut();
}

TEST_F(GameSounds, SilenceKeepsTheGameQuiet)
{
    app.Settings().silence = 1;
    for (int id : {2006, 2007, 2000, 2002, 2003, 2004, 2009, 2010, 29001, 29009, 29012})
        app.PlayGameSound(id, id == 2006 || id == 2007 ? 4 : 5);
    PlayOut();
    EXPECT_TRUE(log->empty());
}

} // namespace
