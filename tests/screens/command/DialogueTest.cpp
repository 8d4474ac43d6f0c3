// A whole command given from the keyboard: a digit opens the menu on that
// ship, a menu letter picks the command, arrows point at the target,
// Return confirms twice. Each scripted turn is saved as a sequence of
// renders (renders/screens/command). Escape and Backspace step back.
#include "tests/screens/command/MapInputFixture.h"

#include "model/Ship.h"
#include "model/Timer.h"
#include "model/Unit.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "tests/screens/kit/LayoutCheck.h"
#include "tests/screens/kit/ViewInput.h"

#include <QApplication>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

using MenuKeys = std::vector<std::pair<int, QString>>;

// Builds the record that ExpectSent compares against; UnitId stays unset here because ExpectSent
// checks it against the side's own id.
CommandInput Expected(CommandCode command, std::uint32_t shipId, ShipType type, Direction direction,
                      std::uint32_t distance, MapPos target)
{
    CommandInput input;
    input.Command = command;
    input.ShipId = shipId;
    input.ShipType = type;
    input.Direction = direction;
    input.Distance = distance;
    input.Target = target;
    return input;
}

class DialogueTest : public MapInputTest {
  protected:
    void Start()
    {
        MapInputTest::Start();
        // The spy is made after the base start, so it records only notifications emitted once the
        // battle is under way.
        sent = std::make_unique<SignalSpy>(scene.get(), &CGameScene::Notified);
    }
    // Digit, menu letters (a submenu's letter, then its entry's), arrows,
    // Return on the target, Return on the confirmation; the renders of the
    // open menu, the marked targets, the question and the end are saved.
    void Command(int digit, const MenuKeys& menuKeys, const std::vector<int>& arrows, const QString& name)
    {
        Key(digit);
        // An ASSERT that fails here ends only this helper, not the calling test, which then goes
        // on to ExpectSent; the state checks confirm each key reached the step it was meant for.
        ASSERT_EQ(State(), CCommandInputManager::StateMenuOpen);
        ASSERT_TRUE(scene->GetCommandMenu()->isVisible());
        SaveScreenRender(*scene->GetCommandMenu(), "command/" + name + "-1-menu");
        Choose(menuKeys);
        ASSERT_EQ(State(), CCommandInputManager::StateCommandChosen) << name.toStdString();
        for (int arrow : arrows) Key(arrow);
        SaveScreenRender(*scene, "command/" + name + "-2-targets");
        // The first Return takes the pointed panel as target and raises the question; the second
        // answers it with whichever row holds the focus.
        Key(Qt::Key_Return);
        ASSERT_EQ(State(), CCommandInputManager::StateTargetChosen);
        SaveScreenRender(*scene, "command/" + name + "-3-confirm");
        Key(Qt::Key_Return);
        SaveScreenRender(*scene, "command/" + name + "-4-sent");
    }
    void Choose(const MenuKeys& menuKeys)
    {
        // Keys start at the command menu; after each one the active popup, if any, takes the next,
        // so a submenu's letter followed by its entry's letter lands in the submenu. With no popup
        // active, the previous target keeps the keys.
        QWidget* target = scene->GetCommandMenu();
        for (const auto& [key, text] : menuKeys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &press);
            // A submenu's letter opens it and hands it the keyboard.
            if (QWidget* popup = QApplication::activePopupWidget()) target = popup;
        }
    }
    void ExpectSent(const CommandInput& expected)
    {
        // Exactly one notification goes out per confirmed command; only its first argument is
        // checked, against a fixed value.
        ASSERT_EQ(sent->size(), 1);
        EXPECT_EQ(sent->value(0).value(0).toUInt(), 53u);
        // The record is read back from side 0, where confirming stored it; UnitId comes from the
        // side, not from the input.
        const CommandInput& given = world->Side(0)->GetCommandInput();
        EXPECT_EQ(given.Command, expected.Command);
        EXPECT_EQ(given.UnitId, world->Side(0)->GetId());
        EXPECT_EQ(given.ShipId, expected.ShipId);
        EXPECT_EQ(given.ShipType, expected.ShipType);
        EXPECT_EQ(given.Direction, expected.Direction);
        EXPECT_EQ(given.Distance, expected.Distance);
        EXPECT_EQ(given.Target, expected.Target);
        // Sending ends the input: the manager is Disabled, and the marks and the question are
        // gone.
        EXPECT_EQ(State(), CCommandInputManager::StateDisabled);
        EXPECT_TRUE(scene->GetSelectablePanels().isEmpty());
        EXPECT_TRUE(scene->GetSelectedPanels().isEmpty());
        EXPECT_FALSE(scene->GetInputConfirmation()->isVisible());
        // The menu's choice, the target's Return and the confirmation (a digit opens the menu silently).
        EXPECT_EQ(sounds.Count(Sound::SeDefaultSelected), 3);
    }
    // A destroyer (No.1) at R3C3 of a 5 x 5 map and an enemy at R2C3.
    void BuildDuel()
    {
        // The enemy sits directly north of the destroyer, one panel away, which AttackNorth relies
        // on.
        Build(5, 5);
        world->PutShip(0, ShipTypeDestroyer, 3, 3);
        world->PutShip(1, ShipTypeBattleship, 2, 3);
        Start();
    }

    std::unique_ptr<SignalSpy> sent;
};

TEST_F(DialogueTest, MoveEastByOne)
{
    BuildDuel();
    // Opening and hiding the menu leaves the pointer on ship No.1's panel; Right then Left brings
    // it back there, and the sounds so far are dropped so that ExpectSent's count of three covers
    // only the command.
    Key(Qt::Key_1);
    scene->GetCommandMenu()->hide();
    Key(Qt::Key_Right); // the pointer starts on the ship's panel
    EXPECT_EQ(scene->GetPointedPanel(), world->Panel(3, 4));
    Key(Qt::Key_Left);
    sounds.Reset();
    // One step east of R3C3 is R3C4: East, distance 1.
    Command(Qt::Key_1, {{Qt::Key_M, "m"}}, {Qt::Key_Right}, "move");
    ExpectSent(Expected(CommandMove, 1, ShipTypeDestroyer, DirectionEast, 1, MapPos(3, 4)));
}

TEST_F(DialogueTest, TheTargetIsAskedForWithItsCost)
{
    BuildDuel();
    Key(Qt::Key_1);
    MenuKey(Qt::Key_M, "m");
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    // Choosing the target raises the question, shows the move's cost in the tooltip beside it, and
    // marks the target panel as selected.
    EXPECT_EQ(Notice(), "Is this panel the target?");
    EXPECT_EQ(scene->GetTooltip()->GetText(), "Cost 8FP");
    EXPECT_TRUE(scene->GetTooltip()->isVisible());
    EXPECT_TRUE(scene->GetInputConfirmation()->isVisible());
    EXPECT_TRUE(Icon(3, 4)->IsSelected());
}

TEST_F(DialogueTest, AnOpenQuestionStaysBesideItsPanelWhenTheViewIsResized)
{
    BuildDuel();
    view->show();
    Settle();
    Key(Qt::Key_1);
    Settle();
    MenuKey(Qt::Key_M, "m");
    Settle();
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    CConfirmationItem* question = scene->GetInputConfirmation();
    ASSERT_TRUE(question->isVisible());
    // The offsets of the question and of the cost from the target panel are taken before the
    // resize, in scene coordinates.
    const QPointF panel = Icon(3, 4)->scenePos();
    const QPointF offset = question->scenePos() - panel;
    const QPointF costOffset = scene->GetTooltip()->scenePos() - panel;
    SaveScreenRender(*scene, "command/question-before-resize");

    // Resizing moves the board, so the question and the cost must move by exactly as much as the
    // panel does.
    view->resize(1100, 760);
    Settle();
    ASSERT_NE(Icon(3, 4)->scenePos(), panel); // the board moved to the middle
    EXPECT_EQ(question->scenePos() - Icon(3, 4)->scenePos(), offset);
    EXPECT_EQ(scene->GetTooltip()->scenePos() - Icon(3, 4)->scenePos(), costOffset);
    // The keyboard focus stays on the question's first row through the resize, so the next Return
    // confirms and sends.
    EXPECT_TRUE(question->GetRows().value(0)->hasFocus());
    SaveScreenRender(*scene, "command/question-after-resize");
    Key(Qt::Key_Return);
    EXPECT_EQ(sent->size(), 1);
}

// A torpedo may aim at any panel, so a destroyer in the middle asks about
// targets in every row at both edges. The cost beside the question leaves
// its "No", the column letters and the target in sight, inside the view.
TEST_F(DialogueTest, TheCostOfEveryTargetLeavesTheQuestionAndTheLettersInSight)
{
    const auto shown = [](const QRectF& rect) { return Describe(rect).toStdString(); };
    const struct {
        std::uint32_t size;
        QSize view;
    } cases[] = {{3, {800, 600}}, {3, {416, 380}}, {9, {800, 600}}, {9, {416, 380}}};
    for (const auto& c : cases) {
        const QString where =
            QStringLiteral("%1x%1-in-%2x%3").arg(c.size).arg(c.view.width()).arg(c.view.height());
        SCOPED_TRACE(where.toStdString());
        Build(c.size, c.size);
        // size / 2 + 1 gives the middle panel: 2 on a 3 x 3 board, 5 on a 9 x 9 board, so the
        // destroyer sits at R2C2 or R5C5.
        const std::uint32_t middle = c.size / 2 + 1;
        world->PutShip(0, ShipTypeDestroyer, middle, middle);
        world->PutShip(1, ShipTypeBattleship, 1, 1);
        Start();
        view->resize(c.view);
        view->show();
        Settle();
        Key(Qt::Key_1);
        // The auxiliary submenu's letter, then Torpedo's, as Choose feeds them.
        Choose({{Qt::Key_X, "x"}, {Qt::Key_T, "t"}});
        ASSERT_EQ(State(), CCommandInputManager::StateCommandChosen);
        // The frames' outer half pixel may touch the view's edge.
        const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect().adjusted(-1, -1, 1, 1);
        const QRectF letters = scene->GetLayer()->ColumnLabelArea();
        for (std::uint32_t row = 1; row <= c.size; ++row) {
            // Each row is tried at both edge columns, 1 and size; on the 3 x 3 board that is six
            // targets, on the 9 x 9 board eighteen.
            for (std::uint32_t column : {1u, c.size}) {
                SCOPED_TRACE("R" + std::to_string(row) + "C" + std::to_string(column));
                ClickInView(view.get(), Icon(row, column));
                ASSERT_EQ(State(), CCommandInputManager::StateTargetChosen);
                const QRectF cost = scene->GetTooltip()->sceneBoundingRect();
                const QRectF question = scene->GetInputConfirmation()->sceneBoundingRect();
                ASSERT_TRUE(scene->GetTooltip()->isVisible());
                ASSERT_TRUE(scene->GetInputConfirmation()->isVisible());
                EXPECT_FALSE(cost.intersects(question)) << shown(cost) << " over " << shown(question);
                EXPECT_FALSE(cost.intersects(letters)) << shown(cost) << " over " << shown(letters);
                EXPECT_FALSE(cost.intersects(Icon(row, column)->sceneBoundingRect())) << shown(cost);
                EXPECT_TRUE(seen.contains(cost)) << shown(cost) << " in " << shown(seen);
                EXPECT_TRUE(seen.contains(question)) << shown(question) << " in " << shown(seen);
                if (row == 1 && column == 1)
                    SaveScreenRender(*view, QStringLiteral("command/cost-first-row-") + where);
                // Escape steps back from TargetChosen to CommandChosen, so the next panel can be
                // clicked without choosing the command again.
                Key(Qt::Key_Escape);
                ASSERT_EQ(State(), CCommandInputManager::StateCommandChosen);
            }
        }
        scene->GetCommandMenu()->hide();
    }
}

TEST_F(DialogueTest, AttackNorth)
{
    BuildDuel();
    // Up from R3C3 reaches the enemy at R2C3: North, distance 1.
    Command(Qt::Key_1, {{Qt::Key_A, "a"}}, {Qt::Key_Up}, "attack");
    ExpectSent(Expected(CommandAttack, 1, ShipTypeDestroyer, DirectionNorth, 1, MapPos(2, 3)));
}

TEST_F(DialogueTest, TorpedoTwoPanelsSouthFromTheAuxiliaryMenu)
{
    BuildDuel();
    // Two steps down from R3C3 end at R5C3, the board's southern edge: South, distance 2.
    Command(Qt::Key_1, {{Qt::Key_X, "x"}, {Qt::Key_T, "t"}}, {Qt::Key_Down, Qt::Key_Down}, "torpedo");
    ExpectSent(Expected(CommandTorpedo, 1, ShipTypeDestroyer, DirectionSouth, 2, MapPos(5, 3)));
}

TEST_F(DialogueTest, ReinforceASunkShipBesideTheFleet)
{
    // The battleship, placed first, is No.1 and the submarine No.2; the digit 1 opens the menu on
    // the battleship, f opens Reinforce and 2 picks the submarine.
    Build(3, 3);
    world->PutShip(0, ShipTypeBattleship, 2, 2);
    CShip* sunk = world->PutShip(0, ShipTypeSubmarine, 1, 1);
    world->PutShip(1, ShipTypeBattleship, 3, 3);
    Start();
    for (std::uint32_t row = 1; row <= 3; ++row)
        for (std::uint32_t column = 1; column <= 3; ++column) Know(row, column);
    CBattleWorld::SetStatus(sunk, ShipStatusSinking);
    sunk->GetProfile().Hp = 0;
    world->Side(0)->SetReinforcementsLeft(1);

    Command(Qt::Key_1, {{Qt::Key_F, "f"}, {Qt::Key_2, "2"}}, {Qt::Key_Left}, "reinforce");
    // Left moves the pointer from the battleship's R2C2 to R2C1. The record names the submarine,
    // and direction and distance run from the submarine's own panel R1C1 to R2C1, South at 1, not
    // from the battleship, which would give West.
    ExpectSent(Expected(CommandReinforce, 2, ShipTypeSubmarine, DirectionSouth, 1, MapPos(2, 1)));
}

TEST_F(DialogueTest, HandTheFlagOverToTheDestroyer)
{
    Build(3, 3);
    world->PutShip(0, ShipTypeBattleship, 2, 2);
    world->PutShip(0, ShipTypeDestroyer, 1, 1);
    world->PutShip(1, ShipTypeBattleship, 3, 3);
    // Ship No.1, the battleship, is made flagship so that the l letter offers the hand-over.
    world->Side(0)->SetFlagship(1);
    Start();
    // Up then Left from R2C2 reach the destroyer at R1C1: NorthWest, at distance 2, one row plus
    // one column.
    Command(Qt::Key_1, {{Qt::Key_L, "l"}}, {Qt::Key_Up, Qt::Key_Left}, "flagship");
    ExpectSent(Expected(CommandChangeFlagship, 1, ShipTypeBattleship, DirectionNorthWest, 2, MapPos(1, 1)));
}

TEST_F(DialogueTest, DigitsWithControlReachShipsTenAndAbove)
{
    Build(5, 5);
    // Ships fill the board row by row: ship n + 1 goes to row n / 5 + 1, column n % 5 + 1, so
    // No.13 (n = 12) sits at R3C3 and No.10 (n = 9) at R2C5.
    for (std::uint32_t n = 0; n < 13; ++n) world->PutShip(0, ShipTypeBattleship, n / 5 + 1, n % 5 + 1);
    Start();
    // Control adds ten to the digit: Control+3 opens ship 13 and moves the pointer to its panel.
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(scene->GetCommandMenu()->GetShip(), world->Ship(0, 13));
    EXPECT_EQ(scene->GetPointedPanel(), world->Panel(3, 3));
    scene->GetCommandMenu()->hide();
    // A plain 0 stands for ship 10.
    Key(Qt::Key_0);
    EXPECT_EQ(scene->GetCommandMenu()->GetShip(), world->Ship(0, 10));
    scene->GetCommandMenu()->hide();
    // No ship 14: nothing opens.
    Key(Qt::Key_4, Qt::ControlModifier);
    EXPECT_FALSE(scene->GetCommandMenu()->isVisible());
    EXPECT_EQ(State(), CCommandInputManager::StateWaitingPanel);
}

// Escape from each step of a move: where the input stands afterwards.
struct EscapeCase {
    // States are numbered as Reach builds them: 0 Disabled, 1 WaitingPanel, 2 MenuOpen, 3
    // CommandChosen, 4 TargetChosen.
    unsigned from;
    unsigned to;
    bool isMenuOpen;
    bool isAsking;
    int selectable; // marked targets left
};

class EscapeTest : public DialogueTest, public ::testing::WithParamInterface<std::tuple<EscapeCase, int>> {
  protected:
    // Each step of a move is taken in turn up to the wanted state. 1 needs nothing, since the
    // started battle already waits for a panel, and 0 is reached by disabling the input.
    void Reach(unsigned state)
    {
        if (state == 0) scene->GetInputManager()->SetEnabled(false);
        if (state >= 2) Key(Qt::Key_1);
        if (state >= 3) MenuKey(Qt::Key_M, "m");
        if (state >= 4) {
            Key(Qt::Key_Right);
            Key(Qt::Key_Return);
        }
        // The state is compared with a plain number, so this only holds while the State values
        // keep the order 0 to 4 above.
        ASSERT_EQ(State(), state);
    }
};

TEST_P(EscapeTest, EscapeAndBackspaceStepBackOneState)
{
    // Escape and Backspace act alike: from 4 the question closes and the eight targets are marked
    // again, from 3 the menu reopens on the same ship, from 2 the menu closes, and 0 and 1 stay
    // put. No step back sends anything.
    const auto& [c, key] = GetParam();
    BuildDuel();
    Reach(c.from);
    Key(key);
    EXPECT_EQ(State(), c.to);
    EXPECT_EQ(scene->GetCommandMenu()->isVisible(), c.isMenuOpen);
    EXPECT_EQ(scene->GetInputConfirmation()->isVisible(), c.isAsking);
    EXPECT_EQ(static_cast<int>(Selectable().size()), c.selectable);
    if (c.isMenuOpen) {
        EXPECT_EQ(scene->GetCommandMenu()->GetShip(), world->Ship(0, 1));
    }
    EXPECT_TRUE(sent->isEmpty());
}

// The destroyer may move to 8 panels: 2 north (the enemy's included), 2
// south, 2 east, 2 west.
INSTANTIATE_TEST_SUITE_P(
    States, EscapeTest,
    ::testing::Combine(::testing::Values(EscapeCase{0, 0, false, false, 0}, EscapeCase{1, 1, false, false, 0},
                                         EscapeCase{2, 1, false, false, 0}, EscapeCase{3, 2, true, false, 0},
                                         EscapeCase{4, 3, false, false, 8}),
                       ::testing::Values(static_cast<int>(Qt::Key_Escape),
                                         static_cast<int>(Qt::Key_Backspace))));

TEST_F(DialogueTest, EscapeOnTheMenuItselfClosesItAndWaitsForAPanelAgain)
{
    BuildDuel();
    Key(Qt::Key_1);
    sounds.Reset();
    // Escape pressed on the menu itself closes it and drops back to WaitingPanel, unmarking the
    // ship's panel; the cancel sound arrives later, and after settling there is still just one.
    MenuKey(Qt::Key_Escape);
    EXPECT_FALSE(scene->GetCommandMenu()->isVisible());
    EXPECT_EQ(State(), CCommandInputManager::StateWaitingPanel);
    EXPECT_FALSE(Icon(3, 3)->IsSelected());
    EXPECT_TRUE(WaitUntil([&] { return sounds.Count(Sound::SeDefaultCanceled) >= 1; }, 1000));
    Settle();
    EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 1);
}

TEST_F(DialogueTest, ARightClickWhileChoosingATargetGoesBackToTheMenu)
{
    BuildDuel();
    Key(Qt::Key_1);
    MenuKey(Qt::Key_A, "a");
    ASSERT_EQ(State(), CCommandInputManager::StateCommandChosen);
    // A right click anywhere on the map, here on R5C5, steps back from CommandChosen to an open
    // menu.
    Click(*scene, Icon(5, 5)->sceneBoundingRect().center(), Qt::RightButton);
    EXPECT_EQ(State(), CCommandInputManager::StateMenuOpen);
    EXPECT_TRUE(scene->GetCommandMenu()->isVisible());
}

TEST_F(DialogueTest, ClicksRefusedInTheWrongStateOnlySayWhy)
{
    BuildDuel();
    scene->GetInputManager()->SetEnabled(false);
    // While the input is disabled a click only raises a notice.
    ClickItem(*scene, Icon(3, 3));
    EXPECT_EQ(Notice(), "You cannot input a command currently.");
    scene->GetInputManager()->SetEnabled(true);
    Key(Qt::Key_1);
    MenuKey(Qt::Key_M, "m");
    // R5C5 lies beyond the move's reach, so the click is refused with a notice and the command
    // stays chosen.
    ClickItem(*scene, Icon(5, 5));
    EXPECT_EQ(Notice(), "This panel is out of range.");
    EXPECT_EQ(State(), CCommandInputManager::StateCommandChosen);

    // A watching machine gives no commands.
    scene->SetPlayer(world->AddWatcher());
    scene->OpenCommandMenu(Icon(3, 3));
    EXPECT_EQ(Notice(), "You are not a player on this game.");
}

TEST_F(DialogueTest, AConfirmationAfterTheTimeIsUpSendsNothing)
{
    BuildDuel();
    CTimer& timer = world->Side(0)->GetTimer();
    // A limit of 1 is started, and the test waits up to two seconds for it to run out before the
    // dialogue begins.
    timer.Reset(1);
    timer.LaunchWithCallback([] {});
    timer.Start();
    scene->GetTimerBar()->SetTimer(&timer);
    ASSERT_TRUE(WaitUntil([&] { return timer.GetTimeLimit() <= 0; }, 2000));
    Key(Qt::Key_1);
    MenuKey(Qt::Key_M, "m");
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    sounds.Reset();
    // The whole dialogue still runs, but the final Return, after time is up, plays the cancel
    // sound, sends nothing and disables the input.
    Key(Qt::Key_Return);
    EXPECT_TRUE(sent->isEmpty());
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDefaultCanceled});
    EXPECT_EQ(State(), CCommandInputManager::StateDisabled);
    timer.Halt();
}

TEST_F(DialogueTest, PassAndResignAskAtOnceAndCancelBackToTheMenu)
{
    Build(3, 3);
    CShip* ship = world->PutShip(0, ShipTypeBattleship, 2, 2);
    world->PutShip(1, ShipTypeBattleship, 3, 3);
    Start();
    Key(Qt::Key_1);
    MenuKey(Qt::Key_R, "r");
    // Resign needs no target, so its letter goes straight to TargetChosen with the question and no
    // panel selected; Escape then returns to the open menu, skipping CommandChosen.
    EXPECT_EQ(State(), CCommandInputManager::StateTargetChosen);
    EXPECT_EQ(Notice(), "Do you resign?");
    EXPECT_FALSE(Icon(2, 2)->IsSelected());
    Key(Qt::Key_Escape);
    EXPECT_EQ(State(), CCommandInputManager::StateMenuOpen);
    EXPECT_TRUE(scene->GetCommandMenu()->isVisible());

    // Out of fuel, the side may pass.
    ship->GetProfile().Fp = 0;
    CBattleWorld::SetStatus(ship, ShipStatusFuelShortage);
    scene->GetCommandMenu()->hide();
    Key(Qt::Key_1);
    ASSERT_TRUE(scene->GetCommandMenu()->GetPassAction()->isVisible());
    MenuKey(Qt::Key_P, "p");
    EXPECT_EQ(Notice(), "Do you pass your turn? If \"Yes\", this turn ends.");
    Key(Qt::Key_Return);
    ASSERT_EQ(sent->size(), 1);
    EXPECT_EQ(world->Side(0)->GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
}

// A click on an empty panel opens the menu whose first usable entry there is
// Resign. The keys go where the window system sends them: to the open menu,
// else to the map's view.
class ResignationTest : public DialogueTest {
  protected:
    void OpenOnAnEmptyPanel()
    {
        // Each call builds a new world and scene: a battleship at R3C3, an enemy at R5C5, and then
        // a click on the empty R1C1 that opens the menu.
        Build(5, 5);
        world->PutShip(0, ShipTypeBattleship, 3, 3);
        world->PutShip(1, ShipTypeBattleship, 5, 5);
        Start();
        view->show();
        Settle();
        ClickInView(view.get(), Icon(1, 1)->sceneBoundingRect().center());
    }
    void Press(Qt::Key key)
    {
        // QTest::keyClick sends a press and a release, to the open popup if there is one, else to
        // the view.
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup != nullptr ? popup : static_cast<QWidget*>(view.get()), key);
    }
    // Return until the question is asked; false when it never is.
    bool ReturnToTheQuestion()
    {
        // Stops as soon as the question shows, and never presses more than four times.
        for (int i = 0; i < 4 && !scene->GetInputConfirmation()->isVisible(); ++i) Press(Qt::Key_Return);
        // Also false when some other question is showing.
        return scene->GetInputConfirmation()->isVisible() && Notice() == "Do you resign?";
    }
    bool IsResigned() const
    {
        // Resigned only when a notification went out and the side's stored command is Resign.
        return !sent->isEmpty() && world->Side(0)->GetCommandInput().Command == CommandResign;
    }
};

TEST_F(ResignationTest, ReturnAloneNeverResigns)
{
    OpenOnAnEmptyPanel();
    ASSERT_TRUE(scene->GetCommandMenu()->isVisible());
    ASSERT_EQ(State(), CCommandInputManager::StateMenuOpen);
    // The menu keeps its order: Return lights Resign first.
    Press(Qt::Key_Return);
    ASSERT_NE(scene->GetCommandMenu()->activeAction(), nullptr);
    EXPECT_EQ(scene->GetCommandMenu()->activeAction()->text(), "&Resign");
    const CConfirmationItem* question = scene->GetInputConfirmation();
    int asked = 0;
    // Each time the question appears, Cancel holds the focus, so Return answers no; seeing it
    // appear at least twice shows the dialogue went back to the menu and asked again rather than
    // resigning.
    for (int i = 0; i < 12; ++i) {
        const bool wasAsked = question->isVisible();
        Press(Qt::Key_Return);
        if (!wasAsked && question->isVisible()) {
            ++asked;
            EXPECT_TRUE(question->GetCancelRow()->IsFocused());
            EXPECT_FALSE(question->GetRows().front()->IsFocused());
        }
    }
    EXPECT_GE(asked, 2) << "Return took Resign from the menu";
    EXPECT_TRUE(sent->isEmpty());
    EXPECT_NE(world->Side(0)->GetCommandInput().Command, static_cast<std::uint32_t>(CommandResign));
    EXPECT_NE(State(), CCommandInputManager::StateDisabled);
}

TEST_F(ResignationTest, YesChosenByKeysOrMouseResigns)
{
    // Each way starts from a fresh world. Down and Up both move the focus from Cancel to the first
    // row, and a click on that row does what Return on it does.
    for (const std::string how : {"Down Return", "Up Return", "click"}) {
        SCOPED_TRACE(how);
        OpenOnAnEmptyPanel();
        ASSERT_TRUE(ReturnToTheQuestion());
        const CConfirmationItem* question = scene->GetInputConfirmation();
        if (how == "click") {
            ClickInView(view.get(), question->GetRows().front()->sceneBoundingRect().center());
        } else {
            Press(how == "Down Return" ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(question->GetRows().front()->IsFocused());
            Press(Qt::Key_Return);
        }
        EXPECT_TRUE(IsResigned());
        EXPECT_FALSE(question->isVisible());
        EXPECT_EQ(State(), CCommandInputManager::StateDisabled);
    }
}

TEST_F(DialogueTest, StoppingTheOperationDropsTheInputHalfWay)
{
    BuildDuel();
    Key(Qt::Key_1);
    MenuKey(Qt::Key_M, "m");
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    // Stopping at TargetChosen clears the state, the marks, the question and the chosen command at
    // once, without sending anything.
    scene->StopOperation();
    EXPECT_EQ(State(), CCommandInputManager::StateDisabled);
    EXPECT_FALSE(scene->GetInputConfirmation()->isVisible());
    EXPECT_TRUE(scene->GetSelectablePanels().isEmpty());
    EXPECT_TRUE(scene->GetSelectedPanels().isEmpty());
    EXPECT_EQ(scene->GetInputManager()->GetCommandCode(), CommandNone);
    EXPECT_TRUE(sent->isEmpty());
}

TEST_F(DialogueTest, TheHostReportsTheTimeUpOfEverySideItRunsAClientOnlyItsOwn)
{
    BuildDuel();
    // Changes only the OriginFlag of the side's profile, written back through SetProfile.
    auto setOrigin = [&](std::size_t side, std::uint32_t origin) {
        UnitProfile profile = world->Side(side)->GetProfile();
        profile.OriginFlag = origin;
        world->Side(side)->SetProfile(profile);
    };
    // The host's own side, then a client's side on the host's machine.
    emit scene->GetTimerBar()->TimeLost();
    setOrigin(1, HostClient);
    turns.SetCurrent(world->Side(1)->GetId());
    emit scene->GetTimerBar()->TimeLost();
    ASSERT_EQ(sent->size(), 2);
    EXPECT_EQ(sent->value(1).value(0).toUInt(), 10u);
    // On a client's machine another client's clock is not its business.
    setOrigin(0, HostClient);
    // With side 0's origin changed as well, a further emission while side 1 is current adds no
    // notification.
    emit scene->GetTimerBar()->TimeLost();
    EXPECT_EQ(sent->size(), 2);
}

TEST_F(DialogueTest, AClickOnAShipIsAClickOnItsPanelAndAQuestionBlocksTheMap)
{
    BuildDuel();
    CShipIcon* icon = scene->GetShipIcon(world->Ship(0, 1));
    ASSERT_NE(icon, nullptr);
    // Clicking the ship's icon opens the menu on that ship, as a click on its panel would.
    ClickItem(*scene, icon);
    EXPECT_EQ(State(), CCommandInputManager::StateMenuOpen);
    EXPECT_EQ(scene->GetCommandMenu()->GetShip(), world->Ship(0, 1));
    MenuKey(Qt::Key_M, "m");
    // A click on R3C4 picks the target directly, as Right and Return would.
    ClickItem(*scene, Icon(3, 4));
    ASSERT_EQ(State(), CCommandInputManager::StateTargetChosen);
    // While the question stands, the map takes no clicks.
    ClickItem(*scene, Icon(1, 3));
    EXPECT_EQ(State(), CCommandInputManager::StateTargetChosen);
    EXPECT_TRUE(Icon(3, 4)->IsSelected());
    EXPECT_FALSE(Icon(1, 3)->IsSelected());
    // Clicking the question's first row confirms, as Return on it does.
    ClickItem(*scene, scene->GetInputConfirmation()->GetRows().value(0));
    ASSERT_EQ(sent->size(), 1);
    EXPECT_EQ(world->Side(0)->GetCommandInput().Target, MapPos(3, 4));
}

TEST_F(DialogueTest, ARightDoubleClickTogglesTheLabelsAndBorders)
{
    BuildDuel();
    // A synthetic right double click at R3C3's centre is sent straight to the scene; the same
    // event is sent twice, hiding and then showing the layer again.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
    event.setButton(Qt::RightButton);
    event.setScenePos(Icon(3, 3)->sceneBoundingRect().center());
    QCoreApplication::sendEvent(scene.get(), &event);
    EXPECT_FALSE(scene->GetLayer()->isVisible());
    QCoreApplication::sendEvent(scene.get(), &event);
    EXPECT_TRUE(scene->GetLayer()->isVisible());
}

} // namespace
