// Command input on the battle map: the dialogue of menu, target and
// confirmation, the highlighted panels with their fuel costs, the keyboard
// and mouse bindings, and the end-of-turn prompt.
#include "screens/battle/map/GameMapScene.h"

#include "app/GameView.h"
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "gui/SelectionList.h"
#include "gui/SoundFeedback.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CommandOffer.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Timer.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/texts/NameTables.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/CommandMenu.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Marevane {

namespace {

// True only for a non-null unit whose profile's origin flag is HostServer.
bool IsPlayedOnHost(const CUnit* pUnit)
{
    return pUnit != nullptr && pUnit->GetProfile().OriginFlag == HostServer;
}

// True only for a non-null unit whose profile's origin flag is HostClient; such a side counts as
// played by a human.
bool IsPlayedFromClient(const CUnit* pUnit)
{
    return pUnit != nullptr && pUnit->GetProfile().OriginFlag == HostClient;
}

bool IsGone(const CShip* pShip)
{
    // A ship is treated as gone when it is null, sinking, or at zero or fewer hit points; help and
    // cancelling skip such ships.
    return pShip == nullptr || pShip->IsSinking() || pShip->GetProfile().Hp <= 0;
}

bool IsShown(const QGraphicsItem* pItem)
{
    return pItem != nullptr && pItem->isVisible();
}

bool IsReturn(int key)
{
    // The main Return key and the keypad Enter key both count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// --- set-up ------------------------------------------------------------------

int CGameMapScene::TurnEndPromptTime(bool isDeathMatch)
{
    // A death match gets half the usual prompt time, rounded down by the integer division.
    return isDeathMatch ? ScreenTiming::TurnEndPrompt / 2 : ScreenTiming::TurnEndPrompt;
}

// Puts the whole dialogue back to its starting point for a new battle: no prompt, no command,
// input disabled, menu and questions hidden, no highlighted or pointed panel.
void CGameMapScene::ResetInputForBattle(bool isDeathMatch)
{
    m_turnEndPromptTime = TurnEndPromptTime(isDeathMatch);
    // The prompt goes first, so that no scheduled step of an earlier turn runs into the fresh
    // state.
    CancelTurnEndPrompt();
    m_input->Clear();
    m_input->SetEnabled(false);
    m_commandMenu->ResetHoverKey();
    m_commandMenu->hide();
    // Both questions are cast to their common base so one loop hides them; either may not exist
    // yet, and a null one is skipped.
    for (CSelectionListItem* item : {static_cast<CSelectionListItem*>(m_inputConfirmation.data()),
                                     static_cast<CSelectionListItem*>(m_actionConfirmation.data())})
        if (item != nullptr) item->Hide();
    ClearSelectableAndSelected();
    // The cast picks the CPanelIcon* overload, since a bare nullptr would fit both SetPointedPanel
    // overloads.
    SetPointedPanel(static_cast<CPanelIcon*>(nullptr));
}

// Must run before any other input method here, because they use m_input, m_commandMenu and
// m_turnEndExecution without checking for null.
void CGameMapScene::CreateInputObjects()
{
    m_input = new CCommandInputManager(this);
    // A window of its own, deleted with the scene.
    m_commandMenu = new CCommandMenu;
    m_turnEndExecution = new CScheduledExecution(0, this);
    connect(m_commandMenu, &CCommandMenu::CommandHovered, this, &CGameMapScene::CommandMenuHovered);
    connect(m_commandMenu, &CCommandMenu::MenuSelected, this, &CGameMapScene::ShowCommandable);
    // aboutToHide fires on every close, also after a choice; only a menu still in StateMenuOpen
    // steps back a state.
    connect(m_commandMenu, &QMenu::aboutToHide, this, [this] {
        emit CommandMenuClosed();
        ClearSelectedPanels();
        // Closed without a choice: back to waiting for a panel.
        if (m_input->GetState() == CCommandInputManager::StateMenuOpen) m_input->BackState();
    });
}

// m_input and m_turnEndExecution are children of the scene and go with it; only the parentless
// menu is deleted here.
void CGameMapScene::DestroyInputObjects()
{
    CancelTurnEndPrompt();
    // Disconnecting first keeps the menu's signals, aboutToHide among them, from reaching the
    // scene while the menu is deleted.
    m_commandMenu->disconnect(this);
    delete m_commandMenu;
    m_commandMenu = nullptr;
}

void CGameMapScene::BuildInputItems()
{
    // The old items went with the scene's items; the panels they named too.
    m_selectablePanels.clear();
    m_selectedPanels.clear();
    m_pointedPanel = nullptr;
    // Ships and panels of the input may be gone with the icons.
    CancelTurnEndPrompt();
    m_input->Clear();
    m_input->SetEnabled(false);
    m_commandMenu->hide();
    m_commandMenu->ResetHoverKey();
    // Time-ups of the new timer bar are passed on through RelayTimeLost.
    if (m_timerBar != nullptr) connect(m_timerBar, &CTimerBar::TimeLost, this, &CGameMapScene::RelayTimeLost);
}

void CGameMapScene::ConnectPanelIconInput(CPanelIcon* pPanelIcon)
{
    // qOverload picks the CPanelIcon* forms: hovering points the panel, a click opens the menu,
    // and a click on a selectable panel confirms it as the target.
    connect(pPanelIcon, &CPanelIcon::Hovered, this, qOverload<CPanelIcon*>(&CGameMapScene::SetPointedPanel));
    connect(pPanelIcon, &CPanelIcon::Clicked, this, qOverload<CPanelIcon*>(&CGameMapScene::OpenCommandMenu));
    connect(pPanelIcon, &CPanelIcon::ClickedSelectable, this, &CGameMapScene::ConfirmInput);
}

// --- look-ups ------------------------------------------------------------------

CUnit* CGameMapScene::CurrentUnit() const
{
    // Without a turn manager there is no current unit, and callers get null.
    return m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
}

bool CGameMapScene::IsOnlyWatching() const
{
    // Audience members, and everyone in a game with no human side, may only watch; they get no
    // command menu and no ship keys.
    return IsAudience() || !IsAnySidePlayedByAHuman();
}

bool CGameMapScene::IsAnySidePlayedByAHuman() const
{
    return std::any_of(m_units.begin(), m_units.end(), [](const CUnit* unit) {
        // A side is human when it is played by hand here or played from a client machine.
        return unit != nullptr && (unit->GetUnitType() == UnitManual || IsPlayedFromClient(unit));
    });
}

bool CGameMapScene::IsPopupVisible() const
{
    return IsShown(m_selectionList) || IsShown(m_inputConfirmation) || IsShown(m_actionConfirmation);
}

// Compares top-level items, so a press on any child of a popup counts as over that popup.
bool CGameMapScene::IsOverPopup(const QPointF& scenePos) const
{
    for (const QGraphicsItem* item : items(scenePos)) {
        const QGraphicsItem* top = item->topLevelItem();
        if (top == m_selectionList.data() || top == m_inputConfirmation.data() ||
            top == m_actionConfirmation.data())
            return true;
    }
    return false;
}

QPointF CGameMapScene::BesidePanel(const CPanelIcon* pPanelIcon) const
{
    // Without a panel the point falls back to m_origin.
    if (pPanelIcon == nullptr) return m_origin;
    const QRectF rect = pPanelIcon->sceneBoundingRect();
    // Right of the panel by a quarter of its width, one pixel below its top; e.g. a panel at x 100
    // with width 32 gives x 100 + 32 + 8 = 140.
    return QPointF(rect.x() + rect.width() + rect.width() / 4, rect.y() + 1);
}

void CGameMapScene::Notice(const QString& text, int millisec)
{
    m_notificationBar->Show(text, millisec);
}

// --- the command menu ------------------------------------------------------------

void CGameMapScene::OpenCommandMenu(const ShipProfile* pProfile)
{
    if (pProfile == nullptr || m_map == nullptr) return;
    // Opens the menu on the panel at the ship's position.
    OpenCommandMenu(GetPanelIcon(m_map->GetPanel(pProfile->Pos)));
}

// The checks go in order: a click that places a ship, no turn manager, a watcher, disabled input,
// a command already waiting for its target.
void CGameMapScene::OpenCommandMenu(CPanelIcon* pPanelIcon)
{
    if (PlaceByClick(pPanelIcon)) return;
    if (m_turnManager == nullptr) return;
    if (IsOnlyWatching()) {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "You are not a player on this game."),
               ScreenTiming::Notice);
        return;
    }
    const CCommandInputManager::State state = m_input->GetState();
    if (state == CCommandInputManager::StateDisabled) {
        Notice(
            QCoreApplication::translate("Marevane::CGameMapScene", "You cannot input a command currently."),
            ScreenTiming::Notice);
        return;
    }
    // Relies on the states being ordered: at or past StateCommandChosen a command already waits
    // for its target, so a click that reaches here is on a panel that is not offered.
    if (state >= CCommandInputManager::StateCommandChosen) {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "This panel is out of range."),
               ScreenTiming::Notice);
        return;
    }
    // From StateWaitingPanel or StateMenuOpen the menu is opened afresh; the state is set before
    // it is built.
    m_input->SetState(CCommandInputManager::StateWaitingPanel);
    CPanel* panel = pPanelIcon != nullptr ? pPanelIcon->GetPanel() : nullptr;
    // Only a ship of m_player on the panel gives the ship menu; otherwise the panel's own menu
    // opens.
    CShip* ship = m_player->FindShipOnPanel(panel);
    QPoint pos;
    // The menu is a window of its own, so its position is in screen coordinates: right of the
    // panel by its width plus 4 pixels; without a view it stays at (0, 0).
    if (CGameView* view = GetView()) {
        const QPointF corner = pPanelIcon != nullptr ? pPanelIcon->scenePos() : sceneRect().center();
        const int width = pPanelIcon != nullptr ? static_cast<int>(pPanelIcon->boundingRect().width()) : 0;
        pos = view->viewport()->mapToGlobal(view->mapFromScene(corner)) + QPoint(width + 4, 0);
    }
    // Build must come before Open, so the menu shows the player's current commands.
    m_commandMenu->Build(m_player);
    if (ship != nullptr) {
        // The ship's panel is lit as selected while its menu is open.
        AddSelectedPanel(pPanelIcon);
        m_input->Set(ship);
        m_input->SetState(CCommandInputManager::StateMenuOpen);
        // Emitted only for a ship's menu, before it opens.
        emit CommandMenuOpened(m_player, ship);
        m_commandMenu->Open(pos, ship);
    } else {
        m_input->SetState(CCommandInputManager::StateMenuOpen);
        m_commandMenu->Open(pos, panel);
    }
}

// --- choosing a command ------------------------------------------------------------

void CGameMapScene::ShowCommandable(CommandCode code, CShip* pShip)
{
    // Any exception from choosing ends just this step: its text is shown, the command is dropped
    // and the dialogue waits for a panel again.
    try {
        ShowCommandableOrThrow(code, pShip);
    } catch (const std::exception& error) {
        // A choice that cannot be followed ends this step, not the program.
        Notice(QString::fromUtf8(error.what()), ScreenTiming::FailureNotice);
        m_input->Clear();
        m_input->SetState(CCommandInputManager::StateWaitingPanel);
        ClearSelectablePanels();
        ClearSelectedPanels();
    }
}

void CGameMapScene::ShowCommandableOrThrow(CommandCode code, CShip* pShip)
{
    ClearSelectablePanels();
    CUnit* side = nullptr;
    if (pShip != nullptr) {
        // The side is the unit whose id matches the ship's; with no ship, or no match, it is
        // m_player.
        for (CUnit* unit : m_units) {
            if (unit != nullptr && unit->GetId() == pShip->GetUnitId()) {
                side = unit;
                break;
            }
        }
    }
    if (side == nullptr) side = m_player;
    if (side == nullptr) throw std::invalid_argument("Player ID Error.");
    // A side that can still act cannot pass: its Pass becomes CommandNone and falls to the checks
    // below.
    if (side->CanAct() && code == CommandPass) code = CommandNone;

    // Resign and Pass need no target: they go straight to the confirmation at the menu's panel,
    // which may be null; ConfirmInput accepts a null panel for side commands.
    if (code == CommandResign || code == CommandPass) {
        m_input->Set(code);
        m_input->SetState(CCommandInputManager::StateCommandChosen);
        ConfirmInput(GetPanelIcon(m_commandMenu->GetPanel()));
        return;
    }
    // Other commands without a target only close the menu and wait for a panel.
    if (!IsTargetedCommand(code)) {
        m_commandMenu->hide();
        m_input->SetState(CCommandInputManager::StateWaitingPanel);
        return;
    }
    if (code == CommandChangeFlagship && !side->HasFlagship()) {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "You have no flagship."),
               ScreenTiming::Notice);
        return;
    }
    // Checked after the flagship test, so a side with no flagship gets the notice instead of an
    // error.
    if (pShip == nullptr || pShip->GetCurrentPanel() == nullptr)
        throw std::runtime_error("CCommandInputManager::Set(): Ship data is not set yet.");

    // The panels are lit before the command is stored; an empty result is handled just below.
    MarkOfferedPanels(code, pShip, side);
    m_input->Set(code);
    m_input->Set(pShip);
    m_input->SetState(CCommandInputManager::StateCommandChosen);

    if (m_selectablePanels.isEmpty()) {
        // Cancelling empties the bar, so the notice follows it; and it must
        // not choose the same empty command again.
        m_isCancellingEmptyChoice = true;
        CancelInput();
        m_isCancellingEmptyChoice = false;
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "There is no selectable panel."),
               ScreenTiming::Notice);
    } else {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "Please select a target panel."),
               ScreenTiming::Notice);
        // The view takes the focus so arrow keys and Return move over the offered panels.
        FocusView();
    }
}

void CGameMapScene::MarkOfferedPanels(CommandCode code, CShip* pShip, CUnit* pSide)
{
    // Each offered target lights its panel with its fuel cost.
    for (const OfferedTarget& target : ListOfferedTargets(*pSide, *pShip, code))
        AddSelectablePanel(GetPanelIcon(target.Panel), target.Cost);
}

// --- highlighting ------------------------------------------------------------------

void CGameMapScene::AddSelectablePanel(CPanelIcon* pPanelIcon, uint fuelCost)
{
    // A panel without an icon is skipped.
    if (pPanelIcon == nullptr) return;
    pPanelIcon->SetSelectable(true);
    pPanelIcon->update();
    // insert replaces any earlier cost, so a panel offered twice keeps the later one.
    m_selectablePanels.insert(pPanelIcon, fuelCost);
}

void CGameMapScene::ClearSelectablePanels()
{
    // A chosen target is both selectable and selected, so both marks are cleared here.
    for (auto it = m_selectablePanels.cbegin(); it != m_selectablePanels.cend(); ++it) {
        it.key()->SetSelectable(false);
        it.key()->SetSelected(false);
        it.key()->update();
    }
    m_selectablePanels.clear();
    // The pointed panel is repainted as well.
    if (CPanelIcon* pointed = GetPanelIcon(m_pointedPanel)) pointed->update();
}

void CGameMapScene::AddSelectedPanel(CPanelIcon* pPanelIcon)
{
    // A resignation lights no panel.
    if (pPanelIcon == nullptr || m_input->GetCommandCode() == CommandResign) return;
    pPanelIcon->SetSelected(true);
    pPanelIcon->update();
    // The list holds each panel once, however often it is added.
    if (!m_selectedPanels.contains(pPanelIcon)) m_selectedPanels.append(pPanelIcon);
}

void CGameMapScene::ClearSelectedPanels()
{
    for (CPanelIcon* icon : qAsConst(m_selectedPanels)) {
        icon->SetSelected(false);
        icon->update();
    }
    m_selectedPanels.clear();
}

void CGameMapScene::SetPointedPanel(CPanelIcon* pPanelIcon)
{
    // m_pointedPanel holds the panel, not its icon; the icon is looked up again for each use.
    if (CPanelIcon* previous = GetPanelIcon(m_pointedPanel)) previous->SetPointed(false);
    m_pointedPanel = pPanelIcon != nullptr ? pPanelIcon->GetPanel() : nullptr;
    if (pPanelIcon != nullptr) pPanelIcon->SetPointed(true);
    // Help and the tooltip follow every change, including a change to no panel.
    ShowHelp(pPanelIcon);
}

void CGameMapScene::SetPointedPanel(CPanel* pPanel)
{
    SetPointedPanel(GetPanelIcon(pPanel));
}

void CGameMapScene::ShowHelp(CPanelIcon* pPanelIcon)
{
    ShowTooltip(pPanelIcon);
    const CShipIcon* shipIcon = nullptr;
    if (pPanelIcon != nullptr) {
        // The first ship icon whose ship is not gone and stands on this panel is reported with it.
        for (const CShipIcon* icon : m_shipIcons) {
            const CShip* ship = icon->GetShip();
            if (ship != nullptr && !IsGone(ship) && ship->GetCurrentPanel() == pPanelIcon->GetPanel()) {
                shipIcon = icon;
                break;
            }
        }
    }
    // Both forms of the signal are sent on each hover, with and without the ship icon.
    emit PanelHovered(pPanelIcon, shipIcon);
    emit PanelHovered(pPanelIcon);
}

QString CGameMapScene::CostText(uint cost)
{
    // Only an untranslated label gets the unit added; e.g. cost 12 gives "Cost 12FP".
    const QString label = QCoreApplication::translate("Marevane::CGameMapScene", "Cost ");
    // A translation carries its own unit.
    return label + QString::number(cost) +
           (label == QLatin1String("Cost ") ? QStringLiteral("FP") : QString());
}

void CGameMapScene::ShowTooltip(CPanelIcon* pPanelIcon)
{
    // During placement the tooltip names the ship type being placed; that comes before any fuel
    // cost.
    if (pPanelIcon != nullptr && m_positionablePanels.contains(pPanelIcon)) {
        m_tooltip->Show(pPanelIcon,
                        QCoreApplication::translate("Marevane::CGameMapScene", "Now Selected: ") +
                            CGUIShipNames::GetInstance().Get(static_cast<ShipType>(m_placingType)));
    } else if (pPanelIcon != nullptr && m_selectablePanels.contains(pPanelIcon)) {
        m_tooltip->Show(pPanelIcon, CostText(m_selectablePanels.value(pPanelIcon)));
    } else {
        // The tooltip stays up only while both the input question and the selection list are
        // shown.
        if (!(IsShown(m_inputConfirmation) && IsShown(m_selectionList))) m_tooltip->Hide();
        return;
    }
    // Placed after Show, so its rectangle is the one being shown.
    PlaceTooltip(pPanelIcon);
}

// Tries each candidate top in turn and moves the tooltip to the first that overlaps none of the
// column letters, the panel and the question and lies inside the seen area; if none fits, it stays
// where Show put it.
void CGameMapScene::PlaceTooltip(const CPanelIcon* pPanelIcon)
{
    constexpr qreal Gap = 4;
    const QRectF shown = m_tooltip->sceneBoundingRect(); // above and right of the panel
    const QRectF panel = pPanelIcon->sceneBoundingRect();
    const QRectF letters = m_layer->ColumnLabelArea();
    const QRectF question =
        IsShown(m_inputConfirmation) ? m_inputConfirmation->sceneBoundingRect() : QRectF();
    // Grown by one pixel on each side, so a tooltip that just touches the view's edge still counts
    // as inside it.
    const QRectF seen = SeenArea().adjusted(-1, -1, 1, 1);
    // Over the first row it would hide the letters; under it, the question's
    // "No"; a question lifted into the view may stand where it would be.
    const qreal tops[] = {shown.top(), panel.bottom() + Gap, question.top() - Gap - shown.height(),
                          question.bottom() + Gap};
    for (const qreal top : tops) {
        // The tooltip's rectangle as it would stand at this top.
        const QRectF label = shown.translated(0, top - shown.top());
        if (label.intersects(letters) || label.intersects(panel) || label.intersects(question) ||
            !seen.contains(label))
            continue;
        // Only the height changes; the left edge stays where Show put it.
        m_tooltip->moveBy(0, top - shown.top());
        return;
    }
}

void CGameMapScene::ShowFuelChange(CShipIcon* pShipIcon, const ShipProfile* pProfile)
{
    // Nothing is shown unless both the icon and the profile are given.
    if (pShipIcon != nullptr && pProfile != nullptr) ShowFuelNote(pShipIcon, *pProfile);
}

void CGameMapScene::ShowAllFuelChange()
{
    ShowAllFuelNotes();
}

// --- target, confirmation and completion ---------------------------------------------

void CGameMapScene::ConfirmInput(CPanelIcon* pPanelIcon)
{
    // A click that places a ship ends here; otherwise only a command waiting for its target
    // accepts a panel.
    if (PlaceByClick(pPanelIcon)) return;
    if (m_input->GetState() != CCommandInputManager::StateCommandChosen) return;
    const CommandCode code = m_input->GetCommandCode();
    const bool isSideCommand = CCommandInputManager::IsSideCommand(code);
    try {
        // A side command given no panel keeps its stored target; any other command takes the
        // panel, null included. A Set that throws shows its text and leaves the state at
        // StateCommandChosen.
        if (pPanelIcon != nullptr || !isSideCommand)
            m_input->Set(pPanelIcon != nullptr ? pPanelIcon->GetPanel() : nullptr);
    } catch (const std::exception& error) {
        Notice(QString::fromUtf8(error.what()), ScreenTiming::FailureNotice);
        return;
    }
    AddSelectedPanel(pPanelIcon);
    // Past this point Cancel steps back to choosing the target, or, for side commands, to the
    // menu.
    m_input->SetState(CCommandInputManager::StateTargetChosen);
    const QPointF pos = BesidePanel(pPanelIcon);
    if (code == CommandResign) {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "Do you resign?"), 0);
    } else if (code == CommandPass) {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene",
                                           "Do you pass your turn? If \"Yes\", this turn ends."),
               0);
    } else {
        Notice(QCoreApplication::translate("Marevane::CGameMapScene", "Is this panel the target?"), 0);
    }
    FocusView();
    CConfirmationItem* confirmation = GetInputConfirmation();
    // Yes completes the input; No cancels it one step.
    confirmation->Show(
        pos, [this] { CompleteInput(); }, [this] { CancelInput(); });
    // Beside the last row of a tall map the answers would fall off the view.
    confirmation->setPos(KeptInSight(pos, confirmation->boundingRect().size()));
    // The cost label makes room for the question.
    if (!isSideCommand) ShowTooltip(pPanelIcon);
    // Return confirms the other commands; a resignation is chosen, not
    // pressed through.
    if (code == CommandResign) confirmation->FocusCancel();
}

// Steps the dialogue back once and reopens what came before: the menu after a chosen command, or
// nothing after an open menu.
void CGameMapScene::CancelInput()
{
    // The cancel sound plays on every call, even when nothing is pending.
    PlaySoundEffect(Sound::SeDefaultCanceled, true);
    m_notificationBar->Hide();
    m_tooltip->Hide();
    ClearSelectedPanels();
    // Hidden, not cancelled: its cancel step is this one.
    if (IsShown(m_inputConfirmation)) GetInputConfirmation()->Hide();
    // An open placement is cancelled instead of the command dialogue.
    if (IsPlacementPending()) {
        ChangeToPositionable(nullptr);
        return;
    }
    // The state before stepping back decides what is reopened.
    CCommandInputManager::State previous = m_input->GetState();
    m_input->BackState();
    const CommandCode code = m_input->GetCommandCode();
    if (previous == CCommandInputManager::StateTargetChosen && CCommandInputManager::IsSideCommand(code)) {
        // Resign and Pass have no target to choose again: back to the menu.
        m_input->BackState();
        previous = CCommandInputManager::StateCommandChosen;
    }
    if (previous == CCommandInputManager::StateMenuOpen) {
        // BackState has already left StateMenuOpen, so the menu's aboutToHide handler does not
        // step back a second time.
        m_commandMenu->hide();
    } else if (previous == CCommandInputManager::StateCommandChosen) {
        ClearSelectablePanels();
        CShip* ship = m_commandMenu->GetShip();
        CPanel* panel = m_commandMenu->GetPanel();
        // The ship's menu reopens only while the ship is still afloat; otherwise the menu's panel
        // is used.
        if (ship != nullptr && !IsGone(ship)) {
            SetPointedPanel(ship->GetCurrentPanel());
            OpenCommandMenu(GetPanelIcon(ship->GetCurrentPanel()));
        } else if (panel != nullptr) {
            OpenCommandMenu(GetPanelIcon(panel));
        } else if (CCommandInputManager::IsSideCommand(code)) {
            m_input->SetState(CCommandInputManager::StateWaitingPanel);
            m_input->Clear();
            Notice(code == CommandResign
                       ? QCoreApplication::translate("Marevane::CGameMapScene", "Resigning is canceled.")
                       : QCoreApplication::translate("Marevane::CGameMapScene", "Passing is canceled."),
                   ScreenTiming::Notice);
        } else if (m_isCancellingEmptyChoice) {
            m_input->SetState(CCommandInputManager::StateWaitingPanel);
            m_input->Clear();
        } else {
            // With m_isCancellingEmptyChoice unset, the same command is offered again, with its
            // targets lit anew.
            ShowCommandable(code, m_input->GetShip());
        }
    }
}

// Gives the built command to m_player, then disables input; only a command in time stops the clock
// and reports CommandSent.
void CGameMapScene::CompleteInput()
{
    m_notificationBar->Hide();
    m_tooltip->Hide();
    ClearSelectableAndSelected();
    // Without a player the highlights are cleared, but the input and its state are left as they
    // are.
    if (m_player == nullptr) return;
    m_player->SetCommandInput(m_input->GetCommand());
    m_input->Clear();
    m_input->SetState(CCommandInputManager::StateDisabled);
    CTimer* timer = m_timerBar != nullptr ? m_timerBar->GetTimer() : nullptr;
    // The command is stored even when time is up; only the report and the stopping of the clock
    // are skipped.
    if (timer != nullptr && timer->HasLimit() && timer->GetTimeLimit() <= 0) {
        // Too late: the time-up ends the turn.
        PlaySoundEffect(Sound::SeDefaultCanceled, true);
        return;
    }
    if (timer != nullptr && timer->IsStarted()) timer->Stop();
    if (m_timerBar != nullptr) m_timerBar->Stop();
    PlaySoundEffect(Sound::SeDefaultSelected, true);
    emit Notified(BattleCode::CommandSent);
}

void CGameMapScene::ClearSelectableAndSelected()
{
    ClearSelectablePanels();
    ClearSelectedPanels();
}

// Only when this machine's player has the turn is its dialogue torn down; the turn clock stops in
// every case.
void CGameMapScene::StopOperation()
{
    CUnit* current = CurrentUnit();
    if (current != nullptr && current == m_player) {
        m_input->Clear();
        m_input->SetState(CCommandInputManager::StateDisabled);
        if (m_commandMenu->isVisible()) m_commandMenu->hide();
        // The notice goes only with the question, since it was showing that question's text.
        if (IsShown(m_inputConfirmation)) {
            GetInputConfirmation()->Hide();
            m_notificationBar->Hide();
        }
        ClearSelectableAndSelected();
    }
    StopTurnClock();
}

// --- end of the turn ------------------------------------------------------------------

void CGameMapScene::CancelTurnEndPrompt()
{
    // Without its actions first: clearing a running schedule runs its stop step.
    m_turnEndExecution->SetStopAction(nullptr);
    // With both actions removed, Clear ends the schedule without ending the turn.
    m_turnEndExecution->SetCountAction(nullptr);
    m_turnEndExecution->Clear();
}

// Asks the current side to end its turn, or, when no prompt is due, ends it after a notice's time;
// either way the schedule's stop step reports EndOfTurnCheck.
void CGameMapScene::ConfirmTurnEnd()
{
    CUnit* current = CurrentUnit();
    bool anyManual = false;
    for (const CUnit* unit : m_units)
        if (unit != nullptr && unit->GetUnitType() == UnitManual) anyManual = true;
    int promptTime = m_turnEndPromptTime;
    // With no side played by hand here, a side on the host gets twice the prompt time.
    if (!anyManual && IsPlayedOnHost(current)) promptTime *= 2;
    // The question's OK answer is labelled End Turn for this prompt.
    GetActionConfirmation()->SetOkSource("Marevane::CGameMapScene",
                                         QT_TRANSLATE_NOOP("Marevane::CGameMapScene", "End Turn"));
    CancelTurnEndPrompt();
    // A No from the last prompt does not carry over to this one.
    m_isTurnEndDeclined = false;

    // A computer side on the host beside a human side gets no prompt; its turn ends after a
    // notice's time.
    const bool isComputerBesideHuman =
        IsPlayedOnHost(current) && current->GetUnitType() == UnitAuto && anyManual;
    if (current != nullptr && current->IsActive() && !isComputerBesideHuman) {
        // The client's own machine asks its player; a client asks only its own.
        if (current != m_player && (IsPlayedFromClient(current) || IsPlayedFromClient(m_player))) return;
        // The position is worked out once and kept for the whole countdown.
        m_turnEndPromptPos = PromptPosition(GetActionConfirmation()->boundingRect().size(), 0);
        m_turnEndPromptLeft = promptTime;
        // The elapsed time on this clock drives the seconds shown in the prompt.
        m_turnEndClock.start();
        // Every refresh interval updates the prompt; after the scaled prompt time the stop step
        // ends the turn.
        m_turnEndExecution->SetCountInterval(ScreenTiming::Scaled(ScreenTiming::PromptRefresh));
        m_turnEndExecution->SetCountAction([this] { RefreshTurnEndPrompt(); });
        m_turnEndExecution->SetStopInterval(ScreenTiming::Scaled(promptTime));
        m_turnEndExecution->SetStopAction([this] { EndTurnPrompt(); });
        FocusView();
        // The first refresh runs at once, not after the first interval.
        RefreshTurnEndPrompt();
    } else {
        m_turnEndExecution->SetStopInterval(ScreenTiming::Scaled(ScreenTiming::Notice));
        m_turnEndExecution->SetStopAction([this] { EndTurnPrompt(); });
    }
    // The schedule runs in both cases.
    m_turnEndExecution->Run();
}

int CGameMapScene::TurnEndSecondsLeft() const
{
    // The clock runs at the screens' pace; the text counts play seconds.
    const double scale = ScreenTiming::Scale();
    // Elapsed screen time is divided by the scale to give play time; a scale of zero or less
    // counts as 1. E.g. scale 2 and 4000 ms elapsed give 2000 ms.
    const double elapsed = static_cast<double>(m_turnEndClock.elapsed()) / (scale > 0 ? scale : 1.0);
    const double left = static_cast<double>(m_turnEndPromptLeft) - elapsed;
    // Whole seconds, rounded up: 2500 ms left shows 3, and an overrun shows 0.
    return left > 0 ? static_cast<int>(std::ceil(left / 1000.0)) : 0;
}

void CGameMapScene::RefreshTurnEndPrompt()
{
    // The prompt's Enter key reaches the map even after a side pane took the focus.
    FocusView();
    // The text is built anew on each refresh, with the seconds that are left.
    Notice(QCoreApplication::translate(
               "Marevane::CGameMapScene",
               "Press \"End Turn\" or Enter key, then your turn ends.\n(it ends after ") +
               QString::number(TurnEndSecondsLeft()) +
               QCoreApplication::translate("Marevane::CGameMapScene", " automatically)"),
           0);
    // No leaves the countdown to end the turn; the question stays away.
    if (!IsShown(m_actionConfirmation) && !m_isTurnEndDeclined)
        GetActionConfirmation()->Show(
            m_turnEndPromptPos, [this] { m_turnEndExecution->Stop(); },
            [this] { m_isTurnEndDeclined = true; });
}

// Removing its own actions first keeps the schedule from calling the refresh or this step again.
void CGameMapScene::EndTurnPrompt()
{
    m_turnEndExecution->SetCountAction(nullptr);
    m_turnEndExecution->SetStopAction(nullptr);
    GetActionConfirmation()->Hide();
    m_notificationBar->Hide();
    PlaySoundEffect(Sound::SeTitleSelected, true);
    // The scene only reports the check here; ending the turn is left to the listeners.
    emit Notified(BattleCode::EndOfTurnCheck);
}

// --- keyboard and mouse ------------------------------------------------------------------

void CGameMapScene::keyPressEvent(QKeyEvent* event)
{
    // Keys go first to any shown question, then to cancel, Return, arrows and ship numbers, and at
    // last to the base scene.
    const int key = event->key();
    // A question takes the keys: Up and Down choose, Return and Enter
    // take the lit row (the first one at first), Escape answers No.
    for (CSelectionListItem* item :
         {static_cast<CSelectionListItem*>(m_actionConfirmation.data()),
          static_cast<CSelectionListItem*>(m_inputConfirmation.data()), m_selectionList.data()}) {
        if (IsShown(item)) {
            // Only the first shown popup gets the key, in the order action question, input
            // question, selection list.
            sendEvent(item, event);
            return;
        }
    }
    // Escape and Backspace both step the dialogue back.
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace) {
        CancelInput();
        return;
    }
    if (IsReturn(key)) {
        // Return acts like a click on the pointed panel; with no pointed panel it falls through.
        if (CPanelIcon* pointed = GetPanelIcon(m_pointedPanel)) {
            pointed->SendClick();
            return;
        }
    }
    const Direction direction = key == Qt::Key_Left    ? DirectionWest
                                : key == Qt::Key_Up    ? DirectionNorth
                                : key == Qt::Key_Right ? DirectionEast
                                : key == Qt::Key_Down  ? DirectionSouth
                                                       : DirectionNone;
    if (direction != DirectionNone && m_map != nullptr) {
        // With no pointed panel the first arrow points panel (1, 1); after that it moves to the
        // neighbour. Boundary panels and missing neighbours are never pointed, and the key then
        // goes on to the base scene.
        CPanel* target =
            m_pointedPanel == nullptr ? m_map->GetPanel(1, 1) : m_pointedPanel->GetNeighbor(direction);
        if (target != nullptr && target != m_pointedPanel && target->GetType() != PanelBoundary) {
            PlaySoundEffect(Sound::SeDefaultPointed, true);
            SetPointedPanel(target);
            return;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !IsOnlyWatching()) {
        // Digits jump to the player's own ships: 1 to 9 are ships 1 to 9 and 0 is ship 10; Ctrl
        // adds 10, so Ctrl+3 is ship 13.
        std::uint32_t number = key == Qt::Key_0 ? 10 : static_cast<std::uint32_t>(key - Qt::Key_0);
        if (event->modifiers() & Qt::ControlModifier) number += 10;
        // An unused number falls through to the base scene.
        if (m_player->HasShip(number)) {
            CPanelIcon* icon = GetPanelIcon(m_player->GetShip(number)->GetCurrentPanel());
            SetPointedPanel(icon);
            OpenCommandMenu(icon);
            return;
        }
    }
    CGameScene::keyPressEvent(event);
}

// A right click cancels while the input question is up or a command waits for its target.
void CGameMapScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const bool isConfirming = IsShown(m_inputConfirmation) || IsShown(m_actionConfirmation);
    if (event->button() == Qt::RightButton &&
        (IsShown(m_inputConfirmation) || m_input->GetState() == CCommandInputManager::StateCommandChosen)) {
        CancelInput();
        event->accept();
        return;
    }
    // While a question is up, a left click outside every popup is swallowed.
    if (event->button() == Qt::LeftButton && isConfirming && !IsOverPopup(event->scenePos())) {
        event->accept();
        return;
    }
    // A ship that is not being placed stands for its panel: the click is the panel's.
    if (event->button() == Qt::LeftButton) {
        const QList<QGraphicsItem*> under = items(event->scenePos());
        // Only the topmost item under the cursor is checked for a ship.
        auto* shipIcon = under.isEmpty() ? nullptr : dynamic_cast<CShipIcon*>(under.first());
        if (shipIcon != nullptr && !shipIcon->IsDraggable() && shipIcon->GetPanelIcon() != nullptr) {
            event->accept();
            shipIcon->GetPanelIcon()->SendClick();
            return;
        }
        // A placed ship may be dragged; pressed and released without a drag
        // it is a click on its panel all the same.
        m_pressedShip = shipIcon != nullptr && shipIcon->IsDraggable() ? shipIcon : nullptr;
        m_isDraggedSincePress = false;
    }
    CGameScene::mousePressEvent(event);
}

void CGameMapScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base scene handles the release first, so any drag is finished before the click test.
    CGameScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_pressedShip == nullptr) return;
    const QPointer<CShipIcon> pressed = m_pressedShip;
    m_pressedShip = nullptr;
    // No click when the ship was dragged, or when the release is off the ship.
    if (m_isDraggedSincePress || !pressed->sceneBoundingRect().contains(event->scenePos())) return;
    if (CPanelIcon* panel = pressed->GetPanelIcon()) panel->SendClick();
}

void CGameMapScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // While a popup is shown, double clicks elsewhere are swallowed.
    if (IsPopupVisible() && !IsOverPopup(event->scenePos())) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && m_layer != nullptr) {
        // A right double click shows or hides the map's layer.
        m_layer->setVisible(!m_layer->isVisible());
        event->accept();
        return;
    }
    CGameScene::mouseDoubleClickEvent(event);
}

void CGameMapScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // While a popup is shown, moves elsewhere are swallowed, so hovering does not change the
    // pointed panel.
    if (IsPopupVisible() && !IsOverPopup(event->scenePos())) {
        event->accept();
        return;
    }
    CGameScene::mouseMoveEvent(event);
}

// --- time-out --------------------------------------------------------------------------

void CGameMapScene::RelayTimeLost()
{
    // The machine that runs a side's turn reports its time-up; the host
    // does so for its clients' sides too, so a silent client is timed out.
    CUnit* current = CurrentUnit();
    if (current != nullptr && (IsPlayedOnHost(current) || IsPlayedOnHost(m_player)))
        emit Notified(BattleCode::TimeUp);
}

} // namespace Marevane
