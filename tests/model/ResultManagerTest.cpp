/*
 * Exercises how CResultManager turns the codes passed to Record into battle records, using a
 * fixture that builds sides and plays their turns. Each test starts a record, plays a turn through
 * Play, stores it with Record(52, ...) and may close the battle with Record(47, ...). The tests
 * then read records back through GetLog, GetLatestLog, GetCurrentLog and the previous/next links.
 * GetLog(1) is the newest stored record, and higher indexes go back in time. Where an arbiter is
 * set, its mission decides who sends the end record and with which second code.
 */
#include "model/ResultManager.h"
#include "model/Arbiter.h"

#include "UnitTestFixture.h"
#include "model/BattleCodes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

class Results : public Testing::UnitFixture {
  protected:
    // Makes n sides with ids 0..n-1 and host ids 100+id, each with one battleship at its own
    // position, and returns every unit the fixture holds.
    std::vector<CUnit*> Sides(std::uint32_t n)
    {
        for (std::uint32_t id = 0; id < n; ++id) {
            CUnit& unit = MakeUnit(id, UnitManual);
            unit.SetHostId(100 + id);
            Place(unit, ShipTypeBattleship, id + 1, 1);
        }
        return All();
    }

    // The unit's turn with the given command, recorded as the turn manager does.
    MessageCode Play(CUnit* unit, const CommandInput& input, const std::vector<CUnit*>& all)
    {
        // The unit must see the turn start before its command is set and executed; Record then
        // sees the same code and units that the execution produced.
        unit->OnMessage(BattleCode::TurnStarts);
        unit->SetCommandInput(input);
        const MessageCode code = unit->ExecuteCommand(all);
        results.Record(code, unit, all);
        return code;
    }

    static CommandInput Pass() { return Command(CommandPass, 1, DirectionNorth); }
    static CommandInput Resign(const std::wstring& text)
    {
        CommandInput input;
        input.Command = CommandResign;
        input.Text = text;
        return input;
    }

    // Only std::range_error is caught, so any other exception escapes and fails the test. A call
    // that returns normally is reported as a failure, and the message must match exactly.
    static void ExpectRangeError(const std::function<void()>& call)
    {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "GetLog range_error");
        }
    }

    CResultManager results;
};

} // namespace

TEST(ResultCodes, FarewellCodeByLength)
{
    // Lengths 0 to 10 give 84, 11 to 20 give 85, and 21 or more give 86. For example, the
    // 15-character farewell used below falls in the middle band and gets 85.
    const std::vector<std::pair<std::size_t, MessageCode>> rows = {{0, 84},  {10, 84}, {11, 85}, {15, 85},
                                                                   {20, 85}, {21, 86}, {26, 86}};
    for (const auto& row : rows)
        EXPECT_EQ(GetFarewellCode(std::wstring(row.first, L'x')), row.second) << row.first;
}

TEST_F(Results, GetLogRangeErrors)
{
    auto all = Sides(2);
    // With nothing stored, every index, including 0, and the latest-log query throw, while the
    // recent list is simply empty.
    ExpectRangeError([&] { results.GetLog(0); });
    ExpectRangeError([&] { results.GetLog(1); });
    ExpectRangeError([&] { results.GetLatestLog(); });
    EXPECT_TRUE(results.GetRecentLogs().empty());

    Play(all[0], Pass(), all);
    // After one stored record, index 1 is valid, and both 0 and 2, one past the count, still
    // throw.
    results.Record(52, all[0], all);
    EXPECT_EQ(results.GetLog(1).Code, 89u);
    ExpectRangeError([&] { results.GetLog(0); });
    ExpectRangeError([&] { results.GetLog(2); });
}

TEST_F(Results, RecordFlowOfATurnAndTheEnd)
{
    auto all = Sides(2);
    CArbiter arbiter;
    results.SetArbiter(&arbiter);
    // Starting the battle opens the current record with one action that holds a ship entry for
    // each of the two sides.
    results.StartBattle(all[0], all);
    ASSERT_EQ(results.GetCurrentLog().Actions.size(), 1u);
    EXPECT_EQ(results.GetCurrentLog().Actions[0].Ships.size(), 2u); // every fleet
    // After Record(45), the current record holds no units.
    results.Record(45, all[0], all);
    EXPECT_TRUE(results.GetCurrentLog().Units.empty());

    // A refusal marks the record under way but stores nothing.
    results.Record(102, all[0], all);
    EXPECT_EQ(results.GetCurrentLog().Code, 102u);
    EXPECT_EQ(results.GetLogCount(), 0u);

    // Before Record(52), the turn under way is what GetLatestLog returns: the same object as the
    // current record, not a copy.
    ASSERT_EQ(Play(all[0], Command(CommandMove, 1, DirectionEast, 1), all), 87u);
    const ResultMessage& turn = results.GetLatestLog();
    EXPECT_EQ(&turn, &results.GetCurrentLog());
    EXPECT_EQ(turn.Code, BattleCode::CommandSuccess);
    EXPECT_EQ(turn.Sender.Id, 0u);
    EXPECT_EQ(turn.Units.size(), 2u);
    ASSERT_NE(turn.GetPrimaryAction(), nullptr);
    EXPECT_EQ(turn.GetPrimaryAction()->Command, CommandMove);
    EXPECT_EQ(turn.Time, 1200000u);

    // Record(52) stores the turn as index 1 and resets the current record to code 0. The stored
    // record becomes the current one's predecessor.
    results.Record(52, all[0], all);
    EXPECT_EQ(results.GetLogCount(), 1u);
    EXPECT_EQ(results.GetCurrentLog().Code, 0u);
    EXPECT_EQ(results.GetLatestLog().Code, 87u);
    EXPECT_EQ(results.GetPreviousLog(results.GetCurrentLog()), &results.GetLog(1));

    // The second side passes, the battle ends on points after its turn.
    ASSERT_EQ(Play(all[1], Pass(), all), 89u);
    // Two sunk ships for the second side make it the winner when the mission judges the battle.
    all[1]->GetStatistics()[StatSunk] = 2;
    arbiter.GetMission().Judge(89, all, PlayOrder{1, 2});
    // The pending turn of all[1] had not been stored yet, so the end record first stores it, which
    // raises the count to 2.
    results.Record(47, all[1], all);
    EXPECT_EQ(results.GetLogCount(), 2u); // the last turn, stored by the end
    EXPECT_EQ(results.GetLog(1).Code, 89u);
    const ResultMessage& end = results.GetLatestLog();
    EXPECT_EQ(end.Code, BattleCode::BattleEnds);
    EXPECT_EQ(end.Sender.Id, 1u); // the winner sends the end record
    EXPECT_EQ(end.SecondCode, OutcomeCode::OnPoints);
    ASSERT_EQ(end.Units.size(), 2u);
    EXPECT_EQ(end.Units[1].Statistics[1][StatBattles], 1u); // every side summed its battle
}

TEST_F(Results, FarewellCodeSurvivesIntoTheEndRecord)
{
    auto all = Sides(2);
    CArbiter arbiter;
    results.SetArbiter(&arbiter);
    // Record(45) comes before the turn, as in the flow test; no StartBattle is needed here.
    results.Record(45, all[0], all);

    const std::wstring farewell = L"So long, sailor";
    ASSERT_EQ(farewell.size(), 15u);
    // Resigning with a 15-character text sets the current record's second code to 85, which equals
    // GetFarewellCode for that length.
    ASSERT_EQ(Play(all[1], Resign(farewell), all), 87u);
    EXPECT_EQ(results.GetCurrentLog().SecondCode, 85u); // not overwritten by "has lost"
    EXPECT_EQ(results.GetCurrentLog().Command.Text, farewell);

    // The resigning side loses, so all[0] is the winner. The end record is sent in the winner's
    // name even though Record gets all[1].
    arbiter.GetMission().IsOver(87, all, PlayOrder{1, 2});
    ASSERT_EQ(arbiter.GetMission().GetWinner(), all[0]);
    results.Record(47, all[1], all);
    EXPECT_EQ(results.GetLog(1).SecondCode, 85u);
    const ResultMessage& end = results.GetLatestLog();
    EXPECT_EQ(end.Sender.Id, 0u);
    // The end record gets the Poet outcome and carries the stored farewell text along.
    EXPECT_EQ(end.SecondCode, OutcomeCode::Poet);
    EXPECT_EQ(end.Command.Text, farewell);
}

TEST_F(Results, UndecidedEndRecordHasNoSender)
{
    auto all = Sides(2);
    CArbiter arbiter; // nobody won
    // Runs once with no arbiter and once with an arbiter whose mission has no winner. Clear
    // empties the store between the two runs.
    for (const CArbiter* holder : std::vector<const CArbiter*>{nullptr, &arbiter}) {
        results.Clear();
        results.SetArbiter(holder);
        Play(all[0], Pass(), all);
        results.Record(52, all[0], all);
        // The turn was already stored by Record(52), so the end record only adds itself; the
        // stored count stays 1.
        results.Record(47, all[0], all); // between turns: nothing more to store
        EXPECT_EQ(results.GetLogCount(), 1u);
        const ResultMessage& end = results.GetLatestLog();
        EXPECT_EQ(end.Code, BattleCode::BattleEnds);
        EXPECT_TRUE(end.Sender.Name.empty());
        EXPECT_EQ(end.SecondCode, 0u);
        EXPECT_EQ(end.Units.size(), 2u);
    }
}

TEST_F(Results, SecondCodeOfASideThatLostOrOfAFleetOutOfFuel)
{
    auto all = Sides(2);
    // The timed-out side's pass records second code 11.
    all[0]->SetTimedOut(true);
    Play(all[0], Pass(), all);
    EXPECT_EQ(results.GetCurrentLog().SecondCode, 11u);
    results.Record(52, all[0], all);

    all[0]->SetTimedOut(false);
    // With every ship of every side out of fuel and marked as short of it, the next pass records
    // second code 12 instead.
    for (CUnit* unit : all) {
        for (auto& entry : unit->GetShips()) {
            entry.second->GetProfile().Fp = 0;
            entry.second->GetProfile().Condition = ShipStatusFuelShortage;
        }
    }
    Play(all[1], Pass(), all);
    EXPECT_EQ(results.GetCurrentLog().SecondCode, 12u);
}

TEST_F(Results, The151stRecordKeepsEveryLinkValid)
{
    auto all = Sides(2);
    results.Record(45, all[0], all); // room for one block of records
    for (std::uint32_t turn = 1; turn <= 151; ++turn) {
        // Turn t gets round (t+1)/2 and position 2 - t%2. For example, turn 1 gets {1,1}, turn 2
        // gets {1,2} and turn 3 gets {2,1], so the stored order can be checked below.
        results.SetPlayOrder(PlayOrder{(turn + 1) / 2, 2 - turn % 2});
        // The sides alternate: turn 1 is played by all[0], turn 2 by all[1], and so on.
        Play(all[(turn + 1) % 2], Pass(), all);
        results.Record(52, all[0], all);
    }
    ASSERT_EQ(results.GetLogCount(), 151u);
    const ResultMessage& oldest = results.GetLog(151);
    EXPECT_EQ(results.GetPreviousLog(oldest), nullptr);
    EXPECT_EQ(results.GetNextLog(results.GetLog(1)), nullptr);
    // Every neighbour pair is checked both ways, so no link may dangle after 151 records have been
    // added. GetLog(k) holds turn 152-k. For example, k=1 is turn 151, and (153-1)/2 = 76 is its
    // round.
    for (unsigned k = 1; k < 151; ++k) {
        ASSERT_EQ(results.GetPreviousLog(results.GetLog(k)), &results.GetLog(k + 1)) << k;
        ASSERT_EQ(results.GetNextLog(results.GetLog(k + 1)), &results.GetLog(k)) << k;
        ASSERT_EQ(results.GetLog(k).Order.Round, (153 - k) / 2) << k; // turn 152 - k
    }
    EXPECT_EQ(results.GetPreviousLog(results.GetCurrentLog()), &results.GetLog(1));

    // A copy is not one of the manager's records and links nowhere.
    const ResultMessage copy = results.GetLog(2);
    EXPECT_EQ(results.GetPreviousLog(copy), nullptr);
    EXPECT_EQ(results.GetNextLog(copy), nullptr);
}

TEST_F(Results, RecentLogsCoverOneRound)
{
    // With four sides, the recent list holds at most one record per side.
    auto all = Sides(4);
    for (std::uint32_t turn = 1; turn <= 3; ++turn) {
        Play(all[turn % 4], Pass(), all);
        results.Record(52, all[0], all);
    }
    EXPECT_EQ(results.GetRecentLogs().size(), 3u); // fewer stored than sides
    for (std::uint32_t turn = 4; turn <= 6; ++turn) {
        Play(all[turn % 4], Pass(), all);
        results.Record(52, all[0], all);
    }
    const auto recent = results.GetRecentLogs();
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent.front(), &results.GetLog(4)); // oldest first
    EXPECT_EQ(recent.back(), &results.GetLog(1));
}

TEST_F(Results, TurnEffectActionsAreKindTwoThenKindThree)
{
    ResultMessage record;
    // Kind-2 actions come first in stored order (indexes 2 and 4), then kind-3 actions (indexes 0
    // and 3). The kind-1 action is left out.
    for (std::uint32_t kind : {3u, 1u, 2u, 3u, 2u}) {
        ActionInfo action;
        action.Kind = kind;
        record.Actions.push_back(action);
    }
    const auto effects = CResultManager::GetTurnEffectActions(record);
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[0], &record.Actions[2]);
    EXPECT_EQ(effects[1], &record.Actions[4]);
    EXPECT_EQ(effects[2], &record.Actions[0]);
    EXPECT_EQ(effects[3], &record.Actions[3]);
}

TEST_F(Results, RefusalPendingWhenTheBattleEndsIsNotStored)
{
    auto all = Sides(2);
    Play(all[0], Pass(), all);
    results.Record(52, all[0], all);
    // all[1]'s refused command is still pending when Record(47) comes, so only the earlier turn
    // stays stored and the latest record is the end record.
    results.Record(102, all[1], all); // a refused command, then the battle is broken off
    results.Record(47, all[1], all);
    EXPECT_EQ(results.GetLogCount(), 1u);
    EXPECT_EQ(results.GetLog(1).Code, 89u);
    EXPECT_EQ(results.GetLatestLog().Code, 47u);
}

TEST_F(Results, BattleBrokenOffAfterAResignationStaysUndecided)
{
    // With three sides, one resignation leaves two fighting, so the end record has no sender, no
    // second code and no farewell text.
    auto all = Sides(3);
    CArbiter arbiter; // two sides still fight: nobody has won
    results.SetArbiter(&arbiter);
    ASSERT_EQ(Play(all[2], Resign(L"So long, sailor"), all), 87u);
    results.Record(52, all[2], all);
    results.Record(47, all[0], all);
    const ResultMessage& end = results.GetLatestLog();
    EXPECT_EQ(end.Code, BattleCode::BattleEnds);
    EXPECT_TRUE(end.Sender.Name.empty());
    EXPECT_EQ(end.SecondCode, 0u);
    EXPECT_TRUE(end.Command.Text.empty());
}
