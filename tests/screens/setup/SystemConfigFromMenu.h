// System Config as the player meets it over any screen: opened from the
// window's menu, closed with its Cancel by the mouse on its view.
#pragma once

#include "app/GameControl.h"
#include "app/MainWindow.h"
#include "app/ScenePool.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "screens/setup/SystemConfigScreen.h"
#include "tests/app/ScreensIdle.h"
#include "tests/screens/kit/ViewInput.h"

#include <QAction>

#include <gtest/gtest.h>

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

// Config's Cancel pressed and released by the mouse on Config's view.
inline void PressSystemConfigCancel(CSystemConfigScene* config)
{
    ASSERT_NE(config, nullptr);
    QGraphicsView* view = config->GetView();
    ASSERT_NE(view, nullptr);
    std::optional<QPointF> at = SceneCentre(config->GetCancelButton());
    ASSERT_TRUE(at.has_value());
    view->ensureVisible(QRectF(*at, QSizeF(1, 1)));
    at = SceneCentre(config->GetCancelButton());
    ASSERT_TRUE(at.has_value());
    ClickInView(view, *at);
}

} // namespace Marevane::Testing
