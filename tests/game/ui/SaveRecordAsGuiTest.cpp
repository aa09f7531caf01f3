// The save-as of a game record with the client's Qt dialogs on the offscreen platform, answered as a user does:
// the save dialog shows the records folder and the proposed name, the user types a name and presses Enter; a save
// that fails shows its error box, which the user closes with OK. Screenshots: save-record-dialog.png and
// save-record-error.png in build/screenshots/.
#include "../RecordFixtures.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "game/SaveRecordAs.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/qt/QtDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace rf = record_fixtures;

// Calls `act` with the modal window of type T once it is shown and `ready` says so (polling the dialog's own event
// loop).
template <typename T>
void WhenShown(std::function<void(T&)> act, std::function<bool(T&)> ready = {}, int triesLeft = 200)
{
    QTimer::singleShot(25, [act = std::move(act), ready = std::move(ready), triesLeft] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible() && (!ready || ready(*window)))
            act(*window);
        else if (triesLeft > 0)
            WhenShown<T>(act, ready, triesLeft - 1);
    });
}

// The save dialog lists the folder it opened in (it reads folders on a thread of its own, and until then its list
// shows the parent folder with this one selected, which a name typed meanwhile does not override).
bool ShowsItsFolder(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    return list != nullptr &&
           list->rootIndex().data(QFileSystemModel::FilePathRole).toString() == dialog.directory().absolutePath();
}

// Types `name` into the save dialog's name field and presses Enter, after taking its screenshot.
void TypeNameAndSave(QFileDialog& dialog, const QString& name, QString* proposal, QString* title, QString* folder,
                     const std::string& screenshot)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    *proposal = edit->text();
    *title = dialog.windowTitle();
    *folder = dialog.directory().absolutePath();
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("存盘文件(*.pjv)")});
    if (!screenshot.empty())
        SaveScreenshot(dialog, screenshot, true);
    // The user clicks into the name field of the dialog, which is the active window: only then does a typed name
    // take the place of what the list has selected.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // One key press per character, each carrying its text (the Chinese ones have no key code of their own).
    for (const QChar c : name)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
}

class SaveAsGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExecutableDirOverride(folder.Path());
        InstallQtDialogs();
        SetLocalTimeHook([] { return LocalTime{2026, 12, 19, 8, 1, 2, 0, 6}; });
        // A dialog left open by a failed step is closed, so the test fails instead of waiting for ever.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            while (QWidget* open = QApplication::activeModalWidget())
                open->close();
        });
        guard.start(10000);
    }
    void TearDown() override
    {
        SetLocalTimeHook({});
        SetUserDialogs(nullptr);
        SetExecutableDirOverride("");
    }
    TempFolder folder;
    QTimer guard;
};

TEST_F(SaveAsGui, UserSavesUnderANameOfHisOwn)
{
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    QString proposal, title, shownFolder;
    // A record saved earlier lies in the records folder.
    std::filesystem::create_directories(folder / reinterpret_cast<const char*>(u8"棋谱"));
    rf::Write(folder / reinterpret_cast<const char*>(u8"棋谱/楚河_汉界(三级)_红方((大师))_20261218213015.pjv"));
    WhenShown<QFileDialog>(
        [&](QFileDialog& dialog) {
            dialog.resize(760, 480);
            TypeNameAndSave(dialog, QStringLiteral("第一局.pjv"), &proposal, &title, &shownFolder,
                            "save-record-dialog");
        },
        ShowsItsFolder);
    std::string saved;
    ASSERT_EQ(SaveRecordAs(&owner, rf::Header(), rf::Stay(), rf::ShortGame(), &saved), 1);
    EXPECT_EQ(title, QStringLiteral("保存棋谱"));
    EXPECT_EQ(shownFolder, QString::fromStdString(folder / reinterpret_cast<const char*>(u8"棋谱")));
    EXPECT_EQ(proposal, QStringLiteral("楚河_汉界(三级)_红方((大师))_20261219080102.pjv"));
    EXPECT_EQ(saved, folder / reinterpret_cast<const char*>(u8"棋谱/第一局.pjv"));
    const std::string bytes = folder.Read(reinterpret_cast<const char*>(u8"棋谱/第一局.pjv"));
    const std::vector<unsigned char> expected = rf::Bytes();
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
}

TEST_F(SaveAsGui, FailedSaveShowsItsErrorBox)
{
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    QString proposal, title, shownFolder, boxText, boxTitle;
    // The user picks a folder on a stick, which is pulled out before he presses Enter.
    const std::string stick = folder / reinterpret_cast<const char*>(u8"U盘");
    std::filesystem::create_directories(stick);
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(stick));
        std::filesystem::remove_all(stick);
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            boxText = box.text();
            boxTitle = box.windowTitle();
            SaveScreenshot(box, "save-record-error", true);
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
        TypeNameAndSave(dialog, QStringLiteral("第二局.pjv"), &proposal, &title, &shownFolder, "");
    });
    EXPECT_EQ(SaveRecordAs(&owner, rf::Header(), rf::Stay(), rf::ShortGame()), 0);
    EXPECT_EQ(boxTitle, QStringLiteral("保存棋谱"));
    EXPECT_EQ(boxText, QStringLiteral(
                           "棋谱没有保存，无法写入文件“第二局.pjv”。\n请确认文件夹存在、可以写入，并且磁盘还有空间。"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
