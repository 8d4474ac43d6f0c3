// The ship cards and their bars: texts per ship type, damaged, sinking and
// fuel-less ships, refreshes, and the input a card answers.
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/ParameterBarItem.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "tests/screens/panes/PanesFixture.h"

#include "gui/Style.h"

#include <QGraphicsTextItem>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Fixture with profiles for two sides and an activated scene, which the press, key and hover tests
// add cards to.
class ShipCardTest : public PanesTest {
  protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        MakeSides(2);
        Activate(scene);
    }
    // Reads the plain text of one of the card's indexed text items.
    static QString Text(const CShipProfileItem& card, CShipProfileItem::TextIndex index)
    {
        return card.GetText(index)->toPlainText();
    }
    QGraphicsScene scene;
};

// Expected texts for one ship id of player 0; the FP text is not in the table because the test
// builds it with FormatParameter from the profile.
struct CardCase {
    ShipType type;
    std::uint32_t shipId;
    const char* title;
    const char* hp;
    const char* aux;
    const char* cost;
};

// Rows follow ship ids 1 to 4 of player 0. The battleship and oiler show "- / -" for Aux, as
// FormatParameter does for a 0 maximum, and "-FP" wherever a cost is 0, as FormatCost does.
const CardCase CardCases[] = {
    {ShipTypeBattleship, 1, "1. Battleship", "HP 3 / 3 ", "Aux - / - ", "Cost [M]16FP(+4) [A]10FP [T]-FP"},
    {ShipTypeDestroyer, 2, "2. Destroyer", "HP 2 / 2 ", "Aux 2 / 2 ", "Cost [M]08FP(+2) [A]12FP [T]20FP"},
    {ShipTypeSubmarine, 3, "3. Submarine", "HP 1 / 1 ", "Aux 3 / 3 ", "Cost [M]10FP(+0) [A]16FP [T]20FP"},
    {ShipTypeOiler, 4, "4. Oiler", "HP 2 / 2 ", "Aux - / - ", "Cost [M]10FP(+0) [A]50FP [T]-FP"},
};

// For each type the card must match the table, have a full HP bar, a full Aux bar only for the
// destroyer and the submarine (0 fill for the others), be enabled, and carry an icon with its
// one-digit ship number.
TEST_F(ShipCardTest, FullCardOfEachShipTypeShowsItsTextsAndBars)
{
    for (const CardCase& expected : CardCases) {
        SCOPED_TRACE(expected.title);
        const ShipProfile& profile = Profile(0, expected.shipId);
        ASSERT_EQ(profile.Type, expected.type);
        CShipProfileItem card(&profile, 0, 0);
        EXPECT_EQ(Text(card, CShipProfileItem::TitleText), QString::fromLatin1(expected.title));
        EXPECT_EQ(Text(card, CShipProfileItem::HpText), QString::fromLatin1(expected.hp));
        EXPECT_EQ(Text(card, CShipProfileItem::FpText),
                  QStringLiteral("FP") + CShipProfileItem::FormatParameter(profile.Fp, profile.Config.Fp));
        EXPECT_EQ(Text(card, CShipProfileItem::AuxText), QString::fromLatin1(expected.aux));
        EXPECT_EQ(Text(card, CShipProfileItem::CostText), QString::fromLatin1(expected.cost));
        EXPECT_EQ(card.GetHpBar()->GetMaximum(), profile.Config.Hp);
        // A full bar's fill equals its rect width truncated to int.
        EXPECT_EQ(card.GetHpBar()->GetFillWidth(), static_cast<int>(card.GetHpBar()->rect().width()));
        EXPECT_EQ(card.GetAuxBar()->GetFillWidth(),
                  expected.type == ShipTypeDestroyer || expected.type == ShipTypeSubmarine
                      ? static_cast<int>(card.GetAuxBar()->rect().width())
                      : 0);
        EXPECT_TRUE(card.isEnabled());
        // The icon shows the ship's number.
        ASSERT_NE(card.GetIcon(), nullptr);
        EXPECT_EQ(card.GetIcon()->GetShipId(), expected.shipId);
        EXPECT_EQ(card.GetIcon()->GetIdDigits().size(), 1);
        // Texts, bars and icon lie inside the card.
        EXPECT_TRUE(card.rect().contains(card.childrenBoundingRect().adjusted(0, 0, -1, 0)));
    }
}

// Every formatted parameter is seven characters wide. When both numbers fit in two digits the
// separator is " / " and the maximum is padded on the right (" 7 / 9 "); otherwise the separator
// is "/" with padding on the left (" 10/100"). A negative current shows as 0 and a 0 maximum as
// dashes.
TEST(ShipCardTexts, ParametersAndCostsAreFormatted)
{
    struct Case {
        std::int64_t current;
        std::uint32_t maximum;
        const char* text;
    };
    const Case cases[] = {{5, 10, " 5 / 10"}, {0, 0, " - / - "},  {123, 200, "123/200"},
                          {7, 9, " 7 / 9 "},  {-2, 3, " 0 / 3 "}, {10, 100, " 10/100"}};
    for (const Case& c : cases)
        EXPECT_EQ(CShipProfileItem::FormatParameter(c.current, c.maximum), QString::fromLatin1(c.text))
            << c.current << "/" << c.maximum;

    // FormatCost gives "-" for a cost of 0 and two zero-padded digits otherwise, so 4 becomes
    // "04"; with Config.Fp at 0 it gives "-" whatever the cost.
    ShipProfile profile;
    profile.Config.Fp = 100;
    EXPECT_EQ(CShipProfileItem::FormatCost(profile, 0), QStringLiteral("-"));
    EXPECT_EQ(CShipProfileItem::FormatCost(profile, 4), QStringLiteral("04"));
    EXPECT_EQ(CShipProfileItem::FormatCost(profile, 16), QStringLiteral("16"));
    profile.Config.Fp = 0; // fuel not in use: no cost at all
    EXPECT_EQ(CShipProfileItem::FormatCost(profile, 16), QStringLiteral("-"));
}

// With fuel not in use the FP text shows dashes and every FP cost shows "-", while the movement
// bonus "(+2)" stays; the FP bar has no fill and no track brush.
TEST_F(ShipCardTest, ShipWithoutFuelShowsNoCostsAndAnEmptyFuelBar)
{
    ShipProfile profile = Profile(0, 2);
    profile.Config.Fp = 0;
    profile.Fp = 0;
    CShipProfileItem card(&profile, 0, 0);
    EXPECT_EQ(Text(card, CShipProfileItem::FpText), QStringLiteral("FP - / - "));
    EXPECT_EQ(Text(card, CShipProfileItem::CostText), QStringLiteral("Cost [M]-FP(+2) [A]-FP [T]-FP"));
    EXPECT_EQ(card.GetFpBar()->GetFillWidth(), 0);
    EXPECT_EQ(card.GetFpBar()->brush().style(), Qt::NoBrush); // only its frame
}

// UpdateProfile refreshes the existing text and bar items in place, so pointers taken earlier stay
// valid. At Hp 1 of 3 the fill is a third of the width, truncated. Hp 0 with Condition 5 disables
// the card, greys its text and halves the opacity of icon and bar; Condition 1 enables it again
// even though Hp is still 0.
TEST_F(ShipCardTest, DamagedShipRefreshesAndSinkingShipTurnsGrey)
{
    ShipProfile& profile = Profile(0, 1);
    CShipProfileItem card(&profile, 0, 0);
    QGraphicsTextItem* hpText = card.GetText(CShipProfileItem::HpText);
    CParameterBarItem* hpBar = card.GetHpBar();

    profile.Hp = 1;
    card.UpdateProfile(&profile);
    EXPECT_EQ(card.GetText(CShipProfileItem::HpText), hpText); // refreshed in place
    EXPECT_EQ(card.GetHpBar(), hpBar);
    EXPECT_EQ(hpText->toPlainText(), QStringLiteral("HP 1 / 3 "));
    EXPECT_EQ(hpBar->GetFillWidth(), static_cast<int>(hpBar->rect().width() / 3));
    EXPECT_TRUE(card.isEnabled());

    profile.Hp = 0;
    profile.Condition = 5; // sinking
    card.UpdateProfile(&profile);
    EXPECT_FALSE(card.isEnabled());
    EXPECT_EQ(hpText->defaultTextColor(), DisabledTextColor);
    EXPECT_DOUBLE_EQ(card.GetIcon()->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(hpBar->opacity(), 0.5);
    EXPECT_EQ(card.brush().style(), Qt::NoBrush);

    profile.Condition = 1;
    card.UpdateProfile(&profile);
    EXPECT_TRUE(card.isEnabled());
    EXPECT_EQ(hpText->defaultTextColor(), TextColor);
}

// After UpdateProfile the maxima, icon type and title all come from the new profile: the Aux bar
// maximum is 3, the HP maximum is 1 and the title reads "3. Submarine".
TEST_F(ShipCardTest, CardReusedForAnotherTypeTakesThatTypesMaxima)
{
    CShipProfileItem card(&Profile(0, 1), 0, 0); // a battleship: 3 HP, no weapons
    ShipProfile& submarine = Profile(0, 3);
    submarine.Hp = 1;
    card.UpdateProfile(&submarine);
    EXPECT_EQ(card.GetAuxBar()->GetMaximum(), 3u);
    EXPECT_EQ(card.GetHpBar()->GetMaximum(), 1u);
    EXPECT_EQ(card.GetIcon()->GetShipType(), ShipTypeSubmarine);
    EXPECT_EQ(Text(card, CShipProfileItem::TitleText), QStringLiteral("3. Submarine"));
}

// The mini card's title has no number in front; the Aux and Cost texts and the Aux bar are hidden,
// and the card is narrower than a full card of the same ship. After an update the title stays
// without a number and the Cost text stays empty.
TEST_F(ShipCardTest, MiniCardShowsNameHitPointsAndFuelOnly)
{
    CShipProfileMiniItem card(&Profile(1, 2), 0, 0);
    EXPECT_EQ(Text(card, CShipProfileItem::TitleText), QStringLiteral("Destroyer"));
    EXPECT_TRUE(card.GetText(CShipProfileItem::HpText)->isVisible());
    EXPECT_TRUE(card.GetText(CShipProfileItem::FpText)->isVisible());
    EXPECT_FALSE(card.GetText(CShipProfileItem::AuxText)->isVisible());
    EXPECT_FALSE(card.GetText(CShipProfileItem::CostText)->isVisible());
    EXPECT_FALSE(card.GetAuxBar()->isVisible());
    EXPECT_LT(card.rect().width(), CShipProfileItem(&Profile(1, 2), 0, 0).rect().width());

    Profile(1, 2).Hp = 1;
    card.UpdateProfile(&Profile(1, 2));
    EXPECT_EQ(Text(card, CShipProfileItem::TitleText), QStringLiteral("Destroyer"));
    EXPECT_EQ(Text(card, CShipProfileItem::CostText), QString());
}

// A left click plays the selected sound and emits both left-click signals, the profile one and the
// icon one; a right click emits the right-click signal.
TEST_F(ShipCardTest, CardAnswersPressesAndKeys)
{
    SoundRecorder sounds;
    auto* card = new CShipProfileItem(&Profile(0, 2), 0, 0);
    scene.addItem(card);
    SignalSpy leftProfile(card, qOverload<const ShipProfile*>(&CShipProfileItem::ItemInfoLeftClicked));
    SignalSpy leftIcon(card, qOverload<const CShipIcon*>(&CShipProfileItem::ItemInfoLeftClicked));
    SignalSpy right(card, &CShipProfileItem::ItemInfoRightClicked);

    Click(scene, card->sceneBoundingRect().center(), Qt::LeftButton);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultSelected), 1);
    EXPECT_EQ(leftProfile.size(), 1);
    EXPECT_EQ(leftIcon.size(), 1);
    Click(scene, card->sceneBoundingRect().center(), Qt::RightButton);
    EXPECT_EQ(right.size(), 1);

    struct KeyCase {
        Qt::KeyboardModifiers modifiers;
        int left;
        int right;
    };
    // Return with no modifier counts as a left click, Return with Shift or with Alt as a right
    // click, and Return with both modifiers emits neither.
    const KeyCase keys[] = {{Qt::NoModifier, 1, 0},
                            {Qt::ShiftModifier, 0, 1},
                            {Qt::AltModifier, 0, 1},
                            {Qt::ShiftModifier | Qt::AltModifier, 0, 0}};
    card->setFocus();
    for (const KeyCase& key : keys) {
        leftProfile.clear();
        right.clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, key.modifiers);
        QCoreApplication::sendEvent(&scene, &press);
        EXPECT_EQ(leftProfile.size(), key.left) << key.modifiers;
        EXPECT_EQ(right.size(), key.right) << key.modifiers;
    }
    EXPECT_TRUE(sounds.AllDucked());
}

// Hovering in sets the highlight brush, plays the pointed sound and emits Hovered with the card's
// icon; hovering out removes the brush and emits Hovered with null, so exactly two signals are
// expected.
TEST_F(ShipCardTest, HoverHighlightsAndReportsTheIcon)
{
    SoundRecorder sounds;
    auto* card = new CShipProfileItem(&Profile(0, 1), 0, 0);
    scene.addItem(card);
    SignalSpy hovered(card, &CShipProfileItem::ItemInfoHovered);
    Hover(card, true);
    EXPECT_EQ(card->brush().color(), HighlightColor);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultPointed), 1);
    Hover(card, false);
    EXPECT_EQ(card->brush().style(), Qt::NoBrush);
    ASSERT_EQ(hovered.size(), 2);
    EXPECT_EQ(hovered[0][0].value<const CShipIcon*>(), card->GetIcon());
    EXPECT_EQ(hovered[1][0].value<const CShipIcon*>(), nullptr);
}

// The fill is the width times current over maximum, truncated: 1 of 3 on a 40-pixel bar gives 13.
// A current above the maximum fills the whole bar (4 of 3, and Update(9, 3), both give 40). A 0
// maximum gives no fill and no track brush, while 0 of 5 keeps the track.
TEST(ParameterBar, FillFollowsTheValueAndNeverFails)
{
    struct Case {
        std::uint32_t current;
        std::uint32_t maximum;
        int fill;
        bool track;
    };
    const Case cases[] = {
        {0, 0, 0, false}, {1, 3, 13, true}, {3, 3, 40, true}, {0, 5, 0, true}, {4, 3, 40, true}};
    for (const Case& c : cases) {
        CParameterBarItem bar(c.current, c.maximum, QRect(0, 0, 40, 4));
        EXPECT_EQ(bar.GetFillWidth(), c.fill) << c.current << "/" << c.maximum;
        EXPECT_EQ(bar.brush().style() != Qt::NoBrush, c.track) << c.current << "/" << c.maximum;
    }
    CParameterBarItem bar(1, 3, QRect(0, 0, 40, 4));
    bar.Update(9, 3); // more than the maximum: full, not an error
    EXPECT_EQ(bar.GetFillWidth(), 40);
}

} // namespace
