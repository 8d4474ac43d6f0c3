// The player status pane: the own fleet, a watcher's columns, refreshes,
// keyboard walks, clicks, and the side scene's lookups and view.
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "tests/screens/kit/LayoutCheck.h"
#include "tests/screens/panes/PanesFixture.h"

#include "gui/Style.h"

#include <QGraphicsTextItem>
#include <QResizeEvent>

#include <cmath>

// Declared as metatypes so that the spied signal arguments of these pointer types can be read back
// with value<>() in the click test.
Q_DECLARE_METATYPE(Marevane::CUnit*)
Q_DECLARE_METATYPE(Marevane::CShip*)

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class PlayerStatusTest : public PanesTest {
  protected:
    // The scene is activated before every test, ahead of any key press or click sent to it.
    void SetUp() override
    {
        PanesTest::SetUp();
        Activate(scene);
    }
    // FindCard returns null for ships the pane does not show, so this is called only for cards
    // that exist.
    QString HpText(int side, std::uint32_t id) const
    {
        return scene.FindCard(players[side], id)->GetText(CShipProfileItem::HpText)->toPlainText();
    }
    CPlayerStatusScene scene;
};

// With an own side, only that side gets a name item. Its four cards are full cards, not mini ones,
// stacked at x 0 with no gaps, and the scene ends right under the last card.
TEST_F(PlayerStatusTest, OwnFleetIsTheNameAndAFullCardPerShip)
{
    MakeSides(2);
    scene.SetUp(&players, players[0]);
    ASSERT_NE(scene.FindNameItem(players[0]), nullptr);
    EXPECT_EQ(scene.FindNameItem(players[1]), nullptr);
    // The first card starts at the name's bottom rounded up to a whole pixel. For example, a name
    // at y 4 with height 20.5 puts card 1 at y 25.
    qreal y = std::ceil(scene.FindNameItem(players[0])->y() +
                        scene.FindNameItem(players[0])->boundingRect().height());
    for (std::uint32_t id = 1; id <= 4; ++id) {
        CShipProfileItem* card = scene.FindCard(players[0], id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(qobject_cast<CShipProfileMiniItem*>(card), nullptr);
        EXPECT_DOUBLE_EQ(card->y(), y);
        EXPECT_DOUBLE_EQ(card->x(), 0);
        y += card->rect().height();
    }
    EXPECT_DOUBLE_EQ(scene.sceneRect().height(), y);
    EXPECT_EQ(scene.CountUnits(), 1);
}

TEST_F(PlayerStatusTest, ResultLineRefreshesTheCardWhichKeepsTheLiveProfile)
{
    MakeSides(2);
    scene.SetUp(&players, players[0]);
    ShipProfile shown = Profile(0, 2); // the state a result line carries
    shown.Hp = 1;
    scene.Update(&shown);
    // The text shows the Hp of 1 from the passed copy, while the card still points at the live
    // profile in the fleet, not at the copy.
    EXPECT_EQ(HpText(0, 2), QStringLiteral("HP 1 / 2 "));
    EXPECT_EQ(scene.FindCard(players[0], 2)->GetProfile(), &Profile(0, 2));

    // The submarine gets Hp 0 and Condition 5. UpdateAll rereads the live profiles and disables
    // that card.
    Profile(0, 3).Hp = 0;
    Profile(0, 3).Condition = 5;
    scene.UpdateAll();
    EXPECT_FALSE(scene.FindCard(players[0], 3)->isEnabled());

    // Profiles of ships the pane does not show change nothing.
    ShipProfile stranger = Profile(1, 1);
    scene.Update(&stranger);
    // A null profile is accepted and ignored as well.
    scene.Update(nullptr);
    EXPECT_EQ(scene.FindCard(players[1], 1), nullptr);
}

// A watcher (no own side) gets one mini-card column per side, all of one width. Each name sits 10
// right of its column's left edge, and the scene is exactly count columns wide.
TEST_F(PlayerStatusTest, WatcherSeesAColumnPerSide)
{
    for (int count : {2, 4}) {
        SCOPED_TRACE(count);
        // The factories and list are emptied for each count, so unit ids and rows start again from
        // 0.
        players.clear();
        units.Clear();
        ships.Clear();
        MakeSides(count);
        CSideView view(&scene);
        scene.SetUp(&players, nullptr);
        ASSERT_EQ(scene.CountUnits(), count);
        const qreal width = scene.FindCard(players[0], 1)->rect().width();
        for (int k = 0; k < count; ++k) {
            // For example, with column width w, side 2's name sits at 2w + 10.
            EXPECT_DOUBLE_EQ(scene.FindNameItem(players[k])->x(), k * width + 10);
            for (std::uint32_t id = 1; id <= 4; ++id) {
                CShipProfileItem* card = scene.FindCard(players[k], id);
                ASSERT_NE(qobject_cast<CShipProfileMiniItem*>(card), nullptr);
                EXPECT_DOUBLE_EQ(card->x(), k * width);
                EXPECT_DOUBLE_EQ(card->rect().width(), width);
            }
            // Every column starts at the same height.
            EXPECT_DOUBLE_EQ(scene.FindCard(players[k], 1)->y(), scene.FindCard(players[0], 1)->y());
        }
        EXPECT_DOUBLE_EQ(scene.sceneRect().width(), count * width);
        // Two columns never get a horizontal scrollbar; four columns switch it to as-needed.
        EXPECT_EQ(view.horizontalScrollBarPolicy(),
                  count > 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The scene is emptied before the next count reuses it.
        scene.Clear();
    }
}

// A side whose ships were removed gets no name and no column, and the columns after it close up.
// Side 2 therefore starts at x = width, in the second column.
TEST_F(PlayerStatusTest, WatchedSideWithoutShipsHasNoColumn)
{
    MakeSides(3);
    ships.RemoveShipsOf(players[1]);
    scene.SetUp(&players, nullptr);
    EXPECT_EQ(scene.CountUnits(), 2);
    EXPECT_EQ(scene.FindNameItem(players[1]), nullptr);
    const qreal width = scene.FindCard(players[0], 1)->rect().width();
    EXPECT_DOUBLE_EQ(scene.FindCard(players[2], 1)->x(), width);
    scene.UpdateAll(); // still up to date: nothing rebuilt, nothing fails
    EXPECT_EQ(scene.CountUnits(), 2);
}

// A name wider than a column less its 10 margin is drawn at nine tenths of the normal pixel size,
// shrunk only once. For example, 20 px becomes 18, not 16.2.
TEST_F(PlayerStatusTest, LongNameInAColumnShrinksOnce)
{
    MakeSides(2);
    UnitProfile profile = players[1]->GetProfile();
    profile.Name = L"Bo Li Ann Mae Kim";
    players[1]->SetProfile(profile);
    scene.SetUp(&players, nullptr);
    const int normal = scene.FindNameItem(players[0])->font().pixelSize();
    // The width is measured on a free-standing name item at normal size, so the test fails loudly
    // if the long name ever fits.
    ASSERT_GT(CPlayerNameItem(players[1]).boundingRect().width(),
              scene.FindCard(players[0], 1)->rect().width() - 10);
    EXPECT_EQ(scene.FindNameItem(players[1])->font().pixelSize(), 9 * normal / 10);
}

TEST_F(PlayerStatusTest, OwnNameIsCentredOrPlacedAfterTheMargin)
{
    MakeSides(2);
    // At 304 wide, the own name starts at the margin of 32 and gets a text width of 272.
    scene.SetSize(QSize(304, 380));
    scene.SetUp(&players, players[0]);
    CPlayerNameItem* name = scene.FindNameItem(players[0]);
    EXPECT_DOUBLE_EQ(name->pos().x(), 32);
    EXPECT_DOUBLE_EQ(name->textWidth(), 304 - 32);

    const qreal own = CPlayerNameItem(players[0]).boundingRect().width();
    // When the scene is only 20 wider than the name, the name is centred instead. For example, a
    // 170 wide scene and a 150.4 wide name give x = int(19.6) / 2 = 9.
    scene.SetSize(QSize(static_cast<int>(own) + 20, 380));
    scene.SetUp(&players, players[0]);
    name = scene.FindNameItem(players[0]);
    EXPECT_DOUBLE_EQ(name->pos().x(), static_cast<int>(scene.sceneRect().width() - own) / 2);
}

TEST_F(PlayerStatusTest, ArrowKeysWalkThroughEnabledCards)
{
    MakeSides(2);
    // The sunk destroyer's card is disabled, so the arrows skip ship 2.
    Profile(0, 2).Condition = 5; // the destroyer sinks
    scene.SetUp(&players, players[0]);
    struct Step {
        int key;
        std::uint32_t ship;
    };
    // Traced: the first Down focuses ship 1, and Down skips 2 to reach 3. Right moves on to 4, and
    // Down wraps from 4 back to 1. Up and Left at ship 1 stay put, Down gives 3 again, and Up
    // skips back to 1.
    const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 3}, {Qt::Key_Right, 4}, {Qt::Key_Down, 1},
                          {Qt::Key_Up, 1},   {Qt::Key_Left, 1}, {Qt::Key_Down, 3},  {Qt::Key_Up, 1}};
    for (const Step& step : steps) {
        PressKey(scene, step.key);
        EXPECT_EQ(scene.GetFocusedUnit(), players[0]);
        EXPECT_EQ(scene.GetFocusedShipId(), step.ship) << step.key;
        EXPECT_EQ(scene.FindCard(players[0], step.ship)->brush().color(), HighlightColor);
    }
    // Escape clears the highlight but keeps the place.
    PressKey(scene, Qt::Key_Escape);
    EXPECT_EQ(scene.FindCard(players[0], 1)->brush().style(), Qt::NoBrush);
    EXPECT_EQ(scene.GetFocusedShipId(), 1u);
    // Getting 3 rather than 1 shows that Down continues from the kept ship 1 instead of starting
    // focus afresh.
    PressKey(scene, Qt::Key_Down);
    EXPECT_EQ(scene.GetFocusedShipId(), 3u);
}

// For a watcher, Right and Left change column and keep the ship id. The first key with nothing
// focused picks side 0's ship 1, and Right stops at the last column.
TEST_F(PlayerStatusTest, WatcherMovesBetweenColumnsWithLeftAndRight)
{
    MakeSides(4);
    scene.SetUp(&players, nullptr);
    PressKey(scene, Qt::Key_Right); // nothing focused yet: the first side's first ship
    EXPECT_EQ(scene.GetFocusedUnit(), players[0]);
    EXPECT_EQ(scene.GetFocusedShipId(), 1u);
    PressKey(scene, Qt::Key_Down);
    PressKey(scene, Qt::Key_Right);
    EXPECT_EQ(scene.GetFocusedUnit(), players[1]);
    EXPECT_EQ(scene.GetFocusedShipId(), 2u);
    for (int i = 0; i < 3; ++i) PressKey(scene, Qt::Key_Right);
    EXPECT_EQ(scene.GetFocusedUnit(), players[3]); // stays in the last column
    PressKey(scene, Qt::Key_Left);
    EXPECT_EQ(scene.GetFocusedUnit(), players[2]);
    EXPECT_EQ(scene.GetFocusedShipId(), 2u);
}

TEST_F(PlayerStatusTest, ClicksAskForCardsAndStatusDetails)
{
    MakeSides(2);
    scene.SetUp(&players, players[0]);
    SignalSpy selected(&scene, &CPlayerStatusScene::ShipProfileSelected);
    SignalSpy detail(&scene, &CPlayerStatusScene::PlayerDataSent);
    CShipProfileItem* card = scene.FindCard(players[0], 2);
    // A left click on a card sends the live profile pointer of that ship, not a copy.
    Click(scene, card->sceneBoundingRect().center(), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<const ShipProfile*>(), &Profile(0, 2));
    // A right click on the same card asks for the detail of its side and ship.
    Click(scene, card->sceneBoundingRect().center(), Qt::RightButton);
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail[0][0].value<CUnit*>(), players[0]);
    EXPECT_EQ(detail[0][1].value<CShip*>(), Ship(0, 2));
    // A click on the name, with the default button, asks for the side's detail with a null ship.
    Click(scene, scene.FindNameItem(players[0])->sceneBoundingRect().center());
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[1][0].value<CUnit*>(), players[0]);
    EXPECT_EQ(detail[1][1].value<CShip*>(), nullptr);
}

// A selection made outside the pane moves the highlight so that only one card holds it. A null
// selection clears both the highlight and the focused unit.
TEST_F(PlayerStatusTest, SelectionFromTheMapHighlightsOneCard)
{
    MakeSides(2);
    scene.SetUp(&players, players[0]);
    scene.SetShipSelected(players[0], Ship(0, 2));
    EXPECT_EQ(scene.FindCard(players[0], 2)->brush().color(), HighlightColor);
    scene.SetShipSelected(players[0], Ship(0, 4));
    EXPECT_EQ(scene.FindCard(players[0], 2)->brush().style(), Qt::NoBrush);
    EXPECT_EQ(scene.FindCard(players[0], 4)->brush().color(), HighlightColor);
    scene.SetShipSelected(nullptr, nullptr);
    EXPECT_EQ(scene.FindCard(players[0], 4)->brush().style(), Qt::NoBrush);
    EXPECT_EQ(scene.GetFocusedUnit(), nullptr);
}

TEST_F(PlayerStatusTest, LookupsAnswerNullInsteadOfFailing)
{
    // Before SetUp the scene has no list, so every lookup answers null.
    EXPECT_EQ(scene.GetPlayer(CSideScene::OwnUnitIndex), nullptr); // no list, no own side
    EXPECT_EQ(scene.GetPlayer(0), nullptr);
    EXPECT_EQ(scene.FindPlayer(0), nullptr);
    MakeSides(2);
    scene.SetUp(&players, players[1]);
    EXPECT_EQ(scene.GetPlayer(1), players[1]);
    // An index past the end of the list also gives null.
    EXPECT_EQ(scene.GetPlayer(2), nullptr);
    EXPECT_EQ(scene.GetPlayer(CSideScene::OwnUnitIndex), players[1]);
    EXPECT_EQ(scene.FindPlayer(1), players[1]);
    // The scene keeps the caller's vector, not a copy.
    players.removeLast();
    EXPECT_EQ(scene.GetPlayer(1), nullptr);
    // Keys with nothing to focus change nothing.
    CPlayerStatusScene empty;
    PressKey(empty, Qt::Key_Down);
    PressKey(empty, Qt::Key_Left);
    EXPECT_EQ(empty.GetFocusedUnit(), nullptr);
}

// Where a card's ship picture has ink, in scene coordinates.
QRectF PictureInk(const CShipIcon& icon)
{
    // Converting to ARGB32 gives every pixel an alpha that qAlpha can read, whatever format the
    // pixmap had.
    const QImage image = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // The box starts as a null rect and grows by one pixel square per opaque pixel. A fully
    // transparent picture leaves it null.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    // The box is in pixmap pixels, so the icon's offset moves it into item coordinates before it
    // is mapped to the scene.
    return icon.mapRectToScene(QRectF(ink).translated(icon.offset()));
}

// The ship's picture keeps clear of the letters beside it: of every text
// of the own fleet's cards, and of the ship's name on a watcher's columns,
// whose numbers stand below the picture.
TEST_F(PlayerStatusTest, EveryShipPictureStandsApartFromTheTextsOfItsCard)
{
    // The ink box is grown by 2 on every side, so letters must keep at least that distance from
    // the picture.
    constexpr qreal Gap = 2;
    // A count of 1 means the own-fleet layout (two sides made, side 0 shown as own). Counts of 2
    // and 4 are watcher columns.
    for (const int sides : {1, 2, 4}) {
        SCOPED_TRACE(sides);
        players.clear();
        units.Clear();
        ships.Clear();
        MakeSides(std::max(sides, 2));
        CSideView view(&scene);
        scene.SetUp(&players, sides == 1 ? players[0] : nullptr);
        int cards = 0;
        for (int k = 0; k < (sides == 1 ? 1 : sides); ++k) {
            for (std::uint32_t id = 1; id <= 4; ++id) {
                const CShipProfileItem* card = scene.FindCard(players[k], id);
                ASSERT_NE(card, nullptr);
                ++cards;
                const QRectF picture = PictureInk(*card->GetIcon()).adjusted(-Gap, -Gap, Gap, Gap);
                // Full cards check every text; mini cards check only text index 0.
                const int besides = sides == 1 ? CShipProfileItem::TextCount : 1;
                for (int text = 0; text < besides; ++text) {
                    const auto* item = card->GetText(static_cast<CShipProfileItem::TextIndex>(text));
                    // Hidden or blank texts have no letters that could touch the picture.
                    if (!item->isVisible() || item->toPlainText().trimmed().isEmpty()) continue;
                    const QRectF letters = InkRect(item);
                    EXPECT_FALSE(picture.intersects(letters))
                        << item->toPlainText().toStdString() << " " << Describe(letters).toStdString()
                        << " by the picture " << Describe(picture).toStdString();
                }
            }
        }
        // Counting the cards makes a loop that checked nothing fail: 4 for the own fleet,
        // otherwise 4 per side.
        EXPECT_EQ(cards, 4 * (sides == 1 ? 1 : sides));
        // Two columns still share the narrowest side view.
        if (sides == 2) {
            EXPECT_LE(scene.sceneRect().width(), 304);
        }
        scene.Clear();
    }
}

TEST_F(PlayerStatusTest, SideViewFollowsItsWidthAfterTheFirstSizing)
{
    CSideView view(&scene);
    // A new side view starts its scene at 304 by 380.
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 304, 380));
    // A scroll area hears of its resizes through its viewport.
    QResizeEvent first(QSize(400, 500), QSize(-1, -1));
    QCoreApplication::sendEvent(view.viewport(), &first);
    // The first resize the viewport receives leaves the scene as it was.
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 304, 380));
    QResizeEvent later(QSize(420, 500), QSize(400, 500));
    QCoreApplication::sendEvent(view.viewport(), &later);
    // Later resizes set the scene width to the viewport's, while the height stays 380.
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 420, 380));
}

} // namespace
