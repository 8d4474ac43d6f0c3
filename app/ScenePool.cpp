/*
 * Keeps one scene and one view per slot, shared by every sequence that uses them. SetUp makes the
 * scenes a sequence type needs (those that exist are kept), lays their views into the sequence's
 * grid, hands the sequence a record of its scenes, and adds the sequence to the users of each
 * scene. When a sequence is destroyed, Remove takes it out of those users and frees every slot
 * that has none left; the destructor frees them all.
 */
#include "app/ScenePool.h"

#include "app/GameSequence.h"
#include "app/GameView.h"

#include <QGridLayout>
#include <QPixmap>

#include <algorithm>
#include <stdexcept>

namespace Marevane {

namespace {

using S = SceneSlot;

// The message of the exception SetUp throws when a cell's slot has no view.
const char* const MissingScene = "invalid unordered_map<K, T> key";

// The screens' height; the message pane fills what the main view leaves.
constexpr int ScreenHeight = 600;
// Equals the area CreateMessage works out below a view whose minimum is 720 by 380: y 379, height
// 600 - 380 = 220.
const QRect SystemConfigMessageArea(0, 379, 720, 220);

// The scenes a sequence type hands over; the message scene joins the
// set-up screens that show it.
std::vector<SceneSlot> RecordOf(int type)
{
    // A record can name scenes the grid does not lay out, such as the map, status and help for
    // type 2. The record picks them up only if they already exist from an earlier sequence.
    switch (type) {
    case 0:
        return {S::Title};
    case 1:
        return {S::GameMap, S::PlayerStatus, S::Message, S::Help};
    case 2:
        return {S::GameMap, S::BattleResult, S::PlayerStatus, S::Help};
    case 3:
        return {S::StatusDetail, S::PlayerStatus, S::Help};
    case 4:
        return {S::GameMap, S::ShipSelection, S::Message, S::Help};
    case 5:
        return {S::PlayerSettings, S::Message};
    case 6:
        return {S::GameMap, S::RuleSettings, S::Message};
    case 7:
        return {S::NetworkConnection, S::Message};
    case 8:
        return {S::TagTeamSelection, S::Message};
    case 9:
        return {S::ComputerLevel};
    case 10:
        return {S::ArcadeStage};
    case 11:
        return {S::GameOver};
    case 12:
        return {S::Credits};
    case 13:
        return {S::SystemConfig, S::Message};
    default:
        return {};
    }
}

// The grid's row count is one past the highest row: cells in rows 0 and 1 give 2.
int RowCount(const std::vector<CScenePool::Cell>& cells)
{
    int rows = 0;
    for (const CScenePool::Cell& cell : cells) rows = std::max(rows, cell.row + 1);
    return rows;
}

} // namespace

// Nothing is made here; scenes and views come from the makers when a sequence is set up.
CScenePool::CScenePool(CBoard* pBoard, CGameEdit* pGameEdit, SceneMakers makers, QObject* parent)
    : QObject(parent), m_board(pBoard), m_gameEdit(pGameEdit), m_makers(std::move(makers))
{
}

CScenePool::~CScenePool()
{
    for (Slot& slot : m_slots) Free(slot);
}

std::vector<CScenePool::Cell> CScenePool::GridOf(int type)
{
    // Each cell gives a slot, its row, its column, and whether it spans every row. In type 3, the
    // status detail spans both rows of column 0, next to the status and help in column 1.
    switch (type) {
    case 0:
        return {{S::Title, 0, 0, false}};
    case 1:
        return {{S::GameMap, 0, 0, false},
                {S::PlayerStatus, 0, 1, false},
                {S::Message, 1, 0, false},
                {S::Help, 1, 1, false}};
    case 2:
        return {{S::BattleResult, 0, 0, true}};
    case 3:
        return {{S::StatusDetail, 0, 0, true}, {S::PlayerStatus, 0, 1, false}, {S::Help, 1, 1, false}};
    case 4:
        return {{S::GameMap, 0, 0, false},
                {S::ShipSelection, 0, 1, false},
                {S::Message, 1, 0, false},
                {S::Help, 1, 1, false}};
    case 5:
        return {{S::PlayerSettings, 0, 0, false}, {S::Message, 1, 0, false}};
    case 6:
        return {{S::GameMap, 0, 0, false}, {S::RuleSettings, 0, 1, true}, {S::Message, 1, 0, false}};
    case 7:
        return {{S::NetworkConnection, 0, 0, false}, {S::Message, 1, 0, false}};
    case 8:
        return {{S::TagTeamSelection, 0, 0, false}, {S::Message, 1, 0, false}};
    case 9:
        return {{S::ComputerLevel, 0, 0, false}};
    case 10:
        return {{S::ArcadeStage, 0, 0, false}};
    case 11:
        return {{S::GameOver, 0, 0, false}};
    case 12:
        return {{S::Credits, 0, 0, false}};
    case 13:
        return {{S::SystemConfig, 0, 0, false}, {S::Message, 1, 0, false}};
    default:
        return {};
    }
}

// The order matters: a label needs its slot's view made first, and CreateMessage sizes the pane
// from the view of the slot named above it. An empty path removes a label.
void CScenePool::CreateScenes(int type)
{
    // Only scenes the type lays out are made, so none is left unregistered.
    switch (type) {
    case 0:
        Create(S::Title);
        break;
    case 1:
        Create(S::GameMap);
        Create(S::PlayerStatus);
        SetLabel(S::PlayerStatus, QStringLiteral(":/Resources/PlayerStatusLabel.png"));
        CreateMessage(S::GameMap);
        Create(S::Help);
        break;
    case 2:
        Create(S::BattleResult);
        break;
    case 3:
        Create(S::StatusDetail);
        SetLabel(S::StatusDetail, QString());
        Create(S::PlayerStatus);
        Create(S::Help);
        break;
    case 4:
        Create(S::GameMap);
        Create(S::ShipSelection);
        SetLabel(S::ShipSelection, QStringLiteral(":/Resources/SelectShipsLabel.png"));
        CreateMessage(S::GameMap);
        Create(S::Help);
        break;
    case 5:
        Create(S::PlayerSettings);
        CreateMessage(S::PlayerSettings);
        break;
    case 6:
        Create(S::GameMap);
        Create(S::RuleSettings);
        SetLabel(S::RuleSettings, QStringLiteral(":/Resources/SettingsMenuLabel.png"));
        CreateMessage(S::GameMap);
        break;
    case 7:
        Create(S::NetworkConnection);
        SetLabel(S::NetworkConnection, QString());
        CreateMessage(S::NetworkConnection);
        break;
    case 8:
        Create(S::TagTeamSelection);
        SetLabel(S::TagTeamSelection, QString());
        CreateMessage(S::TagTeamSelection);
        break;
    case 9:
        Create(S::ComputerLevel);
        SetLabel(S::ComputerLevel, QString());
        break;
    case 10:
        Create(S::ArcadeStage);
        SetLabel(S::ArcadeStage, QString());
        break;
    case 11:
        Create(S::GameOver);
        break;
    case 12:
        Create(S::Credits);
        break;
    case 13:
        Create(S::SystemConfig);
        SetLabel(S::SystemConfig, QString());
        Create(S::Message, SystemConfigMessageArea);
        break;
    default:
        break;
    }
}

// A slot that already has a scene is kept as it is, and the area is then ignored. A missing maker
// or a null scene leaves the slot empty with a warning; the view maker is optional.
void CScenePool::Create(SceneSlot slotId, const QRect& rect)
{
    Slot& slot = At(slotId);
    if (slot.scene != nullptr) return;
    const auto found = m_makers.find(slotId);
    CGameScene* scene = found != m_makers.end() && found->second.createScene
                            ? found->second.createScene(SceneInputs{m_board, m_gameEdit, rect})
                            : nullptr;
    if (scene == nullptr) {
        qWarning("The scene of slot %d could not be made", static_cast<int>(slotId));
        return;
    }
    slot.scene = scene;
    slot.view = found->second.createView ? found->second.createView(scene) : nullptr;
}

// The pane sits under the view above, overlapping its last pixel row, as wide as that view's
// minimum and filling the rest of 600. A minimum of 720 by 380 gives (0, 379, 720, 220). A view
// taller than 600 gives height 0. With no view, the configuration's area is used.
void CScenePool::CreateMessage(SceneSlot above)
{
    if (At(S::Message).scene != nullptr) return;
    const CGameView* view = LaidOutView(above);
    if (view == nullptr) {
        Create(S::Message, SystemConfigMessageArea);
        return;
    }
    const QSize minimum = view->minimumSize();
    Create(S::Message,
           QRect(0, minimum.height() - 1, minimum.width(), std::max(0, ScreenHeight - minimum.height())));
}

void CScenePool::SetLabel(SceneSlot slot, const QString& path)
{
    if (CGameView* view = LaidOutView(slot)) view->SetLabel(path.isEmpty() ? QPixmap() : QPixmap(path));
}

// A view the scene reports is preferred over the one the maker made; an empty slot has none.
CGameView* CScenePool::LaidOutView(SceneSlot slotId) const
{
    const Slot& slot = At(slotId);
    if (slot.scene == nullptr) return nullptr;
    if (CGameView* own = slot.scene->GetView()) return own;
    return slot.view;
}

// Throws std::out_of_range when a laid-out slot has no view, after the scenes are made but before
// the layout changes.
void CScenePool::SetUp(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    const int type = pSequence->GetType();
    const std::vector<Cell> cells = GridOf(type);
    if (cells.empty()) {
        qWarning("Sequence type %d has no scenes to lay out", type);
        return;
    }
    CreateScenes(type);
    std::vector<CGameView*> views;
    for (const Cell& cell : cells) {
        CGameView* view = LaidOutView(cell.slot);
        if (view == nullptr) throw std::out_of_range(MissingScene);
        views.push_back(view);
    }

    auto* grid = qobject_cast<QGridLayout*>(pSequence->layout());
    if (grid == nullptr) {
        // A widget keeps its first layout; another kind must go first.
        delete pSequence->layout();
        grid = new QGridLayout(pSequence);
    }
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    while (QLayoutItem* item = grid->takeAt(0)) delete item;
    const int rows = RowCount(cells);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CGameView* view = views[i];
        QWidget* holder = view->parentWidget();
        // A view still in another sequence's layout is taken out first, so it lives in one layout
        // at a time.
        if (holder != nullptr && holder != pSequence && holder->layout() != nullptr)
            holder->layout()->removeWidget(view);
        // A cell marked to span all rows covers RowCount rows, otherwise one row.
        grid->addWidget(view, cells[i].row, cells[i].column, cells[i].isAllRows ? rows : 1, 1);
    }
    // The shared message pane takes the width of the view above it here,
    // not that of the screen it was made under.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // In type 1, the message at row 1, column 0 takes the minimum width of the map at row 0,
        // column 0.
        if (cells[i].slot != S::Message) continue;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (cells[j].column == cells[i].column && cells[j].row == cells[i].row - 1)
                views[i]->setMinimumWidth(views[j]->minimumWidth());
        }
    }

    auto record = std::make_unique<SceneSet>();
    record->type = type;
    for (SceneSlot slot : RecordOf(type)) record->At(slot) = At(slot).scene;
    // A sequence uses every scene its record names, laid out or not, so
    // none of them goes while it may still reach it.
    for (int i = 0; i < SceneSlotCount; ++i) {
        Slot& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.scene == nullptr || record->Get(static_cast<SceneSlot>(i)) == nullptr) continue;
        if (std::find(slot.users.begin(), slot.users.end(), pSequence) == slot.users.end())
            slot.users.push_back(pSequence);
    }
    pSequence->InstallScenes(std::move(record));
    // UniqueConnection keeps repeated set-ups of one sequence from connecting Destroyed more than
    // once.
    if (!IsLaidOut(pSequence)) m_sequences.push_back(pSequence);
    connect(pSequence, &CGameSequence::Destroyed, this,
            static_cast<void (CScenePool::*)(CGameSequence*)>(&CScenePool::Remove), Qt::UniqueConnection);
}

CGameScene* CScenePool::GetScene(SceneSlot slot) const
{
    return At(slot).scene;
}

CGameView* CScenePool::GetView(SceneSlot slot) const
{
    return LaidOutView(slot);
}

int CScenePool::CountUsers(SceneSlot slot) const
{
    return static_cast<int>(At(slot).users.size());
}

bool CScenePool::IsLaidOut(const CGameSequence* pSequence) const
{
    return std::find(m_sequences.begin(), m_sequences.end(), pSequence) != m_sequences.end();
}

// Ignores a sequence that was never laid out. A slot is freed as soon as its last user goes.
void CScenePool::Remove(CGameSequence* pSequence)
{
    const auto found = std::find(m_sequences.begin(), m_sequences.end(), pSequence);
    if (found == m_sequences.end()) return;
    for (Slot& slot : m_slots) {
        const auto user = std::find(slot.users.begin(), slot.users.end(), pSequence);
        if (user == slot.users.end()) continue;
        slot.users.erase(user);
        if (slot.users.empty()) Free(slot);
    }
    m_sequences.erase(found);
}

void CScenePool::Remove()
{
    Remove(qobject_cast<CGameSequence*>(sender()));
}

// Deletes the view before its scene, then empties the slot, so the next SetUp makes them again.
void CScenePool::Free(Slot& slot)
{
    delete slot.view.data();
    delete slot.scene.data();
    slot.view = nullptr;
    slot.scene = nullptr;
    slot.users.clear();
}

} // namespace Marevane

#include "moc_ScenePool.cpp"
