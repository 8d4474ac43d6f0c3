/*
 * Registers the battle screens with game control: the scene makers of the map, the result screen
 * and the panes go into the pool's table, and the battle's sequences go into the sequence table by
 * type. AddScreens does both. The battle end sequence takes its turn manager from the sequence
 * that asks for it, so only a battle sequence as caller gives it one.
 */
#include "screens/battle/sequences/BattleScreens.h"

#include "app/SequenceMakers.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/PaneMakers.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/FleetFormationSequence.h"

namespace Marevane::Battle {

void AddSceneMakers(SceneMakers& makers)
{
    // The view maker casts its scene to the map scene, so it must only be given the scene the
    // first lambda made.
    makers[SceneSlot::GameMap] = SceneMaker{
        [](const SceneInputs& inputs) -> CGameScene* { return new CGameMapScene(inputs.pBoard); },
        [](CGameScene* scene) -> CGameView* { return new CGameMapView(static_cast<CGameMapScene*>(scene)); }};
    AddBattleResultSceneMaker(makers);
    AddPaneSceneMakers(makers);
}

void RegisterSequences()
{
    RegisterFleetFormationSequence();
    SetSequenceMaker(SequenceType::Battle, [](const SequenceArgs&) { return new CBattleSequence; });
    // The battle end is made by the battle sequence, whose turn manager it reads.
    SetSequenceMaker(SequenceType::BattleEnd, [](const SequenceArgs& args) -> CGameSequence* {
        // Any other caller, or none, gives an end sequence with no turn manager.
        auto* battle = qobject_cast<CBattleSequence*>(args.pCaller);
        return new CBattleEndSequence(args.pPrevious, battle != nullptr ? battle->GetTurnManager() : nullptr);
    });
}

void AddScreens(GameScreens& screens)
{
    AddSceneMakers(screens.scenes);
    RegisterSequences();
}

} // namespace Marevane::Battle
