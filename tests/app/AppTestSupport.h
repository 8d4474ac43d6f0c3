// What the tests of the game's window and screens share: a settings file of
// their own, a clean sequence manager, and pictures of what they show.
#pragma once

#include "app/SequenceManager.h"
#include "model/settings/SystemConfig.h"
#include "tests/gui/QtTestSupport.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace Marevane::Testing {

// Time allowed for a change of screen. A change that makes a screen with
// OpenGL views pays for Mesa's software renderer compiling its shaders on
// the GUI thread at each new view's first paint: about two seconds under
// AddressSanitizer, five or more on a loaded machine.
inline constexpr int ChangeTimeoutMs = 30000;

class AppTest : public ShellTest {
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        CIniManager::GetInstance().SetFilePath(folder.filePath(QStringLiteral("Marevane.ini")));
    }
    void TearDown() override
    {
        CSequenceManager::Shutdown();
        CIniManager::GetInstance().SetFilePath(QString());
        ShellTest::TearDown();
    }

    // A value of the settings file as it is on disk now.
    QVariant Saved(const QString& key) const
    {
        QSettings file(CIniManager::GetInstance().GetFilePath(), QSettings::IniFormat);
        return file.value(QStringLiteral("SystemConfig/") + key);
    }

    // Waits until no screen change is under way, the deferred ones included.
    static bool Idle()
    {
        CSequenceManager* manager = CSequenceManager::GetInstance();
        for (int round = 0; round < 3; ++round) {
            if (!WaitUntil([manager] { return !manager->IsChanging(); }, ChangeTimeoutMs)) return false;
            Settle();
        }
        // A change the last settling began (a deferred step come due on a
        // slow machine) is waited for too.
        return WaitUntil([manager] { return !manager->IsChanging(); }, ChangeTimeoutMs);
    }

    // Saves what the widget shows under the build folder; answers the picture.
    static QImage Shoot(QWidget* widget, const QString& name)
    {
        const QImage image = widget->grab().toImage();
        QDir().mkpath(QStringLiteral(MAREVANE_SHOT_DIR));
        image.save(QStringLiteral(MAREVANE_SHOT_DIR "/") + name + QStringLiteral(".png"));
        return image;
    }

    QTemporaryDir folder;
};

} // namespace Marevane::Testing
