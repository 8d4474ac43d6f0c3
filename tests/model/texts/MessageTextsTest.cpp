/*
 * These tests check the texts CGUICore gives for message codes through its event lookup, its
 * failure lookup and its refusal reasons. Each lookup answers some codes from the other's table,
 * and a code it does not know gets "ID<code>: Undefined Message Code". Other tests check that a
 * known text comes back as the same object on each call and that lookups from several threads at
 * once give the right fallback texts. The last test installs a translator and checks that texts
 * and the name tables follow it, while a text fetched before keeps its English.
 */
#include "model/texts/MessageTexts.h"
#include "model/texts/NameTables.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/RefusalCodes.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <thread>
#include <vector>

using namespace Marevane;

namespace {
// Picks which getter Text calls, so a single case table can cover both lookups.
enum Lookup { Event, Failure };

const QString& Text(Lookup lookup, MessageCode code)
{
    return lookup == Event ? CGUICore::GetMessage(code) : CGUICore::GetErrorMessage(code);
}
} // namespace

TEST(MessageTexts, TextsOfBothLookups)
{
    struct Case {
        Lookup lookup;
        MessageCode code;
        const char* text;
    };
    // An empty text marks a known code with no words, which differs from the "ID" fallback. Event
    // 24 is answered from the failure texts and Failure 1 from the event texts. The largest code,
    // 4294967295, checks that the fallback prints the code unsigned.
    const Case cases[] = {
        {Event, 87, "Command is Success."},
        {Event, 89, "You have nothing to be able to command."},
        {Event, 45, "The Battle Starts."},
        {Event, 25, ""},
        {Event, 24, "Conditions of Battle Rule is mismatched."}, // a failure, through the failure texts
        {Event, 2,
         "Network Connection is Failed.\nPlease confirm your settings and retry to connect.\n(Notice: Server "
         "has to "
         "be ready before client connects)"},
        {Event, 17, "ID17: Undefined Message Code"}, // has a failure text but is no failure code
        {Event, 5, "ID5: Undefined Message Code"},
        {Event, 4294967295u, "ID4294967295: Undefined Message Code"},
        {Failure, 1, "Network Connection is Success."}, // through the event texts
        {Failure, 17, "Your Entry is Failed.\nThis server refused a request for battle with you."},
        {Failure, 5, "ID5: Undefined Message Code"},
        {Failure, 107, ""},
        {Failure, 21,
         "Multi-Connection is Refused to prevent illegal action,\nwhen this program has already connected to "
         "the "
         "same server.Please connect to other server."},
        {Failure, 99, "Input of direction is invalid."},
        {Failure, 126, "Incompatible Data Format."},
    };
    // The streamed lookup and code name the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.lookup, c.code).toStdString(), c.text) << c.lookup << " " << c.code;
    // Every code from RefusalCode::NoTorpedoesLeft through 118 must be empty in both lookups, so
    // words for those codes can only come from GetRefusalReason.
    for (MessageCode code = RefusalCode::NoTorpedoesLeft; code <= 118; ++code) {
        EXPECT_TRUE(CGUICore::GetMessage(code).isEmpty()) << code;
        EXPECT_TRUE(CGUICore::GetErrorMessage(code).isEmpty()) << code;
    }
}

TEST(MessageTexts, EveryFailureCodeHasAFailureText)
{
    // Among codes 0 to 130, each one IsErrorCode accepts needs a real failure text rather than the
    // "ID" fallback, and the event lookup must return that same text.
    for (MessageCode code = 0; code <= 130; ++code) {
        if (!IsErrorCode(code)) continue;
        EXPECT_FALSE(CGUICore::GetErrorMessage(code).startsWith("ID")) << code;
        EXPECT_EQ(CGUICore::GetMessage(code), CGUICore::GetErrorMessage(code)) << code;
    }
}

// A refused command always gets a reason: its text where it has one, else
// what the check that gave it means.
TEST(MessageTexts, EveryRefusalHasAReason)
{
    // Codes 107 to 117 have reasons that describe a check, while 118 and 119 fall back to the
    // undefined text.
    const std::pair<MessageCode, const char*> cases[] = {
        {99, "Input of direction is invalid."},
        {80, "You cannot reinforce this ship because it does not have enough fuel."},
        {107, "Mine: no weapon stock left."},
        {110, "Torpedo: no weapon stock left."},
        {111, "Reinforce: the ship is not sunk."},
        {112, "Reinforce: no reinforcements left, or the side is defeated."},
        {113, "Reinforce: the round is above 20."},
        {114, "Reinforce: another afloat ship of the side stands on the return panel."},
        {115, "Reinforce: the return panel is not known to the side."},
        {116, "Reinforce: the return panel is a boundary panel or not passable."},
        {117, "Refuel: the ship cannot refuel."},
        {118, "ID118: Undefined Message Code"}, // no check gives it
        {119, "ID119: Undefined Message Code"},
    };
    for (const auto& [code, reason] : cases)
        EXPECT_EQ(CGUICore::GetRefusalReason(code).toStdString(), reason) << code;
    // Any failure code from 0 to 130 must also have a reason that is not empty.
    for (MessageCode code = 0; code <= 130; ++code) {
        if (!IsErrorCode(code)) continue;
        EXPECT_FALSE(CGUICore::GetRefusalReason(code).isEmpty()) << code;
    }
}

TEST(MessageTexts, KnownTextsAreKeptAndSafeFromAnyThread)
{
    // Two calls give the same address, so a known text is a kept object and not built anew on each
    // call.
    EXPECT_EQ(&CGUICore::GetMessage(BattleCode::CommandSuccess),
              &CGUICore::GetMessage(BattleCode::CommandSuccess));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    // Four threads each count mismatches in their own slot of wrong, so no int is written by two
    // threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            // Codes 1000 to 1129 all fall back, so each expected text can be built from the code
            // alone.
            for (MessageCode code = 0; code < 130; ++code) {
                const QString expected = QStringLiteral("ID%1: Undefined Message Code").arg(code + 1000);
                // code % 32 + 95 walks the failure lookup over codes 95 to 126 while the event
                // lookups run.
                if (CGUICore::GetMessage(code + 1000) != expected) ++wrong[t];
                (void)CGUICore::GetErrorMessage(code % 32 + 95); // failures only; see below for code 90
            }
        });
    for (std::thread& thread : threads) thread.join();
    // Comparing the whole vector shows each thread's count if any is off.
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

namespace {
// The translator upper-cases the source text only for the contexts "Marevane::CGUICore" and
// "QObject". For other contexts it returns a null QString, which Qt takes as no translation.
class CShoutingTranslator : public QTranslator {
  public:
    // Returns false so Qt does not skip this translator as one with nothing in it.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString name = QString::fromLatin1(context);
        return name == "Marevane::CGUICore" || name == "QObject" ? QString::fromLatin1(source).toUpper()
                                                                 : QString();
    }
};
} // namespace

// A switch of language reaches every text asked for after it: messages,
// names and help. A text handed out before stays as it was.
TEST(MessageTexts, TextsFollowAChangeOfLanguage)
{
    // Another test of this program may keep its application to the end: a
    // second one would not be the one translators tell.
    static int argc = 1;
    static char name[] = "texts-test";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // An application is made only when none exists yet, because installTranslator acts on the
    // current instance.
    if (QCoreApplication::instance() == nullptr) app = std::make_unique<QCoreApplication>(argc, argv);
    // Each row fetches its text through a lambda, so the text is asked for after the translator is
    // in place and again after it is gone.
    const struct {
        const char* what;
        std::function<QString()> text;
        const char* english;
    } table[] = {
        {"message", [] { return CGUICore::GetMessage(RefusalCode::InputValid); }, "Input is valid."},
        {"ship", [] { return CGUIShipNames::GetInstance().Get(ShipTypeBattleship); }, "Battleship"},
        {"direction", [] { return CGUIDirectionNames::GetInstance().Get(DirectionSouth); }, "South"},
        {"mission", [] { return CGUIMissionNames::GetInstance().GetName(0x10000001); }, "Get Sea Control"},
        {"host", [] { return CGUIHostTypeNames::GetInstance().Get(HostClient); }, "Client"},
    };
    // This reference is taken before the switch of language. The check after the switch shows that
    // a text already handed out is not rewritten.
    const QString& before = CGUICore::GetMessage(RefusalCode::InputValid);
    CShoutingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    for (const auto& row : table) EXPECT_EQ(row.text(), QString(row.english).toUpper()) << row.what;
    EXPECT_EQ(before, QString("Input is valid."));
    // Once the translator is removed, every row must give its English text again.
    QCoreApplication::removeTranslator(&translator);
    for (const auto& row : table) EXPECT_EQ(row.text(), QString(row.english)) << row.what;
}
