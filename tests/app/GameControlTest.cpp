/*
 * Tests CGameControl, built per test from WithStandIns() and a recording sound that writes each
 * sound call into a text log. The checks cover how a sequence's module flags pick the objects
 * InstallModules hands it, that a sequence entered again is not initialised twice, how the
 * audience manager and computer players are wired, what Init shows first, how the menu and Escape
 * move between screens, how start-up failures reach a notice box, and the order in which
 * destruction tears screens and sound down.
 */
#include "app/GameControl.h"
#include "ai/ComputerPlayer.h"
#include "app/GameView.h"
#include "app/MainWindow.h"
#include "app/SequenceManager.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/AudienceManager.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RecordingSound.h"
#include "tests/app/TestSequence.h"
#include "tests/app/standins/StandInScreens.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Marevane;
using Testing::CTestSequence;
using Testing::WaitUntil;

namespace {

// AppTest points the settings at a temporary file for each test and shuts the sequence manager
// down in its TearDown.
class GameControlTest : public Testing::AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        control =
            std::make_unique<CGameControl>(WithStandIns(), std::make_unique<Testing::CRecordingSound>(&log));
    }
    void TearDown() override
    {
        // The control is destroyed before AppTest's TearDown shuts the sequence manager down and
        // clears the settings path.
        control.reset();
        AppTest::TearDown();
    }

    // Declared before control so it outlives it: the control's destruction still records Stop into
    // it.
    std::vector<std::string> log;
    std::unique_ptr<CGameControl> control;
};

TEST_F(GameControlTest, TheModuleFlagsNameTheObjectsASequenceIsGiven)
{
    const std::vector<int> keys = {GameEditModule,    GameMapModule,   SceneSetModule,
                                   TcpServerModule,   TcpClientModule, UnitFactoryModule,
                                   ShipFactoryModule, ScenePoolModule, AudienceManagerModule};
    // Each row pairs module flags with the only keys they install; 0x04 and 0x40 both give the
    // unit factory, and 0x2FF, which leaves 0x100 clear, gives everything but the scene pool.
    const struct {
        unsigned flags;
        std::vector<int> installed;
    } table[] = {
        {0x01, {GameEditModule}},
        {0x02, {GameMapModule}},
        {0x04, {UnitFactoryModule}},
        {0x40, {UnitFactoryModule}},
        {0x10, {TcpServerModule}},
        {0x20, {TcpClientModule}},
        {0x80, {ShipFactoryModule}},
        {0x100, {ScenePoolModule}},
        {0x200, {AudienceManagerModule}},
        {0x09, {GameEditModule, SceneSetModule}},
        {0x2FF,
         {GameEditModule, GameMapModule, SceneSetModule, TcpServerModule, TcpClientModule, UnitFactoryModule,
          ShipFactoryModule, AudienceManagerModule}},
    };
    // A fresh sequence per row keeps modules from carrying over; every key is checked both ways,
    // and each sequence is initialised exactly once.
    for (const auto& row : table) {
        CTestSequence sequence("s", 0, row.flags);
        control->InstallModules(&sequence);
        for (int key : keys) {
            const bool expected =
                std::find(row.installed.begin(), row.installed.end(), key) != row.installed.end();
            EXPECT_EQ(sequence.HasModule(key), expected)
                << std::hex << row.flags << " key " << std::dec << key;
        }
        EXPECT_EQ(sequence.inits, 1);
    }
    // With 0x3FF every key is installed, and each must be the very object the control owns.
    CTestSequence all("all", 0, 0x3FF);
    control->InstallModules(&all);
    EXPECT_EQ(all.GetModule<GameEditModule>(), control->GetGameEdit());
    EXPECT_EQ(all.GetModule<GameMapModule>(), control->GetBoard());
    // The getter's result is cast so both sides compare as CTcpServer*, the type the sequence
    // stores.
    EXPECT_EQ(all.GetModule<TcpServerModule>(), static_cast<CTcpServer*>(control->GetTcpServer()));
    EXPECT_EQ(all.GetModule<TcpClientModule>(), static_cast<CTcpClient*>(control->GetTcpClient()));
    EXPECT_EQ(all.GetModule<UnitFactoryModule>(), control->GetUnitFactory());
    EXPECT_EQ(all.GetModule<ShipFactoryModule>(), control->GetShipFactory());
    EXPECT_EQ(all.GetModule<ScenePoolModule>(), control->GetScenePool());
    EXPECT_EQ(all.GetModule<AudienceManagerModule>(), control->GetAudienceManager());
}

TEST_F(GameControlTest, ASequenceEnteredAgainIsOnlyLaidOutAgain)
{
    // 0x09 carries the SceneSetUp bit and 0x01 does not; the second InstallModules must neither
    // initialise again nor replace the layout, and only the first is laid out in the scene pool.
    for (const unsigned flags : {0x09u, 0x01u}) {
        CTestSequence sequence("s", 13, flags);
        control->InstallModules(&sequence);
        const QLayout* grid = sequence.layout();
        control->InstallModules(&sequence);
        EXPECT_EQ(sequence.inits, 1);
        const bool isLaidOut = (flags & ModuleFlag::SceneSetUp) != 0;
        EXPECT_EQ(control->GetScenePool()->IsLaidOut(&sequence), isLaidOut);
        EXPECT_EQ(sequence.layout(), grid);
        EXPECT_EQ(sequence.HasModule(SceneSetModule), isLaidOut);
    }
    // A null sequence raises std::runtime_error naming the method; reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        control->InstallModules(nullptr);
        ADD_FAILURE() << "no sequence, no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "InstallModules(CGameSequence*): CGameSequence* is null.");
    }
}

TEST_F(GameControlTest, TheAudienceManagerKnowsTheRulesTheUnitsAndTheServer)
{
    const CAudienceManager* audience = control->GetAudienceManager();
    EXPECT_EQ(audience->GetRules(), control->GetGameEdit());
    EXPECT_EQ(audience->GetUnitFactory(), control->GetUnitFactory());
    EXPECT_EQ(audience->GetServer(), static_cast<CTcpServer*>(control->GetTcpServer()));
    // Building the control alone starts the sound and passes it the master, music and effect
    // settings in this order.
    EXPECT_EQ(log, std::vector<std::string>({"Start", "MasterVolume 100", "BgmMute 0", "BgmVolume 80",
                                             "SeVolume 100", "SeMute 0"}));
}

// The model alone falls back on a plain brain that commands at random; the
// game's computer sides must get the full opponent, and only while it runs.
TEST_F(GameControlTest, ComputerSidesThinkWithTheFullOpponentWhileTheGameRuns)
{
    CUnit* computer = control->GetUnitFactory()->CreateUnit(UnitProfile(1, UnitAuto, 1, L"COM", L""));
    ASSERT_NE(computer, nullptr);
    // While the control lives, a unit created with UnitAuto thinks through CComputerPlayer.
    EXPECT_NE(dynamic_cast<ComputerAI::CComputerPlayer*>(computer->GetBrain()), nullptr);
    control.reset();
    // SetComputerAIFactory answers the factory it replaces; an empty one shows the control's
    // destruction put back the empty factory there was before.
    const ComputerAI::ComputerAIFactory left = ComputerAI::SetComputerAIFactory({});
    EXPECT_FALSE(left) << "the game's end gives back the brain there was before";
}

TEST_F(GameControlTest, TheGameStartsWithTheTitleBehindAFadeAndItsTheme)
{
    // Init shows the main window with the sequence manager's container as its central widget;
    // screen changes can be deferred, so Idle must pass before the title is current.
    control->Init();
    CMainWindow* window = control->GetMainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->centralWidget(), CSequenceManager::GetInstance()->GetContainer());
    ASSERT_TRUE(Idle());
    CGameSequence* title = CSequenceManager::GetInstance()->GetCurrentSequence();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetType(), 0);
    EXPECT_TRUE(title->IsInstalled());
    // 0x09 are the flags that install the rule settings and the scene set.
    EXPECT_EQ(title->GetModuleFlags(), 0x09u);
    CGameView* view = control->GetScenePool()->GetView(SceneSlot::Title);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_NE(std::find(log.begin(), log.end(), "LoadSe 1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "PlayBgm 1"), log.end());
    const QImage shot = Shoot(window, QStringLiteral("title-offscreen"));
    EXPECT_GE(shot.width(), 720);

    // Escape on the title asks whether to quit.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the view's viewport; the quit question appears later, so the test
    // waits for it and rejects it to keep the program running.
    QCoreApplication::sendEvent(view->viewport(), &escape);
    ASSERT_TRUE(WaitUntil([window] { return window->GetQuitQuestion() != nullptr; }));
    window->GetQuitQuestion()->reject();
}

TEST_F(GameControlTest, ConfigFromTheMenuShowsTheStandInAndEscapeGoesBack)
{
    control->Init();
    ASSERT_TRUE(Idle());
    CSequenceManager* manager = CSequenceManager::GetInstance();
    // Triggering the menu action changes screen through the sequence manager as a user's choice
    // would.
    control->GetMainWindow()->FindAction(QStringLiteral("actionConfig"))->trigger();
    ASSERT_TRUE(Idle());
    CGameSequence* config = manager->GetCurrentSequence();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetType(), 13);
    CGameView* view = control->GetScenePool()->GetView(SceneSlot::SystemConfig);
    EXPECT_TRUE(view->hasFocus());
    Shoot(control->GetMainWindow(), QStringLiteral("system-config-stand-in"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &escape);
    ASSERT_TRUE(Idle());
    // Escape drops the config screen instead of stacking the title on it: one sequence remains,
    // type 0, and the title view has focus again.
    EXPECT_EQ(manager->GetCurrentSequence()->GetType(), 0);
    EXPECT_EQ(manager->GetSequenceCount(), 1);
    EXPECT_TRUE(control->GetScenePool()->GetView(SceneSlot::Title)->hasFocus());
}

TEST_F(GameControlTest, AScreenThatFailsToStartIsReportedAndTheProgramGoesOn)
{
    GameScreens screens;
    // The title's scene factory answers nullptr, so starting the title fails.
    screens.scenes[SceneSlot::Title] = {[](const SceneInputs&) { return nullptr; }, {}};
    control.reset();
    control = std::make_unique<CGameControl>(WithStandIns(screens),
                                             std::make_unique<Testing::CRecordingSound>(&log));
    control->Init();
    ASSERT_TRUE(Idle());
    auto* notice = control->GetMainWindow()->findChild<QMessageBox*>(QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
    // The notice carries the text of the failed lookup, the missing-key message the sequence
    // getters throw, and the program goes on past Init.
    EXPECT_TRUE(notice->text().contains(QStringLiteral("invalid unordered_map<K, T> key")));
}

// A settings file the game did not read is told once the window stands;
// before, the game started on the defaults without a word.
TEST_F(GameControlTest, TheStartTellsWhyTheSettingsFileWasNotRead)
{
    const QString path = CIniManager::GetInstance().GetFilePath();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SystemConfig]\nSound=7\n");
    }
    // MaxFileSize + 8 bytes, 65536 + 8 = 65544 as the notice reports, makes Load refuse the file
    // whole.
    ASSERT_TRUE(QFile::resize(path, CIniManager::MaxFileSize + 8));
    CIniManager::GetInstance().Load();
    control->Init();
    auto* notice = control->GetMainWindow()->findChild<QMessageBox*>(QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(
        notice->text(),
        QStringLiteral("%1 was not read: at 65544 bytes it is larger than any settings file (the game "
                       "reads at most 65536 bytes), so the game started on the default settings. A change "
                       "of a setting writes the settings alone and keeps this file whole beside it under "
                       "another name.")
            .arg(path));
    // Sound=7 was never read, so the setting keeps its default 100.
    EXPECT_EQ(CSystemConfig::GetInstance().Sound, 100);
    notice->close();
}

TEST_F(GameControlTest, TheScreensGoFirstAndTheSoundLastAtTheEnd)
{
    control->Init();
    ASSERT_TRUE(Idle());
    // QPointer turns null when its object is deleted, so it can watch objects the control owns.
    const QPointer<CGameSequence> title = CSequenceManager::GetInstance()->GetCurrentSequence();
    const QPointer<CGameView> view = control->GetScenePool()->GetView(SceneSlot::Title);
    const QPointer<CMainWindow> window = control->GetMainWindow();
    // Clearing the log first leaves only what destruction records: the sound's Stop, after the
    // screens and window are already gone.
    log.clear();
    control.reset();
    EXPECT_EQ(title, nullptr);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"Stop"});
}

} // namespace
