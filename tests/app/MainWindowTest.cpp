#include "app/MainWindow.h"
#include "app/SequenceManager.h"
#include "model/FileSave.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RecordingSound.h"
#include "tests/app/TestSequence.h"
#include "tests/model/ScopedVariable.h"
#include "tests/model/SmallDisk.h"
#include "tests/model/settings/LogFolderCases.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <memory>
#include <signal.h>
#include <string>
#include <vector>

using namespace Marevane;
using Testing::CTestSequence;
using Testing::WaitUntil;

namespace {

// Catches what the window asks the desktop to open.
class CUrlRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> urls;
  public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

// Puts a fake desktop opener alone on PATH for the life of the object.
class COpenerOnPath {
  public:
    // An xdg-open that notes its arguments, then runs the shell commands;
    // with none, no opener is on PATH.
    void Install(const QString& commands) const
    {
        QFile script(m_folder.filePath(QStringLiteral("xdg-open")));
        // A new file each time: never one that a shell may still be reading.
        script.remove();
        if (commands.isEmpty()) return;
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + RecordPath() + "'\n" + commands + "\n").toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The arguments of every run, one line each.
    QStringList Opened() const
    {
        QFile record(RecordPath());
        if (!record.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    }

  private:
    QString RecordPath() const { return m_folder.filePath(QStringLiteral("opened")); }

    QTemporaryDir m_folder;
    Testing::CScopedVariable m_path{"PATH", QFile::encodeName(m_folder.path())};
};

class MainWindowTest : public Testing::AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = std::make_unique<CMainWindow>(&sound, [this] { return Config(); });
        window->setCentralWidget(CSequenceManager::GetInstance()->GetContainer());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        QLocale::setDefault(QLocale::system());
        AppTest::TearDown();
    }

    CGameSequence* Config()
    {
        if (config == nullptr) config = new CTestSequence("config", CMainWindow::SystemConfigType);
        return config;
    }
    QAction* Action(const char* name) const { return window->FindAction(QString::fromLatin1(name)); }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    // Answers the quit question with the button.
    void Answer(QMessageBox::StandardButton button)
    {
        ASSERT_TRUE(WaitUntil([this] { return window->GetQuitQuestion() != nullptr; }));
        QMessageBox* question = window->GetQuitQuestion();
        EXPECT_EQ(question->text(), QStringLiteral("Do you want to quit Marevane?"));
        EXPECT_EQ(question->windowTitle(), QStringLiteral("Quit Marevane"));
        question->button(button)->click();
        Testing::Settle();
    }

    std::vector<std::string> log;
    Testing::CRecordingSound sound{&log};
    std::unique_ptr<CMainWindow> window;
    QPointer<CTestSequence> config;
};

TEST_F(MainWindowTest, TheMenusHoldTheirActionsInOrder)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("MarevaneClass"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marevane"));
    EXPECT_EQ(window->menuBar()->objectName(), QStringLiteral("menuBar"));
    // "-" is a separator, "*" ends a checkable action's text.
    const std::vector<std::pair<QString, QStringList>> table = {
        {"&System", {"&Config", "-", "&Quit"}},
        {"&Graphics", {"Enable &OpenGL*", "Enable &Animation*"}},
        {"So&und", {"&Mute*", "-", "&BGM*", "S&E*"}},
        {"L&og", {"Open Log &File", "Open Log &Directory"}},
        {"&Language", {"Default*", "English*", "Japanese*"}},
        {"&Help", {"About &Marevane", "About &Qt"}},
    };
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(menus[static_cast<int>(i)]->text(), table[i].first);
        QStringList actions;
        for (const QAction* action : menus[static_cast<int>(i)]->menu()->actions()) {
            actions << (action->isSeparator() ? QStringLiteral("-")
                                              : action->text() + (action->isCheckable() ? "*" : ""));
        }
        EXPECT_EQ(actions, table[i].second) << table[i].first.toStdString();
    }
    for (int language = 0; language < 3; ++language) {
        EXPECT_EQ(Action(("actionLanguage" + std::to_string(language)).c_str())->data().toInt(), language);
    }
}

TEST_F(MainWindowTest, TheStoredSoundSettingsReachTheSoundManagersAtOnce)
{
    CSystemConfig::GetInstance().Sound = 0;
    CSystemConfig::GetInstance().BGM = 150;
    CSystemConfig::GetInstance().SE = 40;
    CSystemConfig::GetInstance().MuteSE = true;
    TakeLog();
    CMainWindow other(&sound);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"MasterVolume 0", "BgmMute 0", "BgmVolume 100",
                                                   "SeVolume 40", "SeMute 1"}));
    EXPECT_TRUE(other.FindAction("actionMute")->isChecked());
    EXPECT_TRUE(other.FindAction("actionBgm")->isChecked());
    EXPECT_FALSE(other.FindAction("actionSe")->isChecked());
    EXPECT_TRUE(other.FindAction("actionLanguage0")->isChecked());
}

TEST_F(MainWindowTest, EachToggleWritesTheSettingsFileAtOnceAndTellsTheSound)
{
    const struct {
        const char* action;
        bool checked;
        const char* key;
        QVariant saved;
        std::vector<std::string> calls;
    } table[] = {
        {"actionMute", true, "Sound", 0, {"MasterMute 1"}},
        // Un-muting brings the volume back as well as the sound.
        {"actionMute", false, "Sound", 100, {"MasterMute 0", "MasterVolume 100"}},
        {"actionBgm", false, "MuteBGM", true, {"BgmMute 1"}},
        {"actionBgm", true, "MuteBGM", false, {"BgmMute 0"}},
        {"actionSe", false, "MuteSE", true, {"SeMute 1"}},
        {"actionOpenGL", false, "OpenGL", false, {}},
        {"actionOpenGL", true, "OpenGL", true, {}},
        {"actionAnimation", false, "Animation", false, {}},
    };
    for (const auto& row : table) {
        TakeLog();
        QAction* action = Action(row.action);
        action->setChecked(!row.checked);
        action->trigger();
        EXPECT_EQ(action->isChecked(), row.checked) << row.action;
        EXPECT_EQ(Saved(QString::fromLatin1(row.key)).toString(), row.saved.toString()) << row.action;
        EXPECT_EQ(TakeLog(), row.calls) << row.action;
    }
}

// Sound > Mute with a Marevane.ini whose other lines hide the settings
// from Qt's reader (a section "SystemConfig\Advanced"), which is kept whole
// beside the settings; with a read-only one, which was replaced and made
// writable before; and on a full disk, where the file was emptied without a
// word. The notice says what became of it.
TEST_F(MainWindowTest, MuteTellsWhatBecameOfASettingsFileThatCouldNotBeReadOrWritten)
{
    const QString path = CIniManager::GetInstance().GetFilePath();
    // Settings a hiding file cannot give back by chance (all of them off
    // and 0 would read back from any file).
    CSystemConfig::GetInstance() = CSystemConfig();
    const struct {
        QByteArray before;
        QFile::Permissions permissions;
        QString notice;
        QByteArray after; // empty: the muted settings
        int writeError = 0;
    } table[] = {
        {QByteArray("[SystemConfig\\Advanced]\nK=v\n[SystemConfig]\nSound=100\n"),
         QFile::ReadOwner | QFile::WriteOwner,
         QStringLiteral(
             "The settings were saved to %1 alone: with the other lines the file held, the game would not "
             "have read them back as they were set. What the file held before is kept whole in %1.old.")
             .arg(path),
         QByteArray()},
        {QByteArray("[SystemConfig]\nSound=100\n"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther,
         QStringLiteral(
             "The settings were not saved: %1 is read-only, and the game leaves it as it is.\nThe new "
             "settings hold until the game ends.")
             .arg(path),
         QByteArray("[SystemConfig]\nSound=100\n")},
        {QByteArray("[SystemConfig]\nSound=100\n"), QFile::ReadOwner | QFile::WriteOwner,
         QStringLiteral(
             "The settings could not be saved to %1: No space left on device\nThe file was left as it "
             "was; the new settings hold until the game ends.")
             .arg(path),
         QByteArray("[SystemConfig]\nSound=100\n"), ENOSPC},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.notice.toStdString());
        QFile::remove(path);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.before);
        }
        ASSERT_TRUE(QFile::setPermissions(path, row.permissions));
        QAction* mute = Action("actionMute");
        mute->setChecked(false);
        const int writeError = row.writeError;
        SetFileSaveFault([writeError](FileSaveStep step, std::size_t) {
            return step == FileSaveStep::Write ? writeError : 0;
        });
        mute->trigger();
        SetFileSaveFault({});
        auto* notice = window->findChild<QMessageBox*>(QStringLiteral("notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), row.notice);
        EXPECT_EQ(CSystemConfig::GetInstance().Sound, 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        if (row.after.isEmpty()) {
            // The settings alone, and the file as it was beside them.
            EXPECT_TRUE(text.startsWith("[SystemConfig]\n")) << text.toStdString();
            EXPECT_TRUE(text.contains("\nSound=0\n")) << text.toStdString();
            EXPECT_EQ(text.count('['), 1) << text.toStdString();
            QFile kept(path + QStringLiteral(".old"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), row.before);
            kept.close();
            kept.remove();
        } else {
            EXPECT_EQ(text, row.after);
        }
        // The user's flags repeat the owner's here.
        EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  row.permissions);
        notice->close();
        ASSERT_TRUE(WaitUntil(
            [this] { return window->findChild<QMessageBox*>(QStringLiteral("notice")) == nullptr; }));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Graphics > Enable Animation with Marevane.ini on a nearly full disk: the
// file holds the new value, or is as it was and a notice says why. Before,
// with two pages free, it was emptied without a word, and the next start
// read volumes 0 and OpenGL off from it.
TEST_F(MainWindowTest, ASettingsChangeOnANearlyFullDiskSavesWholeOrTellsWhy)
{
    const QByteArray before("[SystemConfig]\nAnimation=true\nBGM=80\nLanguage=0\nLogPath=/home/player/logs\n"
                            "MuteBGM=false\nMuteSE=false\nOpenGL=true\nSE=100\nSound=100\n");
    for (const int pages : {0, 1, 2}) {
        SCOPED_TRACE(pages);
        const QString where = folder.filePath(QStringLiteral("disk%1").arg(pages));
        const Testing::CSmallDisk disk(where, 16 * Testing::CSmallDisk::Page);
        if (!disk.WhyNot().isEmpty()) GTEST_SKIP() << disk.WhyNot().toStdString();
        const QString path = where + QStringLiteral("/Marevane.ini");
        ASSERT_EQ(WriteNewFile(path, before), 0);
        CIniManager::GetInstance().SetFilePath(path);
        CIniManager::GetInstance().Load();
        ASSERT_TRUE(disk.LeavePagesFree(pages).isEmpty());

        QAction* animation = Action("actionAnimation");
        ASSERT_TRUE(animation->isChecked());
        animation->trigger();
        EXPECT_FALSE(CSystemConfig::GetInstance().Animation);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        auto* notice = window->findChild<QMessageBox*>(QStringLiteral("notice"));
        if (pages == 0) {
            EXPECT_EQ(after, before);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(),
                      QStringLiteral("The settings could not be saved to %1: No space left on "
                                     "device\nThe file was left as it was; the new settings "
                                     "hold until the game ends.")
                          .arg(path));
            notice->close();
            ASSERT_TRUE(WaitUntil(
                [this] { return window->findChild<QMessageBox*>(QStringLiteral("notice")) == nullptr; }));
        } else {
            EXPECT_EQ(notice, nullptr);
            QByteArray expected = before;
            expected.replace("Animation=true", "Animation=false");
            EXPECT_EQ(after, expected);
        }
        animation->setChecked(true);
        CSystemConfig::GetInstance().Animation = true;
    }
}

TEST_F(MainWindowTest, JapaneseTurnsTheMenuTitlesJapaneseAndEnglishBringsThemBack)
{
    TakeLog();
    Action("actionLanguage2")->trigger();
    EXPECT_EQ(Saved("Language").toInt(), 2);
    QStringList titles;
    for (const QAction* menu : window->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"システム(&S)", "グラフィックス(&G)", "サウンド(&U)", "ログ(&O)",
                                   "言語(&L)", "ヘルプ(&H)"}));
    EXPECT_EQ(Action("actionQuit")->text(), QStringLiteral("終了(&Q)"));
    // Language names stay as they are.
    EXPECT_EQ(Action("actionLanguage2")->text(), QStringLiteral("Japanese"));
    int checked = 0;
    for (int language = 0; language < 3; ++language)
        checked += Action(("actionLanguage" + std::to_string(language)).c_str())->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(Action("actionLanguage2")->isChecked());
    // The sound settings are passed on again.
    const std::vector<std::string> calls = TakeLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MasterVolume 100"), calls.end());

    Action("actionLanguage1")->trigger();
    EXPECT_EQ(window->menuBar()->actions().front()->text(), QStringLiteral("&System"));
    EXPECT_EQ(Action("actionQuit")->text(), QStringLiteral("&Quit"));
    EXPECT_EQ(QCoreApplication::translate("MarevaneClass", "&System"), QStringLiteral("&System"));
}

TEST_F(MainWindowTest, QuitAsksFirstAndOnlyYesClosesTheWindow)
{
    Action("actionQuit")->trigger();
    Answer(QMessageBox::No);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetQuitQuestion(), nullptr);

    // Closing by the title bar asks too.
    window->close();
    Answer(QMessageBox::No);
    EXPECT_TRUE(window->isVisible());

    window->Quit();
    Answer(QMessageBox::Yes);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheLogMenuOpensTheFolderAndTheChosenFileOnTheDesktop)
{
    // With no opener program on PATH the desktop services take the URLs.
    const COpenerOnPath noOpener;
    CUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    std::vector<QString> asked;
    QString answer;
    window->SetFileChooser(
        [&](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            asked = {caption, folder, filter};
            return answer;
        });
    Action("actionOpenLogDirectory")->trigger();
    Action("actionOpenLogFile")->trigger(); // cancelled
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(QDir::currentPath()));
    EXPECT_EQ(asked, (std::vector<QString>{"Open Log File", QDir::currentPath(), "Log Files (*.log)"}));

    CSystemConfig::GetInstance().LogPath = folder.path().toStdWString();
    answer = folder.filePath(QStringLiteral("Marevane-20240101120000.log"));
    Action("actionOpenLogFile")->trigger();
    Action("actionOpenLogDirectory")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 3u);
    EXPECT_EQ(asked[1], folder.path());
    EXPECT_EQ(recorder.urls[1], QUrl::fromLocalFile(answer));
    EXPECT_EQ(recorder.urls[2], QUrl::fromLocalFile(folder.path()));
}

// The Log menu opens the folder the log is written into: where LogPath
// holds backslashes, the one its name means (before, the name as typed).
TEST_F(MainWindowTest, TheLogMenuOpensTheFolderTheLogPathMeans)
{
    const COpenerOnPath noOpener;
    CUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    QString asked;
    window->SetFileChooser([&asked](QWidget*, const QString&, const QString& folder, const QString&) {
        asked = folder;
        return QString();
    });
    for (const Testing::LogFolderCase& row : Testing::LogFolderCases()) {
        SCOPED_TRACE(row.What);
        const Testing::LogFolderLayout layout(row);
        ASSERT_TRUE(layout.IsValid());
        CSystemConfig::GetInstance().LogPath = layout.Name().toStdWString();
        recorder.urls.clear();
        Action("actionOpenLogFile")->trigger();
        Action("actionOpenLogDirectory")->trigger();
        EXPECT_EQ(asked, layout.Meant());
        ASSERT_EQ(recorder.urls.size(), 1u);
        EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(layout.Meant()));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The desktop's opener: QDesktopServices starts it and reports only that it
// started, so an opener that finds no program for a folder or a file (it
// says "no method available" and exits 3) has to be watched to its end.
// The Log menu is opened and its entries chosen by keys, as a player does;
// the window goes on while the opener runs, and the notice opens without a
// nested loop.
TEST_F(MainWindowTest, TheLogMenuSaysWhenTheDesktopCannotOpenTheFolderOrTheFile)
{
    COpenerOnPath opener;
    const QString log = folder.filePath(QStringLiteral("Marevane-20240101120000.log"));
    QString chosen;
    window->SetFileChooser(
        [&chosen](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
    const QString here = QDir::currentPath();
    const QString noMethod =
        QStringLiteral("printf \"xdg-open: no method available for opening '%s'\\n\" \"$1\" >&2; exit 3");
    const auto folderNotice = [](const QString& path) {
        return QStringLiteral(
                   "The desktop could not open the log folder:\n%1\nOpen it with a file manager of "
                   "your choice.")
            .arg(path);
    };
    const auto fileNotice = [](const QString& path) {
        return QStringLiteral(
                   "The desktop could not open the log file:\n%1\nOpen it with a text editor of your "
                   "choice.")
            .arg(path);
    };
    // A name, or the opener's words, that would turn the notice around
    // (U+202E), drive a terminal (ESC) or ring (BEL) is shown escaped.
    const QString hostile =
        QStringLiteral("Marevane-") + QChar(0x202E) + QStringLiteral("gol.\x1b[2J\x07.log");
    const QString hostileShown = QStringLiteral("Marevane-\\u202Egol.\\x1B[2J\\x07.log");
    const QString hostileFolder =
        folder.filePath(QStringLiteral("logs") + QChar(0x202E) + QStringLiteral("\x1b"));
    const QString hostileFolderShown = folder.filePath(QStringLiteral("logs\\u202E\\x1B"));
    const QString hostileWords =
        QStringLiteral("printf 'xdg-open: \\342\\200\\256gol.evil \\033[31mred\\007\\n' >&2; exit 3");
    const QString hostileWordsShown = QStringLiteral("xdg-open: \\u202Egol.evil \\x1B[31mred\\x07");
    // An empty opener is none on PATH (the desktop services then find no
    // program either); an empty notice is none shown. The path is the
    // chosen file, or the LogPath folder (the working folder when empty).
    const struct {
        Qt::Key key;
        QString path;
        QString opener;
        QString notice;
    } table[] = {
        {Qt::Key_D, QString(), noMethod,
         folderNotice(here) + "\n\nxdg-open: no method available for opening '" + here + "'"},
        {Qt::Key_F, log, noMethod,
         fileNotice(log) + "\n\nxdg-open: no method available for opening '" + log + "'"},
        {Qt::Key_F, log, QStringLiteral("exit 4"), fileNotice(log) + "\n\nxdg-open ended with exit code 4."},
        {Qt::Key_D, QString(), QStringLiteral("kill -KILL $$"), folderNotice(here) + "\n\nProcess crashed"},
        {Qt::Key_D, QString(), QString(), folderNotice(here)},
        {Qt::Key_D, QString(), QStringLiteral("exit 0"), QString()},
        {Qt::Key_F, log, QStringLiteral("exit 0"), QString()},
        {Qt::Key_F, folder.filePath(hostile), hostileWords,
         fileNotice(folder.filePath(hostileShown)) + "\n\n" + hostileWordsShown},
        {Qt::Key_D, hostileFolder, hostileWords,
         folderNotice(hostileFolderShown) + "\n\n" + hostileWordsShown},
    };
    QStringList opened;
    for (const auto& row : table) {
        SCOPED_TRACE(row.opener.toStdString() + " -> " + row.notice.toStdString());
        opener.Install(row.opener);
        if (row.key == Qt::Key_F)
            chosen = row.path;
        else
            CSystemConfig::GetInstance().LogPath = row.path.toStdWString();
        if (!row.opener.isEmpty()) opened << (row.path.isEmpty() ? here : row.path);
        // The menu bar's keys work in the active window (a closed notice
        // leaves none under the offscreen platform).
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == window.get(); }));
        QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(
            WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu->objectName(), QStringLiteral("menuLog"));
        QTest::keyClick(menu, row.key);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        const auto notice = [this] { return window->findChild<QMessageBox*>(QStringLiteral("notice")); };
        if (row.notice.isEmpty()) {
            // Once the opener has ended and been seen to, nothing is shown.
            ASSERT_TRUE(WaitUntil(
                [&] { return opener.Opened() == opened && window->findChildren<QProcess*>().isEmpty(); },
                20000));
            Testing::Settle();
            EXPECT_EQ(notice(), nullptr);
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return notice() != nullptr; }, 20000));
        EXPECT_TRUE(notice()->isVisible());
        EXPECT_EQ(notice()->text(), row.notice);
        notice()->close();
        ASSERT_TRUE(WaitUntil([&] { return notice() == nullptr; }));
    }
    EXPECT_EQ(opener.Opened(), opened);
}

// An opener may wait for the program it started (a viewer in a terminal);
// the window goes on meanwhile, and closing it ends the opener quietly.
TEST_F(MainWindowTest, AnOpenerStillRunningEndsWithTheWindow)
{
    COpenerOnPath opener;
    opener.Install(QStringLiteral("exec /bin/sleep 600"));
    Action("actionOpenLogDirectory")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !opener.Opened().isEmpty(); }, 20000));
    const QList<QProcess*> running = window->findChildren<QProcess*>();
    ASSERT_EQ(running.size(), 1);
    const qint64 pid = running[0]->processId();
    EXPECT_EQ(window->findChild<QMessageBox*>(QStringLiteral("notice")), nullptr);

    // Nothing is said of it: neither a notice nor Qt's word on a process
    // destroyed while running.
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QStringLiteral("xdg-open")) || text.contains(QStringLiteral("could not open")))
                said << text;
        });
    window.reset();
    Testing::Settle();
    qInstallMessageHandler(previous);
    EXPECT_EQ(said, QStringList());
    // Ended and reaped: no such process is left.
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
}

TEST_F(MainWindowTest, ConfigOpensTheSystemConfigurationOnceAndGoesBackToItWhenItIsBelow)
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    auto* title = new CTestSequence("title");
    manager->ReturnTo(title);
    ASSERT_TRUE(Idle());
    TakeLog();

    Action("actionConfig")->trigger();
    Action("actionConfig")->trigger(); // during the change: nothing
    ASSERT_TRUE(Idle());
    EXPECT_EQ(manager->GetCurrentSequence(), config);
    EXPECT_EQ(manager->GetSequenceCount(), 2);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"PlaySe 7"});
    Action("actionConfig")->trigger(); // already shown: nothing
    EXPECT_FALSE(manager->IsChanging());

    // A setting changed while it shows is reported to it.
    Action("actionAnimation")->trigger();
    EXPECT_EQ(config->updates, std::vector<MessageCode>{ScreenCode::SettingsChanged});

    // With another screen above it, Config goes back to it.
    manager->Push(new CTestSequence("above"), config);
    ASSERT_TRUE(Idle());
    Action("actionConfig")->trigger();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(manager->GetCurrentSequence(), config);
    EXPECT_EQ(manager->GetSequenceCount(), 2);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"PlaySe 7"});
}

TEST_F(MainWindowTest, ConfigLooksPastAWidgetOfTheStackThatIsNoSequence)
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    manager->ReturnTo(new CTestSequence("title"));
    ASSERT_TRUE(Idle());
    // Something else put into the screens' stack below the title.
    auto* stranger = new QWidget;
    manager->GetLayout()->insertWidget(0, stranger);
    ASSERT_EQ(manager->GetSequence(0), nullptr);
    Action("actionConfig")->trigger();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(manager->GetCurrentSequence(), config);
    manager->GetLayout()->removeWidget(stranger);
    delete stranger;
}

TEST_F(MainWindowTest, AboutShowsTheNameAndTheLibraries)
{
    Action("actionAboutMarevane")->trigger();
    auto* about = window->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Marevane"));
    EXPECT_TRUE(about->text().startsWith(QStringLiteral("Marevane Ver")));
    EXPECT_TRUE(about->text().endsWith(QStringLiteral("\n\nWe use these libraries: Qt, cereal, Crypto++")));
    about->close();
}

TEST_F(MainWindowTest, AScreenThatNeedsMoreRoomGrowsTheWindowOnlyWhileItIsShown)
{
    window->resize(760, 640);
    ASSERT_TRUE(WaitUntil([this] { return window->size() == QSize(760, 640); }));
    const QSize chosen = window->size();
    auto* wide = new CTestSequence("wide", 4);
    wide->setMinimumSize(1000, 300);
    CSequenceManager::GetInstance()->Push(wide);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(WaitUntil([this] { return window->width() >= 1000; })) << window->width();
    EXPECT_EQ(window->height(), chosen.height());

    // Shown no more, the screen leaves the window as the player had it.
    CSequenceManager::GetInstance()->Pop();
    ASSERT_TRUE(Idle());
    window->FitToScreen();
    EXPECT_TRUE(WaitUntil([this, chosen] { return window->size() == chosen; })) << window->width();

    // A size the player gives is kept however the screens change.
    window->resize(900, 700);
    ASSERT_TRUE(WaitUntil([this] { return window->size() == QSize(900, 700); }));
    window->FitToScreen();
    Testing::Settle();
    EXPECT_EQ(window->size(), QSize(900, 700));
}

} // namespace

#include "MainWindowTest.moc"
#include "model/ScreenCodes.h"
