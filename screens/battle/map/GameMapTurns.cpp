// The battle map between commands: turn notices, the turn clock, when the
// computer's turn starts and stops, and the display of each result line
// (attacks, moves, mines, torpedoes, damage, surprises, sinkings).
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/SideSight.h"
#include "model/Timer.h"
#include "model/Torpedo.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/texts/MessageTexts.h"
#include "model/texts/StatisticsTexts.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/EffectAnimations.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/MoveAnimations.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/map/WeaponIcons.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace Marevane {

namespace {

// Notices, in ms of real play (the notification bar scales them).
constexpr int NoticeTime = ScreenTiming::Notice;
// Failure notices use their own duration, separate from NoticeTime.
constexpr int FailureTime = ScreenTiming::FailureNotice;
// A mine explosion follows the one before it after this.
constexpr int MineStagger = 300;
// An attack on a panel where a mine was thrown but none lies.
constexpr int MissedMineDelay = 100;

// Status words of a result line.
constexpr std::uint32_t EventDamaged = 2;
// Values compared with a result line's LastEvent; 0 there is the plain case that ShowShipResult
// treats as a possible torpedo hit.
constexpr std::uint32_t EventSunk = 3;
constexpr std::uint32_t EventNearMiss = 4;
constexpr std::uint32_t EventReefStop = 5;
constexpr std::uint32_t EventClearedMines = 6;
// Compared with PendingStatus and Condition, not with LastEvent, so sharing EventReefStop's value
// causes no clash.
constexpr std::uint32_t Sinking = 5;

// A ship counts as sunk by this line either when its last event is EventSunk or when both its
// pending status and its condition are Sinking; a ship with only one of the two at Sinking is not
// sunk yet.
bool IsSunkNow(const ShipProfile& profile)
{
    return profile.LastEvent == EventSunk ||
           (profile.PendingStatus == Sinking && profile.Condition == Sinking);
}

// A mine went off under the ship in this action: what it met was hidden.
bool IsSurprise(const ShipProfile& profile)
{
    // Only the first entry of MineHits is looked at; a mine counts only when it was both laid and
    // went off.
    const MineProfile& hit = profile.MineHits[0];
    return hit.IsPlaced && hit.IsExploded;
}

// A null side gives an empty name, so the turn notices still have a string to build on.
QString SideName(const CUnit* unit)
{
    return unit != nullptr ? GetPlayerName(*unit) : QString();
}

} // namespace

// False when there is no local player; otherwise true only when that player's origin flag is
// HostServer. Timer reports, scheduling the next turn and server-side computer turns all depend on
// this.
bool CGameMapScene::IsHostPlayer() const
{
    return m_player != nullptr && m_player->GetProfile().OriginFlag == HostServer;
}

// Goes through GetSight, so on an audience machine every side counts as shown.
bool CGameMapScene::IsShownToThisMachine(const CUnit* pUnit) const
{
    return GetSight().ShowsUnit(pUnit);
}

// Returns the first icon, in m_shipIcons order, whose ship stands on the panel and that can
// actually be seen. Hidden icons and icons at zero opacity are skipped, so an effect never points
// at a ship this machine cannot see.
CShipIcon* CGameMapScene::VisibleShipIconOn(const CPanel* pPanel) const
{
    if (pPanel == nullptr) return nullptr;
    for (CShipIcon* icon : m_shipIcons) {
        if (icon->GetShip() != nullptr && icon->GetShip()->GetCurrentPanel() == pPanel && icon->isVisible() &&
            icon->opacity() > 0)
            return icon;
    }
    return nullptr;
}

// With no profile, RefreshDisplay does nothing and ShowSuccess gets null.
void CGameMapScene::Update(MessageCode code)
{
    Update(code, nullptr);
}

// Error codes are checked before the switch, so any error goes to ShowFailure whatever its value.
// Any std::exception raised while showing a step is logged and swallowed.
void CGameMapScene::Update(MessageCode code, const ShipProfile* pShipProfile)
{
    // A step that cannot be shown is skipped; the battle goes on.
    try {
        if (IsErrorCode(code)) {
            ShowFailure(code);
            return;
        }
        switch (code) {
        case BattleCode::TimeUp:
            StopOperationForTurn();
            break;
        case BattleCode::BattleStarts:
        case BattleCode::BattleRejoined:
            ShowBattleStart(code);
            break;
        case BattleCode::TurnStarts:
            ShowTurnStart();
            break;
        case BattleCode::TurnEnds:
            ShowTurnEnd();
            break;
        case BattleCode::CommandSent:
            // Only the bar stops here; the result of the command arrives as a later step.
            m_timerBar->Stop();
            break;
        case BattleCode::RefreshDisplay:
            // A result line without its ship profile has nothing to show.
            if (pShipProfile != nullptr) ShowShipResult(*pShipProfile);
            break;
        case BattleCode::FollowUp:
            ShowFollowUp();
            break;
        case BattleCode::StartConfirmed: {
            const QString text = tr("Wait until all players confirm that the battle starts...");
            emit MessageSent(text);
            m_notificationBar->Show(text, 0);
            break;
        }
        case BattleCode::ShipsRefreshed:
        case BattleCode::TurnEndState:
            // Both codes refresh ship data, but only ShipsRefreshed goes on to the end-of-turn
            // question.
            ShowShipDataChanges(code);
            break;
        case BattleCode::CommandSuccess:
        case BattleCode::NothingToCommand:
            // A side that had nothing to command still runs the follow-up, so torpedoes and mines
            // advance.
            ShowSuccess(pShipProfile);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        qWarning() << "The battle map could not show step" << code << ":" << error.what();
    }
}

// --- battle and turns ----------------------------------------------------------

void CGameMapScene::ShowBattleStart(MessageCode code)
{
    // Nothing of the last battle carries over.
    m_computer.Stop();
    // Effects of the last battle are stopped before reporting is switched back on below, so none
    // of them reaches Update.
    StopAnimations();
    m_pendingStep = nullptr;
    m_followedCommand = CommandInput();
    m_isSurpriseShown = false;
    m_computerFailures = 0;
    m_torpedoMoves = 0;
    m_torpedoMovesFinished = 0;
    if (m_nextTurnTimer != nullptr) m_nextTurnTimer->stop();
    m_isReportingEffects = true;

    // A non-audience machine rebuilds ship icons only when its player's origin flag is HostClient.
    if (!IsAudience()) {
        if (m_player->GetProfile().OriginFlag == HostClient) BuildShipIcons();
    } else {
        // On an audience machine every panel becomes known; SetKnown's answer limits repaints to
        // the panels that changed.
        for (CPanelIcon* icon : m_panelIcons)
            if (icon->SetKnown(true)) icon->update();
        BuildShipIcons();
    }
    // Placement is over once the battle starts: ship icons can no longer be dragged or selected.
    for (CShipIcon* icon : m_shipIcons) {
        icon->SetDraggable(false);
        icon->setFlag(QGraphicsItem::ItemIsSelectable, false);
    }
    UpdatePanelData();
    ConfirmBattleStartForTurn();
    // An audience machine that rejoins rebuilds its mine and torpedo icons and shows the current
    // turn at once through the TurnStarts path.
    if (IsAudience() && code == BattleCode::BattleRejoined) {
        RebuildWeaponIcons();
        Update(BattleCode::TurnStarts);
    }
    // Only the machine that runs the battle reports time-outs.
    m_timerBar->blockSignals(!IsHostPlayer());
    update();
}

void CGameMapScene::ShowTurnStart()
{
    CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    emit ShipDataChanged();
    m_turnInfoBar->SetTurnManager(m_turnManager);
    m_turnInfoBar->Show();
    m_computerFailures = 0;
    PruneTorpedoIcons();
    // With no current side, or an inactive one, only the information bar is refreshed; no clock
    // runs and no input opens.
    if (current == nullptr || !current->IsActive()) return;

    m_timerBar->SetTimer(&current->GetTimer());
    // Command input opens only for the local player, and only when that player's side is manual.
    if (current == m_player && current->GetUnitType() == UnitManual) BeginCommandInput();
    m_timerBar->Start();
    m_notificationBar->Show(SideName(current) + tr("'s turn starts."), NoticeTime);
    KeepNoticeOffColumnLetters();
    // A computer side thinks only on the machine that plays it: its own machine, or the host for
    // sides whose origin is HostServer.
    if (current->GetUnitType() == UnitAuto &&
        (current == m_player || (IsHostPlayer() && current->GetProfile().OriginFlag == HostServer)))
        StartComputerTurn();
}

void CGameMapScene::ShowTurnEnd()
{
    CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    if (current != nullptr) {
        // A side with a limit gets 100 added, and a limit of zero or less becomes 100: 2400
        // becomes 2500, and -50 becomes 100. A stopped timer is then started with an empty
        // callback.
        CTimer& timer = current->GetTimer();
        // A side without a limit keeps none.
        if (timer.HasLimit()) {
            const std::int64_t left = timer.GetTimeLimit();
            timer.SetTimeLimit(left > 0 ? left + 100 : 100);
            if (!timer.IsRunning()) timer.LaunchWithCallback([] {});
        }
        m_notificationBar->Show(SideName(current) + tr("'s turn ends."), NoticeTime);
    }
    // Only the host schedules the next turn. The single-shot timer is created once and restarted
    // on each turn end, so two turn ends close together still lead to one TurnStarts.
    if (IsHostPlayer()) {
        // The next turn starts once, a while after this one ended.
        if (m_nextTurnTimer == nullptr) {
            m_nextTurnTimer = new QTimer(this);
            m_nextTurnTimer->setSingleShot(true);
            connect(m_nextTurnTimer, &QTimer::timeout, this,
                    [this] { emit Notified(BattleCode::TurnStarts); });
        }
        m_nextTurnTimer->start(ScreenTiming::Scaled(ScreenTiming::Notice));
    }
}

void CGameMapScene::ShowShipDataChanges(MessageCode code)
{
    // The map's own icons follow through UpdateShipData.
    emit ShipDataChanged();
    // A fuel note is shown for each ship that is neither sinking nor sunk.
    ShowAllFuelNotes();
    if (code == BattleCode::ShipsRefreshed) ConfirmTurnEndForTurn();
}

void CGameMapScene::StopTurnClock()
{
    // The computer is stopped first so that it sends no command after the clock has stopped; the
    // model timer is stopped only if it was started.
    m_computer.Stop();
    CTimer* timer = m_timerBar->GetTimer();
    if (timer != nullptr && timer->IsStarted()) timer->Stop();
    m_timerBar->Stop();
}

// --- the computer's turn -------------------------------------------------------

void CGameMapScene::StartComputerTurn()
{
    // Without a turn manager the runner is given null.
    m_computer.Start(m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr);
}

// --- results -------------------------------------------------------------------

void CGameMapScene::ShowSuccess(const ShipProfile* pShipProfile)
{
    // Input closes before anything is shown. The command is then kept together with its side's id,
    // because by the time of the follow-up the turn manager may already name the next side.
    StopOperationForTurn();
    CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    if (current == nullptr) return;
    const CommandInput& input = current->GetCommandInput();
    CShip* ship = GetShip(current, input.ShipId);
    CShipIcon* shipIcon = ship != nullptr ? GetShipIcon(ship) : nullptr;
    m_followedCommand = input;
    m_followedCommand.UnitId = current->GetId();

    switch (input.Command) {
    case CommandAttack: {
        CPanel* from = ship != nullptr ? ship->GetCurrentPanel() : nullptr;
        // The attacked panel is the neighbour of the ship's panel in the command's direction. When
        // there is nothing to animate, the follow-up runs at once so the battle does not stall.
        CPanel* target = from != nullptr ? from->GetNeighbor(input.Direction) : nullptr;
        if (AnimateAttack(GetPanelIcon(target), VisibleShipIconOn(target), BattleCode::FollowUp) == nullptr)
            Update(BattleCode::FollowUp);
        return;
    }
    case CommandTorpedo:
        // The icon of the newly fired torpedo is hidden from machines that do not see its side. No
        // animation runs, so the follow-up starts immediately.
        if (ship != nullptr && !ship->GetAllTorpedoes().empty()) {
            // The newest torpedo carries the highest number.
            CTorpedoIcon* icon = AddTorpedoIcon(&*ship->GetAllTorpedoes().rbegin()->second);
            if (icon != nullptr) {
                icon->setVisible(IsShownToThisMachine(current));
                PlaceTorpedoIcons();
            }
        }
        Update(BattleCode::FollowUp);
        return;
    default:
        break;
    }

    // The move, mine and reinforce effects play only for a side this machine sees and whose ship
    // has an icon; every other case falls through to the plain follow-up below.
    if (IsShownToThisMachine(current) && shipIcon != nullptr) {
        switch (input.Command) {
        case CommandMove: {
            if (pShipProfile != nullptr) {
                // The profile is copied into the lambda because the pointer passed in need not
                // outlive this call. The QPointer skips the fuel note if the icon was deleted
                // before the follow-up.
                const ShipProfile profile = *pShipProfile;
                QPointer<CShipIcon> icon = shipIcon;
                m_pendingStep = [this, icon, profile] {
                    if (icon != nullptr) ShowFuelNote(icon, profile);
                };
            }
            // The move runs from the ship's previous panel to its current one; its end reports
            // FollowUp, which then runs the pending step.
            if (AnimateMove(shipIcon, GetPanelIcon(ship->GetPreviousPanel()),
                            GetPanelIcon(ship->GetCurrentPanel()), BattleCode::FollowUp) == nullptr)
                Update(BattleCode::FollowUp);
            return;
        }
        case CommandMine: {
            // The mine's target comes from the command's coordinates, not from a neighbour.
            CPanel* target = m_map != nullptr ? m_map->GetPanel(input.Target.x, input.Target.y) : nullptr;
            if (AnimateMine(shipIcon, GetPanelIcon(target), BattleCode::FollowUp) == nullptr)
                Update(BattleCode::FollowUp);
            return;
        }
        // The note waits for the follow-up so that it appears after the step has been processed.
        case CommandReinforce: {
            QPointer<CShipIcon> icon = shipIcon;
            m_pendingStep = [this, icon] {
                if (icon != nullptr) ShowNote(QStringLiteral("REINFORCE"), icon);
            };
            break;
        }
        default:
            break;
        }
    }
    // The flagship note goes to the ship seen on the target panel, even when the commanding ship
    // has no icon.
    if (IsShownToThisMachine(current) && input.Command == CommandChangeFlagship) {
        CPanel* target = m_map != nullptr ? m_map->GetPanel(input.Target.x, input.Target.y) : nullptr;
        QPointer<CShipIcon> icon = VisibleShipIconOn(target);
        if (icon != nullptr) {
            m_pendingStep = [this, icon] {
                if (icon != nullptr) ShowNote(QStringLiteral("FLAGSHIP"), icon);
            };
        }
    }
    // Every other result still moves torpedoes and sets off mines.
    Update(BattleCode::FollowUp);
}

void CGameMapScene::ShowFollowUp()
{
    // The result shown last, not the command of the side whose turn it is now.
    const CommandInput input = std::exchange(m_followedCommand, CommandInput());
    // std::exchange clears the kept command, so only the first follow-up after a result does
    // command-specific work; later ones see CommandNone and find no side.
    CUnit* current = input.Command != CommandNone ? GetUnit(input.UnitId) : nullptr;
    CShip* ship = GetShip(current, input.ShipId);

    if (input.Command == CommandMine && ship != nullptr && IsShownToThisMachine(current)) {
        CPanel* target = m_map != nullptr ? m_map->GetPanel(input.Target.x, input.Target.y) : nullptr;
        // The last mine on the target panel laid by this ship counts as the new one.
        MineProfile* newest = nullptr;
        if (target != nullptr) {
            for (MineProfile* mine : target->GetMines())
                if (mine->UnitId == ship->GetUnitId() && mine->ShipId == ship->GetShipId()) newest = mine;
        }
        // No mine is found when it went off at once. Its explosion is delayed by MissedMineDelay
        // and does not report FollowUp, so it starts no second follow-up.
        if (newest == nullptr) {
            // The mine went off at once: an explosion where it fell.
            QPointer<CPanelIcon> panelIcon = GetPanelIcon(target);
            QPointer<CShipIcon> shipIcon = GetShipIcon(ship);
            QTimer::singleShot(ScreenTiming::Scaled(MissedMineDelay), this, [this, panelIcon, shipIcon] {
                if (panelIcon != nullptr) AnimateAttack(panelIcon, shipIcon, 0);
            });
        } else if (!newest->IsExploded) {
            bool isShown = false;
            for (CMineIcon* icon : m_mineIcons) isShown = isShown || icon->GetMine() == newest;
            if (!isShown) AddMineIcon(newest);
        }
    }

    // Panel data is refreshed before torpedoes and mines move, so their icons land on current
    // panels.
    UpdatePanelData();
    AdvanceTorpedoes();
    UpdateMineIcons();

    // After a move or a reinforcement the ship's icon is redrawn and put back on its panel, then
    // all ships are spread again.
    if ((input.Command == CommandMove || input.Command == CommandReinforce) && ship != nullptr) {
        if (CShipIcon* icon = GetShipIcon(ship)) {
            icon->UpdateLook();
            icon->MoveToPanel(m_panelTable);
            icon->update();
        }
        PlaceShipIcons();
    }

    // The step is moved into a local first, so a step that sets a new pending step, or calls back
    // in here, is neither lost nor run twice.
    if (m_pendingStep) {
        std::function<void()> step;
        step.swap(m_pendingStep);
        step();
    }
}

void CGameMapScene::PruneTorpedoIcons()
{
    // Icons are re-spread only when one was dropped.
    if (DropFinishedTorpedoIcons()) PlaceTorpedoIcons();
}

bool CGameMapScene::DropFinishedTorpedoIcons()
{
    // The model drops finished torpedoes; their icons go with them. Only
    // the addresses are compared: a dropped torpedo is not read.
    std::vector<const CTorpedo*> live;
    // Addresses of the torpedoes every side's ships still hold.
    for (const CUnit* side : m_units) {
        if (side == nullptr) continue;
        for (const auto& entry : side->GetShips())
            for (const auto& torpedo : entry.second->GetAllTorpedoes()) live.push_back(torpedo.second.get());
    }
    bool dropped = false;
    // The loop walks a copy, so the list may change while icons are dropped. DropTorpedoIcon is
    // called before the || and so runs for every icon.
    const QList<CTorpedoIcon*> icons = m_torpedoIcons;
    for (CTorpedoIcon* icon : icons) {
        if (std::find(live.begin(), live.end(), icon->GetTorpedo()) == live.end())
            dropped = DropTorpedoIcon(icon) || dropped;
    }
    return dropped;
}

void CGameMapScene::AdvanceTorpedoes()
{
    PruneTorpedoIcons();
    // Only the current side's torpedoes move in its follow-up.
    CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    if (current == nullptr) return;
    std::vector<CTorpedoIcon*> moving;
    for (CTorpedoIcon* icon : m_torpedoIcons) {
        const CTorpedo* torpedo = icon->GetTorpedo();
        if (torpedo != nullptr && torpedo->GetShip() != nullptr &&
            torpedo->GetShip()->GetUnitId() == current->GetId())
            moving.push_back(icon);
    }
    // The counters are set before any move starts. An icon with no panel to go to counts as
    // finished straight away, so the total is still reached: with 3 moving and one without a
    // panel, that one counts 1, and the two finished animations bring the count to 3, after which
    // the icons are placed.
    m_torpedoMoves = static_cast<int>(moving.size());
    m_torpedoMovesFinished = 0;
    for (CTorpedoIcon* icon : moving) {
        // From where the icon is shown to where the torpedo is now.
        CPanelIcon* to = GetPanelIcon(icon->GetPanel());
        auto* move =
            to != nullptr ? Track(new CMoveAnimation(icon, icon->GetPanelIcon(), to, this)) : nullptr;
        if (move == nullptr) {
            CountTorpedoAnimationFinished();
            continue;
        }
        connect(move, &CAnimation::Finished, this, &CGameMapScene::CountTorpedoAnimationFinished);
        move->StartOnce();
    }
}

void CGameMapScene::CountTorpedoAnimationFinished()
{
    // Icons are placed once, when the last move finishes, and the counters go back to zero for the
    // next follow-up.
    if (++m_torpedoMovesFinished < m_torpedoMoves) return;
    m_torpedoMovesFinished = 0;
    m_torpedoMoves = 0;
    PlaceTorpedoIcons();
}

void CGameMapScene::UpdateMineIcons()
{
    int explosions = 0;
    const QList<CMineIcon*> icons = m_mineIcons;
    for (CMineIcon* icon : icons) {
        const MineProfile* mine = icon->GetMine();
        if (mine == nullptr || !mine->IsExploded) continue;
        // The panel icon is captured before the mine icon is deleted. Each explosion is delayed
        // MineStagger more than the one before: 0, 300, then 600 before scaling.
        QPointer<CPanelIcon> panelIcon =
            m_map != nullptr ? GetPanelIcon(m_map->GetPanel(mine->Pos.x, mine->Pos.y)) : nullptr;
        m_mineIcons.removeOne(icon);
        removeItem(icon);
        delete icon;
        // One after another.
        const int delay = ScreenTiming::Scaled(MineStagger * explosions++);
        QTimer::singleShot(delay, this, [this, panelIcon] {
            if (panelIcon == nullptr) return;
            AnimateAttack(panelIcon, VisibleShipIconOn(panelIcon->GetPanel()), 0);
        });
    }
    // The remaining mine icons are spread again.
    PlaceMineIcons();
}

void CGameMapScene::ShowShipResult(const ShipProfile& profile)
{
    CShip* ship = GetShip(GetUnit(profile.UnitId), profile.ShipId);
    // A profile naming an unknown side or ship shows nothing.
    if (ship == nullptr) return;
    CShipIcon* icon = GetShipIcon(ship);
    const bool isSunk = IsSunkNow(profile);

    // A pending status from 1 to 4 on a ship that is not sunk only changes the icon's surfacing
    // state, with no effect shown.
    if (icon != nullptr && !isSunk && profile.PendingStatus >= 1 && profile.PendingStatus <= 4) {
        icon->SetSurfacingState(static_cast<int>(profile.PendingStatus));
        return;
    }

    // With no event, or cleared mines, on a ship that has torpedoes and is not pending sinking,
    // the line is taken as a torpedo hit. Only the first finished torpedo at the profile's
    // position explodes, and the method returns whether or not one was found.
    if (!ship->GetAllTorpedoes().empty() && profile.PendingStatus != Sinking &&
        (profile.LastEvent == 0 || profile.LastEvent == EventClearedMines)) {
        PruneTorpedoIcons();
        for (CTorpedoIcon* torpedoIcon : m_torpedoIcons) {
            const CTorpedo* torpedo = torpedoIcon->GetTorpedo();
            if (torpedo == nullptr || !torpedo->IsFinished() || torpedo->GetCurrentPanel() == nullptr ||
                torpedo->GetCurrentPanel()->GetPos() != profile.Pos)
                continue;
            CPanel* panel = torpedo->GetCurrentPanel();
            AnimateAttack(GetPanelIcon(panel), VisibleShipIconOn(panel), 0);
            RemoveTorpedoIcon(torpedoIcon);
            break;
        }
        // A torpedo this machine never saw has no icon to show.
        return;
    }

    CPanelIcon* panelIcon =
        m_map != nullptr ? GetPanelIcon(m_map->GetPanel(profile.Pos.x, profile.Pos.y)) : nullptr;
    // A surprise plays once. The flag stays set only after a surprise that ended on a reef, which
    // blocks the next surprise; any other line clears it. For example, a surprise with
    // EventReefStop sets it, and the next surprise line is not shown as one and clears it.
    const bool isSurprise = IsSurprise(profile) && !m_isSurpriseShown;
    m_isSurpriseShown = isSurprise && profile.LastEvent == EventReefStop;

    // A damage animation needs the ship's icon; the fuel note comes first, and only for a
    // surprise.
    if (profile.LastEvent == EventDamaged || isSurprise) {
        if (icon != nullptr) {
            if (isSurprise) ShowFuelNote(icon, profile);
            AnimateDamage(panelIcon, icon, 0);
        }
    } else if (profile.LastEvent == EventNearMiss ||
               (profile.LastEvent == EventReefStop && icon != nullptr)) {
        AnimateSurprise(panelIcon, icon, 0);
    }

    // Sinking can follow damage shown for the same line; AnimateSinking makes an icon itself when
    // the ship has none.
    if (isSunk) {
        if (icon != nullptr) ShowFuelNote(icon, profile);
        AnimateSinking(ship, 0);
    }
}

void CGameMapScene::ShowFailure(MessageCode code)
{
    CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    // A lost connection stops the clock and the pending next turn, and the text also goes out as a
    // message prefixed by a newline.
    if (code == NetCode::Disconnected) {
        StopTurnClock();
        // No turn follows a broken battle.
        if (m_nextTurnTimer != nullptr) m_nextTurnTimer->stop();
        const QString text =
            CGUICore::GetErrorMessage(code) + QStringLiteral("\n") + tr("This battle will end.");
        m_notificationBar->Show(text, FailureTime);
        emit MessageSent(QStringLiteral("\n") + text);
        return;
    }
    if (current == nullptr) return;
    // Only the local player sees the refusal notice; the clock restarts for every side.
    if (current == m_player) m_notificationBar->Show(CGUICore::GetErrorMessage(code), FailureTime);
    m_timerBar->Restart();
    // Only a computer side played on this machine thinks again here; a
    // client's computer does on the client.
    if (current->GetUnitType() == UnitAuto &&
        (current == m_player || (IsHostPlayer() && current->GetProfile().OriginFlag == HostServer))) {
        // A computer side refused again and again passes, so the battle goes on.
        if (++m_computerFailures >= ComputerFailureLimit) {
            m_computerFailures = 0;
            m_computer.Stop();
            CommandInput pass;
            pass.Command = CommandPass;
            current->SetCommandInput(pass);
            emit Notified(BattleCode::CommandSent);
            return;
        }
        StartComputerTurn();
    } else if (current == m_player) {
        BeginCommandInput();
    }
}

// --- seams ---------------------------------------------------------------------

// The steps of command input and fleet placement that a turn takes.
void CGameMapScene::BeginCommandInput()
{
    // Input is cleared before it is enabled, so nothing from an earlier command remains selected.
    m_input->Clear();
    m_input->SetEnabled(true);
}

// These wrappers are the only places turn handling reaches command input and fleet placement.
void CGameMapScene::StopOperationForTurn()
{
    StopOperation();
}

void CGameMapScene::ConfirmBattleStartForTurn()
{
    ConfirmBattleStart();
}

void CGameMapScene::ConfirmTurnEndForTurn()
{
    ConfirmTurnEnd();
}

// --- notes ---------------------------------------------------------------------

void CGameMapScene::ShowNote(const QString& text, CIcon* pIcon)
{
    // Notes are tracked like other effects, so StopAnimations ends them too.
    if (pIcon == nullptr) return;
    Track(new CNoteAnimation(text, pIcon, this))->StartOnce();
}

void CGameMapScene::ShowFuelNote(CShipIcon* pIcon, const ShipProfile& profile)
{
    // A zero change shows no note. The plus sign is added by hand while the minus comes from the
    // number: 5 shows as "+5FP" and -3 as "-3FP".
    if (profile.FpChange == 0) return;
    const QString sign = profile.FpChange > 0 ? QStringLiteral("+") : QString();
    ShowNote(sign + QString::number(profile.FpChange) + QStringLiteral("FP"), pIcon);
}

void CGameMapScene::ShowAllFuelNotes()
{
    for (CShipIcon* icon : m_shipIcons) {
        const CShip* ship = icon->GetShip();
        // Sinking or sunk ships get no fuel note.
        if (ship == nullptr || ship->IsSinking() || ship->GetProfile().LastEvent == EventSunk) continue;
        ShowFuelNote(icon, ship->GetProfile());
    }
}

} // namespace Marevane
