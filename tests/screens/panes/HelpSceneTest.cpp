// The help pane: the hovered panel and ship with their pictures and texts,
// a command's help, any text, and re-wrapping when the view grows.
#include "screens/battle/panes/HelpScene.h"
#include "gui/HelpTexts.h"
#include "gui/ResourcePools.h"
#include "gui/TextItems.h"
#include "screens/battle/map/PanelIcon.h"
#include "tests/screens/panes/PanesFixture.h"

#include <QGraphicsPixmapItem>
#include <QResizeEvent>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Fixture holding the help pane under test; gtest builds a fresh fixture, and so a fresh pane, for
// each test.
class HelpSceneTest : public PanesTest {
  protected:
    // Plain texts of the pane's text items in their order, so a whole pane can be compared with
    // one list.
    QStringList Texts() const
    {
        QStringList texts;
        for (const CTextItem* text : scene.GetTexts()) texts << text->toPlainText();
        return texts;
    }
    CHelpScene scene;
};

TEST_F(HelpSceneTest, HoveredPanelAndShipShowTheirHelp)
{
    MakeSides(2);
    const QString seaHelp = CPanelHelp::GetInstance().Get(PanelSea);
    const QString unknownHelp = CPanelHelp::GetInstance().Get(PanelUnknown);
    const QString submarineHelp = CShipHelp::GetInstance().Get(ShipTypeSubmarine);
    ASSERT_FALSE(seaHelp.isEmpty());

    CPanelIcon boundary(board.GetPanel(0, 0), 0, 0);
    scene.Set(&boundary); // the ring around the map: nothing to say
    EXPECT_TRUE(scene.GetTexts().empty());

    CPanelIcon unknown(board.GetPanel(3, 3), 0, 0); // not known to this side
    scene.Set(&unknown);
    EXPECT_EQ(Texts(), QStringList{unknownHelp});
    ASSERT_EQ(scene.GetPictures().size(), 1u);
    EXPECT_EQ(scene.GetPictures()[0]->pixmap().toImage(),
              CPanelResourcePool::GetInstance().Get(PanelUnknown).toImage());

    CPanelIcon known(board.GetPanel(3, 3), 0, 0);
    known.SetKnown(true);
    CShipIcon ship(ShipTypeSubmarine, 0, QPoint(0, 0));
    scene.Set(&known, &ship);
    // A known panel with a ship gives two entries, the panel's help above the ship's.
    EXPECT_EQ(Texts(),
              (QStringList{CPanelHelp::GetInstance().Get(board.GetPanel(3, 3)->GetType()), submarineHelp}));
    const CTextItem* first = scene.GetTexts()[0];
    const CTextItem* second = scene.GetTexts()[1];
    // Layout rule: the first text stands at y 12, each next one 16 below the bottom of the one
    // before, a picture 4 below its text's top, and the text right of the picture by its width
    // plus 8; e.g. a first text 40 high puts the second at 12 + 40 + 16 = 68 and its picture at
    // 72.
    EXPECT_DOUBLE_EQ(second->y(), first->y() + first->boundingRect().height() + 16);
    EXPECT_DOUBLE_EQ(first->y(), 12);
    EXPECT_DOUBLE_EQ(scene.GetPictures()[1]->y(), second->y() + 4);
    EXPECT_DOUBLE_EQ(second->x(), scene.GetPictures()[1]->pixmap().width() + 8);

    scene.Set(&ship);
    EXPECT_EQ(Texts(), QStringList{submarineHelp});
    // With nothing hovered the pane is emptied.
    scene.Set();
    EXPECT_TRUE(scene.GetTexts().empty());
}

TEST_F(HelpSceneTest, CommandHelpAndPlainTexts)
{
    // A real command shows its own help and the given text is not shown.
    scene.Set(CommandTorpedo, QStringLiteral("ignored"));
    EXPECT_EQ(Texts(), QStringList{CCommandHelp::GetInstance().Get(CommandTorpedo)});
    // With no command the given text is shown as it is; an empty one leaves the pane empty.
    scene.Set(CommandNone, QStringLiteral("Choose a target."));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Choose a target.")});
    EXPECT_EQ(scene.GetTexts()[0]->pos(), QPointF(8, 12));
    scene.Set(CommandNone, QString());
    EXPECT_TRUE(scene.GetTexts().empty());
}

TEST_F(HelpSceneTest, WiderViewRewrapsEveryText)
{
    CHelpView view(&scene);
    CShipIcon ship(ShipTypeDestroyer, 1, QPoint(0, 0));
    scene.SetEntries(PanelReef, ship.GetPixmap(), ShipTypeDestroyer);
    const int pictureWidth = scene.GetPictures()[0]->pixmap().width();
    // The expected width is the view's width less 8, the picture's width and both margins, cut to
    // a whole number, for the first width and again for a wider one.
    for (int width : {304, 454}) {
        // Sent to the viewport, the resize runs the view's own handling, which re-wraps the texts
        // and sets the pane's area width.
        QResizeEvent resize(QSize(width, 220), QSize(304, 220));
        QCoreApplication::sendEvent(view.viewport(), &resize);
        for (const CTextItem* text : scene.GetTexts())
            EXPECT_DOUBLE_EQ(text->textWidth(),
                             static_cast<int>(width - 8 - pictureWidth - 2 * CHelpScene::LeftMargin));
        EXPECT_EQ(scene.GetArea().width(), width);
    }
}

} // namespace
