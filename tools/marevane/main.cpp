// The game: the main window with the screen flow, started with the title.
//
// MAREVANE_FIRST_PAINT_FILE=<path> makes the program write, once the title
// has been painted for the first time, the monotonic clock in nanoseconds
// and its resident memory in kB to that file; then the same once the title is
// first painted with the fade's black no longer whole over it (the first
// frame it can be seen in), and end. The start-up benchmark reads it.
#include "app/FirstPaintProbe.h"
#include "app/GameControl.h"
#include "app/GameView.h"
#include "app/SequenceManager.h"
#include "app/Startup.h"
#include "gui/ScreenFadeAnimation.h"
#include "model/FileSizeLimit.h"
#include "screens/battle/sequences/BattleScreens.h"
#include "screens/setup/SetupScreens.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace {

// The title is seen once the fade's black no longer covers it whole.
bool IsTitleSeen()
{
    const Marevane::CScreenFadeAnimation* fade = Marevane::CSequenceManager::GetInstance()->GetFade();
    return fade == nullptr || !fade->IsRunning() || fade->GetOverlayOpacity() < 1.0;
}

std::unique_ptr<QObject> CreateControl()
{
    Marevane::GameScreens screens = Marevane::Setup::MakeScreens();
    Marevane::Battle::AddScreens(screens);
    auto control = std::make_unique<Marevane::CGameControl>(std::move(screens));
    const QString probe = qEnvironmentVariable("MAREVANE_FIRST_PAINT_FILE");
    if (!probe.isEmpty()) {
        Marevane::CGameControl* game = control.get();
        new Marevane::CFirstPaintProbe(
            [game]() -> const QWidget* {
                const Marevane::CGameView* title = game->GetScenePool()->GetView(Marevane::SceneSlot::Title);
                return title != nullptr ? title->viewport() : nullptr;
            },
            IsTitleSeen, probe, [game] { game->End(); }, game);
    }
    control->Init();
    return control;
}

} // namespace

int main(int argc, char** argv)
{
    Marevane::IgnoreFileSizeSignal();
    try {
        Marevane::StartupHooks hooks;
        hooks.createControl = CreateControl;
        return Marevane::RunApplication(argc, argv, hooks);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
