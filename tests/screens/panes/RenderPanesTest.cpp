// Renders of the panes as a player sees them, saved under the build folder
// (tests/screens/panes/renders) for a look: the side pane of a player and
// of a watcher with two and four sides, the status detail screen of a side
// and of a ship, the help pane and the message pane.
#include "app/MessageView.h"
#include "gui/Fonts.h"
#include "gui/ResourcePools.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/StatusDetailScene.h"
#include "tests/screens/panes/PanesFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class RenderPanesTest : public PanesTest {
  protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        // Fonts are reloaded, and the shared text font is set on buttons, spin boxes, combo boxes
        // and line edits, so renders use the same faces each run.
        ReloadApplicationFonts(QStringLiteral(MAREVANE_JAPANESE_BOLD_FONT));
        for (const char* className : {"Marevane::CPushButton", "QAbstractSpinBox", "QComboBox", "QLineEdit"})
            QApplication::setFont(RebuildSharedFonts().text, className);
    }
    void TearDown() override
    {
        PanesTest::TearDown();
        // The shared fonts are rebuilt after the base teardown, so later tests do not keep the
        // fonts set here.
        RebuildSharedFonts();
    }

    // A battle under way: hits taken, fuel spent, a sinking ship, a flagship.
    void Damage()
    {
        // Every side's ship 1 is its flagship, with Hp 2 on even sides and 1 on odd ones. Ship 2's
        // Fp falls by 9 per side (64, 55, 46, 37), and ship 3 has one weapon left.
        for (int side = 0; side < players.size(); ++side) {
            players[side]->SetFlagship(1);
            Profile(side, 1).Hp = 2 - (side % 2);
            Profile(side, 2).Fp = 64 - side * 9;
            Profile(side, 3).WeaponStock = 1;
        }
        // The last side's destroyer is sunk, with Hp 0 and both Condition and Status set to 5.
        Profile(players.size() - 1, 2).Hp = 0;
        Profile(players.size() - 1, 2).Condition = 5;
        Profile(players.size() - 1, 2).Status = 5;
    }

    static void Save(QWidget& widget, const QString& name)
    {
        // The widget is shown and settled before the grab so that it is laid out and painted. The
        // saved file must exist afterwards.
        widget.show();
        Settle();
        const QString path = SaveRender(widget.grab().toImage(), name);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
};

TEST_F(RenderPanesTest, PlayerPaneOfTwoSides)
{
    MakeSides(2);
    Damage();
    CPlayerStatusScene scene;
    CSideView view(&scene);
    view.resize(304, 600);
    // The pane is rendered from side 1's point of view, with its submarine selected.
    scene.SetUp(&players, players[1]);
    scene.SetShipSelected(players[1], Ship(1, 3));
    Save(view, QStringLiteral("player-pane-2-sides"));
}

TEST_F(RenderPanesTest, WatcherPanesOfTwoAndFourSides)
{
    for (int count : {2, 4}) {
        players.clear();
        units.Clear();
        ships.Clear();
        MakeSides(count);
        Damage();
        CPlayerStatusScene scene;
        CSideView view(&scene);
        // The fixed width renders both counts at the view's largest width.
        view.setFixedWidth(CSideView::MaxWidth);
        view.resize(CSideView::MaxWidth, 420);
        scene.SetUp(&players, nullptr);
        Save(view, QStringLiteral("watcher-pane-%1-sides").arg(count));
    }
}

TEST_F(RenderPanesTest, StatusDetailOfASideAndOfAShip)
{
    MakeSides(2);
    Damage();
    // Side 0's statistics at index 0 get counts for attacks, hits, hull and explored panels for
    // the side detail.
    ActionStatistics& record = players[0]->GetStatistics(0);
    record[StatAttacks] = 7;
    record[StatHits] = 3;
    record[StatNearMisses] = 2;
    record[StatSunk] = 1;
    record[StatMaxHp] = 8;
    record[StatHp] = 5;
    record[StatMaxFp] = 0; // fuel not in use: no rate of nothing
    record[StatPanelCount] = 49;
    record[StatPanelsExplored] = 20;
    // The destroyer's own attacks and hits show on the ship detail.
    Profile(0, 2).Statistics[ShipStatAttacks] = 4;
    Profile(0, 2).Statistics[ShipStatHits] = 1;

    CStatusDetailScene scene;
    scene.CreateItems(players[0]);
    // The render is at least 600 high and grows with the scene, so a long detail is not cut off.
    SaveRender(RenderScene(scene, QRectF(0, 0, 416, std::max(600.0, scene.sceneRect().height()))),
               QStringLiteral("status-detail-side"));
    // The same scene is rebuilt for side 0's destroyer.
    scene.CreateItems(players[0], Ship(0, 2));
    SaveRender(RenderScene(scene, QRectF(0, 0, 416, std::max(600.0, scene.sceneRect().height()))),
               QStringLiteral("status-detail-ship"));
}

TEST_F(RenderPanesTest, HelpAndMessagePanes)
{
    MakeSides(2);
    CHelpScene help;
    CHelpView helpView(&help);
    helpView.resize(304, 260);
    // The help pane shows a reef panel with the submarine's left-facing picture.
    help.SetEntries(PanelReef, CShipResourcePool::GetInstance(0).FindPixmap(ShipTypeSubmarine, ImageLeft),
                    ShipTypeSubmarine);
    Save(helpView, QStringLiteral("help-pane"));

    // A 720 by 140 message scene gets three lines, each added with the flag set to true.
    CMessageScene messages(0, 0, QSize(720, 140));
    CMessageView messageView(&messages);
    messageView.resize(720, 140);
    messages.Add(QStringLiteral("Round 3, Ann: the battleship No.1 attacked R4C5."), true);
    messages.Add(QStringLiteral("Bea's destroyer No.2 was damaged (HP 1 / 2)."), true);
    messages.Add(QStringLiteral("Bea's submarine No.3 fired a torpedo to the east."), true);
    Save(messageView, QStringLiteral("message-pane"));
}

} // namespace
