// The real game program driven from outside, as a player meets it: one
// instance in a folder of its own (its "Marevane.ini" with sound off and a
// log folder, its XDG folders), on the X display of the test, with keys
// sent through xdotool and its window grabbed to see what it shows.
//
// Several instances can run at once on one display: each finds its window
// by its process id. Keys go to the window that has the focus, so a test
// driving several programs calls Focus() before it types into one.
//
// Header-only, on Qt5::Gui and gtest; the test program needs a
// QGuiApplication on the same display (see ProgramDriver::PlatformForTests).
#pragma once

#include "tests/FileSizeLimit.h"
#include "tests/SanitizerReports.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

namespace Marevane::Testing {

// Runs xdotool with the arguments; answers its output (empty on a timeout).
inline QString XDoTool(const QStringList& arguments, int timeoutMs = 15000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Pixels that differ between two pictures of the same size (every other one).
inline int PictureDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
        }
    }
    return count;
}

// Sanitizer builds run the programs several times slower: a wait on a
// program, which only guards against one that no longer answers, grows with
// them, as the test programs' own time-outs do.
#ifdef MAREVANE_SANITIZED
constexpr int ProgramWaitScale = 4;
#else
constexpr int ProgramWaitScale = 1;
#endif

// Waits for a condition on a program for `timeoutMs` (grown in a sanitizer
// build).
template <class Condition> bool WaitForProgram(Condition condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs * ProgramWaitScale);
}

// The share (percent) of the pixels in `area` that meet `is`, every
// `step`th one each way.
template <class Test> int PixelShare(const QImage& image, const QRect& area, int step, Test is)
{
    int met = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += step) {
        for (int x = area.left(); x <= area.right(); x += step) {
            ++all;
            if (is(image.pixel(x, y))) ++met;
        }
    }
    return all == 0 ? 0 : met * 100 / all;
}

// The window below the menu bar.
inline QRect BelowMenuBar(const QImage& image)
{
    return QRect(0, 40, image.width(), image.height() - 40);
}

// The share (percent) of dark pixels below the menu bar, every 8th one.
inline int DarkShare(const QImage& image)
{
    return PixelShare(image, BelowMenuBar(image), 8,
                      [](QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 40; });
}

// The share (percent) of pixels in the panel's blue below the menu bar,
// every 8th one: the screens on the message view's panel, the result among
// them, show it on most of the window, a battle on less than half.
inline int PanelShare(const QImage& image)
{
    return PixelShare(image, BelowMenuBar(image), 8, [](QRgb pixel) {
        return std::abs(qRed(pixel) - 35) <= 8 && std::abs(qGreen(pixel) - 70) <= 8 &&
               std::abs(qBlue(pixel) - 150) <= 8;
    });
}

// Whether a part of the picture below the menu bar, a cell of a 6 by 6
// grid, is pure black (every 4th pixel): an OpenGL view not painted yet,
// which no screen shows once painted.
inline bool HasUnpaintedPart(const QImage& image)
{
    const QRect below = BelowMenuBar(image);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const int top = below.top() + row * below.height() / 6;
            const int left = column * below.width() / 6;
            const QRect cell(left, top, (column + 1) * below.width() / 6 - left,
                             below.top() + (row + 1) * below.height() / 6 - top);
            if (PixelShare(image, cell, 4, [](QRgb pixel) { return (pixel & 0xffffff) == 0; }) >= 98)
                return true;
        }
    }
    return false;
}

// Whether the picture is not made yet: black all over below the menu bar
// (a screen change), a part of it black (a view not painted yet) or all of
// it one colour (a window not painted yet).
inline bool IsBlankPicture(const QImage& image)
{
    if (image.height() <= 40 || image.width() <= 0 || DarkShare(image) >= 97 || HasUnpaintedPart(image))
        return true;
    const QRgb first = image.pixel(0, 40);
    return PixelShare(image, BelowMenuBar(image), 8, [first](QRgb pixel) { return pixel == first; }) >= 98;
}

class ProgramDriver {
  public:
    // `program` is the game's executable; screenshots go to `shotFolder`.
    ProgramDriver(QString program, QString shotFolder)
        : m_program(std::move(program)), m_shotFolder(std::move(shotFolder))
    {
    }

    // A report of the program fails the test, even one the test never
    // looked for, or one written just before the test ended the program.
    ~ProgramDriver()
    {
        Kill();
        if (m_process.FileSizeLimit() > 0) KeepOutput();
        const QString errors = FilePath(QStringLiteral("stderr.txt"));
        if (QFile::exists(errors)) {
            EXPECT_TRUE(NoSanitizerReportsIn(errors.toStdString())) << m_program.toStdString();
        }
    }

    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // Before Start: an environment variable of the program (an empty value
    // removes it), a key of its ini's [SystemConfig] section in place of the
    // test's default, and its arguments.
    void SetEnvironment(const QString& name, const QString& value) { m_environment[name] = value; }
    void SetIni(const QString& key, const QString& value) { m_ini[key] = value; }
    void SetArguments(const QStringList& arguments) { m_arguments = arguments; }
    // Before Start: the whole of its ini, in place of the test's keys.
    void SetIniText(const QByteArray& text) { m_iniText = text; }
    // Before Start: no file the program writes may grow past `bytes` (see
    // FileSizeLimitedProcess). Its output then comes through pipes, which
    // the limit does not bound, and the driver writes it to the files.
    void SetFileSizeLimit(qint64 bytes) { m_process.SetFileSizeLimit(bytes); }

    // Writes the folder, starts the program, finds its main window by process
    // id, focuses it and waits until it shows a settled picture.
    ::testing::AssertionResult Start(int timeoutMs = 30000)
    {
        if (!m_folder.isValid()) return ::testing::AssertionFailure() << "no temporary folder";
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return ::testing::AssertionFailure() << "needs an X display (xvfb-run)";
        QDir folder(m_folder.path());
        for (const char* name : {"logs", "xdg/config", "xdg/data", "xdg/cache", "xdg/state"})
            folder.mkpath(QLatin1String(name));
        QFile ini(FilePath(QStringLiteral("Marevane.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write the ini";
        std::map<QString, QString> keys = {{QStringLiteral("Sound"), QStringLiteral("0")},
                                           {QStringLiteral("BGM"), QStringLiteral("0")},
                                           {QStringLiteral("SE"), QStringLiteral("0")},
                                           {QStringLiteral("MuteBGM"), QStringLiteral("true")},
                                           {QStringLiteral("MuteSE"), QStringLiteral("true")},
                                           {QStringLiteral("OpenGL"), QStringLiteral("true")},
                                           {QStringLiteral("Animation"), QStringLiteral("true")},
                                           {QStringLiteral("Language"), QStringLiteral("1")},
                                           {QStringLiteral("LogPath"), LogFolder()}};
        for (const auto& [key, value] : m_ini) keys[key] = value;
        QByteArray text = "[SystemConfig]\n";
        for (const auto& [key, value] : keys) text += key.toUtf8() + '=' + value.toUtf8() + '\n';
        ini.write(m_iniText.isNull() ? text : m_iniText);
        ini.close();
        QDir().mkpath(m_shotFolder);

        m_process.setWorkingDirectory(m_folder.path());
        if (m_process.FileSizeLimit() > 0) {
            QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { KeepOutput(); });
            QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { KeepOutput(); });
        } else {
            m_process.setStandardErrorFile(FilePath(QStringLiteral("stderr.txt")));
            m_process.setStandardOutputFile(FilePath(QStringLiteral("stdout.txt")));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MAREVANE_TIME_SCALE"), QStringLiteral("0.25"));
        environment.insert(QStringLiteral("MAREVANE_AUDIO_OUTPUT"), QStringLiteral("dummy"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FilePath(QStringLiteral("xdg/config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FilePath(QStringLiteral("xdg/data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), FilePath(QStringLiteral("xdg/cache")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), FilePath(QStringLiteral("xdg/state")));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        // The texts the program shows go to its stderr too (see ShownTexts).
        const QString rules = environment.value(QStringLiteral("QT_LOGGING_RULES"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           (rules.isEmpty() ? QString() : rules + QLatin1Char(';')) +
                               QLatin1String(ScreenTextRule));
        // Under AddressSanitizer the program's own leaks are checked by the
        // start-and-exit test; here the OpenGL driver, unloaded at exit,
        // leaves blocks that can only be reported as unknown modules.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        // Under ThreadSanitizer the OpenGL driver's compiler (Mesa's LLVM)
        // holds more locks at once than the lock-order checker can follow,
        // which stops the program; races are still checked.
        if (environment.contains(QStringLiteral("TSAN_OPTIONS")))
            environment.insert(QStringLiteral("TSAN_OPTIONS"),
                               environment.value(QStringLiteral("TSAN_OPTIONS")) +
                                   QStringLiteral(":detect_deadlocks=0"));
        // The programs of a test run share a shader cache where the runner
        // gives one: Mesa's software renderer compiles each shader once.
        const QString shaderCache = environment.value(QStringLiteral("MAREVANE_PROGRAM_SHADER_CACHE"));
        if (!shaderCache.isEmpty()) {
            environment.remove(QStringLiteral("MESA_SHADER_CACHE_DISABLE"));
            environment.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), shaderCache);
        }
        for (const auto& [name, value] : m_environment) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        m_process.setProcessEnvironment(environment);
        m_process.start(m_program, m_arguments);
        if (!m_process.waitForStarted()) return ::testing::AssertionFailure() << "the program did not start";
        m_window = FindWindow(QStringLiteral("^Marevane$"), timeoutMs);
        if (m_window.isEmpty()) return ::testing::AssertionFailure() << "no window of the program";
        Focus();
        // The pointer rests on the menu bar, away from the screens' rows.
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QStringLiteral("700"),
                 QStringLiteral("8")});
        if (!WaitForSettled()) return ::testing::AssertionFailure() << "the window did not settle";
        return ::testing::AssertionSuccess();
    }

    // The first visible window of this program whose title matches the
    // regular expression; empty when none shows within the time.
    QString FindWindow(const QString& title, int timeoutMs = 20000) const
    {
        QString found;
        (void)WaitForProgram(
            [&] {
                // --all: xdotool otherwise takes a window that meets any one condition.
                found = XDoTool({QStringLiteral("search"), QStringLiteral("--all"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_process.processId()), QStringLiteral("--name"), title})
                            .section(QLatin1Char('\n'), 0, 0);
                return !found.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    // Gives the keyboard focus to a window of the program (its main window
    // by default).
    void Focus(const QString& window = QString()) const
    {
        XDoTool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.isEmpty() ? m_window : window});
    }

    // Moves the main window, so several programs on one display do not cover
    // each other.
    void Move(int x, int y) const
    {
        XDoTool({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_window, QString::number(x),
                 QString::number(y)});
    }

    QImage Grab(const QString& window = QString()) const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow((window.isEmpty() ? m_window : window).toULongLong())
            .toImage();
    }

    // Waits until two pictures 150 ms apart are (nearly) the same and not
    // blank: a blinking text cursor does not count.
    bool WaitForSettled(int timeoutMs = 20000)
    {
        return Sample(150, timeoutMs, [this](const QImage& now, const QImage& last) {
            if (IsBlankPicture(now) || PictureDifference(now, last) >= 100) return false;
            m_shown = now;
            return true;
        });
    }

    // Waits until the window shows something else than the last settled
    // picture, then until it settles.
    bool WaitForChange(int timeoutMs = 20000, int pixels = 1500)
    {
        const QImage before = m_shown;
        if (!WaitForProgram([&] { return PictureDifference(Grab(), before) > pixels; }, timeoutMs))
            return false;
        return WaitForSettled(timeoutMs);
    }

    // Keys (xdotool names, e.g. "Return", "alt+s") to the focused window.
    void Keys(const QStringList& keys) const
    {
        QStringList arguments = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        arguments += keys;
        XDoTool(arguments);
    }

    void TypeText(const QString& text) const
    {
        XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }

    // Saves the last settled picture as `name`.png in the screenshot folder.
    void Shot(const QString& name) const { m_shown.save(ShotPath(name)); }
    QString ShotPath(const QString& name) const { return m_shotFolder + QLatin1Char('/') + name + ".png"; }

    // Waits until the window has shown the same picture for `stillMs`: a
    // screen that waits for the player, not one between two steps.
    bool WaitForStill(int stillMs, int timeoutMs = 20000)
    {
        QElapsedTimer still;
        still.start();
        return Sample(100, timeoutMs, [&](const QImage& now, const QImage& last) {
            if (PictureDifference(now, last) >= 100 || IsBlankPicture(now)) still.restart();
            if (still.elapsed() < stillMs) return false;
            m_shown = now;
            return true;
        });
    }

    // The program's windows on the display: its main window and whatever
    // popups (menus, questions) it shows.
    QStringList VisibleWindows() const
    {
        return XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Its top-level windows alone: the main window and the notices,
    // questions and menus it shows, not the native views inside them. On
    // the test's display no window manager takes them from the root window.
    QStringList TopWindows() const
    {
        return XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--maxdepth"), QStringLiteral("1"), QStringLiteral("--pid"),
                        QString::number(m_process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Keys, then the window changes (by `pixels` at least) and settles; the
    // picture is saved as `shot`.
    ::testing::AssertionResult Step(const QStringList& keys, const QString& shot, int timeoutMs = 20000,
                                    int pixels = 1500)
    {
        Keys(keys);
        if (!WaitForChange(timeoutMs, pixels)) {
            Grab().save(ShotPath(shot + QStringLiteral("-timeout")));
            return ::testing::AssertionFailure()
                   << "the window did not change after " << keys.join(' ').toStdString();
        }
        Shot(shot);
        return ::testing::AssertionSuccess();
    }

    // Waits for the program to end; then its exit status and code tell how.
    ::testing::AssertionResult WaitForExit(int timeoutMs = 20000)
    {
        if (!m_process.waitForFinished(timeoutMs * ProgramWaitScale))
            return ::testing::AssertionFailure() << "the program did not end";
        if (m_process.exitStatus() != QProcess::NormalExit)
            return ::testing::AssertionFailure() << "the program crashed";
        if (m_process.exitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << m_process.exitCode();
        return ::testing::AssertionSuccess();
    }

    void Kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Under a file size limit, adds what came through the pipes to
    // stdout.txt and stderr.txt.
    void KeepOutput()
    {
        const std::pair<QByteArray, const char*> outputs[] = {
            {m_process.readAllStandardOutput(), "stdout.txt"},
            {m_process.readAllStandardError(), "stderr.txt"}};
        for (const auto& [bytes, name] : outputs) {
            QFile file(FilePath(QLatin1String(name)));
            if (!bytes.isEmpty() && file.open(QIODevice::Append)) file.write(bytes);
        }
    }

    // What the program wrote to stderr so far.
    QString StandardError() const { return ReadFile(FilePath(QStringLiteral("stderr.txt"))); }

    // The texts the program has shown so far (notices, message lines,
    // result headers), oldest first, each as "<where>: <text>" with its line
    // breaks written as "\n" (see gui/ScreenText.h).
    QStringList ShownTexts() const
    {
        QStringList texts;
        const QStringList lines = StandardError().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String(ScreenTextPrefix)))
                texts << line.mid(static_cast<int>(qstrlen(ScreenTextPrefix)));
        }
        return texts;
    }

    // Waits until a shown text contains `part` (line breaks as "\n").
    bool WaitForShownText(const QString& part, int timeoutMs = 10000) const
    {
        return WaitForProgram(
            [&] {
                const QStringList texts = ShownTexts();
                return std::any_of(texts.begin(), texts.end(),
                                   [&](const QString& text) { return text.contains(part); });
            },
            timeoutMs);
    }

    // Lines of stderr that tell of a fault: threads left running, failed
    // assertions, an uncaught exception, a sanitizer's reports. The shown
    // texts are the game's own words, whatever they say.
    QStringList StandardErrorFaults() const
    {
        QStringList faults;
        const QStringList lines = StandardError().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String(ScreenTextPrefix))) continue;
            for (const char* bad : {"QThread: Destroyed", "ASSERT", "terminate"})
                if (line.contains(QLatin1String(bad))) faults << line;
        }
        const ::testing::AssertionResult reports =
            NoSanitizerReportsIn(FilePath(QStringLiteral("stderr.txt")).toStdString());
        if (!reports) faults << QString::fromStdString(reports.message());
        return faults;
    }

    static QString ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString Folder() const { return m_folder.path(); }
    QString FilePath(const QString& name) const { return m_folder.filePath(name); }
    QString LogFolder() const { return FilePath(QStringLiteral("logs")); }
    QString Window() const { return m_window; }
    const QImage& Shown() const { return m_shown; }
    QProcess& Process() { return m_process; }
    const QProcess& Process() const { return m_process; }

    // For main() of a test program: the test grabs the program's window from
    // the same display; without one (listing the tests at build time) it
    // starts offscreen. Call before QGuiApplication is made.
    static void PlatformForTests()
    {
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    }

  private:
    // Grabs the window every `intervalMs` until `isDone(now, last)` holds,
    // for `timeoutMs`. A blank window is a screen being made (a screen
    // change, a view not painted yet), whose picture must come: while it
    // stays blank and the program works on it, the time is taken from the
    // program's processor clock instead of the wall clock, so a sanitizer on
    // a loaded machine, which slows that work down, does not fail the wait.
    // The program's end fails it at once.
    bool Sample(int intervalMs, int timeoutMs,
                const std::function<bool(const QImage&, const QImage&)>& isDone)
    {
        const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
        QImage last = Grab();
        qint64 ticks = ProcessorTicks();
        qint64 counted = 0;
        QElapsedTimer interval;
        while (counted < timeoutMs * ProgramWaitScale && m_process.state() != QProcess::NotRunning) {
            interval.start();
            // The sampling interval: another program's screen, no event to wait on.
            QTest::qWait(intervalMs);
            const QImage now = Grab();
            const qint64 nowTicks = ProcessorTicks();
            if (isDone(now, last)) return true;
            const bool isMaking = IsBlankPicture(now) && nowTicks > ticks;
            counted += isMaking ? (nowTicks - ticks) * 1000 / ticksPerSecond : interval.elapsed();
            last = now;
            ticks = nowTicks;
        }
        return false;
    }

    // The processor time (user and system, in clock ticks) the program has
    // used so far; -1 when it is not running.
    qint64 ProcessorTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (m_process.state() == QProcess::NotRunning || !stat.open(QIODevice::ReadOnly)) return -1;
        // The fields after the command's closing parenthesis, from the state on.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }

    static constexpr const char* ScreenTextRule = "marevane.screen.text.info=true";
    static constexpr const char* ScreenTextPrefix = "marevane.screen.text: ";

    QString m_program;
    QString m_shotFolder;
    QTemporaryDir m_folder;
    FileSizeLimitedProcess m_process;
    std::map<QString, QString> m_environment;
    std::map<QString, QString> m_ini;
    QByteArray m_iniText;
    QStringList m_arguments;
    QString m_window;
    QImage m_shown;
};

} // namespace Marevane::Testing
