/*
 * Runs one battle as a step of the screen flow. Init makes a fresh log and a client or server turn
 * manager, hands it the board, rules, factories, result manager and log, and wires the map, side,
 * message and help scenes to it. Start then hands the battle on once per entry: to this machine's
 * play sequence while the battle is undecided, otherwise to the battle end made through the
 * sequence table. The destructor unhooks every scene that still points at this sequence's list,
 * log or turn manager, then frees the turn manager before the log it caches into.
 */
#include "screens/battle/sequences/BattleSequence.h"

#include "app/GameView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Logger.h"
#include "model/ResultManager.h"
#include "model/Ship.h"
#include "model/Timer.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/AudienceManager.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/sequences/BattleSequenceOnClient.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "session/GUITurnManager.h"

#include <QDebug>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace Marevane {

namespace {

// The message pane's page limit of a machine that only watches.
constexpr int WatcherPageLimit = 999;
// Used only when the map has no music of its own and the rules are a death match.
constexpr Sound::BgmCode DeathMatchMusic = Sound::BgmCode(7);

} // namespace

bool IsNetworkClient(const CUnit* pUnit)
{
    return pUnit != nullptr && pUnit->GetProfile().OriginFlag == HostClient;
}

bool IsDeathMatch(std::uint32_t rule)
{
    // Both bits must be set: a rule with only GameModeVersus gives false.
    const std::uint32_t bits = GameModeVersus | GameModeDeathMatch;
    return (rule & bits) == bits;
}

CBattleSequence::CBattleSequence()
    : CGameSequence(SequenceType::Battle), m_resultManager(&CResultManager::GetInstance())
{
    SetModuleFlags(Flags);
}

CBattleSequence::~CBattleSequence()
{
    // The side pane keeps the list's address; it must not outlive it.
    if (HasModule(SceneSetModule)) {
        if (auto* status = GetUIComponent()->Get<CPlayerStatusScene>(SceneSlot::PlayerStatus)) {
            if (status->GetPlayerList() == &m_playerList) status->SetUp(nullptr, nullptr);
        }
        if (auto* messages = GetUIComponent()->Get<CMessageScene>(SceneSlot::Message)) {
            if (m_logger != nullptr && messages->GetLogger() == &m_logger->GetImpl())
                messages->SetLogger(nullptr);
        }
        if (auto* map = GetUIComponent()->Get<CGameMapScene>(SceneSlot::GameMap)) {
            if (map->GetTurnManager() == m_turnManager.get()) {
                map->SetTurnManager(nullptr);
                if (map->GetTurnInfoBar() != nullptr) map->GetTurnInfoBar()->SetTurnManager(nullptr);
            }
        }
    }
    // The turn manager was given the log as its cache, so it goes first.
    m_turnManager.reset();
    m_logger.reset();
}

bool CBattleSequence::IsBattleUndecided() const
{
    return m_turnManager != nullptr && !m_turnManager->IsGameDecided() && !m_turnManager->IsDisconnected();
}

void CBattleSequence::Init()
{
    CBoard* map = GetGameMap();
    CGameEdit* rules = GetGameEdit();
    CUnitFactory* units = GetModule<UnitFactoryModule>();
    CShipFactory* ships = GetShipFactory();
    CUnit* myUnit = GetMyUnit();

    if (myUnit != nullptr) myUnit->GetTimer().EnableCues(true);

    // A new log replaces the old only once nothing points at the old.
    m_turnManager.reset();
    m_logger = std::make_unique<CLogger>();

    // Only the server side picks music, and only there does the audience manager read from this
    // turn manager in a team versus.
    if (IsNetworkClient(myUnit)) {
        m_turnManager = std::make_unique<CGUITurnManagerOnClient>(GetModule<TcpClientModule>());
    } else {
        m_turnManager = std::make_unique<CGUITurnManagerOnServer>(GetTcpServer());
        ChooseMusic();
        if (rules->GetInfo().IsTeamVersus) GetModule<AudienceManagerModule>()->SetSource(m_turnManager.get());
    }

    // The sides that play: a watcher has no turn, and a client builds its
    // sides from the host's list without the watchers.
    m_turnManager->SetUnits(units->GetPlayingUnits());
    m_turnManager->CreateArbiter(rules);
    m_turnManager->SetBoard(map);
    m_turnManager->SetUnitFactory(units);
    m_turnManager->SetShipFactory(ships);
    m_turnManager->SetResultManager(m_resultManager);
    m_turnManager->SetLogCache(m_logger.get());
    // The start code goes last, once the units, arbiter, board, factories and log are all set.
    m_turnManager->Update(BattleCode::BattleStarts);

    // Reads the units set above, so it must follow SetUnits.
    SetUpScenes();
    SetInstalled();
}

void CBattleSequence::ChooseMusic()
{
    CBoard* map = GetGameMap();
    // A music code of 0 means the map has none yet; any other is kept.
    if (map->GetMusicCode() != 0) return;
    if (IsDeathMatch(GetGameEdit()->GetInfo().Rule)) {
        map->SetMusicCode(DeathMatchMusic);
        return;
    }
    map->SetMusicCode(GetScreenSound()->ChooseBgm(Sound::BgmTypeBattle));
}

void CBattleSequence::SetUpScenes()
{
    UIComponent* scenes = GetUIComponent();
    auto* map = scenes->Get<CGameMapScene>(SceneSlot::GameMap);
    auto* status = scenes->Get<CPlayerStatusScene>(SceneSlot::PlayerStatus);
    auto* messages = scenes->Get<CMessageScene>(SceneSlot::Message);
    auto* help = scenes->Get<CHelpScene>(SceneSlot::Help);
    const GameEditInfo& rules = GetGameEdit()->GetInfo();

    if (map != nullptr) {
        map->SetTurnManager(m_turnManager.get());
        if (CTurnInfoBar* bar = map->GetTurnInfoBar()) {
            bar->SetTurnManager(m_turnManager.get());
            bar->Show();
        }
        map->SetShipFactory(GetShipFactory());
        map->SetUnits(m_turnManager->GetUnits());
        map->ResetInputForBattle(IsDeathMatch(rules.Rule));
    }
    // Rebuilt on each Init in place, so the address the side pane keeps stays the same across
    // entries.
    m_playerList.clear();
    for (CUnit* unit : m_turnManager->GetUnits()) m_playerList.push_back(unit);
    if (status != nullptr) status->SetUp(&m_playerList, GetMyUnit());

    if (messages != nullptr) {
        messages->SetLogger(&m_logger->GetImpl());
        // A machine watches when the map is in audience mode or no side is played by hand; for
        // example, all computer sides give the page limit 999.
        const bool isWatching = (map != nullptr && map->IsAudience()) ||
                                std::none_of(m_playerList.begin(), m_playerList.end(), [](const CUnit* unit) {
                                    return unit != nullptr && unit->GetUnitType() == UnitManual;
                                });
        // A reserve fleet size of 0 still gives one page; a page beyond the limit is moved back to
        // the last allowed one.
        const int limit =
            std::max(1, isWatching ? WatcherPageLimit : static_cast<int>(rules.ReserveFleetSize));
        messages->SetPageLimit(limit);
        if (messages->GetCurrentPage() > limit) messages->ShowLog(limit);
        messages->ShowPageControl();
        if (QGraphicsView* view = messages->GetView())
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    if (map != nullptr && status != nullptr) {
        // Init can run again with the same scenes, and UniqueConnection keeps each signal from
        // being connected twice.
        connect(map, &CGameMapScene::ShipDataChanged, status, &CPlayerStatusScene::UpdateAll,
                Qt::UniqueConnection);
        connect(map, &CGameMapScene::CommandMenuOpened, status, &CPlayerStatusScene::SetShipSelected,
                Qt::UniqueConnection);
        connect(map, &CGameMapScene::CommandMenuClosed, status, &CPlayerStatusScene::ClearFocus,
                Qt::UniqueConnection);
        // Queued: the card's click ends before the menu opens.
        connect(status, &CPlayerStatusScene::ShipProfileSelected, map,
                static_cast<void (CGameMapScene::*)(const ShipProfile*)>(&CGameMapScene::OpenCommandMenu),
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    if (map != nullptr && help != nullptr) {
        connect(map, &CGameMapScene::CommandMenuHovered, help,
                static_cast<void (CHelpScene::*)(CommandCode, QString)>(&CHelpScene::Set),
                Qt::UniqueConnection);
    }
    if (status != nullptr && help != nullptr) {
        connect(status, &CSideScene::ItemHovered, help,
                static_cast<void (CHelpScene::*)(const CShipIcon*)>(&CHelpScene::Set), Qt::UniqueConnection);
    }
}

void CBattleSequence::Start()
{
    // Cleared so that this entry may hand the battle on once more.
    m_isHandedOn = false;
    // A battle that is decided or broken off, or that has no turn manager, goes straight to its
    // end.
    if (IsBattleUndecided()) {
        hide();
        Update(BattleCode::PlayersReady);
    } else {
        Update(BattleCode::BattleEnds);
    }
}

void CBattleSequence::Update(MessageCode code)
{
    // Any other code, and any second request in the same entry, is ignored; the flag is set before
    // the push, so an Update that arrives during the push does nothing.
    if ((code != BattleCode::PlayersReady && code != BattleCode::BattleEnds) || m_isHandedOn) return;
    m_isHandedOn = true;
    try {
        if (code == BattleCode::PlayersReady)
            PushPlaySequence();
        else
            PushEndSequence();
    } catch (const std::exception& error) {
        // The flag stays set, so this entry does not try to hand the battle on again.
        qWarning() << "The battle could not go on:" << error.what();
    }
}

void CBattleSequence::PushPlaySequence()
{
    CGameSequence* play = nullptr;
    if (IsNetworkClient(GetMyUnit()))
        play = CreateClientPlaySequence();
    else
        play = new CBattleSequenceOnServer(this, m_turnManager.get());
    // Only the client path can give none; the flag is cleared so the end sequence can still be
    // pushed.
    if (play == nullptr) {
        qWarning("The battle on this network client cannot be played");
        m_isHandedOn = false;
        Update(BattleCode::BattleEnds);
        return;
    }
    CSequenceManager::GetInstance()->Push(play);
}

CGameSequence* CBattleSequence::CreateClientPlaySequence()
{
    // A turn manager of any other kind gives no play sequence.
    auto* turnManager = dynamic_cast<CGUITurnManagerOnClient*>(m_turnManager.get());
    if (turnManager == nullptr) return nullptr;
    return new CBattleSequenceOnClient(this, turnManager);
}

void CBattleSequence::PushEndSequence()
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    SequenceArgs args;
    // The BattleEnd maker reads the turn manager through the caller, so this must be the caller.
    args.pPrevious = manager->GetPrevSequence();
    args.pCaller = this;
    manager->Push(CreateSequence(SequenceType::BattleEnd, args));
}

void CBattleSequence::Show()
{
    if (HasModule(SceneSetModule)) {
        // Only the map and side status views are shown here; the sequence itself is shown after
        // them.
        for (SceneSlot slot : {SceneSlot::GameMap, SceneSlot::PlayerStatus}) {
            CGameScene* scene = GetUIComponent()->Get(slot);
            if (scene != nullptr && scene->GetView() != nullptr) scene->GetView()->Show();
        }
    }
    show();
}

void CBattleSequence::Hide()
{
    hide();
}

} // namespace Marevane

#include "moc_BattleSequence.cpp"
