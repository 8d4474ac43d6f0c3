/*
 * Checks the Japanese translation in three ways. The extraction tool is run over a temporary copy
 * of the committed translation source. The compiled-in translation is loaded and each of its
 * answers is compared with that file. Texts that the GUI items, help tables and battle log build
 * under it are compared with expected Japanese. ReadTs turns a translation source into a map keyed
 * by context, source and disambiguation comment; Keys formats such keys for failure messages.
 * TranslationTest removes its translator in TearDown, so later tests see untranslated texts.
 */
#include "gui/HelpTexts.h"
#include "gui/SelectionList.h"
#include "gui/Translations.h"
#include "model/BattleCodes.h"
#include "model/Logger.h"
#include "model/Records.h"
#include "model/texts/NameTables.h"
#include "tests/gui/QtTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <tuple>
#include <utility>

using namespace Marevane;

namespace {

// isFinished is true only when the translation element carries no type attribute, so an unfinished
// entry counts as missing even when it has text.
struct Entry {
    QString translation;
    bool isFinished = false;
};

// (context, source, disambiguation) -> translation of a translation source
// file.
using Key = std::tuple<QString, QString, QString>;
using Entries = std::map<Key, Entry>;

// The context comes from each name element, and the comment is cleared at each message so one
// message's comment is not carried into the next. An unopenable file yields an empty map. A
// repeated key keeps the last translation read.
Entries ReadTs(const QString& path)
{
    Entries entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString comment;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            comment.clear();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            Entry entry;
            entry.isFinished = xml.attributes().value(QLatin1String("type")).isEmpty();
            entry.translation = xml.readElementText();
            entries[{context, source, comment}] = entry;
        }
    }
    // A parse error fails the test but still returns whatever was read before it.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// The path to the committed translation source is supplied by the build.
const QString Committed = QStringLiteral(MAREVANE_TRANSLATION_SOURCE);

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The extraction tool run over a copy of the committed translation source,
// as a developer runs it: what it makes of the file is what the code asks
// for today.
class ExtractionTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Each test gets a fresh temporary folder, so the copy never meets an existing file, which
        // would make QFile::copy fail.
        updated = folder.filePath(QStringLiteral("Marevane_ja.ts"));
        ASSERT_TRUE(QFile::copy(Committed, updated));
        // The copy keeps the permissions of a checkout that may be read-only.
        ASSERT_TRUE(QFile::setPermissions(updated, QFile::ReadOwner | QFile::WriteOwner));
        QProcess tool;
        // The update script is run over the copy with the lupdate path given by the build; a
        // non-zero exit prints the tool's error output.
        tool.start(
            QStringLiteral(MAREVANE_SOURCE_DIR "/tools/i18n-update"),
            {QStringLiteral("--ts"), updated, QStringLiteral("--lupdate"), QStringLiteral(MAREVANE_LUPDATE)});
        // Waits up to 60 seconds for the tool to finish.
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    QTemporaryDir folder;
    QString updated;
};

// Each key becomes "context: source", with " (comment)" added when a comment exists.
QStringList Keys(const Entries& entries)
{
    QStringList keys;
    for (const auto& entry : entries) {
        const auto& [context, source, comment] = entry.first;
        keys << context + QStringLiteral(": ") + source +
                    (comment.isEmpty() ? QString() : QStringLiteral(" (") + comment + QStringLiteral(")"));
    }
    return keys;
}

// Every text the code passes to the translation function, wherever it is
// written, has its Japanese in the committed translation source.
TEST_F(ExtractionTest, EveryTextOfTheSourcesIsTranslated)
{
    const Entries found = ReadTs(updated);
    // More than 150 entries guards against a run that finds almost nothing, which would pass the
    // check below trivially.
    ASSERT_GT(found.size(), 150u);
    // The battle log's sentences are found outside the screens' folders.
    const QString log = QStringLiteral("Marevane::CLoggerImpl");
    EXPECT_EQ(found.count({log, QStringLiteral("Round"), QString()}), 1u);
    EXPECT_EQ(found.count({log, QStringLiteral(" moved to "), QString()}), 1u);
    Entries missing;
    for (const auto& [key, entry] : found) {
        // Both an unfinished entry and an empty translation count as missing.
        if (!entry.isFinished || entry.translation.isEmpty()) missing[key] = entry;
    }
    EXPECT_TRUE(missing.empty())
        << "Run tools/i18n-update (or the build target i18n-update) and translate in "
        << "i18n/Marevane_ja.ts:\n"
        << Keys(missing).join(QLatin1Char('\n')).toStdString();
}

// The committed file is the tool's own output: no text the code has lost,
// none it lacks, in the tool's order, so running the tool again changes
// nothing.
TEST_F(ExtractionTest, TheCommittedSourceIsWhatTheToolMakesOfIt)
{
    // A byte-identical result passes at once. Otherwise the test lists the keys that disappeared
    // and the keys that appeared; if both lists are empty, only the order or the layout differs.
    if (ReadAll(updated) == ReadAll(Committed)) return;
    const Entries before = ReadTs(Committed);
    const Entries after = ReadTs(updated);
    Entries stale;
    Entries added;
    for (const auto& entry : before)
        if (after.count(entry.first) == 0) stale.insert(entry);
    for (const auto& entry : after)
        if (before.count(entry.first) == 0) added.insert(entry);
    ADD_FAILURE() << "Run tools/i18n-update and commit i18n/Marevane_ja.ts.\nTexts the code no longer has:\n"
                  << Keys(stale).join(QLatin1Char('\n')).toStdString() << "\nTexts new to it:\n"
                  << Keys(added).join(QLatin1Char('\n')).toStdString()
                  << "\n(None of either: the order or the layout differs.)";
}

class TranslationTest : public Testing::ShellTest {
  protected:
    void TearDown() override
    {
        // The translator is removed before the base teardown, so no translation outlives the test.
        QCoreApplication::removeTranslator(&translator);
        Testing::ShellTest::TearDown();
    }
    QTranslator translator;
};

// The compiled-in translation answers every text as the source file has it.
TEST_F(TranslationTest, CompiledInJapaneseAnswersEveryText)
{
    ASSERT_TRUE(LoadProgramTranslation(translator, QLocale(QLocale::Japanese, QLocale::Japan)));
    QCoreApplication::installTranslator(&translator);
    const Entries entries = ReadTs(Committed);
    ASSERT_FALSE(entries.empty());
    for (const auto& [key, entry] : entries) {
        const QByteArray context = std::get<0>(key).toUtf8();
        const QByteArray source = std::get<1>(key).toUtf8();
        const QByteArray comment = std::get<2>(key).toUtf8();
        EXPECT_EQ(QCoreApplication::translate(context.constData(), source.constData(),
                                              comment.isEmpty() ? nullptr : comment.constData()),
                  entry.translation)
            << context.constData() << ": " << source.constData();
    }
}

// The items and help tables are built after the translator is installed, so their default texts
// are expected in Japanese. section(…, 0, 0) takes the first line of a ship's help text.
TEST_F(TranslationTest, ItemsAndTablesBuiltInJapanese)
{
    ASSERT_TRUE(LoadProgramTranslation(translator, QLocale(QLocale::Japanese)));
    QCoreApplication::installTranslator(&translator);
    CConfirmationItem confirmation;
    EXPECT_EQ(confirmation.GetOkText(), QStringLiteral("はい"));
    EXPECT_EQ(confirmation.GetCancelRow()->text(), QStringLiteral("いいえ"));
    CSelectionListItem list;
    EXPECT_EQ(list.GetCancelRow()->text(), QStringLiteral("キャンセル"));
    const CCommandHelp help;
    EXPECT_TRUE(help.Get(CommandAttack).startsWith(QStringLiteral("攻撃コマンド\n")));
    EXPECT_EQ(CShipHelp().Get(ShipTypeOiler).section(QLatin1Char('\n'), 0, 0), QStringLiteral("補給艦"));
}

// Prompts made before a change of language show their own rows in the
// language of the moment they are shown; rows given by the caller stay.
TEST_F(TranslationTest, PromptsMadeInEnglishAnswerInJapaneseAfterASwitch)
{
    // Both confirmations and the list are built before the translator is installed. Show rebuilds
    // the default rows in the language current at that moment, while the texts given to the
    // constructor stay as given. After the translator is removed, the next Show is English again.
    CConfirmationItem question;
    CConfirmationItem given(QStringLiteral("Resign"), QStringLiteral("Keep on"));
    CSelectionListItem list;
    ASSERT_TRUE(LoadProgramTranslation(translator, QLocale(QLocale::Japanese)));
    QCoreApplication::installTranslator(&translator);
    question.Show(QPointF(0, 0), [] {});
    EXPECT_EQ(question.GetRows().front()->text(), QStringLiteral("はい"));
    EXPECT_EQ(question.GetCancelRow()->text(), QStringLiteral("いいえ"));
    given.Show(QPointF(0, 0), [] {});
    EXPECT_EQ(given.GetRows().front()->text(), QStringLiteral("Resign"));
    EXPECT_EQ(given.GetCancelRow()->text(), QStringLiteral("Keep on"));
    list.Show(QPointF(0, 0));
    EXPECT_EQ(list.GetCancelRow()->text(), QStringLiteral("キャンセル"));
    QCoreApplication::removeTranslator(&translator);
    question.Show(QPointF(0, 0));
    EXPECT_EQ(question.GetRows().front()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(question.GetCancelRow()->text(), QStringLiteral("No"));
}

// A record of Ann (0) against Bob (1) in round 2, turn 1, 90 s left,
// whose command is Ann's with her destroyer No.1.
ResultMessage LogRecord(std::uint32_t command, MessageCode code = BattleCode::CommandSuccess)
{
    // The second unit's HostId is 1. The action carries the first unit's destroyer in Ships[0] and
    // the second unit's battleship in Ships[1]. A Time of 90000 ms appears in the header as 1
    // minute 30 seconds.
    ResultMessage record;
    record.Code = code;
    record.Units = {UnitProfile(0, UnitAuto, 0, L"Ann", L""), UnitProfile(1, UnitAuto, 0, L"Bob", L"")};
    record.Units[1].HostId = 1;
    record.Sender = record.Units[0];
    record.Order = {2, 1};
    record.Time = 90000;
    ActionInfo action;
    action.Kind = 1;
    action.Command = command;
    action.ShipId = 1;
    action.ShipType = ShipTypeDestroyer;
    action.Direction = DirectionNorth;
    action.Distance = 2;
    action.Target = MapPos(3, 4);
    ShipProfile own;
    own.ShipId = 1;
    own.Type = ShipTypeDestroyer;
    own.Status = own.Condition = ShipStatusNormal;
    ShipProfile other = own;
    other.UnitId = 1;
    other.Type = ShipTypeBattleship;
    action.Ships[0] = {own};
    action.Ships[1] = {other};
    record.Actions.push_back(action);
    return record;
}

// The log in Japanese: the number before "Round", "Turn" and "No." with no
// blank, the time in words, the sentences in Japanese order.
TEST_F(TranslationTest, BattleLogInJapaneseOrder)
{
    ASSERT_TRUE(LoadProgramTranslation(translator, QLocale(QLocale::Japanese)));
    QCoreApplication::installTranslator(&translator);
    // The name tables are built once, in the language of their first use.
    const QString destroyer = CGUIShipNames::GetInstance().Get(ShipTypeDestroyer);
    const QString battleship = CGUIShipNames::GetInstance().Get(ShipTypeBattleship);
    const QString north = CGUIDirectionNames::GetInstance().Get(DirectionNorth);
    struct Case {
        const char* name;
        ResultMessage record;
        QString expected;
    };
    // Each case changes a single field of the base record, or adds one follow-up action, and the
    // expected sentence pins down the text that change produces.
    ResultMessage attack = LogRecord(CommandAttack);
    attack.Actions[0].Ships[1][0].LastEvent = 3;
    attack.Actions[0].Ships[1][0].IsFlagship = true;
    ResultMessage splash = LogRecord(CommandAttack);
    splash.Actions[0].Ships[1][0].LastEvent = 4;
    ResultMessage hidden = LogRecord(CommandMove);
    hidden.Actions[0].Ships[0][0].Status = ShipStatusStealth;
    ResultMessage reef = LogRecord(CommandMove);
    reef.Actions[0].Ships[0][0].LastEvent = 5;
    ResultMessage blast = LogRecord(CommandTorpedo);
    ActionInfo explosion;
    explosion.Kind = 2;
    explosion.Command = CommandTorpedo;
    explosion.Target = MapPos(2, 2);
    explosion.Ships[1] = attack.Actions[0].Ships[1];
    explosion.Ships[1][0].LastEvent = 2;
    blast.Actions.push_back(explosion);
    ResultMessage dive = LogRecord(CommandMine);
    ActionInfo end;
    end.Kind = 3;
    end.Ships[0] = dive.Actions[0].Ships[0];
    end.Ships[0][0].PendingStatus = 1;
    dive.Actions.push_back(end);

    // Every case shares this header: round 2, turn 1, and 90000 ms left, written as 1分30秒.
    const QString header = QStringLiteral("◆2ラウンド1ターン目(残り時間 1分30秒):\n");
    const std::vector<Case> cases = {
        {"attack sinks the flagship", attack,
         QStringLiteral("AnnはパネルR3C4を攻撃しました。\n\nこの攻撃はBobの艦に命中しました。旗艦の") +
             battleship + QStringLiteral("を撃沈しました。")},
        {"attack near a ship", splash,
         QStringLiteral(
             "AnnはパネルR3C4を攻撃しました。\n\nこの攻撃はBobの艦に命中しませんでした。\nBobの1番") +
             battleship + QStringLiteral("の近くに水柱が上がりました。")},
        {"move", LogRecord(CommandMove),
         QStringLiteral("Annの1番") + destroyer + QStringLiteral("は") + north +
             QStringLiteral("へ2パネル移動しました。")},
        {"hidden move", hidden, QStringLiteral("Annの1番") + destroyer + QStringLiteral("が移動しました。")},
        {"move onto a reef", reef,
         QStringLiteral("Annの1番") + destroyer + QStringLiteral("は") + north +
             QStringLiteral("へ2パネル移動しました。\nしかし移動中に岩礁に阻まれました。")},
        {"torpedo that explodes", blast,
         QStringLiteral("Annの1番") + destroyer +
             QStringLiteral("が魚雷を発射しました。\nAnnの魚雷がパネルR2C2で爆発しました。\nこの攻撃はBobの艦"
                            "に命中しました。")},
        {"mine and a dive", dive,
         QStringLiteral("Annの1番") + destroyer + QStringLiteral("が機雷を敷設しました。\n\nAnnの1番") +
             destroyer + QStringLiteral("が潜航しました。")},
        {"time up", LogRecord(CommandPass, 10), QStringLiteral("Annの持ち時間が切れました。")},
    };
    for (const Case& c : cases) {
        // A fresh logger for each case keeps earlier records from affecting the text.
        CLoggerImpl logger;
        EXPECT_EQ(logger.MakeEventText(c.record), header + c.expected) << c.name;
    }

    // An hour or more, and a battle without a time limit.
    CLoggerImpl logger;
    ResultMessage record = LogRecord(CommandPass, 10);
    // 3723000 ms is 1 hour 2 minutes 3 seconds.
    record.Time = 3723000;
    EXPECT_TRUE(logger.MakeEventText(record).startsWith(
        QStringLiteral("◆2ラウンド1ターン目(残り時間 1時間2分3秒):")));
    // A Time of zero is shown as "なし", meaning no limit.
    record.Time = 0;
    EXPECT_TRUE(
        logger.MakeEventText(record).startsWith(QStringLiteral("◆2ラウンド1ターン目(残り時間 なし):")));

    // An ending record with OnPoints and scores of 12.5 and 3 yields a result line naming the
    // first unit as the winner on points, followed by both scores.
    ResultMessage ending = LogRecord(CommandPass, 47);
    ending.SecondCode = OutcomeCode::OnPoints;
    ending.Units[0].Statistics[0].Score = 12.5;
    ending.Units[1].Statistics[0].Score = 3;
    logger.Log(47, ending);
    EXPECT_EQ(logger.GetLogText(1),
              QStringLiteral("\n戦闘終了: Annの判定勝ち！\nAnnのスコア = 12.5 点  Bobのスコア = 3 点"));
    // A logger that has logged nothing answers with its no-log message.
    EXPECT_EQ(CLoggerImpl().GetLogText(1), QStringLiteral("まだログがありません。"));
}

TEST_F(TranslationTest, QtsOwnJapaneseIsBesideTheProgram)
{
    // Qt's own Japanese is found in the program's folder but not in the current directory.
    EXPECT_TRUE(
        LoadQtTranslation(translator, QLocale(QLocale::Japanese), {QStringLiteral(MAREVANE_PROGRAM_DIR)}));
    EXPECT_FALSE(translator.isEmpty());
    QTranslator none;
    EXPECT_FALSE(LoadQtTranslation(none, QLocale(QLocale::Japanese), {QDir::currentPath()}));
}

TEST_F(TranslationTest, LanguageWithoutTranslationKeepsEnglish)
{
    // The load fails for a language without a translation. Installing the still-empty translator
    // then leaves texts in English.
    EXPECT_FALSE(LoadProgramTranslation(translator, QLocale(QLocale::Swahili)));
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("CSelectionListItem", "Cancel"), "Cancel");
}

} // namespace
