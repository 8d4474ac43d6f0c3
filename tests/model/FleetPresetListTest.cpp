/*
 * Checks the fleet preset singleton: the order and slot contents of its table, its answer for a
 * name it does not hold, and its random pick. The random pick is driven by the seeded generator
 * from model/Random.h, so the test can check both that picks spread evenly over the presets and
 * that they replay under the same seed. Every check only reads the one shared instance.
 */
#include "model/FleetPresetList.h"

#include "model/Random.h"

#include <gtest/gtest.h>

using namespace Marevane;

TEST(FleetPresetList, PresetsKeepTableOrderWithFiveSlotsEach)
{
    const std::pair<std::wstring, std::vector<ShipType>> expected[] = {
        {L"default", {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeOiler, ShipTypeNone}},
        {L"power",
         {ShipTypeBattleship, ShipTypeBattleship, ShipTypeSubmarine, ShipTypeBattleship, ShipTypeOiler}},
        {L"defense",
         {ShipTypeDestroyer, ShipTypeDestroyer, ShipTypeDestroyer, ShipTypeDestroyer, ShipTypeSubmarine}},
        {L"agile",
         {ShipTypeSubmarine, ShipTypeSubmarine, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeDestroyer}},
    };
    const CFleetPresetList& list = CFleetPresetList::GetInstance();
    ASSERT_EQ(list.GetPresets().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& [name, types] = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetPresets()[i]->first, name);
        const FleetSlots& fleetSlots = list.Get(name);
        // Get must hand back a reference into the same stored entry, not a copy, for the two
        // addresses to match.
        EXPECT_EQ(&fleetSlots, &list.GetPresets()[i]->second);
        std::vector<unsigned> slotNumbers;
        std::vector<ShipType> slotTypes;
        for (const auto& [slot, type] : fleetSlots) {
            slotNumbers.push_back(slot);
            slotTypes.push_back(type);
        }
        EXPECT_EQ(slotNumbers, (std::vector<unsigned>{1, 2, 3, 4, 5}));
        EXPECT_EQ(slotTypes, types);
        EXPECT_NE(fleetSlots.begin()->second, ShipTypeOiler) << "a fleet may not start with an oiler";
    }
}

TEST(FleetPresetList, UnknownNameGivesFiveEmptySlots)
{
    // The lookup is case sensitive: "Default" differs from the stored "default" only in its first
    // letter, yet it falls through to the five empty slots.
    const FleetSlots& fleetSlots = CFleetPresetList::GetInstance().Get(L"Default");
    ASSERT_EQ(fleetSlots.size(), 5u);
    for (const auto& [slot, type] : fleetSlots) EXPECT_EQ(type, ShipTypeNone) << slot;
}

TEST(FleetPresetList, SeededDrawsHitEveryPresetAboutEqually)
{
    const CFleetPresetList& list = CFleetPresetList::GetInstance();
    SeedRandom(7);
    // With four presets, 4000 draws expect 1000 each; the bounds below accept 851 to 1149 hits per
    // preset.
    constexpr int Draws = 4000;
    std::map<std::wstring, int> hits;
    for (int i = 0; i < Draws; ++i) {
        const CFleetPresetList::Entry& entry = list.GetRandomPreset();
        EXPECT_EQ(&entry.second, &list.Get(entry.first));
        ++hits[entry.first];
    }
    ASSERT_EQ(hits.size(), 4u);
    for (const auto& [name, count] : hits) {
        EXPECT_GT(count, Draws / 4 - 150) << name.size();
        EXPECT_LT(count, Draws / 4 + 150) << name.size();
    }

    // The same seed replays the same fleets.
    SeedRandom(7);
    // Picks are compared by address, which works only because GetRandomPreset returns a reference
    // into the fixed table; equal addresses mean the same preset came up at the same draw.
    std::vector<const CFleetPresetList::Entry*> first;
    for (int i = 0; i < 20; ++i) first.push_back(&list.GetRandomPreset());
    SeedRandom(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(&list.GetRandomPreset(), first[i]);
}
