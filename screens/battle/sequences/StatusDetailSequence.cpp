/*
 * Shows one side's statistics or one of its ships over the play sequence, and closes as soon as a
 * closing code comes in. Init finds the detail and side panes and connects the menu, the report's
 * Started and Stopped, and the side pane's ship selection to Update. Start records the sequence
 * just below and builds the page; Update passes each code to Page, which closes the screen or
 * pages through the side's ship ids. Once Close sets m_isClosing, codes are ignored and ResetData
 * only stores its targets, so many close triggers still give one return to the captured sequence.
 */
#include "screens/battle/sequences/StatusDetailSequence.h"

#include "app/GameView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "model/BattleCodes.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "model/Ship.h"
#include "model/Unit.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/StatusDetailScene.h"
#include "screens/battle/sequences/CommandResultReport.h"

#include <exception>

namespace Marevane {

CStatusDetailSequence::CStatusDetailSequence(CTurnManager* pTurnManager, CCommandResultReport* pReport,
                                             const CUnit* pTargetUnit, const CShip* pTargetShip)
    : CGameSequence(SequenceType::StatusDetail), m_turnManager(pTurnManager), m_report(pReport),
      m_unit(pTargetUnit), m_ship(pTargetShip)
{
    setObjectName(QStringLiteral("StatusDetailSequence"));
    SetModuleFlags(Flags);
}

CStatusDetailSequence::~CStatusDetailSequence() = default;

// A code that is not listed here is either a paging code or ignored.
bool CStatusDetailSequence::IsClosingCode(MessageCode code)
{
    switch (code) {
    case BattleCode::TimeUp:
    case ScreenCode::Back:
    case BattleCode::BattleEnds:
    case BattleCode::ReportFinished:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
    case NetCode::Disconnected:
        return true;
    default:
        return false;
    }
}

void CStatusDetailSequence::Init()
{
    const SceneSet* scenes = GetSceneSet();
    m_scene = scenes->Get<CStatusDetailScene>(SceneSlot::StatusDetail);
    m_playerStatus = scenes->Get<CPlayerStatusScene>(SceneSlot::PlayerStatus);
    const auto update =
        static_cast<void (CStatusDetailSequence::*)(MessageCode)>(&CStatusDetailSequence::Update);
    if (m_scene != nullptr) {
        m_scene->SetTurnManager(m_turnManager);
        // Queued: a page rebuild deletes the button whose click sent the code,
        // so it runs once the click has returned.
        connect(m_scene, &CStatusDetailScene::MenuSelected, this, update,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    if (m_report != nullptr) {
        connect(m_report,
                static_cast<void (CCommandResultReport::*)(MessageCode)>(&CCommandResultReport::Started),
                this, update, Qt::UniqueConnection);
        connect(m_report,
                static_cast<void (CCommandResultReport::*)(MessageCode)>(&CCommandResultReport::Stopped),
                this, update, Qt::UniqueConnection);
    }
    // Picking a ship profile in the side pane closes this screen like Back, queued so the pane's
    // handler finishes first.
    if (m_playerStatus != nullptr)
        connect(
            m_playerStatus, &CPlayerStatusScene::ShipProfileSelected, this,
            [this] { Update(ScreenCode::Back); }, Qt::QueuedConnection);
    SetInstalled();
}

void CStatusDetailSequence::Start()
{
    // Back from System Config the page stays as it was shown (scrolled,
    // its button with the keys); made anew, it would lose both.
    if (CSequenceManager::GetInstance()->IsBackFromOverlay() && !m_isClosing) {
        Show();
        return;
    }
    m_isClosing = false;
    CSequenceManager* manager = CSequenceManager::GetInstance();
    // Only a sequence above the bottom one gets m_below; otherwise the earlier value stays.
    const int own = manager->IndexOf(this);
    if (own > 0) m_below = manager->GetSequence(own - 1);
    if (m_scene != nullptr) {
        m_scene->SetControlEnabled(true);
        // A ship gives its detail page; no ship gives the side's overview.
        if (m_ship != nullptr)
            m_scene->CreateItems(m_unit, m_ship);
        else
            m_scene->CreateItems(m_unit);
    }
    Show();
    // Undoes the block StartReport put on the side pane, so its clicks work again on this screen.
    if (m_playerStatus != nullptr) m_playerStatus->blockSignals(false);
}

void CStatusDetailSequence::Show()
{
    if (m_scene != nullptr) {
        if (CGameView* view = m_scene->GetView()) view->Show();
    }
    for (CGameScene* scene :
         {static_cast<CGameScene*>(m_playerStatus), GetSceneSet()->Get(SceneSlot::Help)}) {
        if (scene == nullptr) continue;
        if (CGameView* view = scene->GetView()) view->Show();
    }
    show();
    if (m_scene != nullptr) {
        // Unlike the play sequence, the page is placed from the viewport's size, not the whole
        // view's.
        if (CGameView* view = m_scene->GetView()) m_scene->AdjustViewPosition(view->viewport()->size());
    }
}

void CStatusDetailSequence::Hide()
{
    hide();
}

void CStatusDetailSequence::ResetData(const CUnit* pTargetUnit, const CShip* pTargetShip)
{
    m_unit = pTargetUnit;
    m_ship = pTargetShip;
    // While closing, only the targets change; no page is built.
    if (!m_isClosing) Start();
}

void CStatusDetailSequence::ResetData(const CUnit* pTargetUnit)
{
    ResetData(pTargetUnit, nullptr);
}

void CStatusDetailSequence::Update(MessageCode code)
{
    try {
        Page(code);
    } catch (const std::exception& error) {
        qWarning("The status detail screen could not take code %u: %s", static_cast<unsigned>(code),
                 error.what());
    }
}

void CStatusDetailSequence::Page(MessageCode code)
{
    if (m_isClosing) return;
    if (IsClosingCode(code)) {
        Close();
        return;
    }
    // With no side, paging codes do nothing.
    if (m_unit == nullptr) return;
    if (code == ScreenCode::Forward) {
        // Forward from ship 2 goes to ship 3 if the side has it, and from the overview to ship 1;
        // a missing id changes nothing.
        const std::uint32_t id = m_ship != nullptr ? m_ship->GetShipId() + 1 : 1;
        if (m_unit->HasShip(id)) ResetData(m_unit, m_unit->GetShip(id));
    } else if (code == ScreenCode::Backward) {
        // Backward from ship 1 gives id 0, which is the overview; from ship 3 with no ship 2 it
        // also falls to the overview; from the overview it rebuilds the overview.
        const std::uint32_t id = m_ship != nullptr ? m_ship->GetShipId() - 1 : 0;
        m_ship = id != 0 && m_unit->HasShip(id) ? m_unit->GetShip(id) : nullptr;
        Start();
    }
}

void CStatusDetailSequence::Close()
{
    // Set before the return, so codes that arrive during the screen change are ignored, and the
    // controls stop taking clicks.
    m_isClosing = true;
    if (m_scene != nullptr) m_scene->SetControlEnabled(false);
    CSequenceManager* manager = CSequenceManager::GetInstance();
    try {
        // The captured sequence wins; otherwise the one just below by current index; with neither,
        // the screen stays.
        if (m_below != nullptr)
            manager->ReturnTo(m_below.data());
        else if (manager->IndexOf(this) > 0)
            manager->ReturnTo(manager->IndexOf(this) - 1);
    } catch (const std::exception& error) {
        qWarning("The status detail screen could not be closed: %s", error.what());
    }
}

} // namespace Marevane

#include "moc_StatusDetailSequence.cpp"
