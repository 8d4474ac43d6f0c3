/*
 * Registers five pane scenes in the scene-maker table. Each slot gets a pair of lambdas: one
 * builds the scene from the SceneInputs and one wraps that scene in its view, so the pool can
 * create both together.
 */
#include "screens/battle/panes/PaneMakers.h"

#include "app/MessageView.h"
#include "model/GameEdit.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/panes/StatusDetailScene.h"

namespace Marevane {

namespace {

// The message pane's area when the pool gives none.
const QRect DefaultMessageArea(0, 0, 416, 220);

} // namespace

void AddPaneSceneMakers(SceneMakers& makers)
{
    makers[SceneSlot::PlayerStatus] =
        SceneMaker{[](const SceneInputs&) -> CGameScene* { return new CPlayerStatusScene; },
                   [](CGameScene* scene) -> CGameView* { return new CSideView(scene); }};
    makers[SceneSlot::ShipSelection] =
        SceneMaker{[](const SceneInputs& inputs) -> CGameScene* {
                       // The ship selection scene gets the edit's info when the inputs carry a
                       // game edit, and null otherwise.
                       return new CShipSelectionScene(
                           inputs.pGameEdit != nullptr ? &inputs.pGameEdit->GetInfo() : nullptr);
                   },
                   [](CGameScene* scene) -> CGameView* { return new CSideView(scene); }};
    makers[SceneSlot::StatusDetail] =
        SceneMaker{[](const SceneInputs&) -> CGameScene* { return new CStatusDetailScene; },
                   [](CGameScene* scene) -> CGameView* { return new CMessageView(scene); }};
    makers[SceneSlot::Message] =
        SceneMaker{[](const SceneInputs& inputs) -> CGameScene* {
                       // An invalid input rect, such as a default-constructed one, falls back to
                       // the default area, giving a message scene at (0, 0) sized 416 by 220.
                       const QRect area = inputs.rect.isValid() ? inputs.rect : DefaultMessageArea;
                       return new CMessageScene(area.x(), area.y(), area.size());
                   },
                   [](CGameScene* scene) -> CGameView* { return new CMessageView(scene); }};
    makers[SceneSlot::Help] =
        SceneMaker{[](const SceneInputs&) -> CGameScene* { return new CHelpScene; },
                   [](CGameScene* scene) -> CGameView* { return new CHelpView(scene); }};
}

} // namespace Marevane
