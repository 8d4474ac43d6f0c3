#include "gui/Popups.h"
#include "gui/Widgets.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "tests/screens/kit/WindowsAndLanguages.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include <QComboBox>

using namespace Marevane;

namespace {

class PlayerSettingsTest : public Testing::ScreensTest {
  protected:
    // The player settings of a game of that mode, as the title opens them.
    CPlayerSettingsScene* Open(std::uint32_t mode)
    {
        Rules()->SetRule(mode, MapPos(5, 5));
        Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
        EXPECT_TRUE(WaitForType(SequenceType::PlayerSettings));
        return SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
    }
    // Back to the title through Exit.
    void Exit(CPlayerSettingsScene* scene)
    {
        scene->GetExitButton()->click();
        ASSERT_TRUE(WaitForType(SequenceType::Title));
    }
};

TEST_F(PlayerSettingsTest, EachModeShowsItsRowsAndLocksAndNothingLeaksIntoTheNextVisit)
{
    const struct {
        std::uint32_t mode;
        const char* shot;
        bool hasNetworkRow;
        int minimumPlayers;
        int players;
        bool isAudience;
    } table[] = {
        {0x84, "player-settings-watch", true, 2, 2, true},
        {0x01, "player-settings-arcade", false, 2, 2, false},
        {0x0C, "player-settings-versus", true, 2, 2, false},
        {0x14, "player-settings-tag", true, 3, 4, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.shot);
        CPlayerSettingsScene* scene = Open(row.mode);
        ASSERT_NE(scene, nullptr);
        ShootWindow(QString::fromLatin1(row.shot));
        EXPECT_EQ(scene->IsRowShown(scene->GetNetworkModeBox()), row.hasNetworkRow);
        EXPECT_EQ(scene->GetNumberOfPlayersBox()->minimum(), row.minimumPlayers);
        EXPECT_EQ(scene->GetNumberOfPlayersBox()->value(), row.players);
        const QComboBox* command = scene->GetCommandModeBox();
        EXPECT_EQ(command->findData(static_cast<int>(UnitWatching)) >= 0, row.isAudience);
        EXPECT_EQ(command->isEnabled(), !row.isAudience);
        EXPECT_EQ(scene->GetNetworkModeBox()->isEnabled(), !row.isAudience);
        EXPECT_EQ(scene->GetNetworkModeBox()->currentIndex(), row.isAudience ? HostClient : HostServer);
        // The players and rivals show for a server of a versus match only.
        const bool isServer = row.hasNetworkRow && !row.isAudience;
        EXPECT_EQ(scene->IsRowShown(scene->GetNumberOfPlayersBox()), isServer);
        EXPECT_EQ(scene->IsRowShown(scene->GetRivalBox(0)), isServer);
        EXPECT_EQ(scene->IsRowShown(scene->GetRivalBox(2)), isServer && row.players == 4);
        // The name box takes the keys first.
        EXPECT_TRUE(scene->GetNameBox()->hasFocus());
        Exit(scene);
    }
}

// Watch mode chosen by keyboard on the title: the name takes the typing at
// once and Tab goes on from it, and the locked boxes show their whole
// entries, in each window size and language.
TEST_F(PlayerSettingsTest, WatchModeByKeyboardTakesTheNameAndShowsWholeEntries)
{
    for (const Testing::WindowAndLanguage& row : Testing::EveryWindowAndLanguage()) {
        const QString name = row.Name(QStringLiteral("player-settings-watch"));
        SCOPED_TRACE(name.toStdString());
        const Testing::ScopedLanguage language(row.isJapanese);
        ASSERT_EQ(language.IsInstalled(), row.isJapanese);
        control->GetMainWindow()->resize(row.window);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        for (int key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        auto* scene = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        ASSERT_EQ(Rules()->GetInfo().Rule, GameModeVersus | GameModeWatch);
        Type(QStringLiteral("Watcher"));
        EXPECT_EQ(scene->GetNameBox()->text(), QStringLiteral("Watcher"));
        Key(Qt::Key_Tab);
        EXPECT_TRUE(scene->GetExitButton()->hasFocus());

        // Each locked box shows its entry uncut: as wide as a box of its
        // style wants to be for its entries.
        EXPECT_EQ(scene->GetNetworkModeBox()->currentText(),
                  row.isJapanese ? QStringLiteral("クライアント") : QStringLiteral("Client"));
        for (const QComboBox* box : {scene->GetCommandModeBox(), scene->GetNetworkModeBox()}) {
            QComboBox probe;
            probe.setStyleSheet(box->styleSheet());
            probe.setFont(box->font());
            for (int i = 0; i < box->count(); ++i) probe.addItem(box->itemText(i));
            EXPECT_GE(box->width(), probe.sizeHint().width()) << box->currentText().toStdString();
        }
        ShootWindow(name);
        // The next row starts the game afresh, on the title as it opens.
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerSettingsTest, ARefusedNameKeepsTheScreenWithItsReason)
{
    CPlayerSettingsScene* scene = Open(0x0C);
    const QString length =
        QStringLiteral("Error: the Length of your Player Name is invalid.\nPlease input it again!");
    const QString blank = QStringLiteral(
        "Error: your Player Name shows nothing\n(only spaces or blank characters).\nPlease input it again!");
    const std::u32string nine(9, U'\U0001F6A2');
    const QString characters =
        QStringLiteral("Error: your Player Name holds a character that cannot be used\n"
                       "(a control, text-direction or invisible character).\nPlease "
                       "input it again!");
    const struct {
        QString name;
        QString message;
    } table[] = {
        {QString(), QStringLiteral("Error: Please input your Player Name!")},
        {QString(18, QLatin1Char('x')), length},
        // A name that looks like another, or shows turned around.
        {QStringLiteral("Ann\u200BMarie"), characters},
        {QStringLiteral("\u202E!dekcah"), characters},
        {QStringLiteral("COM\u2060"), characters},
        {QStringLiteral("   "), blank},
        {QStringLiteral("\u3164\u2800\u3000"), blank},
        // Counted as the terminal and the host count it, in UTF-16 units.
        {QString::fromUcs4(nine.data(), 9), length},
    };
    for (const auto& row : table) {
        // The box itself stops at 17; the rule stands behind it.
        scene->GetNameBox()->setMaxLength(32);
        scene->GetNameBox()->setText(row.name);
        // Each row's reason is its own, read as the click shows it: the
        // notice goes by itself after its time, which a busy machine may let
        // pass before the loop runs again.
        scene->GetMessageBar()->Hide();
        scene->GetNextButton()->click();
        EXPECT_EQ(scene->GetMessageBar()->GetText(), row.message);
        Testing::Settle();
        EXPECT_EQ(Current()->GetType(), SequenceType::PlayerSettings);
        EXPECT_EQ(control->GetUnitFactory()->GetLocalUnit(), nullptr);
        EXPECT_TRUE(scene->GetNextButton()->isEnabled());
    }
    ShootWindow(QStringLiteral("player-settings-refused"));
}

TEST_F(PlayerSettingsTest, AServerWithAPersonAmongItsRivalsIsANetworkBattle)
{
    CPlayerSettingsScene* scene = Open(0x0C);
    Type(QStringLiteral("Tester"));
    scene->GetNumberOfPlayersBox()->setValue(3);
    scene->GetRivalBox(0)->setCurrentIndex(scene->GetRivalBox(0)->findData(static_cast<int>(UnitManual)));
    scene->GetNextButton()->click();
    scene->GetNextButton()->click();
    const GameEditInfo& info = Rules()->GetInfo();
    EXPECT_EQ(info.PlayerTypes, (std::vector<std::uint32_t>{1, 1, 2}));
    EXPECT_EQ(info.PlayerCount, 3u);
    EXPECT_EQ(info.TeamCount, 1u);
    ASSERT_NE(control->GetUnitFactory()->GetLocalUnit(), nullptr);
    EXPECT_EQ(control->GetUnitFactory()->GetLocalUnit()->GetProfile().Name, L"Tester");
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 1u);
    ASSERT_TRUE(Testing::AppTest::Idle());
    // The sides are made at once and the rule settings take the creation's place.
    ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
    EXPECT_EQ(Manager()->GetSequenceCount(), 3);
}

TEST_F(PlayerSettingsTest, AClientGoesStraightToTheRuleSettings)
{
    CPlayerSettingsScene* scene = Open(0x0C);
    Type(QStringLiteral("Guest"));
    scene->GetNetworkModeBox()->setCurrentIndex(HostClient);
    EXPECT_FALSE(scene->IsRowShown(scene->GetNumberOfPlayersBox()));
    scene->GetNextButton()->click();
    ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
    EXPECT_EQ(Rules()->GetInfo().TeamCount, 1u);
    EXPECT_EQ(Rules()->GetInfo().PlayerCount, 2u);
    EXPECT_EQ(Manager()->GetSequenceCount(), 3);
}

TEST_F(PlayerSettingsTest, BackFromALaterScreenThePlayersChoicesStay)
{
    const struct {
        int network;
        int players;
    } table[] = {{HostClient, 2}, {HostServer, 4}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.network);
        CPlayerSettingsScene* scene = Open(0x0C);
        CGameSequence* settings = Current();
        Type(QStringLiteral("Guest"));
        scene->GetNetworkModeBox()->setCurrentIndex(row.network);
        if (row.network == HostServer) scene->GetNumberOfPlayersBox()->setValue(row.players);
        scene->GetCommandModeBox()->setCurrentIndex(1);
        scene->GetNextButton()->click();
        ASSERT_TRUE(Testing::WaitUntil([this, settings] { return Current() != settings; }));
        ASSERT_TRUE(Idle());
        Manager()->ReturnTo(settings);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        EXPECT_EQ(scene->GetNetworkModeBox()->currentIndex(), row.network);
        EXPECT_EQ(scene->GetCommandModeBox()->currentIndex(), 1);
        EXPECT_EQ(scene->GetNumberOfPlayersBox()->value(), row.players);
        EXPECT_EQ(scene->IsRowShown(scene->GetNumberOfPlayersBox()), row.network == HostServer);
        Exit(scene);
    }
}

TEST_F(PlayerSettingsTest, AudienceAndServerExcludeEachOther)
{
    CPlayerSettingsScene* scene = Open(0x0C);
    QComboBox* command = scene->GetCommandModeBox();
    // Only the watch mode offers the audience; add it to see the locks work.
    command->addItem(QStringLiteral("Audience"), static_cast<int>(UnitWatching));
    command->setCurrentIndex(2);
    EXPECT_EQ(scene->GetNetworkModeBox()->currentIndex(), HostClient);
    scene->GetNetworkModeBox()->setCurrentIndex(HostServer);
    EXPECT_EQ(command->currentIndex(), 0);
}

TEST_F(PlayerSettingsTest, ExitTearsTheSetUpDownToTheTitle)
{
    CPlayerSettingsScene* scene = Open(0x14);
    Rules()->GetInfo().ComputerLevel = 10;
    log.clear();
    Exit(scene);
    EXPECT_TRUE(Logged("StopBgm"));
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 0u);
    EXPECT_EQ(Rules()->GetInfo().Rule, 0x0Cu);
    EXPECT_EQ(Rules()->GetInfo().ComputerLevel, 0);
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
}

} // namespace
