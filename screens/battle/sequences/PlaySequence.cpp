/*
 * The shared base of the host's and a client's play sequences turns battle codes into calls of a
 * subclass's Dispatch. Update filters each code (leaving, no turn manager, not installed,
 * IsDropped) and hands it to Proceed, which calls Dispatch and logs whatever it throws. WireCodes
 * makes the result report and connects the map, the report's Stopped, the network monitor and the
 * side pane to Update or OpenStatusDetail. Start, Disconnect and StartReport use that report
 * unchecked, so WireCodes must run first. Leave sets m_isLeaving once and arms a single-shot timer
 * back to the battle sequence; from then on no code reaches Dispatch.
 */
#include "screens/battle/sequences/PlaySequence.h"

#include "app/GameView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/ScreenTiming.h"
#include "gui/SoundFeedback.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/NetCodes.h"
#include "model/ResultManager.h"
#include "model/Ship.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/texts/StatisticsTexts.h"
#include "net/NetworkMonitor.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/CommandResultReport.h"
#include "screens/battle/sequences/StatusDetailSequence.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace Marevane {

namespace {

// The effect played as the status detail screen opens.
constexpr Sound::SeCode WindowOpenedSound = Sound::SeCode(7);

} // namespace

// The log comes from the turn manager and is null when there is none; the report made in WireCodes
// is given it.
CPlaySequence::CPlaySequence(CBattleSequence* pBattle, CTurnManager* pTurnManager, unsigned moduleFlags)
    : CGameSequence(SequenceType::Battle), m_battle(pBattle), m_turnManager(pTurnManager),
      m_resultManager(&CResultManager::GetInstance()),
      m_logger(pTurnManager != nullptr ? pTurnManager->GetLogCache() : nullptr)
{
    SetModuleFlags(moduleFlags);
    m_leaveTimer.setSingleShot(true);
    // m_battle is a QPointer, so if the battle sequence is gone by the time the timer fires, the
    // return is skipped rather than made to a deleted object.
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] {
        if (m_battle == nullptr) return;
        try {
            CSequenceManager::GetInstance()->ReturnTo(m_battle.data());
        } catch (const std::exception& error) {
            qWarning() << "The battle could not be left:" << error.what();
        }
    });
}

CPlaySequence::~CPlaySequence()
{
    // No pending return may fire while this object is taken apart, and the monitor is stopped
    // before it is destroyed.
    m_leaveTimer.stop();
    if (m_monitor != nullptr) m_monitor->Stop();
    m_report.reset();
    m_monitor.reset();
}

void CPlaySequence::Update(MessageCode code)
{
    // IsDropped is asked only here; codes the sequence raises itself go through Proceed and skip
    // it.
    if (m_isLeaving || m_turnManager == nullptr || !IsInstalled() || IsDropped(code)) return;
    Proceed(code);
}

void CPlaySequence::Proceed(MessageCode code)
{
    // Once the battle is left, nothing more of it is played.
    if (m_isLeaving || m_turnManager == nullptr || !IsInstalled()) return;
    // Any exception from Dispatch is logged with its code, so the slot never throws back into Qt's
    // signal delivery.
    try {
        Dispatch(code);
    } catch (const std::exception& error) {
        qWarning() << "The battle code" << code << "could not be handled:" << error.what();
    }
}

bool CPlaySequence::IsDropped(MessageCode) const
{
    return false;
}

CGameMapScene* CPlaySequence::GetMapScene() const
{
    return GetUIComponent()->Get<CGameMapScene>(SceneSlot::GameMap);
}

CPlayerStatusScene* CPlaySequence::GetStatusScene() const
{
    return GetUIComponent()->Get<CPlayerStatusScene>(SceneSlot::PlayerStatus);
}

CMessageScene* CPlaySequence::GetMessageScene() const
{
    return GetUIComponent()->Get<CMessageScene>(SceneSlot::Message);
}

void CPlaySequence::UpdateMap(MessageCode code, const ShipProfile* pShipProfile)
{
    // The map scene may be absent; codes meant for it are then dropped.
    if (CGameMapScene* map = GetMapScene()) map->Update(code, pShipProfile);
}

void CPlaySequence::WireCodes()
{
    CGameMapScene* map = GetMapScene();
    CPlayerStatusScene* status = GetStatusScene();
    // Each call replaces the report; the map updater holds a QPointer, so a deleted map scene is
    // skipped, not called.
    m_report = std::make_unique<CCommandResultReport>(m_resultManager, m_logger);
    if (map != nullptr) {
        QPointer<CGameMapScene> mapScene(map);
        m_report->SetMapUpdater([mapScene](MessageCode code, const ShipProfile* profile) {
            if (mapScene != nullptr) mapScene->Update(code, profile);
        });
    }

    // The cast picks the one-argument Update; it is virtual, so the connections land in
    // CPlaySequence::Update. UniqueConnection keeps a repeated WireCodes from doubling them.
    const auto update = static_cast<void (CGameSequence::*)(MessageCode)>(&CGameSequence::Update);
    if (map != nullptr) connect(map, &CGameScene::Notified, this, update, Qt::UniqueConnection);
    connect(m_report.get(),
            static_cast<void (CCommandResultReport::*)(MessageCode)>(&CCommandResultReport::Stopped), this,
            update, Qt::UniqueConnection);
    if (m_monitor != nullptr)
        connect(m_monitor.get(), &CNetworkMonitor::DataReceived, this, update, Qt::UniqueConnection);
    if (status != nullptr) {
        connect(status, &CPlayerStatusScene::PlayerDataSent, this, &CPlaySequence::OpenStatusDetail,
                Qt::UniqueConnection);
    }
}

void CPlaySequence::Start()
{
    // Needs the report that WireCodes made.
    m_report->SetUIComponent(GetUIComponent());
    Show();
}

void CPlaySequence::Show()
{
    UIComponent* scenes = GetUIComponent();
    for (SceneSlot slot : {SceneSlot::GameMap, SceneSlot::PlayerStatus, SceneSlot::Message}) {
        CGameScene* scene = scenes->Get(slot);
        if (scene != nullptr && scene->GetView() != nullptr) scene->GetView()->Show();
    }
    // The views are shown before this widget, and the map and message scenes are placed only
    // afterwards, from the sizes of their shown views.
    show();
    for (SceneSlot slot : {SceneSlot::GameMap, SceneSlot::Message}) {
        CGameScene* scene = scenes->Get(slot);
        if (scene != nullptr && scene->GetView() != nullptr)
            scene->AdjustViewPosition(scene->GetView()->size());
    }
}

void CPlaySequence::Hide()
{
    hide();
}

QString CPlaySequence::ResultLine(MessageCode code, const CUnit* pUnit, const QString& fallback)
{
    // For example, CommandSuccess with a side gives a new line, the side's name and " inputted a
    // command."; a null side, or NothingToCommand for an inactive side, gives the fallback.
    if (pUnit != nullptr && code == BattleCode::CommandSuccess)
        return QStringLiteral("\n") + GetPlayerName(*pUnit) +
               QCoreApplication::translate("Marevane::CBattleSequenceOnServer", " inputted a command.");
    if (pUnit != nullptr && code == BattleCode::NothingToCommand && pUnit->IsActive())
        return QStringLiteral("\n") + GetPlayerName(*pUnit) +
               QCoreApplication::translate("Marevane::CBattleSequenceOnServer",
                                           " was not able to input a command.");
    return fallback;
}

void CPlaySequence::OpenStatusDetail(CUnit* pUnit, CShip* pShip)
{
    try {
        CSequenceManager* manager = CSequenceManager::GetInstance();
        // A status detail already on top is only retargeted, even while leaving; a new one opens
        // only while the battle is still being played and not decided.
        if (auto* detail = qobject_cast<CStatusDetailSequence*>(manager->GetCurrentSequence())) {
            detail->ResetData(pUnit, pShip);
            return;
        }
        if (m_isLeaving || m_turnManager == nullptr || m_turnManager->IsGameDecided()) return;
        PlaySoundEffect(WindowOpenedSound);
        // The new screen shares this sequence's turn manager and report, which it does not own.
        manager->Push(new CStatusDetailSequence(m_turnManager, m_report.get(), pUnit, pShip));
    } catch (const std::exception& error) {
        qWarning() << "The status detail could not be opened:" << error.what();
    }
}

void CPlaySequence::Leave(int delay)
{
    // Only the first call arms the timer; its delay is scaled through ScreenTiming.
    if (m_isLeaving) return;
    m_isLeaving = true;
    m_leaveTimer.start(ScreenTiming::Scaled(delay));
}

void CPlaySequence::Disconnect()
{
    // Needs the report and a turn manager. The monitor stops first so no data arrives while the
    // turn manager and the map learn of the loss; the leave comes last.
    if (m_monitor != nullptr) m_monitor->Stop();
    m_report->Reset();
    m_turnManager->Update(NetCode::Disconnected);
    UpdateMap(NetCode::Disconnected);
    StopBattleSound();
    Leave(ScreenTiming::LeaveAfterFailure);
}

void CPlaySequence::StartBattleSound(bool isChoosingMusic)
{
    CSoundControl* sound = GetScreenSound();
    sound->LoadSe(Sound::SeTypeBattle);
    CBoard* board = GetGameMap();
    // A music code of 0 means none yet: when choosing, one battle track is picked and stored on
    // the board, so a replay finds the same one; with 0 still, nothing plays.
    if (isChoosingMusic && board->GetMusicCode() == 0)
        board->SetMusicCode(sound->ChooseBgm(Sound::BgmTypeBattle));
    const std::uint32_t music = board->GetMusicCode();
    if (music != 0) sound->PlayBgm(static_cast<Sound::BgmCode>(music));
}

void CPlaySequence::StartReport(MessageCode code, const QString& line)
{
    if (CMessageScene* messages = GetMessageScene()) {
        messages->DisablePageControl();
        messages->Add(line, true);
    }
    // The side pane's signals stay blocked while the report runs, so its clicks open no status
    // detail; ShowTurnStart unblocks them.
    if (CPlayerStatusScene* status = GetStatusScene()) status->blockSignals(true);
    m_report->Start(code);
}

void CPlaySequence::ShowTurnStart()
{
    UpdateMap(BattleCode::TurnStarts);
    if (CPlayerStatusScene* status = GetStatusScene()) status->blockSignals(false);
    if (CMessageScene* messages = GetMessageScene()) messages->ShowLatestLog();
}

void CPlaySequence::StopBattleSound()
{
    CSoundControl* sound = GetScreenSound();
    sound->StopBgm();
    sound->UnloadSe(Sound::SeTypeBattle);
}

} // namespace Marevane

#include "moc_PlaySequence.cpp"
