#include "gui/Popups.h"
#include "gui/Widgets.h"
#include "model/BattleCodes.h"
#include "model/Logger.h"
#include "screens/setup/SystemConfigScreen.h"
#include "tests/model/settings/LogFolderCases.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/setup/ScreensTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>

using namespace Marevane;

namespace {

class SystemConfigTest : public Testing::ScreensTest {
  protected:
    CSystemConfigScene* Open()
    {
        Manager()->Push(CSystemConfigSequence::GetInstance());
        EXPECT_TRUE(WaitForType(SequenceType::SystemConfig));
        return SceneOf<CSystemConfigScene>(SceneSlot::SystemConfig);
    }
    void TearDown() override
    {
        if (isCollectingWarnings) qInstallMessageHandler(previousHandler);
        ScreensTest::TearDown();
    }

    // A button pressed and released with the mouse on the screen's view.
    static void Press(CSystemConfigScene* scene, QWidget* button)
    {
        QGraphicsView* view = scene->GetView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Testing::ClickWidgetInView(view, button));
    }

    // The warnings written from now to the end of the test.
    static QStringList& Warnings()
    {
        static QStringList warnings;
        return warnings;
    }
    void CollectWarnings()
    {
        Warnings().clear();
        if (isCollectingWarnings) return;
        isCollectingWarnings = true;
        previousHandler =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg) Warnings() << text;
            });
    }

    bool isCollectingWarnings = false;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(SystemConfigTest, OkSavesWhatTheWidgetsShowAndARestartReadsItBack)
{
    QTemporaryDir logs;
    CSystemConfigScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->GetFirstWidget()->hasFocus());
    ShootWindow(QStringLiteral("system-config"));
    scene->GetBgmBox()->setValue(0);
    scene->GetSeBox()->setValue(55);
    scene->GetOpenGLBox()->setCurrentIndex(0);
    scene->GetAnimationBox()->setCurrentIndex(0);
    scene->GetLanguageBox()->setCurrentIndex(2);
    scene->GetLogPathEdit()->setText(logs.path());
    scene->GetOkButton()->click();
    scene->GetOkButton()->click();
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);

    const CSystemConfig& settings = CSystemConfig::GetInstance();
    EXPECT_EQ(settings.BGM, 0);
    EXPECT_TRUE(settings.MuteBGM);
    EXPECT_EQ(settings.SE, 55);
    EXPECT_FALSE(settings.MuteSE);
    EXPECT_FALSE(settings.Animation);
    EXPECT_EQ(settings.Language, 2);
    EXPECT_EQ(Saved(QStringLiteral("SE")).toInt(), 55);
    EXPECT_EQ(Saved(QStringLiteral("MuteBGM")).toBool(), true);
    EXPECT_EQ(Saved(QStringLiteral("LogPath")).toString(), logs.path());

    // A restart reads the same settings from the file.
    control.reset();
    CSystemConfig::GetInstance() = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(CSystemConfig::GetInstance().SE, 55);
    EXPECT_EQ(CSystemConfig::GetInstance().Language, 2);
    EXPECT_EQ(QString::fromStdWString(CSystemConfig::GetInstance().LogPath), logs.path());
    CSystemConfig::GetInstance().Language = 0;
}

TEST_F(SystemConfigTest, DefaultOnlyFillsTheWidgetsAndCancelPutsTheSettingsAndMixersBack)
{
    CSystemConfig::GetInstance().BGM = 40;
    CSystemConfig::GetInstance().Animation = false;
    CSystemConfigScene* scene = Open();
    EXPECT_EQ(scene->GetBgmBox()->value(), 40);
    scene->GetDefaultButton()->click();
    EXPECT_EQ(scene->GetBgmBox()->value(), 80);
    EXPECT_EQ(scene->GetAnimationBox()->currentData().toBool(), true);
    EXPECT_EQ(CSystemConfig::GetInstance().BGM, 40);
    EXPECT_FALSE(CSystemConfig::GetInstance().Animation);
    // The slider moves the music at once; Cancel takes it back.
    log.clear();
    scene->GetBgmSlider()->setValue(10);
    EXPECT_TRUE(Logged("BgmVolume 10"));
    log.clear();
    scene->GetCancelButton()->click();
    EXPECT_TRUE(Logged("BgmVolume 40"));
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(CSystemConfig::GetInstance().BGM, 40);
    EXPECT_FALSE(Saved(QStringLiteral("BGM")).isValid());

    // The next visit shows the settings, not what was left in the widgets.
    scene = Open();
    EXPECT_EQ(scene->GetBgmBox()->value(), 40);
    EXPECT_EQ(scene->GetAnimationBox()->currentData().toBool(), false);
    EXPECT_EQ(scene->GetSoundBox()->count(), 2);
    EXPECT_EQ(scene->GetLanguageBox()->count(), 3);
}

// Over a screen whose music has stopped (as the arcade stage stops it),
// Config brings its own track once the one before has had its time to fade.
TEST_F(SystemConfigTest, WithNoMusicPlayingItsOwnTrackComesAfterTheFade)
{
    control->GetSound()->StopBgm();
    log.clear();
    Open();
    ASSERT_TRUE(Testing::WaitPastSystemConfigMusicStep());
    ASSERT_EQ(Current()->GetType(), SequenceType::SystemConfig);
    EXPECT_EQ(static_cast<const Testing::CRecordingSound*>(control->GetSound())->GetPlayingBgm(),
              Sound::BgmRelaxation);
    EXPECT_EQ(std::count(log.begin(), log.end(), "PlayBgm 2"), 1);
}

// Sent away without OK or Cancel (a battle below ends and takes the player
// back), the screen leaves the music and the effects at their saved volumes,
// not at those the sliders were trying.
TEST_F(SystemConfigTest, SentAwayWithoutOkOrCancelItPutsTheMixersBack)
{
    CSystemConfig::GetInstance().BGM = 40;
    CSystemConfig::GetInstance().SE = 70;
    CSystemConfigScene* scene = Open();
    scene->GetBgmSlider()->setValue(10);
    scene->GetSeSlider()->setValue(5);
    ASSERT_TRUE(Logged("BgmVolume 10"));
    log.clear();
    Manager()->ReturnTo(0);
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_TRUE(Logged("BgmVolume 40"));
    EXPECT_TRUE(Logged("SeVolume 70"));
    EXPECT_EQ(CSystemConfig::GetInstance().BGM, 40);
    EXPECT_FALSE(Saved(QStringLiteral("BGM")).isValid());
}

TEST_F(SystemConfigTest, ALogFolderThatCannotTakeLogsIsRefusedWithItsReason)
{
    CSystemConfigScene* scene = Open();
    const QString missing = folder.filePath(QStringLiteral("no-such-folder"));
    scene->GetLogPathEdit()->setText(missing);
    scene->GetOkButton()->click();
    Testing::Settle();
    EXPECT_TRUE(scene->GetNotificationBar()->GetText().contains(missing));
    EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
    EXPECT_TRUE(CSystemConfig::GetInstance().LogPath.empty());
    EXPECT_TRUE(scene->GetOkButton()->isEnabled());
    ShootWindow(QStringLiteral("system-config-refused"));
}

// OK takes the folder a Log Path means, and Save Log writes into it; where
// no folder is meant, OK and Apply are refused with the path as written.
// The settings keep the path as typed. Before, "tb\" was taken as written
// while the log went into a "tb" beside it, or failed at Save Log where
// there was none.
TEST_F(SystemConfigTest, SaveLogWritesIntoTheFolderOkAccepted)
{
    for (const Testing::LogFolderCase& row : Testing::LogFolderCases()) {
        SCOPED_TRACE(row.What);
        const Testing::LogFolderLayout layout(row);
        ASSERT_TRUE(layout.IsValid());
        CSystemConfig::GetInstance().LogPath.clear();
        CSystemConfigScene* scene = Open();
        ASSERT_NE(scene, nullptr);
        scene->GetLogPathEdit()->setText(layout.Name());
        if (!layout.IsAccepted()) {
            const QString refused = QStringLiteral("The log folder does not exist:\n") + layout.Name();
            for (CPushButton* button : {scene->GetOkButton(), scene->GetApplyButton()}) {
                Press(scene, button);
                ASSERT_TRUE(Idle());
                EXPECT_EQ(scene->GetNotificationBar()->GetText(), refused);
                EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
            }
            EXPECT_TRUE(CSystemConfig::GetInstance().LogPath.empty());
            EXPECT_NE(Saved(QStringLiteral("LogPath")).toString(), layout.Name());
            scene->GetCancelButton()->click();
            ASSERT_TRUE(WaitForType(SequenceType::Title));
            continue;
        }
        Press(scene, scene->GetOkButton());
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        EXPECT_EQ(LogPathText(CSystemConfig::GetInstance().LogPath), layout.Name());
        EXPECT_EQ(Saved(QStringLiteral("LogPath")).toString(), layout.Name());

        // The battle result's Save Log: the writer reads the setting.
        CLoggerImpl logger;
        ResultMessage end;
        end.Code = BattleCode::BattleEnds;
        end.Units = {UnitProfile(0, UnitAuto, 0, L"Alice", L""), UnitProfile(1, UnitAuto, 0, L"Bob", L"")};
        logger.Log(BattleCode::BattleEnds, end);
        EXPECT_TRUE(logger.SaveLogFile(QStringLiteral("Marevane"))) << logger.GetSaveError().toStdString();
        EXPECT_TRUE(layout.HasOneLogInTheMeantFolder()) << layout.Logs().join(' ').toStdString();
    }
}

// The help names the folder the logs go into, not the path as typed.
TEST_F(SystemConfigTest, TheHelpNamesTheFolderTheLogPathMeans)
{
    const Testing::LogFolderLayout layout({"separators", {"logs/old"}, nullptr, "logs\\old", "logs/old"});
    ASSERT_TRUE(layout.IsValid());
    CSystemConfig::GetInstance().LogPath = layout.Name().toStdWString();
    CSystemConfigScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    const auto* item = dynamic_cast<const CWidgetItem*>(scene->GetSecondCollection()->GetValues().last());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetHelpText().endsWith(QStringLiteral("\n\nCurrent Log Path: ") + layout.Meant()))
        << item->GetHelpText().toStdString();

    // A folder saved on the screen is the one named from then on, by
    // Apply at once and after OK when the screen opens again.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    for (const bool isOk : {false, true}) {
        const QString folder = other.filePath(isOk ? QStringLiteral("ok") : QStringLiteral("apply"));
        ASSERT_TRUE(QDir().mkpath(folder));
        scene->GetLogPathEdit()->setText(folder);
        Press(scene, isOk ? scene->GetOkButton() : scene->GetApplyButton());
        ASSERT_TRUE(Idle());
        if (isOk) {
            ASSERT_TRUE(WaitForType(SequenceType::Title));
            scene = Open();
            ASSERT_NE(scene, nullptr);
        }
        item = dynamic_cast<const CWidgetItem*>(scene->GetSecondCollection()->GetValues().last());
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->GetHelpText().endsWith(QStringLiteral("\n\nCurrent Log Path: ") + folder))
            << item->GetHelpText().toStdString();
    }
}

TEST_F(SystemConfigTest, TheFolderChooserFillsTheLogPathUnlessCancelled)
{
    CSystemConfigScene* scene = Open();
    QString answer = QStringLiteral("/tmp");
    scene->SetDirectoryChooser([&answer](QWidget*, const QString&, const QString&) { return answer; });
    scene->GetBrowseButton()->click();
    EXPECT_EQ(scene->GetLogPathEdit()->text(), QStringLiteral("/tmp"));
    answer.clear();
    scene->GetBrowseButton()->click();
    EXPECT_EQ(scene->GetLogPathEdit()->text(), QStringLiteral("/tmp"));
}

TEST_F(SystemConfigTest, ApplyStaysAndRunsTheWindowsUpdates)
{
    CSystemConfigScene* scene = Open();
    scene->GetSoundBox()->setCurrentIndex(0);
    log.clear();
    scene->GetApplyButton()->click();
    Testing::Settle();
    EXPECT_EQ(CSystemConfig::GetInstance().Sound, 0);
    EXPECT_EQ(Saved(QStringLiteral("Sound")).toInt(), 0);
    // The window's callbacks pass the settings on to the sound.
    EXPECT_TRUE(Logged("MasterMute 1") || Logged("MasterVolume 0"));
    ASSERT_TRUE(Testing::AppTest::Idle());
    EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
}

// OK with a settings file whose save has something to tell: a value the
// screen changes ran over lines (a backslash ends LogPath's line), or the
// file is a folder. OK leaves the screen at once, so its bar would go
// unseen: the window tells it where the player lands, once on the error
// output too.
TEST_F(SystemConfigTest, WhatOkSavedIsToldWhereThePlayerLands)
{
    const QString path = CIniManager::GetInstance().GetFilePath();
    const struct {
        QByteArray before; // empty: the file is a folder
        QString told;
    } table[] = {
        {QByteArray("[SystemConfig]\nLogPath=D:\\Games\\Logs\\\nLanguage=1\nSound=5\n"),
         QStringLiteral("The settings were saved to %1. The old value of \"LogPath\" in group "
                        "\"SystemConfig\" ran over more than one line, and those lines went with it. What "
                        "the file held before is kept whole in %1.old.")
             .arg(path)},
        {QByteArray(),
         QStringLiteral("The settings could not be saved to %1: Is a directory\nThe file was left as it was; "
                        "the new settings hold until the game ends.")
             .arg(path)},
    };
    CMainWindow* window = control->GetMainWindow();
    for (const auto& row : table) {
        SCOPED_TRACE(row.told.toStdString());
        if (row.before.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.before);
        }
        CSystemConfigScene* scene = Open();
        ASSERT_NE(scene, nullptr);
        scene->GetSoundBox()->setCurrentIndex(0);
        CollectWarnings();
        Press(scene, scene->GetOkButton());
        ASSERT_TRUE(WaitForType(SequenceType::Title));

        auto* notice = window->findChild<QMessageBox*>(QStringLiteral("notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), row.told);
        EXPECT_EQ(Warnings().count(row.told), 1);
        EXPECT_EQ(CSystemConfig::GetInstance().Sound, 0);
        notice->close();
        ASSERT_TRUE(Testing::WaitUntil(
            [window] { return window->findChild<QMessageBox*>(QStringLiteral("notice")) == nullptr; }));
        QDir(path).removeRecursively();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".old"));
    }
}

// Apply keeps the screen: what became of the save is told in its bar, once
// on the error output, and in no window of its own.
TEST_F(SystemConfigTest, ApplyTellsWhatBecameOfTheSaveInTheScreensBar)
{
    const QString path = CIniManager::GetInstance().GetFilePath();
    ASSERT_TRUE(QDir().mkpath(path));
    const QString told = QStringLiteral("The settings could not be saved to %1: Is a directory\nThe file was "
                                        "left as it was; the new settings hold until the game ends.")
                             .arg(path);
    CSystemConfigScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    CollectWarnings();
    Press(scene, scene->GetApplyButton());
    const CNotificationBar* bar = scene->GetNotificationBar();
    ASSERT_TRUE(Testing::WaitUntil([bar, &told] { return bar->isVisible() && bar->GetText() == told; }))
        << bar->GetText().toStdString();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
    EXPECT_EQ(Warnings().count(told), 1);
    EXPECT_EQ(control->GetMainWindow()->findChild<QMessageBox*>(QStringLiteral("notice")), nullptr);
}

} // namespace
