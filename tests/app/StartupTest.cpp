/*
 * Checks the program's startup in three ways. It runs the built program in an empty temporary
 * folder and checks that it quits cleanly, without sanitizer reports or files. It checks the
 * defaults PrepareApplication sets before the application exists: settings, pixmap cache, OpenGL
 * format and the raster-widget attribute. It checks the fonts and icon SetUpApplication gives. The
 * test that changes the environment and the application attribute restores them afterwards.
 */
#include "app/Startup.h"

#include "gui/Fonts.h"
#include "tests/SanitizerReports.h"
#include "tests/gui/QtTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGLFormat>
#include <QIcon>
#include <QPixmapCache>
#include <QProcess>
#include <QTemporaryDir>

using namespace Marevane;

namespace {

// Everything these tests need comes from the shell fixture.
class StartupTest : public Testing::ShellTest {};

TEST_F(StartupTest, TheProgramStartsAndExitsInAnEmptyFolderWritingNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The variable makes the program quit as soon as it has started, and the offscreen platform
    // lets it run with no display.
    environment.insert("MAREVANE_QUIT_AFTER_START", "1");
    // In a sanitizer build the platform plugin's own leaks are passed over;
    // their stacks must reach the plugin to be recognised.
    if (!environment.contains("LSAN_OPTIONS")) {
        environment.insert("LSAN_OPTIONS", QStringLiteral("suppressions=%1").arg(MAREVANE_LEAK_SUPPRESSIONS));
    }
    // The slow unwinder gives full stacks at each allocation, which the suppressions need in order
    // to match.
    if (!environment.contains("ASAN_OPTIONS")) environment.insert("ASAN_OPTIONS", "fast_unwind_on_malloc=0");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MAREVANE_PROGRAM), QStringList());
    // The program gets 60 seconds. Past that, the assert ends the test before the output is read.
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(Testing::NoSanitizerReports(errors.toStdString()));
    // The folder must stay empty, hidden entries included, so the program writes no settings or
    // other files at startup.
    EXPECT_TRUE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(StartupTest, BeforeTheApplicationTheDefaultsAreSet)
{
    // Only the in-memory value is changed. With no settings file, PrepareApplication must reload
    // the defaults and still create no file.
    CSystemConfig::GetInstance().Animation = false; // the missing file brings the defaults back
    const int cache = QPixmapCache::cacheLimit();
    PrepareApplication();
    EXPECT_TRUE(CSystemConfig::GetInstance().Animation);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Marevane.ini")));
    // The limit must be twice whatever was in force before the call.
    EXPECT_EQ(QPixmapCache::cacheLimit(), 2 * cache);
    const QGLFormat format = QGLFormat::defaultFormat();
    EXPECT_EQ(format.depthBufferSize(), 24);
    EXPECT_EQ(format.samples(), 16);
    EXPECT_TRUE(format.doubleBuffer());
    EXPECT_TRUE(format.depth());
    EXPECT_TRUE(format.rgba());
    EXPECT_TRUE(format.directRendering());
    EXPECT_TRUE(format.sampleBuffers());
    EXPECT_EQ(format.plane(), 0);
}

TEST_F(StartupTest, WithOpenGLOffTheWindowsLeaveTheOpenGLDriverUnloaded)
{
    // Plain raster windows, the OpenGL integration left to load when a view
    // asks for it (the menu may turn OpenGL on while the program runs).
    const struct {
        // A null entry means that row leaves the file or the variable absent.
        const char* settings; // the file's contents; none: no file
        const char* given;    // the variable as the user set it; none: unset
        bool isRaster;
    } table[] = {
        {nullptr, nullptr, false},
        {"[SystemConfig]\nOpenGL=true\n", nullptr, false},
        {"[SystemConfig]\nOpenGL=false\n", nullptr, true},
        {"[SystemConfig]\nOpenGL=false\n", "xcb_glx", true},
    };
    // The variable and the attribute are saved so they can be restored after the table.
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    const bool wasRaster = QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets);
    for (const auto& row : table) {
        // Each row starts without a settings file, so an earlier row's file cannot carry over.
        QFile::remove(QStringLiteral("Marevane.ini"));
        if (row.settings != nullptr) {
            QFile file(QStringLiteral("Marevane.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.settings);
        }
        if (row.given != nullptr) {
            qputenv("QT_XCB_GL_INTEGRATION", row.given);
        } else {
            qunsetenv("QT_XCB_GL_INTEGRATION");
        }
        // The attribute is cleared before each row, so only this row's call can set it.
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
        PrepareApplication();
        EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets), row.isRaster) << row.settings;
        // The integration stays the user's: none of the program's.
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"), row.given != nullptr) << row.settings;
    }
    QFile::remove(QStringLiteral("Marevane.ini"));
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, wasRaster);
    if (wasSet) {
        qputenv("QT_XCB_GL_INTEGRATION", before);
    } else {
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
}

TEST_F(StartupTest, TheInputWidgetsGetTheTextFontAndTheWindowItsIcon)
{
    SetUpApplication();
    // Each input widget class must get the text font as its application font.
    for (const char* className : {"Marevane::CPushButton", "QAbstractSpinBox", "QComboBox", "QLineEdit"}) {
        EXPECT_EQ(QApplication::font(className), TextFont()) << className;
    }
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(ApplicationFontFamilies().text.isEmpty());
}

} // namespace
