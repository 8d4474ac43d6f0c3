// The scene pool lays the panes out with their own scenes and views.
#include "screens/battle/panes/PaneMakers.h"
#include "app/GameSequence.h"
#include "app/MessageView.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/StatusDetailScene.h"
#include "tests/app/standins/StandInScreens.h"
#include "tests/gui/QtTestSupport.h"

using namespace Marevane;

namespace {

// The pane makers are added to a maker table, which goes to a scene pool through WithStandIns
// together with an empty board and default rules. The test then checks that each pane slot holds
// its own scene class and view class.
TEST(PaneMakers, PoolMakesThePanesWithTheirViews)
{
    SceneMakers makers;
    AddPaneSceneMakers(makers);
    CBoard board;
    CGameEdit rules;
    CScenePool pool(&board, &rules, WithStandIns(makers));
    // Every scene type from 0 to 13 is created before the lookups, so the checks hold whichever
    // type number fills which slot.
    for (int type = 0; type <= 13; ++type) pool.CreateScenes(type);
    EXPECT_NE(qobject_cast<CPlayerStatusScene*>(pool.GetScene(SceneSlot::PlayerStatus)), nullptr);
    EXPECT_NE(qobject_cast<CSideView*>(pool.GetView(SceneSlot::PlayerStatus)), nullptr);
    EXPECT_NE(qobject_cast<CStatusDetailScene*>(pool.GetScene(SceneSlot::StatusDetail)), nullptr);
    EXPECT_NE(qobject_cast<CHelpView*>(pool.GetView(SceneSlot::Help)), nullptr);
    auto* messages = qobject_cast<CMessageScene*>(pool.GetScene(SceneSlot::Message));
    ASSERT_NE(messages, nullptr);
    // The message scene must come out of the pool with a real area, not an empty one.
    EXPECT_GT(messages->GetArea().width(), 0);
    EXPECT_NE(qobject_cast<CMessageView*>(pool.GetView(SceneSlot::Message)), nullptr);
}

} // namespace
