// A whole battle against the computer in the real screen flow, at 1/20
// speed: the fleet placed by keyboard and by a drop, confirmed, the start
// confirmed, the battle played to its verdict, the result screen with the
// saved log, then a replay with fresh fleets or the way out to the title.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "app/MainWindow.h"
#include "gui/HelpTexts.h"
#include "gui/SelectionList.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/Random.h"
#include "model/TurnManager.h"
#include "model/texts/StatisticsTexts.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/CommandMenu.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/PanelIcon.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/panes/StatusLists.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/TitleScreen.h"
#include "tests/gui/ItemsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneDragDropEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <utility>

namespace Marevane::Testing {
namespace {

constexpr std::uint32_t Seed = 20;
// Long enough for a battle of two computers on a 5 by 5 map at 1/20 speed.
constexpr int VerdictTimeoutMs = 90000;

class WholeBattleTest : public PlayedBattleTest {
  protected:
    // The player and the computer of a single match; the rule settings
    // screen's Next leads to the fleet formation.
    void OpenFormation(std::uint32_t localType)
    {
        SeedRandom(Seed);
        Rules()->SetRule(GameModeVersus | GameModeSingle, mapSize);
        GameEditInfo& info = Rules()->GetInfo();
        info.PlayerTypes = {localType, UnitAuto};
        player = Units()->CreateLocalUnit(localType, HostServer, L"Alice", L"");
        computer = Units()->CreateComputerUnit(HostServer, L"Bob", 0);
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
        below = Current();
        auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NE(settings, nullptr);
        // The size typed over the boxes' text, as a player enters it.
        for (auto [box, value] : {std::pair{settings->GetBasic()->GetRowBox(), mapSize.x},
                                  std::pair{settings->GetBasic()->GetColumnBox(), mapSize.y}}) {
            if (static_cast<std::uint32_t>(box->value()) == value) continue;
            box->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::number(value));
            QTest::keyClick(box, Qt::Key_Tab);
        }
        settings->GetButtons()->GetNextButton()->click();
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
        // The three ships the formation below places, on any map.
        Rules()->GetInfo().FleetSize = 3;
        Activate(*map);
        Activate(*list);
    }

    // A panel ships may stand on, counted from the top left.
    CPanel* OpenPanel(std::size_t index) const
    {
        std::vector<CPanel*> open;
        for (std::uint32_t row = 1; row <= mapSize.x; ++row)
            for (std::uint32_t column = 1; column <= mapSize.y; ++column) {
                CPanel* panel = control->GetBoard()->GetPanel(row, column);
                if (panel != nullptr && panel->IsPassable() && panel->GetType() == PanelSea)
                    open.push_back(panel);
            }
        return index < open.size() ? open[index] : nullptr;
    }

    // The focused card chosen with Return, then the panel pointed with the
    // arrow keys and taken with Return.
    void PlaceByKeyboard(const CPanel* target)
    {
        PressKey(*list, Qt::Key_Return);
        ASSERT_TRUE(map->IsPlacementPending());
        if (map->GetPointedPanel() == nullptr) PressKey(*map, Qt::Key_Right);
        ASSERT_NE(map->GetPointedPanel(), nullptr);
        while (map->GetPointedPanel()->GetX() < target->GetX()) PressKey(*map, Qt::Key_Down);
        while (map->GetPointedPanel()->GetX() > target->GetX()) PressKey(*map, Qt::Key_Up);
        while (map->GetPointedPanel()->GetY() < target->GetY()) PressKey(*map, Qt::Key_Right);
        while (map->GetPointedPanel()->GetY() > target->GetY()) PressKey(*map, Qt::Key_Left);
        PressKey(*map, Qt::Key_Return);
    }
    // A card's drag as the map receives it.
    void Drop(ShipType type, const CPanel* target)
    {
        std::unique_ptr<QMimeData> data(CShipIcon::MakeDragData(type, player->GetId(), 0));
        const CPanelIcon* icon = map->GetPanelIcon(target);
        ASSERT_NE(icon, nullptr);
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(icon->mapToScene(QRectF(icon->GetRect()).center()));
        drop.setMimeData(data.get());
        drop.setSource(map->GetView());
        QCoreApplication::sendEvent(map, &drop);
    }

    // Two ships by keyboard, the submarine by a drop, OK and "Yes" by
    // Return; then the battle's start is confirmed by Return.
    void FormFleetAndStart()
    {
        // The cards take the keyboard from the first arrow key.
        PressKey(*list, Qt::Key_Down);
        PressKey(*list, Qt::Key_Up);
        ASSERT_TRUE(list->GetCard(ShipTypeBattleship)->hasFocus());
        PlaceByKeyboard(OpenPanel(0));
        ASSERT_EQ(player->ShipCount(), 1u);
        PressKey(*list, Qt::Key_Down);
        PlaceByKeyboard(OpenPanel(6));
        ASSERT_EQ(player->ShipCount(), 2u);
        Drop(ShipTypeSubmarine, OpenPanel(12));
        ASSERT_EQ(player->ShipCount(), 3u);
        EXPECT_EQ(player->GetShip(3)->GetType(), ShipTypeSubmarine);
        PressKey(*list, Qt::Key_Return);
        ASSERT_TRUE(map->GetInputConfirmation()->isVisible());
        PressKey(*map, Qt::Key_Return);
        EXPECT_TRUE(formation->IsConfirmed());

        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(10000));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(computer->ShipCount(), 3u);
        ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
        EXPECT_FALSE(play->IsBattleStarted());
        PressKey(*map, Qt::Key_Return);
        EXPECT_TRUE(play->IsBattleStarted());
        EXPECT_EQ(sounds.Count(Sound::SeWhistle), 1);
    }

    CTurnManager* TurnManager() const { return battle->GetTurnManager(); }

    // The player's own turn, the map waiting for a panel (the computer may
    // move first).
    bool WaitForPlayersTurn()
    {
        return WaitUntil(
            [this] {
                return TurnManager()->GetCurrentUnit() == player &&
                       map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
            },
            20000);
    }

    // The result screen, once the battle sequence has handed the battle on.
    // The end-of-turn prompts are answered with Return, as a player watching
    // the computers would.
    void WaitForResult()
    {
        AnswerPromptsToTheVerdict(VerdictTimeoutMs);
        ASSERT_TRUE(WaitFor<CBattleEndSequence>());
        result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        ASSERT_NE(result, nullptr);
        Activate(*result);
    }

    QPointer<CBattleSequence> battle;
    CBattleResultScene* result = nullptr;
    MapPos mapSize{5, 5};
};

TEST_F(WholeBattleTest, ThePlayerResignsSavesTheLogAndReplays)
{
    OpenFormation(UnitManual);
    FormFleetAndStart();

    // The computer may move first; the player resigns on the first turn of its own.
    ASSERT_TRUE(WaitForPlayersTurn());
    SaveScreenRender(*control->GetMainWindow(), QStringLiteral("battleflow/battle-in-progress"));
    // A player's keys reach the map: the hidden ship list, refreshed by the
    // battle's changes, keeps off the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), map->GetView());
    PressKey(*map, Qt::Key_1);
    ASSERT_TRUE(map->GetCommandMenu()->isVisible());
    map->GetCommandMenu()->GetResignAction()->trigger();
    ASSERT_TRUE(map->GetInputConfirmation()->isVisible());
    // The question starts on "No": up to "Yes".
    PressKey(*map, Qt::Key_Up);
    PressKey(*map, Qt::Key_Return);
    EXPECT_TRUE(player->IsResigned());

    WaitForResult();
    EXPECT_TRUE(TurnManager()->IsGameDecided());
    EXPECT_TRUE(Logged("StopBgm"));
    EXPECT_TRUE(Logged("UnloadSe 0"));
    SaveScreenRender(*control->GetMainWindow(), QStringLiteral("battleflow/result"));

    // The log is written into the log folder and tells the battle.
    result->GetSaveLogButton()->click();
    const QStringList files = QDir(logFolder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("Marevane")));
    QFile file(QDir(logFolder.path()).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Alice"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bob"))) << text.left(400).toStdString();
    EXPECT_FALSE(result->GetSaveLogButton()->isEnabled());

    // A replay: the same sides, back on the fleet formation with no ships.
    const std::vector<CUnit*> sides = Units()->GetUnits();
    result->GetReplayButton()->click();
    ASSERT_TRUE(WaitFor<CFleetFormationSequence>(10000));
    EXPECT_EQ(Current(), formation.data());
    EXPECT_EQ(Units()->GetUnits(), sides);
    EXPECT_EQ(player->ShipCount(), 0u);
    EXPECT_EQ(computer->ShipCount(), 0u);
    EXPECT_FALSE(player->IsResigned());
    EXPECT_TRUE(battle.isNull());
    EXPECT_TRUE(play.isNull());
}

TEST_F(WholeBattleTest, TheComputerPlaysTheLocalSideToTheVerdictAndTheGameExits)
{
    OpenFormation(UnitAuto);
    // A deadline of three rounds keeps the computers' battle short.
    Rules()->GetInfo().Mission = MissionDeadline;
    Rules()->GetInfo().DeadlineRounds = 3;
    FormFleetAndStart();
    WaitForResult();
    EXPECT_TRUE(TurnManager()->IsGameDecided());
    EXPECT_GT(TurnManager()->GetPlayOrder().Round, 0u);
    EXPECT_LE(TurnManager()->GetPlayOrder().Round, 3u);

    result->GetExitButton()->click();
    ASSERT_TRUE(WaitUntil([] { return Manager()->GetCurrentIndex() == 0 && !Manager()->IsChanging(); },
                          ScaledMs(3000) + 10000));
    EXPECT_EQ(Current()->GetType(), SequenceType::Title);
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
    EXPECT_EQ(Units()->CountUnits(), 0u);
}

// The player leaves its clock to run out in its first turn: the result
// screen tells the time each side's clock ran, the whole limit for the
// player and the computer's time to decide.
TEST_F(WholeBattleTest, TheResultScreenTellsTheTimeEachSidesClockRan)
{
    constexpr std::uint32_t Limit = 1000;
    OpenFormation(UnitManual);
    Rules()->GetInfo().TimeLimit = Limit;
    FormFleetAndStart();
    WaitForResult();
    ASSERT_TRUE(player->IsTimedOut());
    SaveScreenRender(*control->GetMainWindow(), QStringLiteral("battleflow/result-after-time-up"));

    // The value beside "Expended Time" in the side's list, as shown.
    const auto shownTime = [this](const CUnit* side) {
        const QString name = QString::fromStdWString(side->GetProfile().Name);
        for (const CStatsListCollection* list : result->GetStatsLists()) {
            const auto* title = dynamic_cast<const QGraphicsTextItem*>(list->GetHeadItem());
            if (title == nullptr || !title->toPlainText().contains(name)) continue;
            for (int row = 0; row < list->GetLabels().size() && row < list->GetValues().size(); ++row) {
                const auto* label = dynamic_cast<const QGraphicsTextItem*>(list->GetLabels().at(row));
                const auto* value = dynamic_cast<const QGraphicsTextItem*>(list->GetValues().at(row));
                if (label != nullptr && value != nullptr && label->toPlainText().contains("Expended Time"))
                    return value->toPlainText();
            }
        }
        return QString();
    };
    for (const CUnit* side : {player, computer}) {
        const std::uint64_t ran = static_cast<std::uint64_t>(side->GetTimer().GetTotalElapsed());
        SCOPED_TRACE(side == player ? "player" : "computer");
        EXPECT_EQ(side->GetStatistics().Time, ran);
        EXPECT_EQ(shownTime(side), GetSecondsText(ran));
    }
    EXPECT_GE(player->GetStatistics().Time, Limit);
    EXPECT_NE(shownTime(player), GetSecondsText(0));
}

// The language chosen from the window's menu, one way and back, while the
// fleet is formed and in the middle of the player's turn: the ship cards
// already on screen, the buttons beside them and under the messages, the
// round and turn over the map, the help of the panel under the pointer and the command menu opened
// next all read in the language chosen last.
TEST_F(WholeBattleTest, ALanguageChosenInFormationOrBattleRetitlesTheCardsAndThePanesOnScreen)
{
    const QLocale locale;
    CMainWindow* window = control->GetMainWindow();
    QMenuBar* bar = window->menuBar();
    auto* languages = bar->findChild<QMenu*>(QStringLiteral("menuLanguage"));
    ASSERT_NE(languages, nullptr);
    const auto choose = [&](int language) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(languages->menuAction()).center());
        ASSERT_TRUE(WaitUntil([languages] { return languages->isVisible(); }));
        QAction* choice = window->FindAction(QStringLiteral("actionLanguage%1").arg(language));
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(languages, Qt::LeftButton, Qt::NoModifier,
                          languages->actionGeometry(choice).center());
        Settle();
    };
    const struct {
        int language;
        const char* battleship;
    } table[] = {{LanguageJapanese, "戦艦"}, {LanguageEnglish, "Battleship"}};

    OpenFormation(UnitManual);
    for (const auto& row : table) {
        SCOPED_TRACE(row.battleship);
        ASSERT_NO_FATAL_FAILURE(choose(row.language));
        ASSERT_EQ(CGUIShipNames::GetInstance().Get(ShipTypeBattleship), QString::fromUtf8(row.battleship));
        for (const ShipType type : CShipSelectionScene::ShipTypes) {
            const CShipProfileItem* card = list->GetCard(type);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->GetText(CShipProfileItem::TitleText)->toPlainText(),
                      CGUIShipNames::GetInstance().Get(type));
            EXPECT_EQ(card->isEnabled(), type != ShipTypeOiler);
        }
        EXPECT_EQ(list->GetResetButton()->text(),
                  QCoreApplication::translate("Marevane::CShipSelectionScene", "Reset"));
        EXPECT_EQ(list->GetPrevButton()->text(),
                  QCoreApplication::translate("Marevane::CShipSelectionScene", "Prev"));
        EXPECT_FALSE(list->GetOkButton()->isEnabled());
        SaveScreenRender(*window, QStringLiteral("language-in-formation-%1").arg(row.language));
    }

    FormFleetAndStart();
    ASSERT_TRUE(WaitForPlayersTurn());
    auto* status = SceneOf<CPlayerStatusScene>(SceneSlot::PlayerStatus);
    auto* help = SceneOf<CHelpScene>(SceneSlot::Help);
    auto* messages = SceneOf<CMessageScene>(SceneSlot::Message);
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(help, nullptr);
    const CPanelIcon* icon = map->GetPanelIcon(player->GetShip(1)->GetCurrentPanel());
    ASSERT_NE(icon, nullptr);
    const QPointF onShip = icon->mapToScene(QRectF(icon->GetRect()).center());
    MoveInView(map->GetView(), onShip, Qt::NoButton);
    Settle();
    ASSERT_FALSE(help->GetTexts().empty());

    for (const auto& row : table) {
        SCOPED_TRACE(row.battleship);
        ASSERT_NO_FATAL_FAILURE(choose(row.language));
        ASSERT_EQ(CGUIShipNames::GetInstance().Get(ShipTypeBattleship), QString::fromUtf8(row.battleship));

        for (const auto& [shipId, ship] : player->GetShips()) {
            const CShipProfileItem* card = status->FindCard(player, shipId);
            ASSERT_NE(card, nullptr);
            const QString title = QString::number(shipId) + QStringLiteral(". ") +
                                  CGUIShipNames::GetInstance().Get(static_cast<ShipType>(ship->GetType()));
            EXPECT_EQ(card->GetText(CShipProfileItem::TitleText)->toPlainText(), title);
            EXPECT_EQ(card->GetText(CShipProfileItem::AuxText)->toPlainText().left(2),
                      QCoreApplication::translate("Marevane::CShipProfileItem", "Aux").left(2));
        }
        EXPECT_EQ(messages->GetLatestButton()->text(),
                  QCoreApplication::translate("Marevane::CMessageScene", "Latest"));
        EXPECT_LE(
            messages->GetPageControl()->sceneBoundingRect().right(),
            messages->GetView()->mapToScene(messages->GetView()->viewport()->rect()).boundingRect().right());
        EXPECT_TRUE(map->GetTurnInfoBar()->GetText().contains(
            QCoreApplication::translate("Marevane::CTurnInfoBar", "Round")))
            << map->GetTurnInfoBar()->GetText().toStdString();
        const CPanel* panel = player->GetShip(1)->GetCurrentPanel();
        ASSERT_EQ(help->GetTexts().size(), 2u);
        EXPECT_EQ(help->GetTexts()[0]->toPlainText(), CPanelHelp::GetInstance().Get(panel->GetType()));
        EXPECT_EQ(help->GetTexts()[1]->toPlainText(),
                  CShipHelp::GetInstance().Get(static_cast<ShipType>(player->GetShip(1)->GetType())));

        ClickInView(map->GetView(), onShip);
        ASSERT_TRUE(WaitUntil([this] { return map->GetCommandMenu()->isVisible(); }));
        QStringList entries;
        for (const QAction* action : map->GetCommandMenu()->actions()) entries << action->text();
        EXPECT_TRUE(entries.contains(QCoreApplication::translate("Marevane::CCommandMenu", "&Move")))
            << entries.join(QLatin1Char('|')).toStdString();
        SaveScreenRender(*window, QStringLiteral("language-in-battle-%1").arg(row.language));
        QTest::keyClick(map->GetCommandMenu(), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([this] { return !map->GetCommandMenu()->isVisible(); }));
        MoveInView(map->GetView(), onShip, Qt::NoButton);
        Settle();
    }
    CSystemConfig::GetInstance().Language = 0;
    window->LoadLanguage();
    QLocale::setDefault(locale);
}

// The battle log's English sentences, from the translation source: the
// texts of its table whose Japanese differs and that hold a word.
QStringList EnglishLogSentences()
{
    QStringList sentences;
    QFile file(QStringLiteral(MAREVANE_TRANSLATION_SOURCE));
    if (!file.open(QIODevice::ReadOnly)) return sentences;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString translation = xml.readElementText();
            const QString trimmed = source.trimmed();
            if (context == QLatin1String("Marevane::CLoggerImpl") && translation != source &&
                trimmed.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                sentences << trimmed;
        }
    }
    return sentences;
}

// The lines the message pane and the result screen's header show, from the
// screens' text trace.
QStringList* shownLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void CollectShownLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (shownLines == nullptr || qstrcmp(context.category, "marevane.screen.text") != 0) {
        previousHandler(type, context, text);
        return;
    }
    const int start = text.indexOf(QStringLiteral(": ")) + 2;
    const QString where = text.left(start);
    if (where != QLatin1String("message: ") && where != QLatin1String("header: ")) return;
    QString line;
    for (int i = start; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
            line += text[i] == QLatin1Char('n') ? QLatin1Char('\n') : text[i];
        } else {
            line += text[i];
        }
    }
    *shownLines << line.split(QLatin1Char('\n'));
}

// The program switched to Japanese on the title screen, as the system
// configuration does when a player chooses it.
class JapaneseBattleTest : public WholeBattleTest {
  protected:
    void SetUp() override
    {
        locale = QLocale();
        shownLines = &shown;
        previousHandler = qInstallMessageHandler(CollectShownLines);
        QLoggingCategory::setFilterRules(QStringLiteral("marevane.screen.text.info=true"));
        WholeBattleTest::SetUp();
        CSystemConfig::GetInstance().Language = LanguageJapanese;
        control->GetMainWindow()->LoadLanguage();
        control->GetMainWindow()->RunUpdateCallbacks();
    }
    void TearDown() override
    {
        WholeBattleTest::TearDown();
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previousHandler);
        shownLines = nullptr;
        QLocale::setDefault(locale);
    }

    // A real click on a button of the result screen, through its view.
    void ClickOnView(QWidget* button)
    {
        QWidget* top = button->window();
        QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
        ASSERT_NE(proxy, nullptr);
        QGraphicsView* view = result->GetView();
        ASSERT_NE(view, nullptr);
        const QPointF at = proxy->mapToScene(QPointF(button->mapTo(top, button->rect().center())));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(at));
    }

    QLocale locale;
    QStringList shown;
};

// A whole battle of the computers played in Japanese: no line of the message
// pane, of the result screen's header or of the saved log holds one of the
// log's English sentences
// (names and panel numbers aside), and the headers put the numbers before
// the words.
TEST_F(JapaneseBattleTest, ThePaneAndTheSavedLogSpeakJapanese)
{
    const QStringList english = EnglishLogSentences();
    ASSERT_GT(english.size(), 30);
    OpenFormation(UnitAuto);
    Rules()->GetInfo().Mission = MissionDeadline;
    Rules()->GetInfo().DeadlineRounds = 3;
    FormFleetAndStart();
    WaitForResult();
    ASSERT_TRUE(TurnManager()->IsGameDecided());

    ASSERT_EQ(result->GetSaveLogButton()->text(), QStringLiteral("ログを保存"));
    ClickOnView(result->GetSaveLogButton());
    const QStringList files = QDir(logFolder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(logFolder.path()).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList saved = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    const QRegularExpression header(
        QStringLiteral("^[\u25C6\u25C7]\\d+ラウンド\\d+ターン目\\(残り時間 (\\d+時間)?(\\d+分)?\\d+秒\\):$"));
    const QRegularExpression namesAndPanels(QStringLiteral("Alice|Bob|R\\d+C\\d+"));
    for (const auto& [where, lines] : {std::pair{"screen", shown}, std::pair{"log", saved}}) {
        int headers = 0;
        int sentences = 0;
        for (QString line : lines) {
            if (header.match(line).hasMatch()) ++headers;
            if (line.contains(QStringLiteral("しました。"))) ++sentences;
            line.remove(namesAndPanels);
            for (const QString& sentence : english)
                EXPECT_FALSE(line.contains(sentence))
                    << where << ": \"" << sentence.toStdString() << "\" in " << line.toStdString();
        }
        EXPECT_GT(headers, 0) << where;
        EXPECT_GT(sentences, 0) << where;
    }
    EXPECT_TRUE(saved.contains(QStringLiteral("<<今回の戦闘の戦績>>")));
}

// The pictures of the README, made by the game itself: the title with the
// keys on its first mode, a battle on a 9 by 9 map with a ship's command
// menu open, the result screen, and the same battle in Japanese. Each is
// kept under the renders, and written as a small PNG into the folder that
// MAREVANE_PICTURE_DIR names (`make pictures` names docs/pictures).
class ReadmePicturesTest : public JapaneseBattleTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        if (GetParam()) {
            JapaneseBattleTest::SetUp();
        } else {
            locale = QLocale();
            WholeBattleTest::SetUp();
        }
    }
    void TearDown() override
    {
        if (GetParam())
            JapaneseBattleTest::TearDown();
        else
            WholeBattleTest::TearDown();
    }

    void Picture(const QString& name)
    {
        Settle();
        QImage shown = RenderScreen(*control->GetMainWindow());
        // An open menu is a window of its own, drawn where it stands.
        if (QWidget* menu = QApplication::activePopupWidget()) {
            QPainter painter(&shown);
            painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) -
                                   control->GetMainWindow()->mapToGlobal(QPoint(0, 0)),
                               menu->grab());
        }
        SaveScreenRender(shown, QStringLiteral("readme/") + name);
        const QString folder = qEnvironmentVariable("MAREVANE_PICTURE_DIR");
        if (folder.isEmpty()) return;
        ASSERT_TRUE(QDir().mkpath(folder));
        // Compressed as far as PNG goes: the pictures live in the repository.
        EXPECT_TRUE(SavePicture(shown.convertToFormat(QImage::Format_RGB888),
                                QDir(folder).filePath(name + QStringLiteral(".png")), 0));
    }
};

TEST_P(ReadmePicturesTest, TheTitleABattleWithItsCommandMenuAndTheResult)
{
    const bool isJapanese = GetParam();
    if (!isJapanese) {
        ASSERT_TRUE(WaitFor<CTitleSequence>());
        control->GetMainWindow()->resize(720, 626);
        Settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Picture(QStringLiteral("title"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        control->GetMainWindow()->resize(1024, 640);
    }
    mapSize = MapPos(9, 9);
    OpenFormation(UnitManual);
    FormFleetAndStart();
    ASSERT_TRUE(WaitForPlayersTurn());
    // The first ship's menu, opened by a click on its panel.
    const CPanelIcon* icon = map->GetPanelIcon(player->GetShip(1)->GetCurrentPanel());
    ASSERT_NE(icon, nullptr);
    ClickInView(map->GetView(), icon->mapToScene(QRectF(icon->GetRect()).center()));
    ASSERT_TRUE(WaitUntil([this] { return map->GetCommandMenu()->isVisible(); }));
    Picture(isJapanese ? QStringLiteral("battle-japanese") : QStringLiteral("battle-9x9"));
    if (isJapanese) return;
    map->GetCommandMenu()->GetResignAction()->trigger();
    ASSERT_TRUE(map->GetInputConfirmation()->isVisible());
    // The question starts on "No": up to "Yes".
    PressKey(*map, Qt::Key_Up);
    PressKey(*map, Qt::Key_Return);
    WaitForResult();
    Picture(QStringLiteral("result"));
}

INSTANTIATE_TEST_SUITE_P(Language, ReadmePicturesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Japanese") : std::string("English");
                         });

} // namespace
} // namespace Marevane::Testing
