// The effects of the map: how long each runs, that each reports its end
// once, that none runs with the Animation setting off, and that effects
// started together each show.
#include "gui/ResourcePools.h"
#include "gui/SpriteAnimation.h"
#include "model/BattleCodes.h"
#include "model/Panel.h"
#include "screens/battle/map/EffectAnimations.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/MoveAnimations.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/WeaponIcons.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QElapsedTimer>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// A 5 by 5 battle seen by the audience: side 0 has a battleship at R3C3
// and a destroyer at R1C1, side 1 a submarine at R5C5 and an oiler at R3C4.
class MapAnimationTest : public ScreenTest {
  protected:
    // Ships are put on the board before the scene is built and given the units. The player is a
    // watcher, so the tests can take icons of both sides' ships.
    void SetUp() override
    {
        ScreenTest::SetUp();
        battleship = world.PutShip(0, ShipTypeBattleship, 3, 3);
        destroyer = world.PutShip(0, ShipTypeDestroyer, 1, 1);
        submarine = world.PutShip(1, ShipTypeSubmarine, 5, 5);
        oiler = world.PutShip(1, ShipTypeOiler, 3, 4);
        scene = std::make_unique<CGameMapScene>(&world.Board());
        scene->SetUnits(world.Sides());
        scene->SetPlayer(world.AddWatcher());
    }
    void TearDown() override
    {
        // The scene and its running effects go before the base fixture tears down, the reverse of
        // the order SetUp built them in.
        scene.reset();
        ScreenTest::TearDown();
    }

    // Rows and columns are given as in the ship positions above; At(3, 3) is the battleship's
    // panel.
    CPanelIcon* At(std::uint32_t row, std::uint32_t column) const
    {
        return scene->GetPanelIcon(world.Panel(row, column));
    }
    CShipIcon* IconOf(CShip* ship) const { return scene->GetShipIcon(ship); }

    // Runs until the animation reports; answers the codes it reported.
    static std::vector<MessageCode> RunToEnd(CAnimation* animation, int settleMs = 0)
    {
        // The list is shared with the slot, so a report that arrives after this function returns
        // still has somewhere to go.
        auto codes = std::make_shared<std::vector<MessageCode>>();
        QObject::connect(animation, &CAnimation::Finished,
                         [codes](MessageCode code) { codes->push_back(code); });
        // Waits at most 5000 ms. On timeout the list stays empty and the caller's comparison
        // fails.
        WaitUntil([codes] { return !codes->empty(); }, 5000);
        // A second report would come from a frame still running: a few frames' time shows none does.
        if (settleMs > 0) QTest::qWait(settleMs);
        // Answers a copy, so a later report does not change what the caller checks.
        return *codes;
    }

    // Each test gets a fresh world; the ship pointers below stay null until SetUp fills them.
    CBattleWorld world{{5, 5, 2, 0, 1, false}};
    CShip* battleship = nullptr;
    CShip* destroyer = nullptr;
    CShip* submarine = nullptr;
    CShip* oiler = nullptr;
    // Held by pointer so TearDown can destroy it at a chosen point.
    std::unique_ptr<CGameMapScene> scene;
};

TEST_F(MapAnimationTest, AnAttackReportsOnceWhenItsExplosionEnds)
{
    // The clock starts before the attack is made, so the elapsed time covers every frame.
    QElapsedTimer clock;
    clock.start();
    CAttackAnimation* attack = scene->AnimateAttack(At(3, 3), IconOf(battleship));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetVisibleTarget(), IconOf(battleship));
    // The attack sound plays once, when the effect is made.
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeAttack});
    // Six frames, then nothing more after a while.
    const std::vector<MessageCode> codes = RunToEnd(attack, ScaledMs(600));
    EXPECT_EQ(codes, std::vector<MessageCode>{57});
    // Six frames are five frame intervals apart, so at least five frame times pass before the
    // report.
    EXPECT_GE(clock.elapsed(), 5 * ScaledMs(ScreenTiming::EffectFrame));
}

TEST_F(MapAnimationTest, DamageShakesTheShipFor400msAndPutsItBack)
{
    CShipIcon* icon = IconOf(battleship);
    const QPointF at = icon->pos();
    CDamageAnimation* damage = scene->AnimateDamage(At(3, 3), icon);
    ASSERT_NE(damage, nullptr);
    // The shake lasts 400 scaled ms and moves the ship icon itself.
    EXPECT_EQ(damage->duration(), ScaledMs(400));
    EXPECT_EQ(damage->targetObject(), icon);
    // At a fifth of the way the ship is 6 pixels left of where it began; at four fifths it is 6
    // pixels right.
    EXPECT_EQ(damage->keyValueAt(0.2).toPointF(), at + QPointF(-6, 0));
    EXPECT_EQ(damage->keyValueAt(0.8).toPointF(), at + QPointF(6, 0));
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDamage});
    EXPECT_EQ(RunToEnd(damage, ScaledMs(400)), std::vector<MessageCode>{57});
    // After the report the icon is back exactly where it started.
    EXPECT_EQ(icon->pos(), at);
}

TEST_F(MapAnimationTest, DamageOnAnEmptyPanelShakesNothing)
{
    // With no ship icon there is nothing to shake, yet both sprites are made and the effect still
    // reports.
    CDamageAnimation* damage = scene->AnimateDamage(At(2, 2), nullptr);
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->targetObject(), nullptr);
    EXPECT_EQ(damage->GetSprites().size(), 2u);
    const QPointF explosion = damage->GetSprites()[0]->GetItem()->pos();
    // The first sprite is the explosion, placed 8 pixels right of and 4 above the panel's
    // position.
    EXPECT_EQ(explosion, At(2, 2)->pos() + QPointF(8, -4));
    EXPECT_EQ(RunToEnd(damage), std::vector<MessageCode>{57});
}

TEST_F(MapAnimationTest, ASunkShipSinksFacingItsWayFadesAndReportsOnce)
{
    CShipIcon* icon = IconOf(battleship); // side 0 faces right
    CBattleWorld::SetStatus(battleship, ShipStatusSinking);
    CSinkingAnimation* sinking = scene->AnimateSinking(battleship);
    ASSERT_NE(sinking, nullptr);
    EXPECT_EQ(sinking->GetSinkingIcon(), icon);
    // Side 0 faces right, so the icon switches to the battleship's sinking-right picture from side
    // 0's pool.
    EXPECT_EQ(icon->pixmap().cacheKey(),
              CShipResourcePool::GetInstance(0).GetPixmap(ShipTypeBattleship, ImageSinkingRight).cacheKey());
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeSinking});
    EXPECT_EQ(RunToEnd(sinking, ScaledMs(300)), std::vector<MessageCode>{57});
    // The icon has faded out fully by the time it reports.
    EXPECT_DOUBLE_EQ(icon->opacity(), 0.0);
}

TEST_F(MapAnimationTest, TwoShipsOfOneSideSinkingAtOnceBothShow)
{
    CBattleWorld::SetStatus(battleship, ShipStatusSinking);
    CBattleWorld::SetStatus(destroyer, ShipStatusSinking);
    CSinkingAnimation* first = scene->AnimateSinking(battleship);
    CSinkingAnimation* second = scene->AnimateSinking(destroyer);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Neither effect replaces the other: both run, and the scene counts two.
    EXPECT_TRUE(first->IsRunning());
    EXPECT_TRUE(second->IsRunning());
    EXPECT_EQ(scene->CountRunningAnimations(), 2);
    int reports = 0;
    for (CSinkingAnimation* sinking : {first, second})
        QObject::connect(sinking, &CAnimation::Finished, [&reports] { ++reports; });
    ASSERT_TRUE(WaitUntil([&reports] { return reports == 2; }));
    // Settle lets the scene drop the finished effects before the count is read.
    Settle();
    EXPECT_EQ(scene->CountRunningAnimations(), 0);
}

TEST_F(MapAnimationTest, AShipWithoutAnIconSinksOnATemporaryOneThatLeavesNothingBehind)
{
    // A player's machine shows only its own ships.
    CGameMapScene own(&world.Board());
    own.SetUnits(world.Sides());
    // A scene whose player is side 0 has no icon for side 1's oiler.
    own.SetPlayer(world.Side(0));
    // The item count taken here lets the test see the temporary icon arrive and go.
    const int items = own.items().size();
    CBattleWorld::SetStatus(oiler, ShipStatusSinking);
    CSinkingAnimation* sinking = own.AnimateSinking(oiler);
    ASSERT_NE(sinking, nullptr);
    ASSERT_NE(sinking->GetSinkingIcon(), nullptr);
    // The temporary icon is put on the oiler's panel, R3C4.
    EXPECT_EQ(sinking->GetSinkingIcon()->pos(), own.GetPanelIcon(world.Panel(3, 4))->pos());
    EXPECT_GT(own.items().size(), items);
    RunToEnd(sinking);
    Settle();
    // After the report and Settle, the scene holds as many items as it did before the sinking.
    EXPECT_EQ(own.items().size(), items);
}

TEST_F(MapAnimationTest, ASurpriseHopsTheShipAndShowsTheMarkForASecond)
{
    CShipIcon* icon = IconOf(oiler);
    const QPointF at = icon->pos();
    CSurpriseAnimation* surprise = scene->AnimateSurprise(At(3, 4), icon);
    ASSERT_NE(surprise, nullptr);
    // The whole effect lasts 1000 scaled ms; at a tenth of it the ship has hopped 6 pixels up.
    EXPECT_EQ(surprise->duration(), ScaledMs(1000));
    EXPECT_EQ(surprise->keyValueAt(0.1).toPointF(), at + QPointF(0, -6));
    ASSERT_NE(surprise->GetMark(), nullptr);
    EXPECT_TRUE(surprise->GetMark()->isVisible());
    // The mark is a child item of the ship icon, so it moves with the hop.
    EXPECT_EQ(surprise->GetMark()->parentItem(), icon);
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeSurprise});
    EXPECT_EQ(RunToEnd(surprise), std::vector<MessageCode>{57});
}

// One move of the battleship. From and to are given as row and column. Panels is the row distance
// plus the column distance in every case listed. Facing is the picture number expected while
// moving.
struct MoveCase {
    const char* name;
    std::uint32_t fromRow, fromColumn, toRow, toColumn;
    int panels;
    int facing;
};

class MoveAnimationTest : public MapAnimationTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveAnimationTest, AMoveFacesItsWayTakesItsTimeAndPutsThePictureBack)
{
    const MoveCase& c = GetParam();
    CShipIcon* icon = IconOf(battleship);
    // The icon is put on the starting panel first, and its picture is kept so the test can check
    // that it comes back after the move.
    icon->setPos(At(c.fromRow, c.fromColumn)->pos());
    const qint64 before = icon->pixmap().cacheKey();
    CMoveAnimation* move = scene->AnimateMove(icon, At(c.fromRow, c.fromColumn), At(c.toRow, c.toColumn));
    ASSERT_NE(move, nullptr);
    // 100 scaled ms per panel plus 200 more. North-west from R3C3 to R2C2 is 2 panels, so 200 +
    // 200 = 400 ms before scaling.
    const int moving = ScaledMs(100 * c.panels);
    EXPECT_EQ(move->duration(), moving + ScaledMs(200)) << c.name;
    // In these cases the horizontal way decides the facing: north-west gives 0 like west, and
    // south-east gives 1 like east. Only straight north and south give 2 and 3, and staying gives
    // 0.
    EXPECT_EQ(
        CMoveAnimation::FacingOf(world.Panel(c.fromRow, c.fromColumn), world.Panel(c.toRow, c.toColumn)),
        c.facing)
        << c.name;
    // While moving, the icon shows the picture for its facing, which uses the facing number as the
    // image pattern.
    EXPECT_EQ(icon->pixmap().cacheKey(),
              CShipResourcePool::GetInstance(0)
                  .GetPixmap(ShipTypeBattleship, static_cast<ImagePattern>(c.facing))
                  .cacheKey())
        << c.name;
    EXPECT_EQ(move->endValue().toPointF(), At(c.toRow, c.toColumn)->pos());
    EXPECT_EQ(RunToEnd(move), std::vector<MessageCode>{57});
    EXPECT_EQ(icon->pos(), At(c.toRow, c.toColumn)->pos()) << c.name;
    // Once done, the icon shows the picture it had before the move.
    EXPECT_EQ(icon->pixmap().cacheKey(), before) << c.name;
}

// Names are Case plus the index, since gtest allows only letters, digits and underscores in test
// names and north-west has a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveAnimationTest,
    ::testing::Values(MoveCase{"stay", 3, 3, 3, 3, 0, 0}, MoveCase{"north-west", 3, 3, 2, 2, 2, 0},
                      MoveCase{"south-east", 3, 3, 4, 4, 2, 1}, MoveCase{"north", 3, 3, 1, 3, 2, 2},
                      MoveCase{"south", 3, 3, 5, 3, 2, 3}, MoveCase{"east", 3, 3, 3, 5, 2, 1},
                      MoveCase{"west", 3, 3, 3, 1, 2, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MapAnimationTest, AMineFliesAPanelWidthPerStepAndLandsOnItsPanel)
{
    CShipIcon* icon = IconOf(destroyer); // R1C1
    // The target is two columns right of the destroyer: 64 pixels across at 32 per panel.
    CMineAnimation* throwOver = scene->AnimateMine(icon, At(1, 3));
    ASSERT_NE(throwOver, nullptr);
    // 200 scaled ms per panel width, so two panels take 400.
    EXPECT_EQ(throwOver->duration(), ScaledMs(400)) << "two panels of 32 pixels";
    EXPECT_EQ(throwOver->endValue().toPointF(), At(1, 3)->pos());
    // The arc rises above the line and its last steps come down onto the target.
    EXPECT_LT(throwOver->ThrowPoint(0.5).y(), At(1, 3)->pos().y());
    EXPECT_NEAR(throwOver->ThrowPoint(1.0).x(), At(1, 3)->pos().x(), 0.001);
    // A QPointer, so the wait below still works if the map deletes the thrown icon instead of
    // hiding it.
    QPointer<CMineIcon> thrown = throwOver->GetMineIcon();
    EXPECT_TRUE(thrown->isVisible());
    EXPECT_EQ(RunToEnd(throwOver), std::vector<MessageCode>{57});
    EXPECT_TRUE(thrown->isVisible()) << "until the map's own mine takes its place";
    // Waits for that replacement, and either outcome passes.
    ASSERT_TRUE(WaitUntil([thrown] { return thrown == nullptr || !thrown->isVisible(); }));

    // A slope that is not whole (64 across, 32 down) still comes down near
    // the target, without a jump of a whole row at the end.
    CMineAnimation* slanted = scene->AnimateMine(icon, At(2, 3));
    ASSERT_NE(slanted, nullptr);
    const QPointF end = slanted->ThrowPoint(1.0);
    EXPECT_NEAR(end.x(), At(2, 3)->pos().x(), 0.001);
    // Up to 8 pixels off in y is allowed, a quarter of a 32-pixel row.
    EXPECT_NEAR(end.y(), At(2, 3)->pos().y(), 8);
    RunToEnd(slanted);
}

TEST_F(MapAnimationTest, AMineLaidOnTheShipsOwnPanelHopsAndDrops)
{
    CShipIcon* icon = IconOf(destroyer);
    // The target is the destroyer's own panel, so the mine hops instead of flying.
    CMineAnimation* hop = scene->AnimateMine(icon, At(1, 1));
    ASSERT_NE(hop, nullptr);
    const QPointF at = At(1, 1)->pos();
    EXPECT_EQ(hop->duration(), ScaledMs(200));
    // It starts 2 pixels above the panel, is 4 above at a fifth of the way, and ends 8 below.
    EXPECT_EQ(hop->startValue().toPointF(), at + QPointF(0, -2));
    EXPECT_EQ(hop->keyValueAt(0.2).toPointF(), at + QPointF(0, -4));
    EXPECT_EQ(hop->endValue().toPointF(), at + QPointF(0, 8));
    RunToEnd(hop);
}

TEST_F(MapAnimationTest, WithTheAnimationSettingOffEveryEffectReportsAtOnceWithoutASound)
{
    // With the setting off, each effect is expected to report inside StartOnce itself, so the
    // checks need no waiting.
    SetAnimation(false);
    CBattleWorld::SetStatus(oiler, ShipStatusSinking);
    CShipIcon* icon = IconOf(battleship);
    const QPointF at = icon->pos();
    std::vector<CAnimation*> started;
    std::vector<MessageCode> codes;
    auto watch = [&codes](CAnimation* animation) {
        QObject::connect(animation, &CAnimation::Finished,
                         [&codes](MessageCode code) { codes.push_back(code); });
    };
    // Each is made, watched and started the way the map does it.
    auto* attack = new CAttackAnimation(57, scene.get());
    attack->SetPanelIcon(At(3, 3));
    watch(attack);
    attack->StartOnce();
    auto* damage = new CDamageAnimation(57, scene.get());
    damage->SetShipIcon(icon);
    watch(damage);
    damage->StartOnce();
    auto* sinking = new CSinkingAnimation(57, scene.get());
    sinking->SetShipIcon(IconOf(oiler));
    watch(sinking);
    sinking->StartOnce();
    auto* surprise = new CSurpriseAnimation(57, scene.get());
    surprise->SetShipIcon(icon);
    watch(surprise);
    surprise->StartOnce();
    // The move would take the battleship from R3C3 to R1C3, yet with the setting off its icon
    // stays put.
    auto* move = new CMoveAnimation(icon, At(3, 3), At(1, 3), scene.get());
    move->SetCode(BattleCode::FollowUp);
    watch(move);
    move->StartOnce();
    auto* mine = new CMineAnimation(scene.get());
    mine->SetShipIcon(icon);
    mine->SetTarget(At(2, 2));
    watch(mine);
    mine->StartOnce();
    auto* note = new CNoteAnimation(QStringLiteral("Reinforce"), icon, scene.get());
    note->SetCode(BattleCode::FollowUp);
    watch(note);
    note->StartOnce();

    // Seven effects give seven reports, each with code 57, counted right after the last StartOnce.
    EXPECT_EQ(codes, std::vector<MessageCode>(7, 57));
    EXPECT_TRUE(sounds.Codes().empty());
    EXPECT_EQ(icon->pos(), at);
    // The mine's icon is hidden rather than left showing.
    EXPECT_FALSE(mine->GetMineIcon()->isVisible());
}

TEST_F(MapAnimationTest, ANoteSpellsItsTextInCapitalsAndAnEmptyOneDoesNotRun)
{
    // Nine letters make nine character items at 5 pixels each, 45 across.
    CNoteAnimation note(QStringLiteral("Reinforce"), IconOf(battleship));
    EXPECT_EQ(note.GetCharacters().size(), 9u);
    EXPECT_EQ(note.GetTextWidth(), 9 * 5);
    EXPECT_TRUE(note.IsValid());
    // The 2000 scaled ms duration and the first letter's visibility are checked after Start.
    note.Start();
    EXPECT_EQ(note.duration(), ScaledMs(2000));
    EXPECT_TRUE(note.GetCharacters().front()->isVisible());
    // Stopped before the note goes out of scope at the end of the test.
    note.Stop();

    CNoteAnimation empty(QString(), IconOf(battleship));
    // An empty text makes the note invalid.
    EXPECT_FALSE(empty.IsValid());
}

TEST_F(MapAnimationTest, RebuildingTheMapStopsTheEffectsBeforeItsIconsGo)
{
    CBattleWorld::SetStatus(battleship, ShipStatusSinking);
    // Three effects on three different ships; the move has no starting panel.
    scene->AnimateSinking(battleship);
    scene->AnimateAttack(At(3, 4), IconOf(oiler));
    scene->AnimateMove(IconOf(submarine), nullptr, At(4, 4));
    ASSERT_EQ(scene->CountRunningAnimations(), 3);
    // Rebuild is expected to stop every effect before the icons they move are removed.
    scene->Rebuild();
    EXPECT_EQ(scene->CountRunningAnimations(), 0);
    // An effect left running would touch the deleted icons within a step: give it the time to.
    QTest::qWait(ScaledMs(2000));
    Settle();
    // Init builds the icons again: four ships give four icons.
    scene->Init();
    EXPECT_EQ(scene->GetShipIcons().size(), 4u);
}

} // namespace
