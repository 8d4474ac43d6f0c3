// What the shell's tests share: the settings they change, waiting on a
// condition with the event loop running, and the screen timing of tests.
#pragma once

#include "model/settings/SystemConfig.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Marevane::Testing {

// Runs the event loop until the condition holds or the time is up.
template <class Condition> bool WaitUntil(Condition condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Lets the loop handle what is queued, deferred deletes included.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until no timer of the owner or of its children is
// running (or the owner is gone), then handles what they queued: a step
// they had scheduled has come by then or never will. QTimer::singleShot's
// timers are no one's children and are not seen.
inline bool WaitUntilTimersIdle(const QObject* owner, int timeoutMs = 5000)
{
    const QPointer<const QObject> guard(owner);
    const bool isIdle = WaitUntil(
        [&guard] {
            if (guard == nullptr) return true;
            const QList<QTimer*> timers = guard->findChildren<QTimer*>();
            return std::none_of(timers.begin(), timers.end(),
                                [](const QTimer* timer) { return timer->isActive(); });
        },
        timeoutMs);
    Settle();
    return isIdle;
}

// Every test starts from the default settings, OpenGL off (no display).
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CSystemConfig::GetInstance() = CSystemConfig();
        CSystemConfig::GetInstance().OpenGL = false;
    }
    void TearDown() override
    {
        Settle();
        CSystemConfig::GetInstance() = CSystemConfig();
    }
};

} // namespace Marevane::Testing
