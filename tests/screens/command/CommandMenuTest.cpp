// The command menu: which entries a side and a ship are offered, what each
// choice reports, and the sounds of pointing, choosing and closing.
#include "screens/battle/map/CommandMenu.h"

#include "model/Ship.h"
#include "model/Unit.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>

#include <memory>

// Lets QVariant carry these two types, so the spies' recorded signal arguments can be read back
// with value<T>().
Q_DECLARE_METATYPE(Marevane::CommandCode)
Q_DECLARE_METATYPE(Marevane::CShip*)

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Side 0 gets a battleship at R1C1, a destroyer at R2C2 and a submarine at R3C3, placed in that
// order; side 1 has a lone battleship at R5C5. The menu is built for side 0 once here, and the
// tests call Build again before reopening it after a close.
class CommandMenuTest : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        world = std::make_unique<CBattleWorld>(CBattleWorld::Options{5, 5, 2, 0, 1, false});
        battleship = world->PutShip(0, ShipTypeBattleship, 1, 1);
        destroyer = world->PutShip(0, ShipTypeDestroyer, 2, 2);
        submarine = world->PutShip(0, ShipTypeSubmarine, 3, 3);
        world->PutShip(1, ShipTypeBattleship, 5, 5);
        menu.Build(world->Side(0));
    }
    void TearDown() override
    {
        menu.hide();
        ScreenTest::TearDown();
    }
    // Visible entries, in the menu's order, with "-" for a disabled one.
    QStringList Shown(const QMenu& of) const
    {
        QStringList shown;
        for (const QAction* action : of.actions()) {
            // Hidden entries are left out entirely, so an absent entry means hidden, and a leading
            // "-" means shown but disabled, either itself or through its submenu. The "&" before a
            // letter is the Qt mnemonic that the keyboard tests press.
            if (action->isSeparator() || !action->isVisible()) continue;
            shown << (action->isEnabled() && (action->menu() == nullptr || action->menu()->isEnabled())
                          ? action->text()
                          : "-" + action->text());
        }
        return shown;
    }
    // Waits until the closing check has run: a timer of the same delay
    // started after it fires after it.
    void WaitForClosingCheck()
    {
        // The flag is shared with the timer's lambda, so it stays alive even if the wait gives up
        // before the timer fires. Giving the menu as context drops the timer if the menu is
        // destroyed first.
        auto isDone = std::make_shared<bool>(false);
        QTimer::singleShot(ScaledMs(ScreenTiming::MenuCloseSound), &menu, [isDone] { *isDone = true; });
        ASSERT_TRUE(WaitUntil([isDone] { return *isDone; }, 3000));
    }
    void Key(int key, const QString& text = QString())
    {
        // Sent straight to the menu and handled at once, as a press only; no release follows.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&menu, &press);
    }

    std::unique_ptr<CBattleWorld> world;
    CShip* battleship = nullptr;
    CShip* destroyer = nullptr;
    CShip* submarine = nullptr;
    CCommandMenu menu;
};

TEST_F(CommandMenuTest, AShipThatCanActIsOfferedItsCommandsInOrder)
{
    // Pass is absent because this side can still act, and Reinforce is disabled since no ship has
    // sunk; GetPanel gives the panel under the chosen ship.
    menu.Open(QPoint(10, 10), destroyer);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(Shown(menu),
              (QStringList{"&Move", "&Attack", "Au&xiliary", "-Rein&force", "&Resign", "&Close"}));
    EXPECT_EQ(Shown(*menu.GetAuxiliaryMenu()), (QStringList{"&Torpedo", "M&ine"}));
    EXPECT_EQ(menu.GetPanel(), world->Panel(2, 2));
    SaveScreenRender(menu, "command/menu-destroyer");
}

TEST_F(CommandMenuTest, ABattleshipHasNoAuxiliaryWeapons)
{
    menu.Open(QPoint(10, 10), battleship);
    // Only the submenu is disabled; the battleship's own Move and Attack stay usable.
    EXPECT_FALSE(menu.GetAuxiliaryMenu()->isEnabled());
    EXPECT_TRUE(menu.GetMoveAction()->isEnabled());
    EXPECT_TRUE(menu.GetAttackAction()->isEnabled());
}

TEST_F(CommandMenuTest, ASinkingShipCanDoNothingButTheSideMayStillResign)
{
    CBattleWorld::SetStatus(destroyer, ShipStatusSinking);
    // Every ship command is disabled on a sinking ship, while Resign, a command of the side, stays
    // usable.
    menu.Open(QPoint(10, 10), destroyer);
    for (QAction* action :
         {menu.GetMoveAction(), menu.GetAttackAction(), menu.GetTorpedoAction(), menu.GetMineAction()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(menu.GetResignAction()->isEnabled());
}

TEST_F(CommandMenuTest, ASideWithNothingLeftToDoSeesPassResignAndClose)
{
    // A lone battleship without fuel: no move, no attack, no mines to lay.
    CBattleWorld alone({3, 3, 1, 0, 1, false});
    CShip* ship = alone.PutShip(0, ShipTypeBattleship, 2, 2);
    // Both the empty fuel and the status are set, and CanAct is asserted, so the menu is checked
    // only once the side itself reports it cannot act.
    ship->GetProfile().Fp = 0;
    CBattleWorld::SetStatus(ship, ShipStatusFuelShortage);
    ASSERT_FALSE(alone.Side(0)->CanAct());
    menu.Build(alone.Side(0));
    menu.Open(QPoint(10, 10), ship);
    // Pass takes the place of Move, Attack and Auxiliary, which are hidden rather than shown
    // disabled.
    EXPECT_EQ(Shown(menu), (QStringList{"&Pass", "-Rein&force", "&Resign", "&Close"}));

    // Without a ship's commands the flagship's hand-over is not offered either.
    alone.Side(0)->SetFlagship(ship->GetShipId());
    menu.Build(alone.Side(0));
    menu.Open(QPoint(10, 10), ship);
    // Even as flagship the ship gets no hand-over entry while its side cannot act.
    EXPECT_EQ(Shown(menu), (QStringList{"&Pass", "-Rein&force", "&Resign", "&Close"}));
    // Hidden here, while the local world that owns the ship still exists; TearDown runs only after
    // that world is destroyed.
    menu.hide();
}

TEST_F(CommandMenuTest, OnlyTheFlagshipOffersTheHandOver)
{
    world->Side(0)->SetFlagship(battleship->GetShipId());
    // For the flagship the hand-over is both visible and usable; for any other ship it is hidden
    // rather than disabled.
    menu.Open(QPoint(10, 10), battleship);
    EXPECT_TRUE(menu.GetChangeFlagshipAction()->isVisible());
    EXPECT_TRUE(menu.GetChangeFlagshipAction()->isEnabled());
    menu.hide();
    menu.Build(world->Side(0));
    menu.Open(QPoint(10, 10), destroyer);
    EXPECT_FALSE(menu.GetChangeFlagshipAction()->isVisible());
}

TEST_F(CommandMenuTest, OnlySunkShipsAreListedForReinforcementAndOnlyWhileTheSideMayReinforce)
{
    CBattleWorld::SetStatus(submarine, ShipStatusSinking);
    submarine->GetProfile().Hp = 0;
    world->Side(0)->SetReinforcementsLeft(0);
    menu.Open(QPoint(10, 10), battleship);
    // Only the sunk submarine is listed; the other ships' entries are hidden. Its label carries
    // its number 3 as the mnemonic, and with no reinforcements left the whole submenu is disabled
    // yet still lists it.
    const QStringList listed = Shown(*menu.GetReinforceMenu());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].contains("&3. ")) << listed[0].toStdString();
    EXPECT_FALSE(menu.GetReinforceMenu()->isEnabled());

    world->Side(0)->SetReinforcementsLeft(1);
    menu.hide();
    menu.Build(world->Side(0));
    menu.Open(QPoint(10, 10), battleship);
    EXPECT_TRUE(menu.GetReinforceMenu()->isEnabled());

    SignalSpy selected(&menu, &CCommandMenu::MenuSelected);
    // The actions follow placement order, so index 2 is the submarine; choosing it reports
    // CommandReinforce together with the sunk ship itself.
    menu.GetReinforceActions()[2]->trigger();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<CommandCode>(), CommandReinforce);
    EXPECT_EQ(selected[0][1].value<CShip*>(), submarine);
}

TEST_F(CommandMenuTest, EachChoiceReportsItsCommandAndShip)
{
    world->Side(0)->SetFlagship(destroyer->GetShipId());
    menu.Open(QPoint(10, 10), destroyer);
    SignalSpy selected(&menu, &CCommandMenu::MenuSelected);
    // Pass is triggered even though this side, able to act, has it hidden; trigger() fires on a
    // hidden action as long as it is enabled. Resign and Pass report no ship.
    const std::vector<std::pair<QAction*, std::pair<CommandCode, CShip*>>> table{
        {menu.GetAttackAction(), {CommandAttack, destroyer}},
        {menu.GetMoveAction(), {CommandMove, destroyer}},
        {menu.GetMineAction(), {CommandMine, destroyer}},
        {menu.GetTorpedoAction(), {CommandTorpedo, destroyer}},
        {menu.GetChangeFlagshipAction(), {CommandChangeFlagship, destroyer}},
        {menu.GetResignAction(), {CommandResign, nullptr}},
        {menu.GetPassAction(), {CommandPass, nullptr}}};
    for (const auto& [action, expected] : table) action->trigger();
    ASSERT_EQ(selected.size(), static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(selected[static_cast<int>(i)][0].value<CommandCode>(), table[i].second.first);
        EXPECT_EQ(selected[static_cast<int>(i)][1].value<CShip*>(), table[i].second.second);
    }
    // Each choice plays the selection sound once, seven in all.
    EXPECT_EQ(sounds.Count(Sound::SeDefaultSelected), static_cast<int>(table.size()));
}

TEST_F(CommandMenuTest, LettersChooseAndEscapeClosesWithTheCancelSound)
{
    menu.Open(QPoint(10, 10), destroyer);
    SignalSpy selected(&menu, &CCommandMenu::MenuSelected);
    // The letter of &Move chooses it and closes the menu; once the closing check has run, no
    // cancel sound has been played for a close that followed a choice.
    Key(Qt::Key_M, "m");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<CommandCode>(), CommandMove);
    EXPECT_FALSE(menu.isVisible());
    WaitForClosingCheck();
    EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 0);

    menu.Build(world->Side(0));
    menu.Open(QPoint(10, 10), destroyer);
    sounds.Reset();
    // Escape gives the cancel sound, and the closing check that follows adds no second one.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    WaitForClosingCheck();
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDefaultCanceled});

    // Closed by a click elsewhere: the closing sound after a moment.
    menu.Build(world->Side(0));
    menu.Open(QPoint(10, 10), destroyer);
    sounds.Reset();
    // A close by hide() is silent at first; the cancel sound comes only from the delayed closing
    // check, within a second.
    menu.hide();
    EXPECT_TRUE(sounds.Codes().empty());
    EXPECT_TRUE(WaitUntil([&] { return sounds.Count(Sound::SeDefaultCanceled) == 1; }, 1000));
}

TEST_F(CommandMenuTest, AMenuReopenedBeforeTheLastClosingCheckClosesWithOneSound)
{
    // The check after the choice is still pending when the menu opens again.
    menu.Open(QPoint(10, 10), destroyer);
    Key(Qt::Key_M, "m");
    menu.Build(world->Side(0));
    menu.Open(QPoint(10, 10), destroyer);
    sounds.Reset();
    // Escape's cancel sound plays at once, and after the earlier check has run there is still only
    // that one sound.
    Key(Qt::Key_Escape);
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDefaultCanceled});
    WaitForClosingCheck();
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDefaultCanceled});
}

TEST_F(CommandMenuTest, PointingPlaysOncePerEntryAndTellsTheHelp)
{
    menu.Open(QPoint(10, 10), destroyer);
    SignalSpy hovered(&menu, &CCommandMenu::CommandHovered);
    // Move is pointed at twice in a row: the second hover still emits CommandHovered but plays no
    // sound, hence four sounds for five signals. The signal's second argument is the entry's help
    // text, also given for a submenu's entry.
    for (QAction* action : {menu.GetMoveAction(), menu.GetMoveAction(), menu.GetAttackAction(),
                            menu.GetAuxiliaryMenu()->menuAction(), menu.GetCloseAction()})
        action->hover();
    EXPECT_EQ(sounds.Count(Sound::SeDefaultPointed), 4);
    ASSERT_EQ(hovered.size(), 5);
    EXPECT_EQ(hovered[2][0].value<CommandCode>(), CommandAttack);
    EXPECT_EQ(hovered[3][1].toString(),
              "Auxiliary Weapon Menu\nSelect an auxiliary weapon, with uses limited by the number.");
    EXPECT_EQ(hovered[4][1].toString(), "Close the Command Menu.");

    // A new battle forgets the last entry pointed at.
    EXPECT_EQ(menu.GetHoverKey(), 100);
    menu.ResetHoverKey();
    sounds.Reset();
    menu.GetCloseAction()->hover();
    EXPECT_EQ(sounds.Count(Sound::SeDefaultPointed), 1);
}

TEST_F(CommandMenuTest, AShipThatLeftTheSideIsNeitherListedNorChosen)
{
    menu.Open(QPoint(10, 10), battleship);
    // The action is kept through the hide and the removal of the ships; no Build runs, so this
    // same action object is triggered and checked afterwards.
    QAction* third = menu.GetReinforceActions()[2];
    menu.hide();
    world->ShipFactory().RemoveShipsOf(world->Side(0));
    SignalSpy selected(&menu, &CCommandMenu::MenuSelected);
    // Triggering the entry of a ship that is no longer on the side reports nothing.
    third->trigger();
    EXPECT_TRUE(selected.isEmpty());
    // Open accepts a null ship, and reopening hides the entry whose ship is gone.
    menu.Open(QPoint(10, 10), static_cast<CShip*>(nullptr));
    EXPECT_FALSE(third->isVisible());
}

} // namespace
