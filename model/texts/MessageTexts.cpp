/*
 * Turns message codes into the texts the interface shows, in the language in force. Three tables
 * hold the source texts: messages, errors, and meanings for refusals that have no words of their
 * own. Each table translates a text on its first request in a language and keeps it, keyed by the
 * language generation and the code, so a reference handed out stays valid after a language change.
 * GetMessage, GetErrorMessage and GetRefusalReason differ in which table they ask first and in how
 * they treat an empty text. A code that no table holds gets a per-thread "ID<code>: Undefined
 * Message Code" text.
 */
#include "model/texts/MessageTexts.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/texts/TextLanguage.h"

#include <QCoreApplication>

#include <map>
#include <mutex>
#include <utility>

namespace Marevane {

namespace {

// Must match the context in every QT_TRANSLATE_NOOP mark below: lupdate files the texts under that
// context and translate looks them up by it, so a mismatch would leave the texts in their source
// words.
const char* const Context = "Marevane::CGUICore";

// Source texts, each translated on its first request in the language then
// installed; a text handed out stays valid after a change of language.
class CTextTable {
  public:
    // Takes the sources by value and moves them in. The source map is const afterwards, so only
    // m_texts ever changes, and only under m_mutex.
    explicit CTextTable(std::map<MessageCode, const char*> sources) : m_sources(std::move(sources)) {}

    // Returns null only for a code without a source. A code whose source is empty is still found,
    // and the callers tell its empty text apart from a missing one.
    const QString* Find(MessageCode code) const
    {
        const auto source = m_sources.find(code);
        if (source == m_sources.end()) return nullptr;
        // Keyed by language generation as well as code. After a change of language the same code
        // misses and is translated afresh, while the old generation's entry stays for anyone still
        // holding it.
        const std::pair<unsigned, MessageCode> key(TextLanguage::Generation(), code);
        // The lock makes the lookup and the insertion into the mutable cache one step, so two
        // threads asking for the same new text insert it once.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto text = m_texts.find(key);
        // Translated while the lock is held: a second caller waits, then finds the entry instead
        // of translating again.
        if (text == m_texts.end())
            text = m_texts.emplace(key, QCoreApplication::translate(Context, source->second)).first;
        return &text->second; // map nodes never move
    }

  private:
    const std::map<MessageCode, const char*> m_sources;
    // Guards m_texts only; m_sources is never written after construction.
    mutable std::mutex m_mutex;
    // Entries are only ever added, never erased, and that is what keeps a returned pointer valid
    // across language changes.
    mutable std::map<std::pair<unsigned, MessageCode>, QString> m_texts;
};

// Built once, on the first call, as a function-local static, whose initialisation C++ makes
// thread-safe.
const CTextTable& Messages()
{
    // 25, 36, 37, 39, 40, 42 and 44 have an empty text and no name: nothing
    // in this program sends them.
    static const CTextTable table({
        {NetCode::Connected, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Network Connection is Success.")},
        {NetCode::ConnectionClosed, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Network Connection is Closed.")},
        {LanCode::EntryAccepted, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Your Entry is Accepted.")},
        {LanCode::AudienceAccepted,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Your Entry is Accepted. You will join as an Audience.")},
        {25, ""},
        {LanCode::Accepted, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Request is Accepted.")},
        {LanCode::Rejected, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Request is Rejected.")},
        {36, ""},
        {37, ""},
        {39, ""},
        {40, ""},
        {42, ""},
        {BattleCode::PlayersReady,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "The Configuration of Player Data is Completed.")},
        {44, ""},
        {BattleCode::BattleStarts, QT_TRANSLATE_NOOP("Marevane::CGUICore", "The Battle Starts.")},
        {BattleCode::BattleEnds, QT_TRANSLATE_NOOP("Marevane::CGUICore", "The Battle Ends.")},
        {BattleCode::TurnStarts, QT_TRANSLATE_NOOP("Marevane::CGUICore", "The Current Turn Starts.")},
        {BattleCode::TurnEnds, QT_TRANSLATE_NOOP("Marevane::CGUICore", "The Current Turn Ends.")},
        {BattleCode::CommandSent, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Sends a Command.")},
        {BattleCode::RefreshDisplay, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Refreshes a Display Status.")},
        {LanCode::Cancelled, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Loading is canceled.")},
        {BattleCode::ResultRequest,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Requests the Result of the current Turn.")},
        {BattleCode::EndOfTurnCheck,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Checks the End of the current Turn.")},
        {BattleCode::BeforeAction, QT_TRANSLATE_NOOP("Marevane::CGUICore", "A Process Before Action.")},
        {BattleCode::AfterAction, QT_TRANSLATE_NOOP("Marevane::CGUICore", "A Process After Action.")},
        {RefusalCode::NothingToRefuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "There is no target to refuel.")},
        {OutcomeCode::Farewell, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Poem Not So Bad.")},
        {OutcomeCode::Poet, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Fine Poem.")},
        {OutcomeCode::LongFarewell, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Miserable Poem.")},
        {BattleCode::CommandSuccess, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Command is Success.")},
        {BattleCode::NothingToCommand,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "You have nothing to be able to command.")},
        {RefusalCode::InputValid, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input is valid.")},
    });
    return table;
}

// The error table's sources, built once for Errors().
std::map<MessageCode, const char*> ErrorSources()
{
    std::map<MessageCode, const char*> sources = {
        {NetCode::ConnectFailed,
         QT_TRANSLATE_NOOP(
             "Marevane::CGUICore",
             "Network Connection is Failed.\nPlease confirm your settings and retry to connect.\n"
             "(Notice: Server has to be ready before client connects)")},
        {NetCode::ConnectRefused,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Network Connection is Refused.\nYou are refused to connect by this server.\n"
                           "Please confirm your settings and retry to connect.")},
        {LanCode::EntryRefused,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Your Entry is Failed.\nThis server refused a request for battle with you.")},
        {LanCode::PlayersFull,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "The capacity of players is over on this battle.\nThe server might have selected "
                           "the other rival.\nConnection with the server will be closed...")},
        {NetCode::ConnectionsFull,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "The capacity of connections is over.")},
        {NetCode::SecondConnection,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Multi-Connection is Refused to prevent illegal action,\nwhen this program has "
                           "already connected to the same server.Please connect to other server.")},
        {LanCode::WatchingProhibited,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Watching this battle is prohibited. Audience Mode is disabled.\nConnection will "
                           "be closed.")},
        {LanCode::RuleMismatch,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Conditions of Battle Rule is mismatched.")},
        {LanCode::PlayerDataFailed,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Configuration of your player data is failed.")},
        {RefusalCode::MoveNoFuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "This ship cannot move because it does not have enough fuel.")},
        {RefusalCode::MoveTooFar,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "This ship does not have enough fuel to pay additional cost "
                                                 "when it moves for the distance you input.")},
        {RefusalCode::AttackNoFuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "This ship cannot attack because it does not have enough fuel.")},
        {RefusalCode::TorpedoNoFuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "This ship cannot fire a torpedo because it does not have enough fuel.")},
        {RefusalCode::TooManyTorpedoes,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "This ship cannot fire a torpedo because torpedoes on battle map amount to "
                           "limitation.")},
        {RefusalCode::ReinforceNoFuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "You cannot reinforce this ship because it does not have enough fuel.")},
        {RefusalCode::RefuelNoFuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "This ship cannot refuel because it does not have enough fuel.")},
        {RefusalCode::CommandFailed,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Command is failed. Please retry to input it.")},
        {RefusalCode::InvalidInput, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input is invalid.")},
        {RefusalCode::InvalidCommand,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input of command type is invalid.")},
        {RefusalCode::InvalidShip,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input of ship number is invalid.")},
        {RefusalCode::ShipSunk,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "This ship you select has been already sunk.")},
        {RefusalCode::InvalidDirection,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input of direction is invalid.")},
        {RefusalCode::InvalidDistance,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Input of distance is invalid.")},
        {RefusalCode::CannotMoveThere,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Ships cannot move to this panel.")},
        {RefusalCode::PanelTaken,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Other ship has been already placed on this panel.")},
        {RefusalCode::CannotAttack,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "This ship you select cannot attack.")},
        {RefusalCode::InvalidAttackPanel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "You command to attack on invalid panel.")},
        {RefusalCode::CannotLayMine,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "This ship you select cannot lay a mine.")},
        {RefusalCode::InvalidMinePanel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "You command to lay a mine on invalid panel.")},
        {RefusalCode::NoMinesLeft, ""},
        {RefusalCode::CannotFireTorpedo,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "This ship you select cannot fire a torpedo.")},
        {RefusalCode::InvalidTorpedoPanel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "You command to fire a torpedo into invalid panel.")},
        {LanCode::NameLengthInvalid,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "The length of your player name is invalid.")},
        {LanCode::NameTaken,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Your player name is the same as the other player who has already registered.")},
        {NetCode::InvalidPacket, QT_TRANSLATE_NOOP("Marevane::CGUICore", "An Invalid Packet is received.")},
        {NetCode::Disconnected,
         QT_TRANSLATE_NOOP(
             "Marevane::CGUICore",
             "Invalid Disconnection.\nEither host may have operated this program incorrectly.")},
        {NetCode::IncompatiblePacket,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "An Incompatible Packet is received.\nPlease check that "
                                                 "versions of softwares are correct.")},
        {NetCode::IncompatibleData, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Incompatible Data Format.")},
    };
    // Gives every code from NoTorpedoesLeft through LastRefusal an empty source, so Errors().Find
    // finds these codes instead of returning null. Because emplace never replaces an existing
    // entry, a code in this range that already has a text above keeps that text. GetRefusalReason
    // then looks past their empty text to RefusalMeanings().
    for (MessageCode code = RefusalCode::NoTorpedoesLeft; code <= RefusalCode::LastRefusal; ++code)
        sources.emplace(code, "");
    return sources;
}

const CTextTable& Errors()
{
    // A static local like Messages(): ErrorSources() runs only on the first call.
    static const CTextTable table(ErrorSources());
    return table;
}

// What the refusals without words of their own mean, in the words of the
// checks that give them.
const CTextTable& RefusalMeanings()
{
    // Asked only by GetRefusalReason, after the error and message tables give nothing or an empty
    // text.
    static const CTextTable table({
        {RefusalCode::NoMinesLeft, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Mine: no weapon stock left.")},
        {RefusalCode::NoTorpedoesLeft,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Torpedo: no weapon stock left.")},
        {RefusalCode::NotSunk, QT_TRANSLATE_NOOP("Marevane::CGUICore", "Reinforce: the ship is not sunk.")},
        {RefusalCode::NoReinforcements,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Reinforce: no reinforcements left, or the side is defeated.")},
        {RefusalCode::TooLateToReinforce,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Reinforce: the round is above 20.")},
        {RefusalCode::ReturnPanelTaken,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Reinforce: another afloat ship of the side stands on the return panel.")},
        {RefusalCode::PanelUnknownToUnit,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Reinforce: the return panel is not known to the side.")},
        {RefusalCode::PanelNotPassable,
         QT_TRANSLATE_NOOP("Marevane::CGUICore",
                           "Reinforce: the return panel is a boundary panel or not passable.")},
        {RefusalCode::CannotRefuel,
         QT_TRANSLATE_NOOP("Marevane::CGUICore", "Refuel: the ship cannot refuel.")},
    });
    return table;
}

// One text per thread, rewritten on each request, as callers hold it only
// until their next request.
const QString& Undefined(MessageCode code)
{
    // Translated on every call, so the suffix follows the language in force at the request.
    const QString suffix = QCoreApplication::translate(
        Context, QT_TRANSLATE_NOOP("Marevane::CGUICore", ": Undefined Message Code"));
    // thread_local gives each thread its own buffer. The returned reference stays valid until the
    // same thread calls again, and threads never overwrite each other's text.
    thread_local QString text;
    // For example, code 99 with no translation installed gives "ID99: Undefined Message Code".
    text = QStringLiteral("ID") + QString::number(code) + suffix;
    return text;
}

} // namespace

// Messages first. The error table is asked only for codes IsErrorCode accepts, so a code it
// rejects never gets an error text here. A text found empty, such as code 25's, is returned as it
// is.
const QString& CGUICore::GetMessage(MessageCode code)
{
    if (const QString* text = Messages().Find(code)) return *text;
    if (IsErrorCode(code))
        if (const QString* text = Errors().Find(code)) return *text;
    return Undefined(code);
}

// Errors first, then messages. A text that is found but empty counts as none, so a code such as
// NoMinesLeft, whose error source is empty, gets its meaning from RefusalMeanings(). Unlike the
// other two, it returns a copy.
QString CGUICore::GetRefusalReason(MessageCode code)
{
    const QString* text = Errors().Find(code);
    if (text == nullptr) text = Messages().Find(code);
    if (text != nullptr && !text->isEmpty()) return *text;
    if (const QString* meaning = RefusalMeanings().Find(code)) return *meaning;
    return Undefined(code);
}

// Errors first, then messages, with no IsErrorCode check. A code in both tables gets its error
// text here and its message text from GetMessage.
const QString& CGUICore::GetErrorMessage(MessageCode code)
{
    if (const QString* text = Errors().Find(code)) return *text;
    if (const QString* text = Messages().Find(code)) return *text;
    return Undefined(code);
}

} // namespace Marevane
