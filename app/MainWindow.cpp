/*
 * Builds the program's one window: a hand-made menu bar whose actions change the settings, open
 * the log, switch the language and answer Help. Each action is paired with an update callback that
 * sets its text and check mark from the settings singleton, and the sound ones also pass the
 * values to the sound control; CreateActions and ChangeLanguage run them all after the translators
 * are installed. Toggle slots write one setting, apply it, and go through SaveSettings, which also
 * refreshes an open system configuration screen. Closing always passes through an asynchronous
 * quit question, and resizeEvent records the size that FitToScreen brings back.
 */
#include "app/MainWindow.h"

#include "app/GameSequence.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Fonts.h"
#include "gui/Resources.h"
#include "gui/ScreenText.h"
#include "gui/Style.h"
#include "gui/Translations.h"
#include "model/ScreenCodes.h"
#include "model/TextUtil.h"
#include "model/settings/SystemConfig.h"
#include "model/texts/NameTables.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

namespace Marevane {

namespace {

constexpr char Version[] = " 0.1";
constexpr char FormContext[] = "MarevaneClass";

// Returns the settings singleton; the callbacks call it each time they run, so they read the
// values as they are then, not as they were when the callback was made.
CSystemConfig& Settings()
{
    return CSystemConfig::GetInstance();
}

// Translates in the same context that the QT_TRANSLATE_NOOP marks in RetranslateForm name, so the
// form's texts are found in the loaded translation.
QString FormText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

// The program that opens a file or folder with the desktop's default
// application on free desktops.
constexpr char DesktopOpener[] = "xdg-open";
// Of the opener's standard error only the end is kept: its last line says why.
constexpr int OpenerErrorBytes = 4096;
// At most this many characters of the opener's last line go into a notice.
constexpr int ReasonLength = 400;

// Trims the whole text, splits it at newlines, and trims the last piece: "warning\nerror: no
// method\n" gives "error: no method". Empty text gives an empty string, and OpenOnDesktop then
// supplies a reason of its own.
QString LastLine(const QByteArray& text)
{
    const QByteArray last = text.trimmed().split('\n').last().trimmed();
    return QString::fromLocal8Bit(last).left(ReasonLength);
}

// A path or another program's words, shown by the rule of names and logs:
// a direction override would turn the notice around, ESC and BEL show as boxes.
QString Shown(const QString& text)
{
    return QString::fromStdWString(EscapeControlCharacters(text.toStdWString()));
}

// The default chooser is a modal file dialog; SetFileChooser can replace it, for example with one
// that answers without a dialog.
QString ChooseFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace

// The form has to exist before CreateActions, which fills its menus. The title set last replaces
// the translated one RetranslateForm set, until the next LoadLanguage sets it again.
CMainWindow::CMainWindow(CSoundControl* pSound, SequenceProvider systemConfig)
    : QMainWindow(nullptr), m_sound(pSound), m_systemConfig(std::move(systemConfig)), m_chooseFile(ChooseFile)
{
    SetUpForm();
    CreateActions();
    setWindowTitle(QString::fromLatin1(ApplicationName));
}

CMainWindow::~CMainWindow()
{
    // The screens' container belongs to the sequence manager.
    if (centralWidget() != nullptr) takeCentralWidget();
    // An opener still running waits for the program it started, which stays
    // open; the opener ends with the window, unheard.
    for (QProcess* opener : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Without disconnecting, the finished and error handlers could still show a notice on a
        // window that is being destroyed.
        opener->disconnect();
        opener->kill();
        // The wait makes sure the killed opener has ended before its QProcess is destroyed along
        // with the window.
        opener->waitForFinished();
    }
    // The translators are members and die with the window, so they are taken out of the
    // application first; they are removed only if LoadLanguage installed them.
    if (m_areTranslatorsInstalled) {
        QCoreApplication::removeTranslator(&m_translator);
        QCoreApplication::removeTranslator(&m_qtTranslator);
    }
}

// Menus are made in one order and placed on the bar in another: System, Graphics, Sound, Log,
// Language, Help.
void CMainWindow::SetUpForm()
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("MarevaneClass"));
    resize(720, 600);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setGeometry(QRect(0, 0, 720, 21));
    const auto addMenu = [this](const char* name) {
        auto* menu = new QMenu(m_menuBar);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    m_menuSystem = addMenu("menuSystem");
    m_menuHelp = addMenu("menuHelp");
    m_menuLanguage = addMenu("menuLanguage");
    m_menuLog = addMenu("menuLog");
    m_menuGraphics = addMenu("menuGraphics");
    m_menuSound = addMenu("menuSound");
    setMenuBar(m_menuBar);
    for (QMenu* menu : {m_menuSystem, m_menuGraphics, m_menuSound, m_menuLog, m_menuLanguage, m_menuHelp})
        m_menuBar->addAction(menu->menuAction());
    // No translator is installed yet, so the titles are the source texts until LoadLanguage calls
    // this again.
    RetranslateForm();
}

void CMainWindow::RetranslateForm()
{
    setWindowTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "Marevane")));
    m_menuSystem->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "&System")));
    m_menuHelp->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "&Help")));
    m_menuLanguage->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "&Language")));
    m_menuLog->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "L&og")));
    m_menuGraphics->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "&Graphics")));
    m_menuSound->setTitle(FormText(QT_TRANSLATE_NOOP("MarevaneClass", "So&und")));
}

// Every action gets the System menu as its parent, whichever menu shows it. That is why FindAction
// can find any action by searching only that menu's direct children.
QAction* CMainWindow::AddAction(QMenu* menu, const char* name, bool isCheckable)
{
    auto* action = new QAction(m_menuSystem);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(isCheckable);
    menu->addAction(action);
    return action;
}

// Callbacks run in the order they were added.
void CMainWindow::AddUpdate(QAction* action, std::function<void()> update)
{
    m_updates.emplace_back(action, std::move(update));
}

void CMainWindow::CreateActions()
{
    // Installs the translators and sets the menu titles in the chosen language before any action
    // exists.
    LoadLanguage();
    m_menuBar->setFont(MenuFont());

    QAction* config = AddAction(m_menuSystem, "actionConfig", false);
    m_menuSystem->addSeparator();
    QAction* quit = AddAction(m_menuSystem, "actionQuit", false);
    QAction* openGL = AddAction(m_menuGraphics, "actionOpenGL", true);
    QAction* animation = AddAction(m_menuGraphics, "actionAnimation", true);
    QAction* mute = AddAction(m_menuSound, "actionMute", true);
    m_menuSound->addSeparator();
    QAction* bgm = AddAction(m_menuSound, "actionBgm", true);
    QAction* se = AddAction(m_menuSound, "actionSe", true);
    QAction* logFile = AddAction(m_menuLog, "actionOpenLogFile", false);
    QAction* logFolder = AddAction(m_menuLog, "actionOpenLogDirectory", false);
    std::vector<QAction*> languages;
    const CLanguageNames& names = CLanguageNames::GetInstance();
    // Each language gets an action named after its number, such as "actionLanguage2", and keeps
    // that number as data so that it can be compared with the Language setting.
    for (Language language : names.GetKeysInOrder()) {
        const QByteArray name = "actionLanguage" + QByteArray::number(static_cast<int>(language));
        QAction* action = AddAction(m_menuLanguage, name.constData(), true);
        action->setText(QString::fromStdWString(names.Get(language)));
        action->setData(static_cast<int>(language));
        // Triggering a checkable action flips only its own mark; ChangeLanguage then sets every
        // language's mark so that only the chosen one stays checked.
        connect(action, &QAction::triggered, this, [this, action] { ChangeLanguage(action); });
        languages.push_back(action);
    }
    QAction* about = AddAction(m_menuHelp, "actionAboutMarevane", false);
    QAction* aboutQt = AddAction(m_menuHelp, "actionAboutQt", false);

    AddUpdate(config, [config] { config->setText(tr("&Config")); });
    AddUpdate(quit, [quit] { quit->setText(tr("&Quit")); });
    AddUpdate(openGL, [openGL] {
        openGL->setText(tr("Enable &OpenGL"));
        openGL->setChecked(Settings().OpenGL);
    });
    AddUpdate(animation, [animation] {
        animation->setText(tr("Enable &Animation"));
        animation->setChecked(Settings().Animation);
    });
    // The Sound setting goes to the master volume as it is; the mark shows muted only when it is
    // 0.
    AddUpdate(mute, [this, mute] {
        mute->setText(tr("&Mute"));
        if (m_sound != nullptr) m_sound->SetMasterVolume(Settings().Sound);
        mute->setChecked(Settings().Sound == 0);
    });
    // Volumes are clamped to 0 through 100 before they reach the sound control, so 150 becomes
    // 100. The mark counts as on only when the track is not muted and its volume is not 0.
    AddUpdate(bgm, [this, bgm] {
        bgm->setText(tr("&BGM"));
        if (m_sound != nullptr) {
            m_sound->SetBgmMute(Settings().MuteBGM);
            m_sound->SetBgmVolume(std::clamp(Settings().BGM, 0, 100));
        }
        bgm->setChecked(!Settings().MuteBGM && Settings().BGM != 0);
    });
    AddUpdate(se, [this, se] {
        se->setText(tr("S&E"));
        if (m_sound != nullptr) {
            m_sound->SetSeVolume(std::clamp(Settings().SE, 0, 100));
            m_sound->SetSeMute(Settings().MuteSE);
        }
        se->setChecked(!Settings().MuteSE && Settings().SE != 0);
    });
    AddUpdate(logFile, [logFile] { logFile->setText(tr("Open Log &File")); });
    AddUpdate(logFolder, [logFolder] { logFolder->setText(tr("Open Log &Directory")); });
    for (QAction* language : languages) {
        AddUpdate(language,
                  [language] { language->setChecked(Settings().Language == language->data().toInt()); });
    }
    AddUpdate(about, [about] { about->setText(tr("About &Marevane")); });
    AddUpdate(aboutQt, [aboutQt] { aboutQt->setText(tr("About &Qt")); });

    // The translators are now installed, so they are removed and installed again; then every
    // callback sets its text and mark, and the sound settings reach the sound control.
    LoadLanguage();
    RunUpdateCallbacks();

    connect(config, &QAction::triggered, this, &CMainWindow::OpenSystemConfig);
    connect(quit, &QAction::triggered, this, &CMainWindow::Quit);
    connect(openGL, &QAction::triggered, this, &CMainWindow::ToggleOpenGL);
    connect(animation, &QAction::triggered, this, &CMainWindow::ToggleAnimation);
    connect(mute, &QAction::triggered, this, &CMainWindow::ToggleMute);
    connect(bgm, &QAction::triggered, this, &CMainWindow::ToggleBgm);
    connect(se, &QAction::triggered, this, &CMainWindow::ToggleSe);
    connect(logFile, &QAction::triggered, this, &CMainWindow::OpenLogFile);
    connect(logFolder, &QAction::triggered, this, &CMainWindow::OpenLogDirectory);
    connect(about, &QAction::triggered, this, &CMainWindow::OpenAboutThis);
    // An empty title leaves the box to Qt's own title.
    connect(aboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this, QString()); });
}

void CMainWindow::RunUpdateCallbacks()
{
    for (const auto& entry : m_updates) entry.second();
}

// Returns copies of the callbacks alone, in running order, without their actions.
std::vector<std::function<void()>> CMainWindow::GetUpdateCallbacks() const
{
    std::vector<std::function<void()>> callbacks;
    for (const auto& entry : m_updates) callbacks.push_back(entry.second);
    return callbacks;
}

QAction* CMainWindow::FindAction(const QString& name) const
{
    return m_menuSystem->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// Languages other than English and Japanese keep the system locale. setDefault changes what a
// default-made QLocale means from now on.
void CMainWindow::LoadLanguage()
{
    QLocale locale = QLocale::system();
    if (Settings().Language == LanguageEnglish) locale = QLocale(QLocale::English);
    if (Settings().Language == LanguageJapanese) locale = QLocale(QLocale::Japanese);
    QLocale::setDefault(locale);
    // Installing a translator again would put it in the list twice.
    if (m_areTranslatorsInstalled) {
        QCoreApplication::removeTranslator(&m_translator);
        QCoreApplication::removeTranslator(&m_qtTranslator);
    }
    // A file that is missing leaves a translator empty: the texts stay English.
    (void)LoadProgramTranslation(m_translator, locale);
    // When the program's own copy of Qt's texts is not found, qtbase_ followed by the locale is
    // looked for in Qt's installed translations folder.
    if (!LoadQtTranslation(m_qtTranslator, locale))
        (void)m_qtTranslator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                  QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(&m_translator);
    QCoreApplication::installTranslator(&m_qtTranslator);
    m_areTranslatorsInstalled = true;
    RetranslateForm();
}

// A notice appears only when DescribeSave has something to say. The configuration screen is
// updated only when it is the current sequence, so its controls match a change made from the menu.
void CMainWindow::SaveSettings()
{
    // Says what became of the file, never only that something went wrong.
    const QString outcome = CIniManager::GetInstance().DescribeSave(CIniManager::GetInstance().Save());
    if (!outcome.isEmpty()) ShowNotice(outcome);
    CGameSequence* current = CSequenceManager::GetInstance()->GetCurrentSequence();
    if (current != nullptr && current->GetType() == SystemConfigType)
        current->Update(ScreenCode::SettingsChanged);
}

void CMainWindow::ToggleOpenGL(bool checked)
{
    // Views made from now on follow it; the fonts follow at the next start.
    Settings().OpenGL = checked;
    SaveSettings();
}

void CMainWindow::ToggleAnimation(bool checked)
{
    Settings().Animation = checked;
    SaveSettings();
}

// The setting only knows full or nothing, so a volume of 60 comes back as 100 after a mute and an
// un-mute.
void CMainWindow::ToggleMute(bool checked)
{
    if (m_sound != nullptr) m_sound->SetMasterMute(checked);
    Settings().Sound = checked ? 0 : 100;
    // Un-muting brings the volume of the setting back, not only the mute.
    if (!checked && m_sound != nullptr) m_sound->SetMasterVolume(Settings().Sound);
    SaveSettings();
}

// The menu mark means "on", and the setting stores the opposite as a mute flag.
void CMainWindow::ToggleBgm(bool checked)
{
    if (m_sound != nullptr) m_sound->SetBgmMute(!checked);
    Settings().MuteBGM = !checked;
    SaveSettings();
}

void CMainWindow::ToggleSe(bool checked)
{
    if (m_sound != nullptr) m_sound->SetSeMute(!checked);
    Settings().MuteSE = !checked;
    SaveSettings();
}

// Does nothing while a screen change is under way or while the configuration is already the
// current screen. The stack is searched from its top index down to 0.
void CMainWindow::OpenSystemConfig()
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    if (manager->IsChanging()) return;
    const CGameSequence* current = manager->GetCurrentSequence();
    if (current != nullptr && current->GetType() == SystemConfigType) return;
    try {
        // Already on the stack below: go back to it rather than stack it twice.
        for (int i = manager->GetMaxIndex(); i >= 0; --i) {
            CGameSequence* sequence = manager->GetSequence(i);
            if (sequence != nullptr && sequence->GetType() == SystemConfigType) {
                if (m_sound != nullptr) m_sound->PlaySe(Sound::SeWindowOpened, true);
                manager->ReturnTo(sequence);
                return;
            }
        }
        // With no provider, or a provider that makes nothing, the menu item does nothing.
        CGameSequence* sequence = m_systemConfig ? m_systemConfig() : nullptr;
        if (sequence == nullptr) return;
        if (m_sound != nullptr) m_sound->PlaySe(Sound::SeWindowOpened, true);
        // Over the screen in use, which goes on where it was when Config goes.
        manager->PushOverlay(sequence);
    } catch (const std::exception& error) {
        // A failure of the sequence manager becomes a notice instead of leaving the slot; the
        // exception's message is read as UTF-8.
        ShowNotice(QString::fromUtf8(error.what()));
    }
}

// When LogPath points at no folder, the working directory is used.
QString CMainWindow::LogFolder() const
{
    const QString path = MeantLogFolder(LogPathText(Settings().LogPath));
    return path.isEmpty() ? QDir::currentPath() : path;
}

// failed shows the notice alone, or the notice, a blank line, and the reason with its control
// characters escaped.
void CMainWindow::OpenOnDesktop(const QString& path, const QString& notice)
{
    const auto failed = [this, notice](const QString& reason) {
        ShowNotice(reason.isEmpty() ? notice : notice + QStringLiteral("\n\n") + Shown(reason));
    };
    // Looks for the opener in the executable search path; an empty answer means it is not
    // installed.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(DesktopOpener));
    if (program.isEmpty()) {
        // Elsewhere the desktop services answer for the desktop itself.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) failed(QString());
        return;
    }
    // QDesktopServices would start the opener detached and answer only that
    // it started: one that finds no program for a folder or a file ("no
    // method available", exit 3) would fail unseen. It is watched to its end
    // instead, without holding the window.
    auto* opener = new QProcess(this);
    opener->setProgram(program);
    // Absolute, so that no folder name is taken for an option.
    opener->setArguments({QFileInfo(path).absoluteFilePath()});
    // With no input, the opener cannot wait for any from the program.
    opener->setStandardInputFile(QProcess::nullDevice());
    // Standard output goes straight to the program's own; standard error stays readable so its end
    // can be kept.
    opener->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const auto errors = std::make_shared<QByteArray>();
    // Keeps only the last OpenerErrorBytes of standard error: after 5000 bytes, the first 904 are
    // dropped.
    const auto keepErrors = [opener, errors] {
        errors->append(opener->readAllStandardError());
        if (errors->size() > OpenerErrorBytes) errors->remove(0, errors->size() - OpenerErrorBytes);
    };
    // The opener itself is the context, so this connection ends with it.
    connect(opener, &QProcess::readyReadStandardError, opener, keepErrors);
    connect(opener, &QProcess::errorOccurred, this, [opener, failed](QProcess::ProcessError error) {
        // A crash is seen to when it has finished; a failed start never finishes.
        if (error != QProcess::FailedToStart) return;
        // Deletion waits for the event loop, so errorString can still be read on the next line.
        opener->deleteLater();
        failed(opener->errorString());
    });
    connect(
        opener, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [opener, errors, keepErrors, failed](int code, QProcess::ExitStatus status) {
            opener->deleteLater();
            if (status == QProcess::NormalExit && code == 0) return;
            // Picks up any error output that arrived after the last readyRead signal.
            keepErrors();
            QString reason = LastLine(*errors);
            // When the opener printed nothing, a normal exit names its code ("xdg-open ended with
            // exit code 3."), and a crash gives the process's error text.
            if (reason.isEmpty()) {
                reason =
                    status == QProcess::NormalExit
                        ? tr("%1 ended with exit code %2.").arg(QString::fromLatin1(DesktopOpener)).arg(code)
                        : opener->errorString();
            }
            failed(reason);
        });
    // Starts without waiting; the result comes later through the handlers above.
    opener->start();
}

// The dialog opens in the log folder; cancelling gives an empty path and nothing happens. The
// notice shows the path with native separators and escaped control characters.
void CMainWindow::OpenLogFile()
{
    const QString path = m_chooseFile(this, tr("Open Log File"), LogFolder(), tr("Log Files (*.log)"));
    if (path.isEmpty()) return;
    OpenOnDesktop(path, tr("The desktop could not open the log file:\n%1\nOpen it with a text editor of your "
                           "choice.")
                            .arg(Shown(QDir::toNativeSeparators(path))));
}

void CMainWindow::OpenLogDirectory()
{
    const QString folder = LogFolder();
    OpenOnDesktop(folder, tr("The desktop could not open the log folder:\n%1\nOpen it with a file manager of "
                             "your choice.")
                              .arg(Shown(QDir::toNativeSeparators(folder))));
}

// The setting is stored and saved before the translators change; the callbacks then set every mark
// again from the setting.
void CMainWindow::ChangeLanguage(QAction* pAction)
{
    Settings().Language = pAction->data().toInt();
    for (QAction* action : m_menuLanguage->actions())
        action->setChecked(action->data().toInt() == Settings().Language);
    SaveSettings();
    LoadLanguage();
    RunUpdateCallbacks();
}

// close goes through closeEvent, so the menu item asks the same question as the window's close
// button.
void CMainWindow::Quit()
{
    close();
}

// Only a Yes in the quit question sets m_isQuitConfirmed, and its handler calls close again, which
// then gets through here.
void CMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_isQuitConfirmed) {
        event->accept();
        return;
    }
    // However the window is closed, the user is asked first.
    event->ignore();
    AskToQuit();
}

// A second request while the question is open only raises it. m_question becomes null once the box
// is deleted on closing, so a later request makes a new one. open is window-modal and returns at
// once.
void CMainWindow::AskToQuit()
{
    if (m_question != nullptr) {
        m_question->raise();
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Question, tr("Quit Marevane"), tr("Do you want to quit Marevane?"),
                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("quitQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_question = box;
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result != QMessageBox::Yes) return;
        m_isQuitConfirmed = true;
        close();
    });
    box->open();
}

// Each call makes a new box, which is deleted when it closes; the icon is the window's icon at 64
// by 64.
void CMainWindow::OpenAboutThis()
{
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("About Marevane"));
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->setText(QString::fromLatin1(ApplicationName) + QStringLiteral(" Ver") +
                 QString::fromLatin1(Version) + QStringLiteral("\n\n") +
                 tr("We use these libraries: Qt, cereal, Crypto++"));
    box->open();
}

// The first resize sets the chosen size. After that, each dimension follows the window unless it
// grew to exactly the minimum. For example, chosen 720 wide, then a screen with a minimum width of
// 800 pushes the window to 800: the chosen width stays 720. A drag to 900 is recorded.
void CMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QSize now = event->size();
    const QSize before = event->oldSize();
    if (!m_chosenSize.isValid()) {
        m_chosenSize = now;
        return;
    }
    // Growth to the minimum is the screen's need, not the player's choice.
    const QSize minimum = minimumSize();
    if (!(now.width() > before.width() && now.width() == minimum.width())) m_chosenSize.setWidth(now.width());
    if (!(now.height() > before.height() && now.height() == minimum.height()))
        m_chosenSize.setHeight(now.height());
}

// The zero timer runs after the pending events, so the new screen's layout has settled. A
// maximized or full-screen window is left alone. For example, chosen 720x600 and a minimum hint of
// 800x600 give 800x600; a later screen with a smaller minimum brings the window back to 720x600.
void CMainWindow::FitToScreen()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_chosenSize.isValid() || isMaximized() || isFullScreen()) return;
        if (QLayout* own = layout()) own->activate();
        const QSize fitted = m_chosenSize.expandedTo(minimumSizeHint()).expandedTo(minimumSize());
        if (fitted != size()) resize(fitted);
    });
}

// Each notice has its own window-modal box, which is deleted when closed; this returns before the
// user answers.
void CMainWindow::ShowNotice(const QString& text)
{
    // Once on stderr: in the screens' trace when it is on, else as a warning.
    if (ScreenTextLog().isInfoEnabled())
        TraceShownText("notice", text);
    else
        qWarning("%s", qUtf8Printable(text));
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(ApplicationName), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("notice"));
    // A path is shown as it is, never taken for markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace Marevane

#include "moc_MainWindow.cpp"
