/*
 * Builds a pop-up command menu for one side and shows it for a ship or a panel, showing and
 * enabling each entry from the side's state when it opens. Build must run before Open: until a
 * unit and the entries exist, Open returns without showing anything. Each entry's trigger goes
 * through Select, which plays the selected sound and emits MenuSelected. Hover tracking emits
 * CommandHovered with help text and plays a pointed sound when the hovered entry changes. A
 * showing counter and a chosen flag decide whether closing plays the cancel sound.
 */
#include "screens/battle/map/CommandMenu.h"

#include "gui/Fonts.h"
#include "gui/ScreenTiming.h"
#include "gui/SoundFeedback.h"
#include "model/CommandOffer.h"
#include "model/Ship.h"
#include "model/Unit.h"
#include "model/texts/NameTables.h"
#include "sound/SeManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace Marevane {

namespace {

// Sound keys of the entries without a command of their own.
constexpr int AuxiliaryKey = 10;
// Hover keys sit apart from the command codes that command entries use as keys, so a pointed sound
// plays each time the hovered entry changes.
constexpr int CloseKey = 100;
constexpr int ReinforceEntryKey = 49;
// Each reinforce ship entry gets this plus its index in m_reinforceActions: the third entry is key
// 52.
constexpr int ReinforceActionKey = 50;

// Without a sound manager nothing counts as playing, so the closing timer may still play the
// cancel sound.
bool IsSelectedSoundPlaying()
{
    return Sound::CSeManager::HasInstance() &&
           Sound::CSeManager::GetInstance()->IsPlaying(Sound::SeDefaultSelected);
}

// Only non-empty families are listed, each quoted, with sans-serif last. With an empty Japanese
// family and a text family F, this gives font-family: "F", sans-serif.
QString StyleSheet()
{
    const FontFamilies& families = ApplicationFontFamilies();
    QStringList names;
    for (const QString& family : {families.japanese, families.text})
        if (!family.isEmpty()) names << QLatin1Char('"') + family + QLatin1Char('"');
    names << QStringLiteral("sans-serif");
    return QStringLiteral("QMenu { background: rgba(35, 70, 150, 165); border: 1px solid rgb(35, 35, 85);"
                          " color: rgb(235, 235, 235); font-family: %1; font-size: 12px; }"
                          " QMenu::item { background: transparent; }"
                          " QMenu::item:selected { background: rgba(235, 235, 235, 45); }"
                          " QMenu::item:disabled { color: rgb(180, 180, 180); }")
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

CCommandMenu::CCommandMenu(QWidget* parent) : QMenu(parent)
{
    SetLook(this);
    connect(this, &QMenu::aboutToHide, this, [this] {
        emit MenuClosed();
        // The selection's own sound stands for the closing. A check left over
        // from an earlier showing must not read this showing's choice.
        const unsigned showing = m_showing;
        QTimer::singleShot(ScreenTiming::Scaled(ScreenTiming::MenuCloseSound), this, [this, showing] {
            if (showing != m_showing) return;
            if (!IsSelectedSoundPlaying() && !m_wasChosen) PlaySoundEffect(Sound::SeDefaultCanceled, true);
            m_wasChosen = false;
        });
    });
}

void CCommandMenu::SetLook(QMenu* pMenu)
{
    // Without a window frame and with a translucent background, the rgba background of the style
    // sheet shows through.
    pMenu->setWindowFlags(pMenu->windowFlags() | Qt::FramelessWindowHint);
    pMenu->setAttribute(Qt::WA_TranslucentBackground);
    pMenu->setStyleSheet(StyleSheet());
}

QAction* CCommandMenu::GetAuxiliaryEntry() const
{
    // Null before the first Build, since the submenu is created there.
    return m_auxiliaryMenu != nullptr ? m_auxiliaryMenu->menuAction() : nullptr;
}

QAction* CCommandMenu::GetReinforceEntry() const
{
    return m_reinforceMenu != nullptr ? m_reinforceMenu->menuAction() : nullptr;
}

void CCommandMenu::Build(CUnit* pUnit)
{
    // The old entries may be the ones whose signal got us here: they go
    // once control is back in the event loop.
    clear();
    // Every action of the old build is a child of m_entries, so deleting it later removes all of
    // them.
    if (m_entries != nullptr) m_entries->deleteLater();
    for (QMenu* menu : {m_auxiliaryMenu, m_reinforceMenu})
        if (menu != nullptr) menu->deleteLater();
    // Cleared now because the list still points at actions that are about to go.
    m_reinforceActions.clear();
    m_ship = nullptr;
    m_panel = nullptr;
    m_unit = pUnit;
    // The new owner for this build's actions; the next Build deletes it.
    m_entries = new QObject(this);
    SetUpEntries();
}

void CCommandMenu::SetUpEntries()
{
    // The command code is stored as the action's data so that Hover can read it back. Close passes
    // CommandNone and keeps empty data, and reinforce entries later overwrite the data with a ship
    // id.
    auto make = [this](const QString& text, CommandCode code, void (CCommandMenu::*slot)()) {
        auto* action = new QAction(text, m_entries);
        if (code != CommandNone) action->setData(static_cast<uint>(code));
        connect(action, &QAction::triggered, this, slot);
        connect(action, &QAction::hovered, this, &CCommandMenu::HoverCommand);
        return action;
    };
    m_attack = make(tr("&Attack"), CommandAttack, &CCommandMenu::SelectAttackCommand);
    m_move = make(tr("&Move"), CommandMove, &CCommandMenu::SelectMoveCommand);
    m_torpedo = make(tr("&Torpedo"), CommandTorpedo, &CCommandMenu::SelectTorpedoCommand);
    m_mine = make(tr("M&ine"), CommandMine, &CCommandMenu::SelectMineCommand);
    m_changeFlagship =
        make(tr("Change F&lagship"), CommandChangeFlagship, &CCommandMenu::SelectLeaderChangeCommand);
    m_resign = make(tr("&Resign"), CommandResign, &CCommandMenu::SelectResignCommand);
    m_pass = make(tr("&Pass"), CommandPass, &CCommandMenu::SelectPassCommand);
    m_close = make(tr("&Close"), CommandNone, &CCommandMenu::Close);
    if (m_unit != nullptr) {
        // The key of each GetShips entry is stored as the action's data. Open and
        // SelectReinforceCommand treat it as the ship id.
        for (const auto& entry : m_unit->GetShips()) {
            const QString name =
                CGUIShipNames::GetInstance().Get(static_cast<ShipType>(entry.second->GetType()));
            // The leading & makes the number a keyboard mnemonic.
            QAction* action = make(QStringLiteral("&%1. %2").arg(entry.first).arg(name), CommandNone,
                                   &CCommandMenu::SelectReinforceCommand);
            action->setData(static_cast<uint>(entry.first));
            m_reinforceActions.append(action);
        }
    }

    addAction(m_move);
    addAction(m_attack);
    m_auxiliaryMenu = addMenu(tr("Au&xiliary"));
    SetLook(m_auxiliaryMenu);
    m_auxiliaryMenu->addAction(m_torpedo);
    m_auxiliaryMenu->addAction(m_mine);
    addAction(m_pass);
    m_separatorA = addSeparator();
    m_reinforceMenu = addMenu(tr("Rein&force"));
    SetLook(m_reinforceMenu);
    m_reinforceMenu->addActions(m_reinforceActions);
    addAction(m_changeFlagship);
    addAction(m_resign);
    m_separatorB = addSeparator();
    addAction(m_close);
    for (QMenu* menu : {m_auxiliaryMenu, m_reinforceMenu})
        connect(menu->menuAction(), &QAction::hovered, this, &CCommandMenu::HoverCommand);
}

void CCommandMenu::Open(QPoint pos, CShip* pShip)
{
    // No unit or no entries means Build has not run yet, so nothing is shown.
    if (m_unit == nullptr || m_attack == nullptr) return;
    m_ship = pShip;
    // Without a ship, m_panel keeps what it held before; the panel overload relies on this.
    if (pShip != nullptr) m_panel = pShip->GetCurrentPanel();
    const bool canAct = m_unit->CanAct();
    const bool hasFlagship = m_unit->HasFlagship();

    // Pass is offered only when the side cannot act.
    m_pass->setVisible(!canAct);
    m_pass->setEnabled(!canAct);
    m_changeFlagship->setVisible(hasFlagship);
    const bool hasShipCommands = pShip != nullptr && canAct;
    for (QAction* action : {m_attack, m_move, m_torpedo, m_mine}) action->setVisible(hasShipCommands);
    GetAuxiliaryEntry()->setVisible(hasShipCommands);
    if (!hasShipCommands) {
        // With no ship commands, separator A follows Pass. If the side cannot act, Pass and the
        // separator both show; if it can act but no ship is given, both stay hidden.
        m_separatorA->setVisible(m_pass->isVisible());
        m_auxiliaryMenu->setEnabled(false);
        // This overrides the visibility set a few lines up: without ship commands, Change Flagship
        // is never shown.
        m_changeFlagship->setVisible(false);
    } else {
        m_separatorA->setVisible(true);
        const ShipConfigSet& config = pShip->GetConfig();
        m_attack->setEnabled(IsCommandOffered(*m_unit, *pShip, CommandAttack));
        m_move->setEnabled(IsCommandOffered(*m_unit, *pShip, CommandMove));
        m_torpedo->setEnabled(IsCommandOffered(*m_unit, *pShip, CommandTorpedo));
        m_mine->setEnabled(IsCommandOffered(*m_unit, *pShip, CommandMine));
        // The Auxiliary submenu can be opened only while the ship has weapon stock left.
        m_auxiliaryMenu->setEnabled(config.WeaponStock != 0);
        const std::uint32_t shipId = pShip->GetShipId();
        // Change Flagship shows only when opened on the flagship itself.
        m_changeFlagship->setVisible(hasFlagship && m_unit->IsFlagship(shipId));
        m_changeFlagship->setEnabled(IsCommandOffered(*m_unit, *pShip, CommandChangeFlagship));
    }

    int enabledCount = 0;
    for (QAction* action : m_reinforceActions) {
        const std::uint32_t shipId = action->data().toUInt();
        // A ship that left the side is no longer offered.
        if (!m_unit->HasShip(shipId)) {
            action->setVisible(false);
            action->setEnabled(false);
            continue;
        }
        // An entry is enabled when the ship can reinforce, but it is visible only while that ship
        // is sinking.
        const bool isEnabled = m_unit->CanShipExecuteCommand(shipId, CommandReinforce);
        action->setEnabled(isEnabled);
        action->setVisible(m_unit->GetShip(shipId)->IsSinking());
        if (isEnabled) ++enabledCount;
    }
    // Requires both reinforcements left and at least one enabled entry. Hidden entries count here
    // whenever they are enabled.
    m_reinforceMenu->setEnabled(m_unit->GetReinforcementsLeft() != 0 && enabledCount > 0);
    m_wasChosen = false;
    // A new showing number makes any closing timer still pending from the last showing do nothing.
    ++m_showing;
    // popup() returns at once; the choice arrives later through MenuSelected.
    popup(pos);
}

void CCommandMenu::Open(QPoint pos, CPanel* pPanel)
{
    m_panel = pPanel;
    Open(pos, static_cast<CShip*>(nullptr));
    // Assigned again after the inner Open so the panel is what this opening leaves behind.
    m_panel = pPanel;
}

void CCommandMenu::Close()
{
    hide();
}

void CCommandMenu::Select(CommandCode code, CShip* pShip)
{
    // Set before the menu hides, so the closing timer sees a choice and adds no cancel sound.
    m_wasChosen = true;
    PlaySoundEffect(Sound::SeDefaultSelected, true);
    emit MenuSelected(code, pShip);
}

void CCommandMenu::SelectAttackCommand()
{
    Select(CommandAttack, m_ship);
}

void CCommandMenu::SelectMoveCommand()
{
    Select(CommandMove, m_ship);
}

void CCommandMenu::SelectMineCommand()
{
    Select(CommandMine, m_ship);
}

void CCommandMenu::SelectTorpedoCommand()
{
    Select(CommandTorpedo, m_ship);
}

void CCommandMenu::SelectReinforceCommand()
{
    // The action that fired tells which ship was picked: its data holds the ship id.
    const auto* action = qobject_cast<const QAction*>(sender());
    if (action == nullptr || m_unit == nullptr) return;
    const std::uint32_t shipId = action->data().toUInt();
    // The ship may have left the side since the menu opened.
    if (!m_unit->HasShip(shipId)) return;
    Select(CommandReinforce, m_unit->GetShip(shipId));
}

void CCommandMenu::SelectLeaderChangeCommand()
{
    Select(CommandChangeFlagship, m_ship);
}

void CCommandMenu::SelectResignCommand()
{
    Select(CommandResign, nullptr);
}

void CCommandMenu::SelectPassCommand()
{
    Select(CommandPass, nullptr);
}

void CCommandMenu::HoverCommand()
{
    Hover(qobject_cast<const QAction*>(sender()));
}

void CCommandMenu::Hover(const QAction* pAction)
{
    // Every path ends by emitting CommandHovered. A separator or null emits CommandNone with empty
    // text, which clears any shown help.
    CommandCode code = CommandNone;
    QString subMessage;
    int key = 0;
    if (pAction == nullptr || pAction->isSeparator()) {
        // nothing to tell
    } else if (pAction == GetAuxiliaryEntry()) {
        subMessage = tr("Auxiliary Weapon Menu") + QLatin1Char('\n') +
                     tr("Select an auxiliary weapon, with uses limited by the number.");
        key = AuxiliaryKey;
    } else if (pAction == m_close) {
        subMessage = tr("Close the Command Menu.");
        key = CloseKey;
    } else if (pAction == GetReinforceEntry()) {
        code = CommandReinforce;
        key = ReinforceEntryKey;
    } else if (m_reinforceActions.contains(const_cast<QAction*>(pAction))) {
        code = CommandReinforce;
        key = ReinforceActionKey + m_reinforceActions.indexOf(const_cast<QAction*>(pAction));
    } else {
        code = static_cast<CommandCode>(pAction->data().toUInt());
        key = static_cast<int>(code);
    }
    // Key 0 plays nothing and does not reset m_hoverKey. Leaving the menu and coming back to the
    // same entry therefore stays silent.
    if (key != 0 && key != m_hoverKey) {
        m_hoverKey = key;
        PlaySoundEffect(Sound::SeDefaultPointed, true);
    }
    emit CommandHovered(code, subMessage);
}

void CCommandMenu::keyPressEvent(QKeyEvent* event)
{
    // Escape and Backspace close the menu with the cancel sound at once.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace) {
        PlaySoundEffect(Sound::SeDefaultCanceled, true);
        // The closing sound is this one.
        m_wasChosen = true;
        hide();
        return;
    }
    QMenu::keyPressEvent(event);
}

void CCommandMenu::leaveEvent(QEvent* event)
{
    Hover(nullptr);
    QMenu::leaveEvent(event);
}

void CCommandMenu::mouseMoveEvent(QMouseEvent* event)
{
    // Also covers moves that QAction::hovered does not report again, such as returning onto an
    // entry. The same key plays no second sound.
    Hover(actionAt(event->pos()));
    QMenu::mouseMoveEvent(event);
}

} // namespace Marevane

#include "moc_CommandMenu.cpp"
