/*
 * Builds the tables the app uses to make each set-up screen. MakeSceneMakers fills a scene factory
 * and a view factory for each SceneSlot, and RegisterSequences installs one sequence factory for
 * each SequenceType through SetSequenceMaker. MakeScreens runs the registration first, then
 * returns the title and System Config entry points together with the scene table. Each sequence
 * factory returns a new object except System Config's, which hands out the one shared
 * CSystemConfigSequence, as screens.systemConfig also does.
 */
#include "screens/setup/SetupScreens.h"

#include "app/MessageView.h"
#include "app/SequenceMakers.h"
#include "app/SideScene.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/GameOverScreen.h"
#include "screens/setup/NetworkConnectionSequence.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/SystemConfigScreen.h"
#include "screens/setup/TagTeamSelectionSequence.h"
#include "screens/setup/TitleScreen.h"

namespace Marevane::Setup {

namespace {

// A screen of its own the whole window high (720 by 600 at least), on the
// main view's near-black or on the message view's panel.
template <class Scene, class View> SceneMaker WholeScreenMaker()
{
    // The scene factory ignores its SceneInputs, so only scene types with a default constructor
    // fit this maker.
    SceneMaker maker;
    maker.createScene = [](const SceneInputs&) -> CGameScene* { return new Scene; };
    maker.createView = [](CGameScene* scene) -> CGameView* {
        auto* view = new View(scene);
        view->setMinimumSize(720, 600);
        return view;
    };
    return maker;
}

CGameView* CreateMessageView(CGameScene* scene)
{
    return new CMessageView(scene);
}

} // namespace

SceneMakers MakeSceneMakers()
{
    SceneMakers makers;
    // Title and Rule Settings are the only scenes here built from the inputs, and each takes their
    // pGameEdit.
    makers[SceneSlot::Title].createScene = [](const SceneInputs& inputs) -> CGameScene* {
        return new CTitleScene(inputs.pGameEdit);
    };
    makers[SceneSlot::Title].createView = [](CGameScene* scene) -> CGameView* {
        // The cast holds because this slot's scene factory always makes a CTitleScene; putting
        // another scene type in the slot would break it.
        return new CTitleView(static_cast<CTitleScene*>(scene));
    };
    makers[SceneSlot::PlayerSettings].createScene = [](const SceneInputs&) -> CGameScene* {
        return new CPlayerSettingsScene;
    };
    makers[SceneSlot::PlayerSettings].createView = [](CGameScene* scene) -> CGameView* {
        return new CPlayerSettingsView(scene);
    };
    makers[SceneSlot::RuleSettings].createScene = [](const SceneInputs& inputs) -> CGameScene* {
        return new CRuleSettingsScene(inputs.pGameEdit);
    };
    makers[SceneSlot::RuleSettings].createView = [](CGameScene* scene) -> CGameView* {
        return new CSideView(scene);
    };
    makers[SceneSlot::NetworkConnection].createScene = [](const SceneInputs&) -> CGameScene* {
        return new CNetworkConnectionScene;
    };
    // Network Connection and Tag Team Selection share the plain message view, with no minimum size
    // set here.
    makers[SceneSlot::NetworkConnection].createView = CreateMessageView;
    makers[SceneSlot::SystemConfig].createScene = [](const SceneInputs&) -> CGameScene* {
        return new CSystemConfigScene;
    };
    makers[SceneSlot::SystemConfig].createView = [](CGameScene* scene) -> CGameView* {
        auto* view = new CMessageView(scene);
        // Smaller than the whole-screen makers: 720 by 380 is two pixels more each way than the
        // scene's initial 718 by 378 rect.
        view->setMinimumSize(720, 380);
        return view;
    };
    makers[SceneSlot::TagTeamSelection].createScene = [](const SceneInputs&) -> CGameScene* {
        return new CTagTeamSelectionScene;
    };
    makers[SceneSlot::TagTeamSelection].createView = CreateMessageView;
    makers[SceneSlot::ComputerLevel] = WholeScreenMaker<CComputerLevelScene, CMessageView>();
    makers[SceneSlot::ArcadeStage] = WholeScreenMaker<CArcadeStageScene, CMessageView>();
    makers[SceneSlot::GameOver] = WholeScreenMaker<CGameOverScene, CMainView>();
    makers[SceneSlot::Credits] = WholeScreenMaker<CCreditsScene, CMainView>();
    return makers;
}

void RegisterSequences()
{
    SetSequenceMaker(SequenceType::Title, [](const SequenceArgs&) { return new CTitleSequence; });
    SetSequenceMaker(SequenceType::PlayerSettings,
                     [](const SequenceArgs&) { return new CPlayerSettingsSequence; });
    SetSequenceMaker(SequenceType::RuleSettings,
                     [](const SequenceArgs&) { return new CRuleSettingsSequence; });
    SetSequenceMaker(SequenceType::NetworkConnection, [](const SequenceArgs& args) {
        // Only this factory reads its SequenceArgs, handing the previous sequence and the caller
        // on to the new sequence.
        return new CNetworkConnectionSequence(args.pPrevious, args.pCaller);
    });
    SetSequenceMaker(SequenceType::TagTeamSelection,
                     [](const SequenceArgs&) { return new CTagTeamSelectionSequence; });
    SetSequenceMaker(SequenceType::PlayerCreation,
                     [](const SequenceArgs&) { return new CPlayerCreationSequence; });
    SetSequenceMaker(SequenceType::ArcadeStage, [](const SequenceArgs&) { return new CArcadeStageSequence; });
    // Game Over and Credits are one class, told apart by the type passed in.
    SetSequenceMaker(SequenceType::GameOver,
                     [](const SequenceArgs&) { return new CGameOverSequence(SequenceType::GameOver); });
    SetSequenceMaker(SequenceType::Credits,
                     [](const SequenceArgs&) { return new CGameOverSequence(SequenceType::Credits); });
    // Not a new object: every request for this type gets the shared instance from GetInstance.
    SetSequenceMaker(SequenceType::SystemConfig,
                     [](const SequenceArgs&) { return CSystemConfigSequence::GetInstance(); });
}

GameScreens MakeScreens()
{
    // Registration comes first, so the sequence factories exist before the returned screens are
    // used.
    RegisterSequences();
    GameScreens screens;
    // The sound control argument is unused; the title sequence is built with no arguments.
    screens.createTitle = [](CSoundControl*) { return new CTitleSequence; };
    screens.systemConfig = [] { return CSystemConfigSequence::GetInstance(); };
    screens.scenes = MakeSceneMakers();
    return screens;
}

} // namespace Marevane::Setup
