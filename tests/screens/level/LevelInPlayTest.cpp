// The level at work: one seeded battle of the real computer brain, its sides
// made as the game window makes them (the player on Auto, the rivals as the
// default sides at level 0), then given the rules' level by the fleet
// formation's own steps, their fleets placed by the same set-up tasks, and
// played on the host's turn manager. Its decisions at "EXTREME" differ from
// the same battle at "VERY EASY", while the same level plays it the same
// way twice: the difference is the level's.
#include "HostBattlePlay.h"
#include "ai/ComputerPlayer.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Logger.h"
#include "model/Random.h"
#include "model/ResultManager.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "session/GUITurnManager.h"
#include "session/PlayerEdit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Marevane::Testing {
namespace {

constexpr std::uint32_t Seed = 4242;
constexpr std::uint32_t Rounds = 8;

// What the sides chose: where each ship went, then every command in order.
struct Played {
    std::vector<std::string> fleets;
    std::vector<std::string> commands;
    std::vector<std::int32_t> levels;
};

std::string Describe(const CUnit& unit, const CommandInput& input)
{
    std::ostringstream text;
    text << unit.GetId() << ": command " << input.Command << " ship " << input.ShipId << " direction "
         << input.Direction << " distance " << input.Distance << " at " << input.Target.x << ","
         << input.Target.y;
    return text.str();
}

class LevelInPlayTest : public ::testing::Test {
  protected:
    void SetUp() override { previous = ComputerAI::InstallComputerAI(); }
    void TearDown() override
    {
        ComputerAI::SetComputerAIFactory(std::move(previous));
        CResultManager::GetInstance().Clear();
    }

    static Played PlaySeeded(std::int32_t level)
    {
        Played played;
        SeedRandom(Seed);
        CResultManager::GetInstance().Clear();
        CGameEdit rules;
        CBoard board;
        CShipFactory ships(&board, &rules);
        CUnitFactory units(&board, &rules);
        CLogger logger;
        CGUITurnManagerOnServer manager(nullptr);

        rules.SetRule(GameModeVersus | GameModeSingle, MapPos(7, 7));
        GameEditInfo& info = rules.GetInfo();
        info.PlayerTypes = {UnitAuto, UnitAuto, UnitAuto};
        info.PlayerCount = 3;
        rules.UpdateDerivedSettings();
        info.ComputerLevel = level;
        board.Build(info.Map);

        // The player settings' local side, the player creation's rivals.
        CUnit* local = units.CreateLocalUnit(UnitAuto, 0, L"Ann", L"");
        units.CreateDefaultUnits(info.PlayerTypes);
        for (const CUnit* unit : units.GetPlayingUnits()) EXPECT_EQ(unit->GetLevel(), 0);

        // The fleet formation: the local side takes the level, then every
        // computer side before its fleet is placed.
        local->SetLevel(rules.GetComputerLevel());
        units.SetComputerLevel(rules.GetComputerLevel());
        PlayerEditPauses none;
        none.Poll = none.Placed = none.Ready = std::chrono::milliseconds(0);
        for (CUnit* unit : units.GetPlayingUnits()) {
            CPlayerEdit edit(UnitAuto, false, rules, board, units, ships, nullptr, unit->GetProfile(), none);
            edit.SetUnit(unit);
            edit.StartCreateUnit();
            EXPECT_EQ(edit.TakeUnit(), unit);
            edit.GetCreationResult();
            std::ostringstream fleet;
            fleet << unit->GetId() << ":";
            for (const auto& [id, ship] : unit->GetShips())
                fleet << " " << ship->GetType() << "@" << ship->GetCurrentPanel()->GetX() << ","
                      << ship->GetCurrentPanel()->GetY();
            played.fleets.push_back(fleet.str());
            played.levels.push_back(unit->GetLevel());
        }

        SetUpHostManager(manager, units.GetPlayingUnits(), rules, board, units, ships, logger);
        std::uint32_t refusals = 0;
        CHostBattlePlay::Hooks hooks;
        hooks.Decide = [&](CUnit& unit, MessageCode lastCode) {
            refusals = lastCode == BattleCode::TurnStarts ? 0 : refusals + 1;
            if (refusals >= 100) {
                CommandInput pass;
                pass.Command = CommandPass;
                pass.Direction = DirectionNorth;
                unit.SetCommandInput(pass);
            } else {
                unit.DecideCommand();
            }
            played.commands.push_back(Describe(unit, unit.GetCommandInput()));
        };
        hooks.IsCapped = [&manager] { return manager.GetPlayOrder().Round >= Rounds; };
        CHostBattlePlay play(manager, hooks);
        play.Run();
        return played;
    }

    ComputerAI::ComputerAIFactory previous;
};

TEST_F(LevelInPlayTest, TheSameSeededBattleIsDecidedOtherwiseAtExtremeThanAtVeryEasy)
{
    const Played easiest = PlaySeeded(ComputerAI::ModeVeryEasy);
    const Played strongest = PlaySeeded(ComputerAI::ModeExtreme);
    const Played again = PlaySeeded(ComputerAI::ModeExtreme);

    // Every side played at the level the rules held.
    EXPECT_EQ(easiest.levels, std::vector<std::int32_t>(3, ComputerAI::ModeVeryEasy));
    EXPECT_EQ(strongest.levels, std::vector<std::int32_t>(3, ComputerAI::ModeExtreme));
    ASSERT_FALSE(easiest.commands.empty());
    ASSERT_FALSE(strongest.commands.empty());

    // The seed fixes the battle at one level...
    EXPECT_EQ(strongest.fleets, again.fleets);
    EXPECT_EQ(strongest.commands, again.commands);
    // ...and the level changes how it is fought: where the fleets go and
    // what the sides do.
    EXPECT_NE(strongest.fleets, easiest.fleets);
    EXPECT_NE(strongest.commands, easiest.commands);
}

} // namespace
} // namespace Marevane::Testing
