// System Config as the player meets it over any screen: opened from the
// window's menu, closed with its Cancel by the mouse on its view.
#pragma once

#include "app/GameControl.h"
#include "app/MainWindow.h"
#include "app/ScenePool.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "gui/ScreenTiming.h"
#include "screens/setup/SystemConfigScreen.h"
#include "tests/app/ScreensIdle.h"
#include "tests/screens/kit/ViewInput.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Marevane::Testing {

// Config opened from the menu over the screen on view; its scene once the
// change is over, none when Config did not come.
inline CSystemConfigScene* OpenSystemConfigFromMenu(CGameControl& control)
{
    auto* action = control.GetMainWindow()->findChild<QAction*>(QStringLiteral("actionConfig"));
    if (action == nullptr) return nullptr;
    action->trigger();
    CSequenceManager* manager = CSequenceManager::GetInstance();
    const bool isOnView = WaitUntil(
        [manager] {
            const CGameSequence* current = manager->GetCurrentSequence();
            return current != nullptr && current->GetType() == SequenceType::SystemConfig &&
                   !manager->IsChanging();
        },
        ChangeTimeoutMs);
    if (!isOnView) return nullptr;
    return qobject_cast<CSystemConfigScene*>(control.GetScenePool()->GetScene(SceneSlot::SystemConfig));
}

// Runs the loop until Config's music step, armed by its Start, has come:
// a step of the same delay armed after it (Config on view) comes behind it,
// as the loop runs timers due in the order of their times.
inline bool WaitPastSystemConfigMusicStep()
{
    const int delayMs = ScreenTiming::Scaled(2000);
    bool isPast = false;
    QObject owner;
    QTimer::singleShot(delayMs, &owner, [&isPast] { isPast = true; });
    return WaitUntil([&isPast] { return isPast; }, delayMs + 10000);
}

// Config's Cancel pressed and released by the mouse on Config's view.
inline void PressSystemConfigCancel(CSystemConfigScene* config)
{
    ASSERT_NE(config, nullptr);
    QGraphicsView* view = config->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ClickWidgetInView(view, config->GetCancelButton()));
}

// Config opened from the menu over `below`, which then asks to move on
// (`hasAsked`): Config stays on view until its Cancel, and the screen of
// `nextType` comes then, `below` gone from the stack.
inline void ExpectTheChangeToWaitForConfig(CGameControl& control, CGameSequence* below,
                                           const std::function<bool()>& hasAsked, int nextType)
{
    const QPointer<CGameSequence> left(below);
    CSystemConfigScene* config = OpenSystemConfigFromMenu(control);
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return left && hasAsked(); }, 10000));
    Settle();
    CSequenceManager* manager = CSequenceManager::GetInstance();
    EXPECT_EQ(manager->GetCurrentSequence()->GetType(), SequenceType::SystemConfig);

    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitUntil(
        [&] { return manager->GetCurrentSequence()->GetType() == nextType && !manager->IsChanging(); },
        ChangeTimeoutMs))
        << "on screen type " << manager->GetCurrentSequence()->GetType();
    EXPECT_TRUE(left == nullptr || manager->IndexOf(left) < 0);
}

} // namespace Marevane::Testing
