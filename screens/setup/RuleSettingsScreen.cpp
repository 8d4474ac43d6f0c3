/*
 * Builds the rule settings screen: a side scene stacking three collections, the basic rules
 * (computer level, mission, map size, time and round limits, audience), the advanced rules (ships,
 * fuel, weapons and more) and a row of buttons, plus the sequence that shows it. Each collection
 * writes its rows into a GameEditInfo through Apply; the scene copies the rules, applies the basic
 * rows and, while the panel is open, the advanced ones, and keeps a copy on Next to restore on
 * later visits. The size boxes drive the round limit default, the fleet size limit and the map
 * preview's Resize slot. The sequence's Update then chooses network connection, tag team selection
 * or fleet formation.
 */
#include "screens/setup/RuleSettingsScreen.h"

#include "ai/ModeTables.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Mission.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/texts/NameTables.h"
#include "screens/setup/HoverHelp.h"

#include <QComboBox>
#include <QScrollBar>

#include <algorithm>

namespace Marevane {

namespace {

// Both bits must be set; HasAllBits tests each of them.
constexpr std::uint32_t TagMatch = GameModeVersus | GameModeTag;
constexpr std::uint32_t DeathMatch = GameModeVersus | GameModeDeathMatch;
// Missions holding all of these bits are listed only in tag matches.
constexpr MissionType RescueKinds = 0x50000008;
// Vertical gap between the collections and below the last one.
constexpr int GroupGap = 11;
// The time limit box's start value, in minutes.
constexpr int StartMinutes = 20;
// Margin at the left and top, subtracted from both sides for the rows' width.
constexpr int Inset = 16;

QString Number(long long value)
{
    return QString::number(value);
}

QString MissionName(MissionType mission)
{
    return CGUIMissionNames::GetInstance().GetName(mission);
}

QString LevelName(ComputerAI::Mode mode)
{
    return QString::fromStdWString(ComputerAI::CModeNames::GetInstance().Get(mode));
}

CSpinBox* MakeSpinBox(int minimum, int maximum)
{
    auto* box = new CSpinBox;
    box->setStyleSheet(SpinBoxStyleSheet());
    box->setRange(minimum, maximum);
    return box;
}

// The first item holds true and the second false; Apply reads this data, not the index.
QComboBox* MakeOnOffBox(const QString& on, const QString& off)
{
    auto* box = new QComboBox;
    box->setStyleSheet(SpinBoxStyleSheet());
    box->addItem(on, true);
    box->addItem(off, false);
    return box;
}

// A value of 1 to 29 fuel points is not kept: it means unlimited.
int CorrectedFuel(int value)
{
    // Example: 25 becomes 0 (unlimited), 30 stays 30, 0 stays 0.
    return value < 30 ? 0 : value;
}

// The advanced rules as a fresh set of rules has them.
void ResetAdvancedSettings(CGameEdit& rules)
{
    GameEditInfo& info = rules.GetInfo();
    info.IsPanelEffectEnabled = true;
    info.IsStealthEnabled = true;
    info.ThirdFlag = false;
    info.SurfacingCycle = 3;
    info.FpPercentage = 100;
    info.DestroyerWeapons = 2;
    info.SubmarineWeapons = 3;
    info.ReserveFleetSize = 1; // the log pages
    // In arcade, a negative computer level replaces the 1 with 4 for ModeEasy and 6 for any other
    // level.
    if ((info.Rule & GameModeArcade) != 0 && info.ComputerLevel < 0)
        info.ReserveFleetSize = info.ComputerLevel == ComputerAI::ModeEasy ? 4 : 6;
    // The derived settings are worked out again from the fields just set.
    rules.UpdateDerivedSettings();
}

} // namespace

// Example: 5 by 5 with 2 players gives 25 panels, so 3 + 1 = 4; 7 by 7 with 4 players gives 49, so
// 2 + 1 = 3; 8 by 8 with 2 gives 64, so 3 + 2 = 5.
int DefaultFleetSize(int rows, int columns, std::uint32_t playerCount)
{
    const int panels = rows * columns;
    return (playerCount > 2 ? 2 : 3) + (panels > 49 ? 2 : panels >= 26 ? 1 : 0);
}

// Example: 5 + 5 = 10 gives 100; 3 + 3 = 6 gives 100 - 20 = 80; 9 + 9 = 18 gives 100 + 8 * 5 / 2 =
// 120.
int DefaultFuelPoints(int rows, int columns)
{
    const int sides = rows + columns;
    return sides < 10 ? 100 - (10 - sides) * 5 : 100 + (sides - 10) * 5 / 2;
}

// Example: 5 + 5 gives 15; 9 + 9 gives extra 8, then 12, so 27; 3 + 3 gives extra -4, left as is,
// so 11.
std::uint32_t DefaultRoundLimit(int rows, int columns)
{
    int extra = rows + columns - 10;
    if (extra > 0) extra = 3 * extra / 2;
    return static_cast<std::uint32_t>(std::max(0, extra + 15));
}

// --- basic rules ----------------------------------------------------------

const std::vector<MissionType>& CRuleSettingsCollection::Missions()
{
    // The mission box lists these in this order, after the constructor's filters.
    static const std::vector<MissionType> missions = {
        0x10000001, 0x10000002, 0x10000004, 0x50000011, 0x50000012, 0x50000014, 0x50000015, 0x70000030,
        0x50000009, 0x5000000A, 0x5000000C, 0x50000019, 0x5000001A, 0x5000001C, 0x5000001D, 0x70000038};
    return missions;
}

CRuleSettingsCollection::CRuleSettingsCollection(CGameEdit* pGameEdit, QGraphicsItem* parent)
    : CSettingsCollection(nullptr, parent), m_gameEdit(pGameEdit), m_levelBox(new QComboBox),
      m_missionBox(new CFittingComboBox), m_rowBox(MakeSpinBox(3, 9)), m_columnBox(MakeSpinBox(3, 9)),
      m_timeLimitBox(MakeSpinBox(0, 600)), m_roundLimitBox(MakeSpinBox(1, 999)),
      m_audienceBox(MakeOnOffBox(tr("ON"), tr("OFF")))
{
    const GameEditInfo fallback;
    // Without rules every start value comes from a default GameEditInfo.
    const GameEditInfo& info = m_gameEdit != nullptr ? m_gameEdit->GetInfo() : fallback;
    for (QComboBox* box : {m_levelBox, static_cast<QComboBox*>(m_missionBox)})
        box->setStyleSheet(SpinBoxStyleSheet());

    const auto& modes = ComputerAI::CModeMap::GetInstance();
    // The entry matching the rules' computer level is selected; when none matches, the first stays
    // current. Apply reads the level back with the box index as the key.
    for (unsigned level : modes.GetKeysInOrder()) {
        m_levelBox->addItem(LevelName(modes.Get(level)));
        if (modes.Get(level) == info.ComputerLevel) m_levelBox->setCurrentIndex(m_levelBox->count() - 1);
    }

    const bool isTag = HasAllBits(info.Rule, TagMatch);
    for (MissionType mission : Missions()) {
        // Rescue missions appear only in tag matches; pullout missions only when TeamCount is 0.
        if (HasAllBits(mission, RescueKinds) && !isTag) continue;
        if (HasAllBits(mission, MissionPullout) && info.TeamCount != 0) continue;
        m_missionBox->addItem(MissionName(mission), static_cast<uint>(mission));
    }
    m_missionBox->setMaxVisibleItems(16);

    // The start values of the rows, whatever the rules last stored
    // (a death match shows its fixed level and the time box its 20, disabled):
    // the level of the rules, the first mission, the map size of the rules,
    // 20 minutes, the size's default round limit, the audience by network.
    m_missionBox->setCurrentIndex(0);
    // Map.Size.x is the row count and y the column count, as Apply writes them back.
    const int rows = static_cast<int>(info.Map.Size.x);
    const int columns = static_cast<int>(info.Map.Size.y);
    m_rowBox->setValue(rows);
    m_columnBox->setValue(columns);
    // A time limit of 0 shows as Unlimited.
    m_timeLimitBox->setSpecialValueText(tr("Unlimited"));
    m_timeLimitBox->setValue(StartMinutes);
    // Without rules the box shows 15, the value DefaultRoundLimit gives a 5 by 5 map.
    m_roundLimitBox->setValue(
        static_cast<int>(m_gameEdit != nullptr ? DefaultRoundLimit(rows, columns) : 15));
    // Enabled for a deadline mission: the one shown, so the box and the
    // mission list agree even when the rules still hold an earlier choice.
    m_roundLimitBox->setEnabled(HasAllBits(m_missionBox->currentData().toUInt(), MissionDeadline));
    // Audience is ON when network players are counted, OFF otherwise.
    m_audienceBox->setCurrentIndex(info.TeamCount != 0 ? 0 : 1);
    // Build adds the rows and locks level and time limit for death matches.
    Build();
    m_timeLimitBox->setStyleSheet(SpinBoxStyleSheet());

    // Either size box emits MapSizeChanged with both values; the round limit resets to the size's
    // default and, through the scene, the advanced fleet limit follows.
    connect(m_rowBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int row) { emit MapSizeChanged(row, m_columnBox->value()); });
    connect(m_columnBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int column) { emit MapSizeChanged(m_rowBox->value(), column); });
    connect(this, &CRuleSettingsCollection::MapSizeChanged, this, [this](int row, int column) {
        m_roundLimitBox->setValue(
            static_cast<int>(m_gameEdit != nullptr ? DefaultRoundLimit(row, column) : 15));
    });
    // Round Limit is editable only while a deadline mission is chosen.
    connect(m_missionBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        m_roundLimitBox->setEnabled(HasAllBits(m_missionBox->currentData().toUInt(), MissionDeadline));
    });
}

CRuleSettingsCollection::~CRuleSettingsCollection() = default;

void CRuleSettingsCollection::FitMissionBox(int width)
{
    // The mission row is the second; its label keeps a gap to the box.
    constexpr int MissionRow = 1;
    constexpr int Gap = 12;
    // Example: width 300 and a mission label 100 wide leave 300 - 100 - 12 = 188 for the box;
    // before the rows exist the whole width is used.
    const int room =
        GetRowCount() > MissionRow ? width - WholePixelSize(GetLabel(MissionRow)).width() - Gap : width;
    m_missionBox->FitWidth(room);
}

void CRuleSettingsCollection::Build()
{
    const GameEditInfo fallback;
    const GameEditInfo& info = m_gameEdit != nullptr ? m_gameEdit->GetInfo() : fallback;
    // Death matches lock level and time limit; Apply leaves those two fields alone in that case.
    if (HasAllBits(info.Rule, DeathMatch)) {
        m_levelBox->setEnabled(false);
        m_timeLimitBox->setEnabled(false);
    }
    // Composed for this game's mode: the mission list depends on it.
    const QString levelHelp = tr("You can select the strength of a computer player.\n") +
                              QStringLiteral("\"") + LevelName(ComputerAI::ModeVeryEasy) +
                              tr("\" is weakest.\n") + QStringLiteral("\"") +
                              LevelName(ComputerAI::ModeExtreme) + tr("\" is strongest.\n") +
                              tr("The default is \"") + LevelName(ComputerAI::ModeNormal) + tr("\".");
    const bool isTag = HasAllBits(info.Rule, TagMatch);
    QString missionHelp = tr("Select the condition to decide winner(s) or loser(s).\n") +
                          MissionName(0x10000001) + tr(": To be superior your rival(s) (*default).\n") +
                          MissionName(0x10000002) + tr(": To wipe out your rival(s).\n") +
                          MissionName(0x10000004) + tr(": To defeat the flagship of your rival(s).");
    // Pullout help is added when TeamCount is 0 outside tag matches, rescue help in tag matches.
    if (info.TeamCount == 0 && !isTag) {
        missionHelp += QStringLiteral("\n") + MissionName(MissionPullout) +
                       tr(": To survive until the limit of rounds (only VS Computer Mode).");
    }
    if (isTag) {
        missionHelp +=
            QStringLiteral("\n") + MissionName(RescueKinds) +
            tr(": To save the fleet of your friendly army so as not to be wiped out (only Tag Match "
               "Mode).");
    }
    missionHelp += tr("\nBelow are Round Limit Missions:\n") + MissionName(0x50000011) + QStringLiteral("(") +
                   MissionName(0x10000001) + QStringLiteral("), ") + MissionName(0x50000012) +
                   QStringLiteral("(") + MissionName(0x10000002) + QStringLiteral("), \n") +
                   MissionName(0x50000014) + QStringLiteral("(") + MissionName(0x10000004) +
                   QStringLiteral("), \n") + MissionName(0x50000015) + QStringLiteral("(") +
                   MissionName(0x10000004) + tr(" or ") + MissionName(0x10000001) + QStringLiteral(").");
    const QString mapHelp = tr("You can change the size of the battle map.\n") +
                            tr("The row of it can be selected from ") + Number(3) + tr(" panels to ") +
                            Number(9) + tr(" panels.\n") + tr("The column of it can be also selected from ") +
                            Number(3) + tr(" panels to ") + Number(9) + tr(" panels.\n") +
                            tr("The default is Row=") + Number(5) + tr(" x Column=") + Number(5) +
                            tr(" size.");
    const QString timeHelp =
        tr("The limit of time (time control).\nYou can change the amount of time given to each player to "
           "think "
           "from 1 minute to 600 minutes.\nThe value 0 is \"Unlimited\", which means no limit for time to "
           "think.\n") +
        tr("The default is ") + Number(20) + tr(" minutes.");
    const QString roundHelp =
        tr("The limit of rounds.\nRounds of a play are limited in certain missions.\nThe "
           "range of values is ") +
        Number(1) + QStringLiteral("-") + Number(999) + QStringLiteral(".\n") + tr("The default is ") +
        Number(15) + tr(" rounds when the the battle map is a default size.");
    const QString audienceHelp =
        tr("You can select whether it allows audience to watch the play.\n") +
        tr("The default of the Arcade/Versus-Computer Mode is \"OFF\". Of the Versus-Network Mode, "
           "\"ON\".\n") +
        tr("Select \"OFF\" if you want to prevent cheating on the Versus-Network Mode.");

    // Each row is placed after the item passed in; nullptr starts the column.
    QGraphicsItem* row = AddRow(tr("Computer Level"), m_levelBox, nullptr, levelHelp);
    row = AddRow(tr("Mission"), m_missionBox, row, missionHelp);
    // The framed row holds both size boxes; the Map Size row after it has no widget of its own.
    CFramedRow* frame = AddFramedRow(tr("Row"), tr("Col"), m_rowBox, m_columnBox, row, mapHelp);
    row = AddRow(tr("Map Size"), nullptr, frame, mapHelp);
    // The label of the framed row shows its help too.
    const int mapRow = GetRowCount() - 1;
    connect(GetLabel(mapRow), &CTextItem::Hovered, this, [this, frame](const CTextItem* pTextItem) {
        SendHelpOfLabel(pTextItem, frame->GetFirstWidgetItem());
    });
    row = AddRow(tr("Time Limit"), m_timeLimitBox, row, timeHelp);
    // The time row is widened by about a tenth with integer math: 95 becomes 99.
    if (auto* item = dynamic_cast<CWidgetItem*>(row)) item->setMinimumWidth(item->size().width() / 10 * 11);
    row = AddRow(tr("Round Limit"), m_roundLimitBox, row, roundHelp);
    AddRow(tr("Permission For Audience"), m_audienceBox, row, audienceHelp);
}

void CRuleSettingsCollection::ConnectMapScene(QObject* pMapScene, const CBoard* pBoard)
{
    // Works through Qt's meta-object system, so the map scene is only a QObject here; without a
    // Resize() slot nothing happens. It hands over both size boxes, resizes once when the board's
    // size differs from the boxes, and links both boxes to Resize, where UniqueConnection keeps
    // repeated calls from stacking.
    if (pMapScene == nullptr || pMapScene->metaObject()->indexOfSlot("Resize()") < 0) return;
    QMetaObject::invokeMethod(pMapScene, "SetSizeBoxes", Qt::DirectConnection, Q_ARG(QSpinBox*, m_rowBox),
                              Q_ARG(QSpinBox*, m_columnBox));
    if (pBoard != nullptr && (pBoard->GetRows() != static_cast<std::uint32_t>(m_rowBox->value()) ||
                              pBoard->GetColumns() != static_cast<std::uint32_t>(m_columnBox->value())))
        QMetaObject::invokeMethod(pMapScene, "Resize", Qt::DirectConnection);
    connect(m_rowBox, SIGNAL(valueChanged(int)), pMapScene, SLOT(Resize()), Qt::UniqueConnection);
    connect(m_columnBox, SIGNAL(valueChanged(int)), pMapScene, SLOT(Resize()), Qt::UniqueConnection);
}

// Writes the basic rows into info, leaving level and time limit alone in death matches.
void CRuleSettingsCollection::Apply(GameEditInfo& info)
{
    if (!HasAllBits(info.Rule, DeathMatch)) {
        const auto level = static_cast<unsigned>(std::max(0, m_levelBox->currentIndex()));
        info.ComputerLevel = ComputerAI::CModeMap::GetInstance().Get(level);
        // Stored in milliseconds: 20 minutes gives 1200000.
        info.TimeLimit = static_cast<std::uint32_t>(m_timeLimitBox->value()) * 60000u;
    }
    info.Mission = m_missionBox->currentData().toUInt();
    info.Map.Size = MapPos(static_cast<std::uint32_t>(m_rowBox->value()),
                           static_cast<std::uint32_t>(m_columnBox->value()));
    info.DeadlineRounds = static_cast<std::uint32_t>(m_roundLimitBox->value());
    // The audience box's data goes into IsTeamVersus.
    info.IsTeamVersus = m_audienceBox->currentData().toBool();
    // For a pullout with 3 or more players, Teams becomes a single set of players 1 to PlayerCount
    // - 1: 4 players give {1, 2, 3}.
    if (HasAllBits(info.Mission, MissionPullout) && info.PlayerCount >= 3) {
        // Player 0 stands alone against all the others.
        std::set<std::uint32_t> others;
        for (std::uint32_t id = 1; id < info.PlayerCount; ++id) others.insert(id);
        info.Teams = {others};
    }
}

// --- advanced rules -------------------------------------------------------

CAdvancedRuleSettingsCollection::CAdvancedRuleSettingsCollection(CGameEdit* pGameEdit, QGraphicsItem* parent)
    : CSettingsCollection(nullptr, parent), m_gameEdit(pGameEdit),
      m_panelEffectBox(MakeOnOffBox(tr("ON"), tr("OFF"))),
      m_stealthModeBox(MakeOnOffBox(tr("ON"), tr("OFF"))), m_surfacingCycleBox(MakeSpinBox(0, 100)),
      m_fleetSizeBox(MakeSpinBox(1, 20)), m_reserveFleetSizeBox(MakeSpinBox(0, 5)),
      m_fuelPointBox(MakeSpinBox(0, 999)), m_destroyerWeaponBox(MakeSpinBox(0, 100)),
      m_submarineWeaponBox(MakeSpinBox(0, 100)), m_logPageBox(MakeSpinBox(1, 999))
{
    // A fuel value of 0 shows as Unlimited.
    m_fuelPointBox->setSpecialValueText(tr("Unlimited"));
    Build();
    // After editing, a fuel value of 1 to 29 becomes 0.
    connect(m_fuelPointBox, &QAbstractSpinBox::editingFinished, this,
            &CAdvancedRuleSettingsCollection::CheckValue);
    // Each time the panel is shown, the fleet size limit follows the map size stored in the rules.
    connect(this, &CSettingsCollection::Shown, this, &CAdvancedRuleSettingsCollection::RestrictSizeRange);
}

CAdvancedRuleSettingsCollection::~CAdvancedRuleSettingsCollection() = default;

void CAdvancedRuleSettingsCollection::Build()
{
    // Range text shared by the two weapon rows' help.
    const QString range = tr("You can set a value in the range of ") + Number(0) + QStringLiteral("-") +
                          Number(100) + QStringLiteral(".\n");
    QGraphicsItem* row =
        AddRow(tr("Panel Effect"), m_panelEffectBox, nullptr,
               tr("You can select whether the Panel Effect System is enabled.\nWhen \"ON\", this system is "
                  "enabled. Some panels chosen at random may have effect on ships.\nThe default is \"ON\"."));
    row = AddRow(
        tr("Stealth Mode"), m_stealthModeBox, row,
        tr("You can select whether the Stealth Mode is enabled.\nWhen \"ON\", submarines that is diving "
           "and ships on the Fog panel can hide their own Splash Information from the other "
           "player.\nThe default is \"ON\"."));
    row = AddRow(tr("Surfacing Cycle"), m_surfacingCycleBox, row,
                 tr("The cycle of submarine's surfacing.\nYou can set the cycle of the rounds, at which "
                    "submarines will surface.\nThe range of value is ") +
                     Number(0) + QStringLiteral("-") + Number(100) +
                     tr(", the minimum value 0 means that submarines never surface.\n") +
                     tr("The default is ") + Number(3) + QStringLiteral("."));
    row = AddRow(
        tr("Fleet Size"), m_fleetSizeBox, row,
        tr("The number of the ships which players can command.\nYou can set a value in the range of ") +
            Number(1) + QStringLiteral("-") + Number(20) +
            tr(", but cannot set the bigger value than total panels of the battle map.\n") +
            tr("The default is ") + Number(3) + QStringLiteral("-") + Number(5) +
            tr(" (depends on the size of the battle map)."));
    row = AddRow(
        tr("Reserve Fleet Size"), m_reserveFleetSizeBox, row,
        tr("The number of the ships which players can reinforce.\nYou can set a value in the range of ") +
            Number(0) + QStringLiteral("-") + Number(5) + QStringLiteral(".\n") + tr("The default is ") +
            Number(1) + QStringLiteral("."));
    row = AddRow(
        tr("Fuel Point"), m_fuelPointBox, row,
        tr("The Fuel Point (FP) of ships.\nYou can set a value in the range of ") + Number(30) +
            QStringLiteral("-") + Number(999) + tr(" or ") + Number(0) + QStringLiteral(".\n") +
            tr("The value ") + Number(0) +
            tr(" is \"Unlimited\", which means no limit for the count of normal actions (Move/Attack).\n") +
            tr("The default is about ") + Number(100) + QStringLiteral("FP") +
            tr(" (depends on the size of the battle map)."));
    // The fuel row is widened by about a tenth, like the time row.
    if (auto* item = dynamic_cast<CWidgetItem*>(row)) item->setMinimumWidth(item->size().width() / 10 * 11);
    row = AddRow(tr("Destroyer Aux Weapon"), m_destroyerWeaponBox, row,
                 tr("The number of the auxiliary weapons (torpedoes and mines) that destroyers can use.\n") +
                     range + tr("The default is ") + Number(2) + QStringLiteral("."));
    row = AddRow(tr("Submarine Aux Weapon"), m_submarineWeaponBox, row,
                 tr("The number of the auxiliary weapons (torpedoes and mines) that submarines can use.\n") +
                     range + tr("The default is ") + Number(3) + QStringLiteral("."));
    AddRow(tr("Log Page"), m_logPageBox, row,
           tr("The page of the battle log which players can browse.\n") + tr("The default is ") + Number(1) +
               QStringLiteral("."));
    // The rows take the rules' values as soon as they are made.
    ChangeToCurrentValue();
}

// Fills the rows from the stored rules; fleet size and fuel show the size defaults, not the stored
// FleetSize or FpPercentage. The reserve box reads IsReinforcementAllowed and the log page box
// ReserveFleetSize, the fields Apply writes them to.
void CAdvancedRuleSettingsCollection::ChangeToCurrentValue()
{
    if (m_gameEdit == nullptr) return;
    const GameEditInfo& info = m_gameEdit->GetInfo();
    // The two ON/OFF boxes start at ON and keep what the user chose: only
    // Apply reads them.
    m_surfacingCycleBox->setValue(static_cast<int>(info.SurfacingCycle));
    // The limit is set before the default so a value above it is clamped: a 3 by 3 map gives a
    // limit of 9.
    RestrictSizeRange();
    ShowSizeDefaults(static_cast<int>(info.Map.Size.x), static_cast<int>(info.Map.Size.y));
    m_reserveFleetSizeBox->setValue(static_cast<int>(info.IsReinforcementAllowed));
    m_destroyerWeaponBox->setValue(static_cast<int>(info.DestroyerWeapons));
    m_submarineWeaponBox->setValue(static_cast<int>(info.SubmarineWeapons));
    m_logPageBox->setValue(static_cast<int>(info.ReserveFleetSize));
}

void CAdvancedRuleSettingsCollection::ChangeToDefaultValue()
{
    if (m_gameEdit == nullptr) return;
    // Only the rules change here.
    ResetAdvancedSettings(*m_gameEdit);
    // The widgets show the defaults when the panel is opened again; the
    // ON/OFF boxes keep the user's choice, which reaches the rules only
    // while the panel is open, so what it shows is what Next stores.
}

void CAdvancedRuleSettingsCollection::RestrictSizeRange()
{
    if (m_gameEdit == nullptr) return;
    const MapPos& size = m_gameEdit->GetInfo().Map.Size;
    ValidateSizeRange(static_cast<int>(size.x), static_cast<int>(size.y));
}

void CAdvancedRuleSettingsCollection::ValidateSizeRange(int row, int col)
{
    // Only the limit follows a new size; the values shown stay the user's
    // (a value above the new limit comes down to it).
    m_fleetSizeBox->setMaximum(std::min(20, row * col));
}

void CAdvancedRuleSettingsCollection::ShowSizeDefaults(int row, int col)
{
    // Without rules 2 players are assumed.
    const std::uint32_t players = m_gameEdit != nullptr ? m_gameEdit->GetInfo().PlayerCount : 2;
    m_fleetSizeBox->setValue(DefaultFleetSize(row, col, players));
    // The smallest map, 3 by 3, gives 80, so the correction leaves every size default as it is.
    m_fuelPointBox->setValue(CorrectedFuel(DefaultFuelPoints(row, col)));
}

void CAdvancedRuleSettingsCollection::CheckValue()
{
    m_fuelPointBox->setValue(CorrectedFuel(m_fuelPointBox->value()));
}

void CAdvancedRuleSettingsCollection::Apply(GameEditInfo& info)
{
    info.IsPanelEffectEnabled = m_panelEffectBox->currentData().toBool();
    info.IsStealthEnabled = m_stealthModeBox->currentData().toBool();
    // For map id 0, special panels and fog follow the two ON/OFF choices, -1 when ON and 0 when
    // OFF; the other limits become -1 and the stage code 0.
    if (info.Map.Id == 0) {
        MapData& map = info.Map;
        map.SpecialPanelCount = info.IsPanelEffectEnabled ? -1 : 0;
        map.MaxReefs = -1;
        map.MaxShallows = -1;
        map.MaxFogs = info.IsStealthEnabled ? -1 : 0;
        map.MaxHighWaves = -1;
        map.StageCode = 0;
    }
    info.SurfacingCycle = static_cast<std::uint32_t>(m_surfacingCycleBox->value());
    info.FleetSize = static_cast<std::uint32_t>(m_fleetSizeBox->value());
    info.IsReinforcementAllowed = static_cast<std::uint32_t>(m_reserveFleetSizeBox->value());
    // Fuel is corrected again here, covering a value typed without finishing the edit.
    info.FpPercentage = static_cast<std::uint32_t>(CorrectedFuel(m_fuelPointBox->value()));
    info.DestroyerWeapons = static_cast<std::uint32_t>(m_destroyerWeaponBox->value());
    info.SubmarineWeapons = static_cast<std::uint32_t>(m_submarineWeaponBox->value());
    info.ReserveFleetSize = static_cast<std::uint32_t>(m_logPageBox->value());
}

// --- buttons --------------------------------------------------------------

CSettingsButtonCollection::CSettingsButtonCollection(QGraphicsItem* parent)
    : CSettingsCollection(nullptr, parent),
      m_defaultButton(new CPushButton(tr("Default"), Sound::SeDefaultSelected)),
      m_advancedButton(new CPushButton(tr("Advanced Settings"), Sound::SeDefaultSelected)),
      m_nextButton(new CPushButton(tr("Next"), Sound::SeNextStep)),
      m_prevButton(new CPushButton(tr("Prev"), Sound::SeDefaultCanceled))
{
    for (CPushButton* button : {m_defaultButton, m_advancedButton, m_nextButton, m_prevButton})
        button->SetUp();
    Build();
    connect(m_defaultButton, &QPushButton::clicked, this, &CSettingsButtonCollection::DefaultButtonClicked);
    connect(m_advancedButton, &QPushButton::clicked, this,
            &CSettingsButtonCollection::AdvSettingButtonClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &CSettingsButtonCollection::NextSequenceButtonClicked);
    connect(m_prevButton, &QPushButton::clicked, this,
            &CSettingsButtonCollection::PreviousSequenceButtonClicked);
    // Advanced and Default also swap which of the two is shown; these run after the clicked
    // signals above.
    connect(m_advancedButton, &QPushButton::clicked, this, &CSettingsButtonCollection::SwitchButton);
    connect(m_defaultButton, &QPushButton::clicked, this, &CSettingsButtonCollection::SwitchButton);
}

// The buttons carry no rules, so nothing is written.
void CSettingsButtonCollection::Apply(GameEditInfo&) {}

// The advanced button comes first; Default, Prev and Next follow, each widened by half, and the
// group's items all take the widest width.
void CSettingsButtonCollection::Build()
{
    std::vector<CWidgetItem*> group;
    QGraphicsItem* row = AddRow(QString(), m_advancedButton, nullptr, QString());
    auto* advanced = dynamic_cast<CWidgetItem*>(row);
    // Under the untranslated text the advanced button only gains 10 pixels and stays out of the
    // equal-width group.
    if (m_advancedButton->text() == QLatin1String("Advanced Settings"))
        advanced->setMinimumWidth(advanced->size().width() + 10);
    else
        group.push_back(advanced);
    for (CPushButton* button : {m_defaultButton, m_prevButton, m_nextButton}) {
        row = AddRow(QString(), button, row, QString());
        auto* item = dynamic_cast<CWidgetItem*>(row);
        item->setMinimumWidth(item->size().width() * 1.5);
        group.push_back(item);
    }
    qreal widest = 0;
    for (CWidgetItem* item : group) widest = std::max(widest, item->size().width());
    for (CWidgetItem* item : group) {
        item->setMinimumWidth(static_cast<int>(widest));
        item->resize(static_cast<int>(widest), item->size().height());
    }
    // Default starts hidden, so only one of Advanced and Default is visible at a time.
    m_defaultButton->graphicsProxyWidget()->hide();
}

void CSettingsButtonCollection::SwitchButton()
{
    QGraphicsProxyWidget* advanced = m_advancedButton->graphicsProxyWidget();
    QGraphicsProxyWidget* defaults = m_defaultButton->graphicsProxyWidget();
    // Toggles the two buttons and moves the focus to the one now shown.
    if (!advanced->isVisible()) {
        defaults->hide();
        advanced->show();
        m_advancedButton->setFocus(Qt::OtherFocusReason);
    } else {
        defaults->show();
        advanced->hide();
        m_defaultButton->setFocus(Qt::OtherFocusReason);
    }
}

// --- scene ----------------------------------------------------------------

CRuleSettingsScene::CRuleSettingsScene(CGameEdit* pGameEdit, QObject* parent)
    : CSideScene(parent), m_gameEdit(pGameEdit)
{
    setObjectName(QStringLiteral("RuleSettings"));
    setSceneRect(0, 0, CSideView::BaseWidth, CSideView::BaseHeight);
    // The side view sets the scene's rect (its width after each sizing but
    // the first): the rows follow it, right-aligned to the new edge, and the
    // height is the rows' again.
    connect(this, &QGraphicsScene::sceneRectChanged, this, [this](const QRectF& rect) {
        // AdjustLocation sets the rect to m_laidOutRect itself; comparing with it keeps that
        // change from laying out again.
        if (rect != m_laidOutRect) AdjustLocation();
    });
    // The current rule is set again with a 5 by 5 map, with TeamCount saved around the call and
    // put back.
    if (m_gameEdit != nullptr) {
        const std::uint32_t networkPlayers = m_gameEdit->GetInfo().TeamCount;
        m_gameEdit->SetRule(m_gameEdit->GetInfo().Rule, MapPos(5, 5));
        m_gameEdit->GetInfo().TeamCount = networkPlayers;
    }
    // Clear makes the collections the first time too; deleting the null pointers does nothing.
    Clear();
}

void CRuleSettingsScene::Clear()
{
    // Deletes and remakes all three collections, then rewires signals, tab order and layout, and
    // emits Rebuilt so the sequence links the new size boxes to the map scene.
    delete m_basic;
    delete m_advanced;
    delete m_buttons;
    m_basic = new CRuleSettingsCollection(m_gameEdit);
    m_advanced = new CAdvancedRuleSettingsCollection(m_gameEdit);
    m_buttons = new CSettingsButtonCollection;
    addItem(m_basic);
    addItem(m_advanced);
    addItem(m_buttons);
    // Basic lies above advanced, which lies above the buttons.
    m_basic->setZValue(2);
    m_advanced->setZValue(1);
    m_buttons->setZValue(0);
    m_advanced->Hide();

    connect(m_basic, &CRuleSettingsCollection::MapSizeChanged, m_advanced,
            &CAdvancedRuleSettingsCollection::ValidateSizeRange);
    // Connected before AdjustLocation, so the panel is shown and filled before the layout makes
    // room for it.
    connect(m_buttons, &CSettingsButtonCollection::AdvSettingButtonClicked, this,
            &CRuleSettingsScene::OpenAdvancedSettings, Qt::DirectConnection);
    connect(m_buttons, &CSettingsButtonCollection::AdvSettingButtonClicked, this,
            &CRuleSettingsScene::AdjustLocation);
    connect(m_buttons, &CSettingsButtonCollection::PreviousSequenceButtonClicked, this,
            &CRuleSettingsScene::SendPreviousCode);
    connect(m_buttons, &CSettingsButtonCollection::NextSequenceButtonClicked, this,
            &CRuleSettingsScene::SendNextCode);
    // Default hides the panel, resets the advanced rules and lays out again, in that order.
    connect(m_buttons, &CSettingsButtonCollection::DefaultButtonClicked, m_advanced,
            &CAdvancedRuleSettingsCollection::Hide);
    connect(m_buttons, &CSettingsButtonCollection::DefaultButtonClicked, m_advanced,
            &CAdvancedRuleSettingsCollection::ChangeToDefaultValue);
    connect(m_buttons, &CSettingsButtonCollection::DefaultButtonClicked, this,
            &CRuleSettingsScene::AdjustLocation);
    connect(m_basic, &CSettingsCollection::HelpSent, this, &CRuleSettingsScene::Hovered);
    connect(m_advanced, &CSettingsCollection::HelpSent, this, &CRuleSettingsScene::Hovered);

    // Tab in reading order: basic rows, advanced rows, then the buttons; the
    // chain starts at the first row (the scene keeps its start from earlier rows).
    std::vector<QWidget*> order;
    for (const CSettingsCollection* collection :
         {static_cast<CSettingsCollection*>(m_basic), static_cast<CSettingsCollection*>(m_advanced)}) {
        for (int row = 0; row < collection->GetRowCount(); ++row) {
            if (CWidgetItem* item = collection->GetWidgetItem(row)) order.push_back(item->widget());
            if (auto* frame = dynamic_cast<CFramedRow*>(collection->GetRowItem(row))) {
                order.push_back(frame->GetFirstWidgetItem()->widget());
                order.push_back(frame->GetSecondWidgetItem()->widget());
            }
        }
    }
    for (QWidget* button : {static_cast<QWidget*>(m_buttons->GetAdvancedButton()),
                            static_cast<QWidget*>(m_buttons->GetDefaultButton()),
                            static_cast<QWidget*>(m_buttons->GetPrevButton()),
                            static_cast<QWidget*>(m_buttons->GetNextButton())})
        order.push_back(button);
    QGraphicsWidget::setTabOrder(nullptr, order.front()->graphicsProxyWidget());
    for (std::size_t i = 1; i < order.size(); ++i) {
        QGraphicsProxyWidget* before = order[i - 1]->graphicsProxyWidget();
        QGraphicsProxyWidget* after = order[i]->graphicsProxyWidget();
        // Neighbours are linked only when both have a proxy.
        if (before != nullptr && after != nullptr) QGraphicsWidget::setTabOrder(before, after);
    }
    AdjustLocation();
    emit Rebuilt();
}

// The basic rows are written into the rules first, so the advanced rows read the chosen map size
// and player count; the panel then shows the rules' values.
void CRuleSettingsScene::OpenAdvancedSettings()
{
    if (m_gameEdit == nullptr) return;
    GameEditInfo info = m_gameEdit->GetInfo();
    m_basic->Apply(info);
    m_gameEdit->GetInfo() = info;
    m_advanced->Show();
    m_advanced->ChangeToCurrentValue();
}

void CRuleSettingsScene::UpdateAll()
{
    if (m_gameEdit == nullptr) return;
    GameEditInfo info = m_gameEdit->GetInfo();
    // With the panel open both collections write and the rules are stored as they are; with it
    // closed only the basic rows write and UpdateDerivedSettings runs.
    m_basic->Apply(info);
    if (m_advanced->isVisible()) {
        m_advanced->Apply(info);
        m_gameEdit->GetInfo() = info;
        return;
    }
    m_gameEdit->GetInfo() = info;
    m_gameEdit->UpdateDerivedSettings();
}

void CRuleSettingsScene::Update(const ShipProfile*)
{
    // The ship profile is not used.
    UpdateAll();
}

void CRuleSettingsScene::SendNextCode()
{
    // Disabled at once so a second click stores nothing more; Start enables it again. The stored
    // copy is what later visits restore.
    if (!m_buttons->GetNextButton()->isEnabled()) return;
    m_buttons->GetNextButton()->setEnabled(false);
    UpdateAll();
    if (m_gameEdit != nullptr) m_stored = m_gameEdit->GetInfo();
    emit Selected(ScreenCode::Next);
}

void CRuleSettingsScene::RestoreStoredRules()
{
    // Does nothing before the first Next has stored rules.
    if (m_gameEdit != nullptr && m_stored) m_gameEdit->GetInfo() = *m_stored;
}

void CRuleSettingsScene::SendPreviousCode()
{
    emit Selected(ScreenCode::Previous);
}

void CRuleSettingsScene::AdjustLocation()
{
    // The rows fill the pane's width: the side view holds it between its
    // narrowest and widest, and a mission name too long for it is cut short.
    const int width = static_cast<int>(sceneRect().width()) - 2 * Inset;
    m_basic->FitMissionBox(width);
    m_basic->LayoutRows(width);
    m_advanced->LayoutRows(width);
    m_buttons->LayoutRowsOfLast(width);
    m_basic->setPos(Inset, Inset);
    qreal y = m_basic->y() + m_basic->rect().height() + GroupGap;
    if (m_advanced->isVisible()) {
        m_advanced->setPos(Inset, y);
        y = m_advanced->y() + m_advanced->rect().height() + GroupGap;
    }
    m_buttons->setPos(Inset, y);
    // The height ends GroupGap below the buttons; keeping this rect lets the sceneRectChanged
    // handler skip the change.
    m_laidOutRect = QRectF(0, 0, sceneRect().width(), m_buttons->y() + m_buttons->rect().height() + GroupGap);
    setSceneRect(m_laidOutRect);
}

// --- sequence -------------------------------------------------------------

CRuleSettingsSequence::CRuleSettingsSequence() : CSetupSequence(SequenceType::RuleSettings, 0xDF)
{
    setObjectName(QStringLiteral("RuleSettingsSequence"));
}

void CRuleSettingsSequence::Init()
{
    GetGameEdit();
    GetGameMap();
    const SceneSet* scenes = GetSceneSet();
    m_mapScene = scenes->Get(SceneSlot::GameMap);
    m_scene = scenes->Get<CRuleSettingsScene>(SceneSlot::RuleSettings);
    m_messageScene = scenes->Get(SceneSlot::Message);
    if (m_scene != nullptr) {
        // Rebuilt reconnects the map scene because Clear replaces the size boxes.
        m_scene->GetBasic()->ConnectMapScene(m_mapScene, GetGameMap());
        connect(m_scene, &CRuleSettingsScene::Rebuilt, this,
                [this] { m_scene->GetBasic()->ConnectMapScene(m_mapScene, GetGameMap()); });
        // Codes the scene selects reach Update.
        connect(m_scene, &CRuleSettingsScene::Selected, this,
                static_cast<void (CGameSequence::*)(MessageCode)>(&CGameSequence::Update),
                Qt::UniqueConnection);
        CHoverHelp* help = MakeHoverHelp([this](const QString& message) { ShowHelpMessage(message); });
        connect(m_scene, &CRuleSettingsScene::Hovered, help, &CHoverHelp::Offer, Qt::UniqueConnection);
    }
    SetInstalled();
}

void CRuleSettingsSequence::Start()
{
    // Back from System Config the rules stay as the rows show them (the
    // advanced ones written or reset there included, which the stored
    // rules would undo), and so do the pane and the keys.
    if (IsBackFromConfig()) {
        ShowViews();
        return;
    }
    ResetLeaving();
    const CUnit* unit = GetMyUnit();
    // An audience sets no rules and goes straight on to Next.
    if (unit != nullptr && unit->GetUnitType() == UnitWatching) {
        Update(ScreenCode::Next);
        return;
    }
    // The scene was built for this game and keeps what the player chose on
    // every way back here, with the rules it stored and the map preview of
    // its size; only Next, pressed on the way out, acts again.
    if (m_scene != nullptr) {
        m_scene->RestoreStoredRules();
        m_scene->GetBasic()->ConnectMapScene(m_mapScene, GetGameMap());
        // Next is enabled again on each visit after SendNextCode disabled it.
        m_scene->GetButtons()->GetNextButton()->setEnabled(true);
    }
    Show();
    GetScreenSound()->PlayBgm(Sound::BgmRelaxation);
    MapPane::ShowCaption(m_mapScene, QPixmap(QStringLiteral(":/Resources/BattleRuleSettingsLabel.png")));
    // An empty message shows the screen's standing instruction.
    ShowHelpMessage(QString());
}

void CRuleSettingsSequence::ShowViews()
{
    MessagePane::HidePageControl(m_messageScene);
    // The map, rules and message views are shown before this widget; then the map and message
    // scenes fit their views.
    for (CGameScene* scene : {m_mapScene, static_cast<CGameScene*>(m_scene), m_messageScene}) {
        if (scene != nullptr && scene->GetView() != nullptr) scene->GetView()->Show();
    }
    show();
    for (CGameScene* scene : {m_mapScene, m_messageScene}) {
        if (scene != nullptr && scene->GetView() != nullptr)
            scene->AdjustViewPosition(scene->GetView()->size());
    }
    ShowHelpPane(m_messageScene);
}

void CRuleSettingsSequence::Show()
{
    ShowViews();
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->setFocus(Qt::OtherFocusReason);
        QComboBox* first = m_scene->GetBasic()->GetLevelBox();
        first->setFocus(Qt::OtherFocusReason);
        // Back from a pane scrolled down to Next, the focus is in sight again.
        m_scene->GetView()->ensureVisible(first->graphicsProxyWidget(), 0, Inset);
    }
}

void CRuleSettingsSequence::ShowHelpMessage(QString message)
{
    // An empty message is replaced by the screen's standing instruction.
    MessagePane::Show(m_messageScene,
                      message.isEmpty() ? tr("Set up the Battle Rules, if you change them.") : message);
}

void CRuleSettingsSequence::Update(MessageCode code)
{
    CGameEdit* rules = GetGameEdit();
    if (code == ScreenCode::Next) {
        if (!BeginLeaving()) return;
        const GameEditInfo& info = rules->GetInfo();
        // The game map is built from the stored map before any branch is chosen.
        GetGameMap()->Build(info.Map);
        const CUnit* unit = GetMyUnit();
        // Network players or a client go to the network connection, passing the previous sequence
        // only when it is PlayerSettings; tag matches go to team selection and the rest to fleet
        // formation.
        if (info.TeamCount != 0 || (unit != nullptr && unit->GetProfile().OriginFlag == HostClient)) {
            CGameSequence* previous = CSequenceManager::GetInstance()->GetPrevSequence();
            SequenceArgs args;
            args.pPrevious = previous != nullptr && previous->GetType() == SequenceType::PlayerSettings
                                 ? previous
                                 : nullptr;
            args.pCaller = this;
            PushSequence(SequenceType::NetworkConnection, args);
        } else if (rules->HasRule(TagMatch)) {
            PushSequence(SequenceType::TagTeamSelection);
        } else {
            CUnitFactory* factory = GetUnitFactory();
            // For a pullout with 3 or more players, units whose ids share a Teams set join each
            // other, both ways: with {1, 2, 3}, unit 1 joins 2 and 3, unit 2 joins 1 and 3, and so
            // on.
            if (factory != nullptr && rules->HasMission(MissionPullout) && info.PlayerCount > 2) {
                const std::vector<CUnit*> units = factory->GetUnits();
                for (const std::set<std::uint32_t>& team : info.Teams) {
                    for (CUnit* a : units) {
                        for (CUnit* b : units) {
                            if (a != b && team.count(a->GetProfile().Id) != 0 &&
                                team.count(b->GetProfile().Id) != 0)
                                a->JoinTeam(*b);
                        }
                    }
                }
            }
            PushSequence(SequenceType::FleetFormation);
        }
    } else if (code == ScreenCode::Previous) {
        if (!BeginLeaving()) return;
        // The rule is set again with a 5 by 5 map, and the game map is resized to the rules' map
        // size before going back.
        rules->SetRule(rules->GetInfo().Rule, MapPos(5, 5));
        GetGameMap()->Resize(rules->GetInfo().Map.Size.x, rules->GetInfo().Map.Size.y);
        ReturnToPrevious();
    }
}

} // namespace Marevane

#include "moc_RuleSettingsScreen.cpp"
