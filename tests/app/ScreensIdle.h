// Waiting for the screens to rest, for the tests of the game's window and
// of its screens.
#pragma once

#include "app/SequenceManager.h"
#include "tests/gui/QtTestSupport.h"

namespace Marevane::Testing {

// Time allowed for a change of screen. A change that makes a screen with
// OpenGL views pays for Mesa's software renderer compiling its shaders on
// the GUI thread at each new view's first paint: about two seconds under
// AddressSanitizer, five or more on a loaded machine.
inline constexpr int ChangeTimeoutMs = 30000;

// Waits until no screen change is under way, the deferred ones included: a
// change the last settling began (a step come due on a slow machine) is
// waited for too.
inline bool WaitForScreensIdle()
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    const auto isIdle = [manager] { return !manager->IsChanging(); };
    for (int round = 0; round < 3; ++round) {
        if (!WaitUntil(isIdle, ChangeTimeoutMs)) return false;
        Settle();
    }
    return WaitUntil(isIdle, ChangeTimeoutMs);
}

} // namespace Marevane::Testing
