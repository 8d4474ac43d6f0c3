// The strength a player chooses reaches every computer side, met as a player
// meets it: the title's mode chosen with the mouse, the set-up screens
// filled in (the level on the computer level screen in arcade mode, on the
// rule settings screen in versus modes), the fleet placed by mouse clicks,
// the battle's start confirmed, and each side's level read at the first
// turn. A table over the modes that make computer sides (arcade stages 1 and
// 5, a single match, a tag team match, a death match, a LAN host with a
// computer side against a scripted loopback client) and three levels. In
// the versus modes the other rules of that screen, left and found again on
// the way back to it, are in force at the start too.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "ai/ModeTables.h"
#include "gui/SelectionList.h"
#include "gui/Widgets.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Random.h"
#include "model/TurnManager.h"
#include "net/PacketConverter.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "net/UdpNetwork.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/ConnectionListItem.h"
#include "screens/setup/NetworkConnectionScene.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/TagTeamSelectionSequence.h"
#include "screens/setup/TitleScreen.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/network/NetworkTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace Marevane::Testing {
namespace {

enum class Mode { ArcadeStage1, ArcadeStage5, SingleMatch, TagTeam, DeathMatch, LanHost };

const char* Name(Mode mode)
{
    switch (mode) {
    case Mode::ArcadeStage1:
        return "ArcadeStage1";
    case Mode::ArcadeStage5:
        return "ArcadeStage5";
    case Mode::SingleMatch:
        return "SingleMatch";
    case Mode::TagTeam:
        return "TagTeam";
    case Mode::DeathMatch:
        return "DeathMatch";
    case Mode::LanHost:
        return "LanHost";
    }
    return "?";
}

// A mode and the place of the chosen strength in the level boxes (0 "VERY
// EASY", 2 "NORMAL", 5 "EXTREME").
struct LevelCase {
    Mode mode;
    unsigned levelIndex;
};

std::ostream& operator<<(std::ostream& out, const LevelCase& row)
{
    return out << Name(row.mode) << " at level " << row.levelIndex;
}

bool IsArcade(Mode mode)
{
    return mode == Mode::ArcadeStage1 || mode == Mode::ArcadeStage5;
}

// The guest of the LAN case, from 127.0.0.2.
constexpr std::uint64_t GuestHostId = 0x6E57;

class ComputerLevelTest : public PlayedBattleTest, public testing::WithParamInterface<LevelCase> {
  protected:
    void SetUp() override
    {
        PlayedBattleTest::SetUp();
        // The host's announcements stay on loopback.
        SetBroadcastAddress("127.255.255.255");
        SeedRandom(7);
        // The set-up's captions, pauses and fades at a fraction of the
        // screens' timing; nothing here waits on a person.
        pace = std::make_unique<ScopedTimeScale>(0.01);
    }
    void TearDown() override
    {
        pace.reset();
        guest.Disconnect();
        PlayedBattleTest::TearDown();
        SetBroadcastAddress("255.255.255.255");
    }

    static QGraphicsView* ViewOf(const QGraphicsScene* scene)
    {
        return scene->views().isEmpty() ? nullptr : scene->views().first();
    }

    // A choice in a drop-down list by the keyboard, as a player makes it:
    // Home, then Down to the place.
    static void Choose(QComboBox* box, int index)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_GE(index, 0);
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
    }

    // Title → Start → the mode's button; the player settings screen.
    void ChooseMode(Mode mode)
    {
        auto* title = SceneOf<CTitleScene>(SceneSlot::Title);
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(Current()->GetType(), SequenceType::Title);
        const auto open = [title](CTitleMenuList* list, int item) {
            ASSERT_TRUE(WaitUntil([list] { return list->isVisible(); }));
            CTitleMenu* button = list->GetItems().at(item);
            ASSERT_TRUE(WaitUntil([button] { return button->isVisible(); }));
            Settle();
            Press(ViewOf(title), button);
        };
        if (mode == Mode::DeathMatch) {
            // Reached only by its key chord from the top list.
            QTest::keyClick(ViewOf(title), Qt::Key_D,
                            Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            ASSERT_NO_FATAL_FAILURE(open(title->GetDeathMatchList(), 0));
            ASSERT_NO_FATAL_FAILURE(open(title->GetDeathMatchModeList(), 0));
        } else {
            ASSERT_NO_FATAL_FAILURE(open(title->GetTopList(), 0));
            if (IsArcade(mode)) {
                ASSERT_NO_FATAL_FAILURE(open(title->GetModeList(), 0));
            } else {
                ASSERT_NO_FATAL_FAILURE(open(title->GetModeList(), 1));
                ASSERT_NO_FATAL_FAILURE(open(title->GetVersusList(), mode == Mode::TagTeam ? 1 : 0));
            }
        }
        ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    }

    // A name, the command mode and, in versus modes, a server with its
    // sides: computers, and a person on the LAN in the LAN case.
    void FillPlayerSettings(Mode mode)
    {
        auto* settings = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        ASSERT_NE(settings, nullptr);
        settings->GetNameBox()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(settings->GetNameBox(), QStringLiteral("Tester"));
        // In arcade mode the player leaves the battles to the computer too.
        QComboBox* command = settings->GetCommandModeBox();
        ASSERT_NO_FATAL_FAILURE(
            Choose(command, command->findData(static_cast<int>(IsArcade(mode) ? UnitAuto : UnitManual))));
        if (!IsArcade(mode)) {
            ASSERT_NO_FATAL_FAILURE(Choose(settings->GetNetworkModeBox(), HostServer));
            const int players = mode == Mode::TagTeam ? 4 : mode == Mode::LanHost ? 3 : 2;
            QSpinBox* count = settings->GetNumberOfPlayersBox();
            count->setFocus(Qt::OtherFocusReason);
            while (count->value() < players) QTest::keyClick(count, Qt::Key_Up);
            while (count->value() > players) QTest::keyClick(count, Qt::Key_Down);
            ASSERT_EQ(count->value(), players);
            for (int i = 0; i < players - 1; ++i) {
                // The last side of the LAN case is a person on the network.
                const bool isPerson = mode == Mode::LanHost && i == players - 2;
                QComboBox* rival = settings->GetRivalBox(i);
                ASSERT_TRUE(settings->IsRowShown(rival));
                ASSERT_NO_FATAL_FAILURE(
                    Choose(rival, rival->findData(static_cast<int>(isPerson ? UnitManual : UnitAuto))));
            }
        }
        Press(ViewOf(settings), settings->GetNextButton());
    }

    // Arcade: the level on the computer level screen, then Start.
    void ChooseArcadeLevel(unsigned levelIndex)
    {
        ASSERT_TRUE(WaitFor<CPlayerCreationSequence>());
        auto* levels = SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel);
        ASSERT_NE(levels, nullptr);
        ASSERT_NO_FATAL_FAILURE(Choose(levels->GetLevelBox(), static_cast<int>(levelIndex)));
        Press(ViewOf(levels), levels->GetStartButton());
        ASSERT_TRUE(WaitFor<CArcadeStageSequence>());
    }

    // Versus: the level on the rule settings screen (fixed at "EXTREME" in
    // a death match), then Next.
    void ChooseRuleLevel(Mode mode, unsigned levelIndex)
    {
        ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
        auto* rules = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NE(rules, nullptr);
        QComboBox* box = rules->GetBasic()->GetLevelBox();
        ASSERT_EQ(box->isEnabled(), mode != Mode::DeathMatch);
        ASSERT_NO_FATAL_FAILURE(Choose(box, static_cast<int>(levelIndex)));
        if (mode == Mode::DeathMatch) {
            EXPECT_EQ(box->currentText(), QStringLiteral("EXTREME"));
        } else {
            EXPECT_EQ(box->currentIndex(), static_cast<int>(levelIndex));
        }
        Press(ViewOf(rules), rules->GetButtons()->GetNextButton());
    }

    // The arcade run's sequence, which keeps the stage.
    static CArcadeStageSequence* Arcade()
    {
        for (int i = Manager()->GetCurrentIndex(); i >= 0; --i) {
            if (auto* arcade = qobject_cast<CArcadeStageSequence*>(Manager()->GetSequence(i))) return arcade;
        }
        return nullptr;
    }

    // The stage's caption with its map, cut short by a click when it still
    // stands; the stage's fleet formation.
    void PassCaption(unsigned stage)
    {
        const auto isAtStage = [stage] {
            const CArcadeStageSequence* arcade = Arcade();
            return arcade != nullptr && arcade->GetStage() == stage && !Manager()->IsChanging();
        };
        ASSERT_TRUE(WaitUntil([isAtStage] {
            return isAtStage() && Current() != nullptr &&
                   (Current()->GetType() == SequenceType::ArcadeStage ||
                    Current()->GetType() == SequenceType::FleetFormation);
        }));
        auto* caption = SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage);
        ASSERT_NE(caption, nullptr);
        const auto size = stage + 4;
        EXPECT_EQ(caption->GetTitleText(), QStringLiteral("Stage %1").arg(stage));
        EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(size, size));
        if (Current()->GetType() == SequenceType::ArcadeStage && caption->IsShowing()) {
            QGraphicsView* view = ViewOf(caption);
            ASSERT_NE(view, nullptr);
            ClickInView(view, view->mapToScene(view->viewport()->rect().center()));
        }
        ASSERT_TRUE(WaitUntil([isAtStage] {
            return isAtStage() && qobject_cast<CFleetFormationSequence*>(Current()) != nullptr;
        }));
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
    }

    // The host's connection screen: listening, the guest entered and
    // selected, the battle data sent; the fleet formation.
    void ConnectGuest()
    {
        ASSERT_TRUE(WaitUntil(
            [] { return Current() != nullptr && Current()->GetType() == SequenceType::NetworkConnection; }));
        ASSERT_TRUE(Idle());
        auto* scene = SceneOf<CNetworkConnectionScene>(SceneSlot::NetworkConnection);
        ASSERT_NE(scene, nullptr);
        const std::uint16_t port = FreePort();
        ASSERT_NE(port, 0);
        scene->GetPortBox()->setValue(port);
        Press(ViewOf(scene), scene->GetConnectButton());
        ASSERT_TRUE(WaitUntil([this] { return control->GetTcpServer()->IsListening(); }));

        guest.SetAddress("127.0.0.1");
        guest.SetPort(port);
        guest.SetLocalAddress("127.0.0.2");
        ASSERT_TRUE(guest.Connect());
        ASSERT_EQ(NextGuestCode(), NetCode::Connected);
        UnitProfile profile(0, UnitManual, HostClient, L"Guest", L"");
        profile.HostId = GuestHostId;
        EntryMessage entry(LanCode::EntryRequest);
        entry.IsPlayer = true;
        entry.Sender = profile;
        entry.Units = {profile};
        entry.Rules = Rules()->GetInfo();
        ASSERT_TRUE(guest.Send(CPacketConverter::GetInstance().Encode(entry)));
        ASSERT_EQ(NextGuestCode(), LanCode::EntryAnswer);
        ASSERT_TRUE(WaitUntil([scene] { return scene->FindRow(GuestHostId) != nullptr; }));
        Press(ViewOf(scene), scene->FindRow(GuestHostId)->GetSelectButton());
        // The guest's request for the battle: its copy of the host's answer.
        EntryMessage request = guest.GetReceivedData().Entry;
        request.Code = LanCode::Accepted;
        ASSERT_TRUE(guest.Send(CPacketConverter::GetInstance().Encode(request)));
        ASSERT_EQ(NextGuestCode(), LanCode::EntryAccepted);
        ASSERT_EQ(NextGuestCode(), LanCode::BattleData);
        for (const UnitProfile& side : guest.GetReceivedData().Entry.Units)
            if (side.HostId == GuestHostId) guestProfile = side;
        ASSERT_EQ(guestProfile.HostId, GuestHostId);
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
        // The guest's panels, at the far end of the map, are not the host's.
        std::vector<CPanel*> sea = OpenSeaPanels();
        guestPanels.assign(sea.rbegin(),
                           sea.rbegin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(6, sea.size())));
    }

    // What the guest reads next; 0 when nothing comes in time.
    MessageCode NextGuestCode(int timeoutMs = 5000)
    {
        MessageCode code = 0;
        WaitUntil(
            [&] {
                const MessageCode result = guest.Receive();
                if (result == NetCode::ReadComplete) code = guest.GetReceivedData().Code;
                if (result == NetCode::Disconnected) code = NetCode::Disconnected;
                return code != 0;
            },
            timeoutMs);
        return code;
    }

    // The guest's fleet on free sea panels from the far end of the map,
    // skipping the first `skip` of them.
    bool SendGuestFleet(std::size_t skip)
    {
        std::vector<CPanel*> sea = OpenSeaPanels();
        std::reverse(sea.begin(), sea.end());
        FleetEditMessage fleet;
        fleet.Sender = guestProfile;
        const ShipType types[] = {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine};
        const std::uint32_t count = std::min<std::uint32_t>(Rules()->GetInfo().FleetSize, 3);
        for (std::uint32_t k = 0; k < count && skip + k < sea.size(); ++k) {
            ShipProfile ship;
            ship.Type = types[k];
            ship.Pos = MapPos(sea[skip + k]->GetX(), sea[skip + k]->GetY());
            fleet.Ships.push_back(ship);
        }
        return guest.Send(CPacketConverter::GetInstance().Encode(fleet));
    }

    // The guest as its screens would answer: a refused fleet sent again
    // elsewhere, the battle's start confirmed.
    void ServeGuest()
    {
        if (!guest.IsConnected()) return;
        const MessageCode result = guest.Receive();
        if (result != NetCode::ReadComplete) return;
        const MessageCode code = guest.GetReceivedData().Code;
        if (code == LanCode::FleetRejected) {
            ++guestRetries;
            SendGuestFleet(guestRetries * 3);
        } else if (code == BattleCode::BattleStarts) {
            guestSawStart = true;
        }
    }
    // The guest confirms the start once the host's player has.
    void ConfirmGuestStart()
    {
        if (!guest.IsConnected() || !guestSawStart || guestConfirmed) return;
        guestConfirmed = guest.SendCode(BattleCode::StartConfirmed);
    }

    // The player's fleet, a panel apart where the sea allows it, by mouse.
    void PlaceFleet()
    {
        std::vector<CPanel*> sea = OpenSeaPanels();
        sea.erase(std::remove_if(sea.begin(), sea.end(),
                                 [this](CPanel* panel) {
                                     return std::find(guestPanels.begin(), guestPanels.end(), panel) !=
                                            guestPanels.end();
                                 }),
                  sea.end());
        const auto fleet = static_cast<std::size_t>(list->GetFleetLimit());
        ASSERT_GE(sea.size(), fleet);
        std::vector<CPanel*> targets;
        const std::size_t step = std::max<std::size_t>(1, sea.size() / fleet / 2);
        for (std::size_t i = 0; i < fleet; ++i) targets.push_back(sea[i * step]);
        PlayedBattleTest::PlaceFleetByMouse(targets, fleet, PanelReach::ScrollTo);
    }

    // From the confirmed fleet to the first turn, the start confirmed by
    // Return. With `rivalsGiveUp` the other sides have resigned before the
    // start (no computer thinks yet), so the battle ends at its first turn
    // and an arcade run goes on to its next stage.
    void StartBattle(bool rivalsGiveUp = false)
    {
        ASSERT_TRUE(LoopUntil(
            [this] {
                ServeGuest();
                return qobject_cast<CBattleSequenceOnServer*>(Current()) != nullptr &&
                       !Manager()->IsChanging();
            },
            20000));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        auto* battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        turns = battle->GetTurnManager();
        ASSERT_TRUE(LoopUntil(
            [this] {
                ServeGuest();
                return map->GetActionConfirmation()->isVisible();
            },
            10000));
        if (rivalsGiveUp) {
            for (CUnit* unit : turns->GetUnits())
                if (unit != player) unit->SetResigned(true);
        }
        Activate(*map);
        PressKey(*map, Qt::Key_Return);
        ASSERT_TRUE(LoopUntil(
            [this] {
                ServeGuest();
                ConfirmGuestStart();
                return !play.isNull() && play->IsBattleStarted();
            },
            10000));
    }

    // Every side as the battle holds it at its first turn.
    void ExpectLevelsAtTheFirstTurn(Mode mode, std::int32_t expected)
    {
        ASSERT_EQ(turns->GetPlayOrder().Round, 1u);
        int computers = 0;
        int people = 0;
        for (const CUnit* unit : turns->GetUnits()) {
            SCOPED_TRACE(QString::fromStdWString(unit->GetProfile().Name).toStdString());
            if (unit == player) {
                // The local side takes the rules' level as it enters fleet formation.
                EXPECT_EQ(unit->GetLevel(), expected);
            } else if (unit->GetProfile().OriginFlag == HostClient) {
                // A person on the LAN: the host sets nothing of theirs.
                ++people;
                EXPECT_EQ(unit->GetUnitType(), static_cast<std::uint32_t>(UnitManual));
                EXPECT_EQ(unit->GetLevel(), 0);
            } else {
                ++computers;
                EXPECT_EQ(unit->GetUnitType(), static_cast<std::uint32_t>(UnitAuto));
                EXPECT_EQ(unit->GetLevel(), expected);
                EXPECT_GT(unit->ShipCount(), 0u);
            }
        }
        EXPECT_EQ(computers, mode == Mode::TagTeam ? 3 : 1);
        EXPECT_EQ(people, mode == Mode::LanHost ? 1 : 0);
    }

    // The won stage's verdict, its result screen and "Next Stage".
    void GoToTheNextStage()
    {
        ASSERT_TRUE(AnswerPromptsToTheVerdict(20000)) << "no verdict after the rival gave up";
        ASSERT_TRUE(WaitFor<CBattleEndSequence>());
        auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(WaitUntil([result] { return result->IsNextStageShown(); }));
        EXPECT_NE(player->GetStatistics(0)[StatVictory], 0u);
        Press(result->GetView(), result->GetNextStageButton());
    }

    std::unique_ptr<ScopedTimeScale> pace;
    CSocketTcpClient guest;
    UnitProfile guestProfile;
    std::vector<CPanel*> guestPanels;
    std::size_t guestRetries = 0;
    bool guestSawStart = false;
    bool guestConfirmed = false;
};

TEST_P(ComputerLevelTest, EveryComputerSidePlaysTheChosenLevelFromTheFirstTurn)
{
    const LevelCase row = GetParam();
    const std::int32_t chosen = ComputerAI::CModeMap::GetInstance().Get(row.levelIndex);
    // A death match is played at "EXTREME", whatever was chosen before.
    const std::int32_t expected = row.mode == Mode::DeathMatch ? ComputerAI::ModeExtreme : chosen;

    ASSERT_NO_FATAL_FAILURE(ChooseMode(row.mode));
    ASSERT_NO_FATAL_FAILURE(FillPlayerSettings(row.mode));
    if (IsArcade(row.mode)) {
        ASSERT_NO_FATAL_FAILURE(ChooseArcadeLevel(row.levelIndex));
        ASSERT_NO_FATAL_FAILURE(PassCaption(1));
    } else {
        ASSERT_NO_FATAL_FAILURE(ChooseRuleLevel(row.mode, row.levelIndex));
        if (row.mode == Mode::LanHost) {
            ASSERT_NO_FATAL_FAILURE(ConnectGuest());
        } else {
            ASSERT_NO_FATAL_FAILURE(WaitForFormation());
        }
    }
    EXPECT_EQ(Rules()->GetComputerLevel(), expected);
    player = Units()->GetLocalUnit();
    ASSERT_NE(player, nullptr);

    // Stages 1 to 4 of the five-stage case are won at once (the rival gives
    // up before the start) and left by "Next Stage"; each stage's first turn
    // is read on the way.
    const unsigned lastStage = row.mode == Mode::ArcadeStage5 ? 5 : 1;
    for (unsigned stage = 1; stage <= lastStage; ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        if (stage > 1) {
            ASSERT_NO_FATAL_FAILURE(PassCaption(stage));
        }
        ASSERT_NO_FATAL_FAILURE(PlaceFleet());
        // The guest's fleet comes in while the host waits for it.
        if (row.mode == Mode::LanHost) {
            ASSERT_TRUE(SendGuestFleet(0));
        }
        ASSERT_NO_FATAL_FAILURE(StartBattle(stage < lastStage));
        ASSERT_NO_FATAL_FAILURE(ExpectLevelsAtTheFirstTurn(row.mode, expected));
        if (IsArcade(row.mode)) {
            EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(stage + 4, stage + 4));
        }
        if (stage < lastStage) {
            ASSERT_NO_FATAL_FAILURE(GoToTheNextStage());
        }
    }
}

std::vector<LevelCase> AllCases()
{
    std::vector<LevelCase> cases;
    for (Mode mode : {Mode::ArcadeStage1, Mode::ArcadeStage5, Mode::SingleMatch, Mode::TagTeam,
                      Mode::DeathMatch, Mode::LanHost})
        for (unsigned level : {0u, 2u, 5u}) cases.push_back({mode, level});
    return cases;
}

std::string CaseName(const testing::TestParamInfo<LevelCase>& info)
{
    static const char* const levels[] = {"VeryEasy", "Easy", "Normal", "Hard", "VeryHard", "Extreme"};
    return std::string(Name(info.param.mode)) + "_" + levels[info.param.levelIndex];
}

INSTANTIATE_TEST_SUITE_P(ModesAndLevels, ComputerLevelTest, testing::ValuesIn(AllCases()), CaseName);

// The rules a player sets on the rule settings screen, left by Next and found
// again on the way back (the fleet formation's "Prev", or "To Rule Settings"
// on the LAN screen), then changed and kept over System Config, are the
// battle's when it starts: the level of every
// computer side, the mission, the limits, the fleet size and no special
// panels with Panel Effect OFF. A table over the modes that pass through the
// screen.
class RulesInForceTest : public ComputerLevelTest {
  protected:
    // A number typed over a box's text after a click into it.
    static void Enter(QGraphicsView* view, QSpinBox* box, int value)
    {
        ASSERT_NO_FATAL_FAILURE(Press(view, box));
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_EQ(box->value(), value);
    }
};

TEST_P(RulesInForceTest, TheRulesFoundAgainOnTheWayBackAreTheBattles)
{
    const LevelCase row = GetParam();
    const bool isDeathMatch = row.mode == Mode::DeathMatch;
    const std::int32_t level =
        isDeathMatch ? ComputerAI::ModeExtreme : ComputerAI::CModeMap::GetInstance().Get(row.levelIndex);
    const std::uint32_t timeLimit = isDeathMatch ? 20000u : 45u * 60000u;
    constexpr MissionType Mission = 0x50000012;

    ASSERT_NO_FATAL_FAILURE(ChooseMode(row.mode));
    ASSERT_NO_FATAL_FAILURE(FillPlayerSettings(row.mode));
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    auto* rules = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    ASSERT_NE(rules, nullptr);
    QGraphicsView* view = ViewOf(rules);
    CRuleSettingsCollection* basic = rules->GetBasic();
    CAdvancedRuleSettingsCollection* advanced = rules->GetAdvanced();
    if (!isDeathMatch) {
        ASSERT_NO_FATAL_FAILURE(Choose(basic->GetLevelBox(), static_cast<int>(row.levelIndex)));
        ASSERT_NO_FATAL_FAILURE(Enter(view, basic->GetTimeLimitBox(), 45));
    }
    ASSERT_NO_FATAL_FAILURE(Choose(basic->GetMissionBox(), basic->GetMissionBox()->findData(Mission)));
    ASSERT_NO_FATAL_FAILURE(Enter(view, basic->GetRowBox(), 7));
    ASSERT_NO_FATAL_FAILURE(Enter(view, basic->GetColumnBox(), 7));
    ASSERT_NO_FATAL_FAILURE(Enter(view, basic->GetRoundLimitBox(), 40));
    ASSERT_NO_FATAL_FAILURE(Press(view, rules->GetButtons()->GetAdvancedButton()));
    ASSERT_TRUE(advanced->isVisible());
    ASSERT_NO_FATAL_FAILURE(Choose(advanced->GetPanelEffectBox(), 1));
    ASSERT_NO_FATAL_FAILURE(Enter(view, advanced->GetFleetSizeBox(), 5));
    ASSERT_NO_FATAL_FAILURE(Press(view, rules->GetButtons()->GetNextButton()));

    if (row.mode == Mode::LanHost) {
        ASSERT_TRUE(WaitUntil(
            [] { return Current() != nullptr && Current()->GetType() == SequenceType::NetworkConnection; }));
        ASSERT_TRUE(Idle());
        auto* network = SceneOf<CNetworkConnectionScene>(SceneSlot::NetworkConnection);
        ASSERT_NE(network, nullptr);
        ASSERT_NO_FATAL_FAILURE(Press(ViewOf(network), network->GetRuleSettingsButton()));
    } else {
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
        ASSERT_NO_FATAL_FAILURE(Press(list->GetView(), list->GetPrevButton()));
    }
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    ASSERT_EQ(SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings), rules);
    basic = rules->GetBasic();
    advanced = rules->GetAdvanced();
    EXPECT_EQ(basic->GetLevelBox()->currentIndex(), isDeathMatch ? 5 : static_cast<int>(row.levelIndex));
    EXPECT_EQ(basic->GetMissionBox()->currentData().toUInt(), Mission);
    EXPECT_EQ(basic->GetRoundLimitBox()->value(), 40);
    EXPECT_TRUE(advanced->isVisible());
    EXPECT_EQ(advanced->GetPanelEffectBox()->currentData().toBool(), false);
    EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 5);
    // A rule changed on the way back, then System Config opened from the
    // menu and cancelled: the screen goes on with every rule as the player
    // left it.
    ASSERT_NO_FATAL_FAILURE(Enter(view, basic->GetRoundLimitBox(), 41));
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    EXPECT_EQ(basic->GetLevelBox()->currentIndex(), isDeathMatch ? 5 : static_cast<int>(row.levelIndex));
    EXPECT_EQ(basic->GetMissionBox()->currentData().toUInt(), Mission);
    EXPECT_EQ(basic->GetRoundLimitBox()->value(), 41);
    EXPECT_EQ(advanced->GetPanelEffectBox()->currentData().toBool(), false);
    EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 5);
    ASSERT_NO_FATAL_FAILURE(Press(view, rules->GetButtons()->GetNextButton()));

    if (row.mode == Mode::LanHost) {
        ASSERT_NO_FATAL_FAILURE(ConnectGuest());
        // The guest is given the same rules.
        const GameEditInfo& given = guest.GetReceivedData().Entry.Rules;
        EXPECT_EQ(given.Mission, Mission);
        EXPECT_EQ(given.TimeLimit, timeLimit);
        EXPECT_EQ(given.DeadlineRounds, 41u);
        EXPECT_FALSE(given.IsPanelEffectEnabled);
        EXPECT_EQ(given.FleetSize, 5u);
    } else {
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
    }
    EXPECT_EQ(list->GetFleetLimit(), 5);
    player = Units()->GetLocalUnit();
    ASSERT_NE(player, nullptr);
    ASSERT_NO_FATAL_FAILURE(PlaceFleet());
    if (row.mode == Mode::LanHost) {
        ASSERT_TRUE(SendGuestFleet(0));
    }
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    ASSERT_NO_FATAL_FAILURE(ExpectLevelsAtTheFirstTurn(row.mode, level));

    const GameEditInfo& info = Rules()->GetInfo();
    EXPECT_EQ(info.Mission, Mission);
    EXPECT_EQ(info.Map.Size, MapPos(7, 7));
    EXPECT_EQ(info.TimeLimit, timeLimit);
    EXPECT_EQ(info.DeadlineRounds, 41u);
    EXPECT_FALSE(info.IsPanelEffectEnabled);
    for (const CUnit* unit : turns->GetUnits()) {
        SCOPED_TRACE(QString::fromStdWString(unit->GetProfile().Name).toStdString());
        EXPECT_EQ(unit->GetTimer().GetInitialLimit(), static_cast<std::int64_t>(timeLimit));
        if (unit->GetProfile().OriginFlag != HostClient) {
            EXPECT_EQ(unit->ShipCount(), 5u);
        }
    }
    const CBoard* board = control->GetBoard();
    EXPECT_EQ(board->GetRows(), 7u);
    for (const CSeaPanel& panel : board->GetSeaPanels())
        EXPECT_EQ(panel.GetType(), PanelSea) << panel.GetX() << "," << panel.GetY();
}

INSTANTIATE_TEST_SUITE_P(VersusModes, RulesInForceTest,
                         testing::Values(LevelCase{Mode::SingleMatch, 4}, LevelCase{Mode::TagTeam, 4},
                                         LevelCase{Mode::DeathMatch, 4}, LevelCase{Mode::LanHost, 4}),
                         CaseName);

} // namespace
} // namespace Marevane::Testing
