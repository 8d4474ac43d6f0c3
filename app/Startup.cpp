#include "app/Startup.h"

#include "app/SequenceManager.h"
#include "gui/Fonts.h"
#include "gui/Resources.h"
#include "model/settings/SystemConfig.h"

#include <QApplication>
#include <QGLFormat>
#include <QIcon>
#include <QPixmapCache>
#include <QTimer>

namespace Marevane {

namespace {

// Shuts the screens down however the run ends, while the application lives.
struct ScreensShutdown {
    ~ScreensShutdown() { CSequenceManager::Shutdown(); }
};

} // namespace

void PrepareApplication()
{
    CIniManager::GetInstance().Load();
    // Every top-level window on X11 would otherwise load the OpenGL driver
    // (with Mesa's software one, tens of megabytes and a good part of the
    // start-up) only to pick its visual. Without OpenGL the windows draw on
    // plain raster surfaces; the driver loads only when the setting, turned
    // on from the menu, makes a view draw through OpenGL.
    if (!CSystemConfig::GetInstance().OpenGL) QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QGLFormat format(
        QGL::DoubleBuffer | QGL::DepthBuffer | QGL::Rgba | QGL::DirectRendering | QGL::SampleBuffers, 0);
    format.setDepthBufferSize(24);
    format.setSamples(16);
    QGLFormat::setDefaultFormat(format);
    QPixmapCache::setCacheLimit(2 * QPixmapCache::cacheLimit());
}

void SetInputWidgetFont(const QFont& font)
{
    for (const char* className : {"Marevane::CPushButton", "QAbstractSpinBox", "QComboBox", "QLineEdit"})
        QApplication::setFont(font, className);
}

void SetUpApplication()
{
    InitResources();
    ApplicationFontFamilies();
    SetInputWidgetFont(RebuildSharedFonts().text);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/ApplicationIcon.ico")));
}

int RunApplication(int argc, char** argv, const StartupHooks& hooks)
{
    PrepareApplication();
    QApplication application(argc, argv);
    SetUpApplication();
    int result = 0;
    {
        ScreensShutdown shutdown;
        std::unique_ptr<QObject> control;
        if (hooks.createControl) control = hooks.createControl();
        if (qEnvironmentVariableIsSet("MAREVANE_QUIT_AFTER_START")) {
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        }
        result = QApplication::exec();
    }
    return result;
}

} // namespace Marevane
