// The message pane the screens share, met by a player's pointer: whether
// every set-up screen's help is at rest, and the pane crossed.
#pragma once

#include "app/SequenceManager.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/setup/HoverHelp.h"
#include "tests/gui/QtTestSupport.h"
#include "tests/screens/kit/ViewInput.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace Marevane::Testing {

// No help of any screen on the stack waits for the pointer to rest, and
// the pane has shown whatever it was given.
inline bool HelpsAtRest(const CMessageScene* pane)
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    for (int i = 0; i <= manager->GetMaxIndex(); ++i) {
        for (const CHoverHelp* help : manager->GetSequence(i)->findChildren<CHoverHelp*>())
            if (help->IsWaiting()) return false;
    }
    return !pane->IsAdding();
}

// The pointer into the pane and out to the middle of another view, through
// the window; what the pane shows then, once every help is at rest.
inline QStringList CrossThePane(CMessageScene* pane, QGraphicsView* away)
{
    QGraphicsView* view = pane->GetView();
    PointTo(view, view->mapToScene(view->viewport()->rect().center()));
    PointTo(away, away->mapToScene(away->viewport()->rect().center()));
    EXPECT_TRUE(WaitUntil([pane] { return HelpsAtRest(pane); }));
    Settle();
    return pane->GetShownTexts();
}

} // namespace Marevane::Testing
