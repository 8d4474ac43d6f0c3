/*
 * Builds the model's fixed lookup tables: typed letters to commands, directions and ship types,
 * and commands, panel types and ship types to board glyphs, letters and names. Each table is a
 * singleton held in a function-local static, so it is built on the first GetInstance call and only
 * read afterwards. C++ guarantees that this first construction happens once, even when several
 * threads call at the same time. The file also sorts message codes into failures and turn
 * outcomes.
 */
#include "model/CodeTables.h"

#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/ShipConfig.h"

namespace Marevane {

namespace {
// Shown where a glyph has nothing to show: the full-width space.
const std::wstring Blank = L"\u3000";
} // namespace

CCommandMap::CCommandMap()
{
    // Each Fill takes the pairs and a fallback value. Here the fallback is CommandNone, and refuel
    // and pass get no letter.
    Fill({{L"a", CommandAttack},
          {L"m", CommandMove},
          {L"t", CommandTorpedo},
          {L"i", CommandMine},
          {L"f", CommandReinforce},
          {L"r", CommandResign},
          {L"l", CommandChangeFlagship}},
         CommandNone);
}

const CCommandMap& CCommandMap::GetInstance()
{
    // Constructed on the first call only; every later call returns the same object.
    static const CCommandMap instance;
    return instance;
}

CWeaponCodes::CWeaponCodes()
{
    // Resign maps to Blank, the same value as the fallback, so it has no visible glyph. Refuel has
    // a glyph here even though CCommandMap gives it no typed letter.
    Fill({{CommandAttack, L"\uFF06"},
          {CommandMove, L"\uFF0D"},
          {CommandMine, L"\uFF0A"},
          {CommandTorpedo, L"\uFF04"},
          {CommandReinforce, L"\uFF01"},
          {CommandRefuel, L"\uFF0B"},
          {CommandResign, Blank},
          {CommandChangeFlagship, L"\uFF03"}},
         Blank);
}

const CWeaponCodes& CWeaponCodes::GetInstance()
{
    static const CWeaponCodes instance;
    return instance;
}

CDirectionMap::CDirectionMap()
{
    Fill({{L"n", DirectionNorth},
          {L"e", DirectionEast},
          {L"w", DirectionWest},
          {L"s", DirectionSouth},
          {L"ne", DirectionNorthEast},
          {L"nw", DirectionNorthWest},
          {L"se", DirectionSouthEast},
          {L"sw", DirectionSouthWest}},
         DirectionNone);
}

const CDirectionMap& CDirectionMap::GetInstance()
{
    static const CDirectionMap instance;
    return instance;
}

CMoveDirectionMap::CMoveDirectionMap()
{
    // CDirectionMap's protected constructor runs before this body and fills its eight pairs, and
    // this Fill then gives the four straight directions.
    Fill({{L"n", DirectionNorth}, {L"e", DirectionEast}, {L"w", DirectionWest}, {L"s", DirectionSouth}},
         DirectionNone);
}

const CMoveDirectionMap& CMoveDirectionMap::GetInstance()
{
    static const CMoveDirectionMap instance;
    return instance;
}

CMineDirectionMap::CMineDirectionMap()
{
    // The same eight pairs as CDirectionMap, plus "c" for DirectionCenter.
    Fill({{L"n", DirectionNorth},
          {L"e", DirectionEast},
          {L"w", DirectionWest},
          {L"s", DirectionSouth},
          {L"ne", DirectionNorthEast},
          {L"nw", DirectionNorthWest},
          {L"se", DirectionSouthEast},
          {L"sw", DirectionSouthWest},
          {L"c", DirectionCenter}},
         DirectionNone);
}

const CMineDirectionMap& CMineDirectionMap::GetInstance()
{
    static const CMineDirectionMap instance;
    return instance;
}

CPanelCodes::CPanelCodes()
{
    // Only these four panel types have a glyph; sea and every other type fall back to Blank.
    Fill({{PanelReef, L"\u25C6"},
          {PanelShallow, L"\u2261"},
          {PanelFog, L"\u25CE"},
          {PanelHighWave, L"\u25B3"}},
         Blank);
}

const CPanelCodes& CPanelCodes::GetInstance()
{
    static const CPanelCodes instance;
    return instance;
}

CShipTypeMap::CShipTypeMap()
{
    Fill({{L"b", ShipTypeBattleship},
          {L"d", ShipTypeDestroyer},
          {L"s", ShipTypeSubmarine},
          {L"o", ShipTypeOiler}},
         ShipTypeNone);
}

const CShipTypeMap& CShipTypeMap::GetInstance()
{
    static const CShipTypeMap instance;
    return instance;
}

CShipNames::CShipNames()
{
    // The fallback here is readable text rather than Blank.
    Fill({{ShipTypeBattleship, L"Battleship"},
          {ShipTypeDestroyer, L"Destroyer"},
          {ShipTypeSubmarine, L"Submarine"},
          {ShipTypeOiler, L"Oiler"}},
         L"Undefined");
}

const CShipNames& CShipNames::GetInstance()
{
    static const CShipNames instance;
    return instance;
}

CShipCodes::CShipCodes()
{
    // Each letter is one half-width character. The board code counts on this when it pads a letter
    // and a ship id to a fixed width.
    Fill({{ShipTypeBattleship, L"B"},
          {ShipTypeDestroyer, L"D"},
          {ShipTypeSubmarine, L"S"},
          {ShipTypeOiler, L"O"}},
         Blank);
}

const CShipCodes& CShipCodes::GetInstance()
{
    static const CShipCodes instance;
    return instance;
}

const ShipConfigSet& GetShipConfigSet(ShipType type)
{
    // The table's address is taken once, when this static is first initialised; the lookup itself
    // runs on every call.
    static const CShipConfigMap* const table = &CShipConfigMap::GetInstance();
    return table->Get(type);
}

bool IsErrorCode(MessageCode code)
{
    // A code is a failure if it is one of the listed net, LAN or refusal codes, or if it lies in
    // the inclusive range from RefusalCode::InvalidInput to RefusalCode::LastRefusal. The listed
    // codes count whether or not they fall inside that range.
    switch (code) {
    case NetCode::ConnectFailed:
    case NetCode::ConnectRefused:
    case NetCode::SecondConnection:
    case LanCode::WatchingProhibited:
    case LanCode::RuleMismatch:
    case LanCode::PlayerDataFailed:
    case RefusalCode::MoveNoFuel:
    case RefusalCode::MoveTooFar:
    case RefusalCode::AttackNoFuel:
    case RefusalCode::TorpedoNoFuel:
    case RefusalCode::TooManyTorpedoes:
    case RefusalCode::ReinforceNoFuel:
    case RefusalCode::RefuelNoFuel:
    case RefusalCode::CommandFailed:
    case NetCode::Disconnected:
    case NetCode::IncompatiblePacket:
    case NetCode::IncompatibleData:
        return true;
    default:
        return code >= RefusalCode::InvalidInput && code <= RefusalCode::LastRefusal;
    }
}

MessageCode AsTurnOutcome(MessageCode code)
{
    // Result codes and failure codes pass through unchanged. Two flagship refusals become the
    // failure closest to them, and every other code becomes CommandFailed, which IsErrorCode lists
    // as a failure.
    if (IsResultCode(code) || IsErrorCode(code)) return code;
    switch (code) {
    case RefusalCode::NotTheFlagship:
        return RefusalCode::InvalidShip;
    case RefusalCode::FlagshipCandidateSunk:
        return RefusalCode::ShipSunk;
    default:
        return RefusalCode::CommandFailed;
    }
}

} // namespace Marevane
