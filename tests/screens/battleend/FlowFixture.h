// The screens after a battle in the real screen flow: game control with the
// result screen's and the panes' makers, stand-in sequences for the screens
// around them (title, arcade stage, fleet formation, battle, closing
// screens), the sides in the game's own unit factory and a turn manager
// that counts its resets.
#pragma once

#include "app/GameControl.h"
#include "app/MainWindow.h"
#include "app/SequenceMakers.h"
#include "gui/Popups.h"
#include "gui/Resources.h"
#include "gui/SelectionList.h"
#include "model/ArcadeMapList.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Logger.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "screens/battle/panes/PaneMakers.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RecordingSound.h"
#include "tests/app/TestSequence.h"
#include "tests/app/standins/StandInScreens.h"
#include "tests/screens/kit/StandInTurnManager.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Marevane::Testing {

// Counts each Reset before handing it to CStandInTurnManager. Tests use this to check that leaving
// the result resets the game exactly once, and they set resets back to 0 between cases.
class CCountingTurnManager : public CStandInTurnManager {
  public:
    void Reset() override
    {
        ++resets;
        CStandInTurnManager::Reset();
    }
    int resets = 0;
};

class FlowTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InitResources();
        // OpenGL is switched off in the shared config before the game control is made and
        // initialised.
        CSystemConfig::GetInstance().OpenGL = false;
        GameScreens screens;
        // The title is a CTestSequence, so WaitForType(SequenceType::Title) can tell when an exit
        // has reached it.
        screens.createTitle = [](CSoundControl*) { return new CTestSequence("title", SequenceType::Title); };
        AddBattleResultSceneMaker(screens.scenes);
        AddPaneSceneMakers(screens.scenes);
        control = std::make_unique<CGameControl>(WithStandIns(std::move(screens)),
                                                 std::make_unique<CRecordingSound>(&log));
        control->Init();
        // GameOver and Credits makers are set after Init, each a CTestSequence of its own type, so
        // a test can wait for either closing screen by type.
        for (const int type : {SequenceType::GameOver, SequenceType::Credits})
            SetSequenceMaker(type, [type](const SequenceArgs&) -> CGameSequence* {
                return new CTestSequence(type == SequenceType::GameOver ? "game over" : "credits", type);
            });
        ASSERT_TRUE(Idle());
        turnManager.SetLogCache(&logger);
    }
    void TearDown() override
    {
        // The control is destroyed before the sequence makers are cleared and before AppTest's own
        // teardown runs.
        control.reset();
        ClearSequenceMakers();
        AppTest::TearDown();
    }

    CSequenceManager* Manager() const { return CSequenceManager::GetInstance(); }
    CGameSequence* Current() const { return Manager()->GetCurrentSequence(); }
    CGameEdit* Rules() const { return control->GetGameEdit(); }
    CUnitFactory* Units() const { return control->GetUnitFactory(); }
    CBattleResultScene* ResultScene() const
    {
        // qobject_cast gives null if the BattleResult slot holds no CBattleResultScene.
        return qobject_cast<CBattleResultScene*>(control->GetScenePool()->GetScene(SceneSlot::BattleResult));
    }

    // The local side (won or lost this battle) and a computer rival.
    void MakeSides(bool isWon, std::uint32_t localType = UnitManual)
    {
        local = Units()->CreateLocalUnit(localType, HostServer, L"Ann", L"");
        rival = Units()->CreateComputerUnit(HostServer, L"COM", 0);
        // Only slot 0's victory mark is set, with the local side and the rival opposite. Exactly
        // one side holds this battle's win, and marks in other slots are left as tests set them.
        local->GetStatistics(0)[StatVictory] = isWon ? 1 : 0;
        rival->GetStatistics(0)[StatVictory] = isWon ? 0 : 1;
        turnManager.TakeSides({local, rival});
    }

    // An arcade run at the stage, its stage screen on the stack.
    void StartArcadeStage(std::uint32_t stage)
    {
        // The rule and the board both come from the stage's arcade map. The arcade sequence pushed
        // last lies below the battle screens that EndBattle pushes.
        const MapData& map = CArcadeMapList::GetInstance().Get(stage);
        Rules()->SetRule(GameModeArcade, map.Size);
        control->GetBoard()->Build(map);
        arcade = Push(new CTestSequence("arcade", SequenceType::ArcadeStage));
    }

    template <class Sequence> Sequence* Push(Sequence* sequence)
    {
        Manager()->Push(sequence);
        // EXPECT rather than ASSERT, so a push that does not settle is reported and the test still
        // gets the sequence back.
        EXPECT_TRUE(Idle());
        return sequence;
    }

    // Fleet formation, the battle, and the battle's end on top of them.
    CBattleEndSequence* EndBattle()
    {
        formation = Push(new CTestSequence("formation", SequenceType::FleetFormation));
        battle = Push(new CTestSequence("battle", SequenceType::Battle));
        // The end sequence is built with formation, the screen it returns to, and with this turn
        // manager, whose resets the tests count.
        end = Push(new CBattleEndSequence(formation, &turnManager));
        // Makes the main window active, so key clicks and focus checks in the tests reach the
        // result screen's view.
        QApplication::setActiveWindow(control->GetMainWindow());
        return end;
    }

    bool WaitForCurrent(const CGameSequence* sequence, int timeoutMs = 5000)
    {
        // Current() must equal the sequence and no change may be in progress. Idle is only checked
        // once that holds, because && stops at a timeout.
        return WaitUntil([this, sequence] { return Current() == sequence && !Manager()->IsChanging(); },
                         timeoutMs) &&
               Idle();
    }
    bool WaitForType(int type, int timeoutMs = 5000)
    {
        // Matches the current sequence by type only, so it also works for sequences the flow
        // creates itself.
        return WaitUntil([this, type] { return Current() != nullptr && Current()->GetType() == type; },
                         timeoutMs) &&
               Idle();
    }
    bool Logged(const std::string& call) const
    {
        // Needs an exact match against one entry of log, for example "PlayBgmOnce 11".
        return std::find(log.begin(), log.end(), call) != log.end();
    }
    QString Message() const { return ResultScene()->GetMessageBar()->GetText(); }

    // Filled by the CRecordingSound given to the control in SetUp.
    std::vector<std::string> log;
    std::unique_ptr<CGameControl> control;
    CLogger logger;
    CCountingTurnManager turnManager;
    CUnit* local = nullptr;
    CUnit* rival = nullptr;
    // Each QPointer becomes null once its sequence is deleted, which is how tests see battle and
    // end gone after a replay.
    QPointer<CTestSequence> arcade;
    QPointer<CTestSequence> formation;
    QPointer<CTestSequence> battle;
    QPointer<CBattleEndSequence> end;
};

} // namespace Marevane::Testing
