/*
 * Builds and owns the game's shared objects: the sound, the main window, the rules, the board, the
 * factories, the sockets, the scene pool and the audience manager. While it exists it has the full
 * computer AI installed. It starts whichever sequence the sequence manager announces, after giving
 * it the modules its flags ask for. Init shows the title, and until the first fade ends it holds
 * back key events meant for the main window, then replays them in order to the focused widget. The
 * destructor tears everything down in a fixed order.
 */
#include "app/GameControl.h"

#include "ai/ComputerPlayer.h"
#include "app/GameSequence.h"
#include "app/GameView.h"
#include "app/MainWindow.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/ScreenFadeAnimation.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/ShipFactory.h"
#include "model/UnitFactory.h"
#include "model/settings/SystemConfig.h"
#include "net/AudienceManager.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <memory>
#include <stdexcept>

namespace Marevane {

CGameControl::CGameControl(GameScreens screens, std::unique_ptr<CSoundControl> sound)
    : m_screens(std::move(screens)), m_sound(sound ? std::move(sound) : CreateSoundControl())
{
    // The main window passes the stored volumes on at once, so the sound
    // managers come first.
    m_sound->Start();
    SetScreenSound(m_sound.get());
    // The game's computer sides think with the full opponent, not the plain
    // brain the model falls back on.
    m_previousComputerAI = ComputerAI::InstallComputerAI();
    m_mainWindow = std::make_unique<CMainWindow>(m_sound.get(), m_screens.systemConfig);
    m_gameEdit = std::make_unique<CGameEdit>();
    m_board = std::make_unique<CBoard>();
    // Both factories and the scene pool take the board and rules, so those are made first here and
    // reset after them in the destructor.
    m_unitFactory = std::make_unique<CUnitFactory>(m_board.get(), m_gameEdit.get());
    m_shipFactory = std::make_unique<CShipFactory>(m_board.get(), m_gameEdit.get());
    m_tcpServer = std::make_unique<CSocketTcpServer>();
    m_tcpClient = std::make_unique<CSocketTcpClient>();
    m_scenePool = std::make_unique<CScenePool>(m_board.get(), m_gameEdit.get(), m_screens.scenes);
    m_audienceManager = std::make_unique<CAudienceManager>();
    m_audienceManager->SetRules(m_gameEdit.get());
    m_audienceManager->SetUnitFactory(m_unitFactory.get());
    m_audienceManager->SetServer(m_tcpServer.get());
    QCoreApplication::instance()->installEventFilter(&m_openLists);
}

CGameControl::~CGameControl()
{
    // The filter is removed only if the held keys were never given out.
    if (m_isHoldingKeys) QCoreApplication::instance()->removeEventFilter(this);
    m_isHoldingKeys = false;
    // The sequences reach the objects below and their scenes live in the
    // pool: they go first, while the application object stands.
    CSequenceManager::Shutdown();
    m_audienceManager.reset();
    m_scenePool.reset();
    m_tcpClient.reset();
    m_tcpServer.reset();
    m_shipFactory.reset();
    m_unitFactory.reset();
    // The earlier AI factory is restored before the board goes.
    ComputerAI::SetComputerAIFactory(std::move(m_previousComputerAI));
    m_board.reset();
    m_gameEdit.reset();
    m_mainWindow.reset();
    // Clears the screen sound only if it still points at this control.
    if (GetScreenSound() == m_sound.get()) SetScreenSound(nullptr);
    m_sound->Stop();
    m_sound.reset();
}

void CGameControl::Init()
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    // UniqueConnection keeps a second Init from starting each sequence twice.
    connect(manager, &CSequenceManager::NewSequenceSet, this, &CGameControl::Play, Qt::UniqueConnection);
    connect(manager, &CSequenceManager::SequenceChanged, this, &CGameControl::Play, Qt::UniqueConnection);
    m_mainWindow->setCentralWidget(manager->GetContainer());
    // This filter is what holds the keys; it is installed only once.
    if (!m_isHoldingKeys) {
        m_isHoldingKeys = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    // A missing or failing title becomes a notice, and the window is still shown.
    try {
        if (!m_screens.createTitle) throw std::runtime_error("The program has no title screen.");
        manager->ReturnTo(m_screens.createTitle(m_sound.get()));
    } catch (const std::exception& error) {
        m_mainWindow->ShowNotice(QString::fromUtf8(error.what()));
    }
    m_mainWindow->show();
    // Why the game started on the default settings, once there is a window
    // to say it in.
    const QString settings = CIniManager::GetInstance().TakeLoadNotice();
    if (!settings.isEmpty()) m_mainWindow->ShowNotice(settings);
    m_sound->LoadSe(Sound::SeTypeSystem);
    // The keys held meanwhile go to the title once the first fade's steps
    // have made it and given it the focus, before any typed later.
    CScreenFadeAnimation* fade = manager->GetFade();
    // With no fade running the keys go out at once. Otherwise they go one event-loop turn after
    // Finished, and the shared connection lets the lambda disconnect itself.
    if (fade == nullptr || !fade->IsRunning()) {
        GiveHeldKeys();
    } else {
        auto madeTitle = std::make_shared<QMetaObject::Connection>();
        *madeTitle = connect(fade, &CAnimation::Finished, this, [this, madeTitle] {
            disconnect(*madeTitle);
            QTimer::singleShot(0, this, &CGameControl::GiveHeldKeys);
        });
    }
    // The title is made once the first fade has gone to black; its viewport
    // is made meanwhile, once the fade's clock runs (made before, it would
    // only hold the fade back).
    if (fade != nullptr) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(fade, &QVariantAnimation::valueChanged, this, [fade, connection] {
            // valueChanged can fire at time 0, so the viewport waits until the clock has moved.
            if (fade->currentTime() <= 0) return;
            disconnect(*connection);
            PrepareOpenGLViewport();
        });
    }
}

void CGameControl::Play()
{
    CGameSequence* sequence = CSequenceManager::GetInstance()->GetCurrentSequence();
    // A sequence change that leaves nothing current only logs a warning.
    if (sequence == nullptr) {
        qWarning("A screen change left no sequence to start");
        return;
    }
    try {
        InstallModules(sequence);
        sequence->Start();
        // Starting failures are shown as a notice instead of escaping the slot.
        m_mainWindow->FitToScreen();
    } catch (const std::exception& error) {
        m_mainWindow->ShowNotice(
            tr("The screen could not be started: %1").arg(QString::fromUtf8(error.what())));
    }
}

bool CGameControl::eventFilter(QObject* watched, QEvent* event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    auto* widget = isKey && m_isHoldingKeys ? qobject_cast<QWidget*>(watched) : nullptr;
    // Only key presses and releases for widgets in the main window are held; all else passes
    // through.
    if (widget == nullptr || m_mainWindow == nullptr || widget->window() != m_mainWindow.get())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Copied, since the original event is gone once filtering returns; returning true keeps it
    // from being delivered now.
    m_heldKeys.push_back(std::make_unique<QKeyEvent>(
        key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
        key->nativeModifiers(), key->text(), key->isAutoRepeat(), static_cast<ushort>(key->count())));
    return true;
}

void CGameControl::GiveHeldKeys()
{
    if (!m_isHoldingKeys) return;
    m_isHoldingKeys = false;
    // The filter comes off first, so keys sent during the replay are not held again.
    QCoreApplication::instance()->removeEventFilter(this);
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    // Swapped out so m_heldKeys is empty before any key is delivered.
    keys.swap(m_heldKeys);
    for (const std::unique_ptr<QKeyEvent>& key : keys) {
        // Asked for each key: one may move the focus on.
        QWidget* target = m_mainWindow->focusWidget();
        QCoreApplication::sendEvent(target != nullptr ? target : m_mainWindow.get(), key.get());
    }
}

void CGameControl::InstallModules(CGameSequence* pSequence)
{
    if (pSequence == nullptr)
        throw std::runtime_error("InstallModules(CGameSequence*): CGameSequence* is null.");
    const unsigned flags = pSequence->GetModuleFlags();
    // An installed sequence only gets its scenes set up again.
    if (pSequence->IsInstalled()) {
        // The scenes are laid out anew on every entry.
        if ((flags & ModuleFlag::SceneSetUp) != 0) m_scenePool->SetUp(pSequence);
        return;
    }
    // Installs a module only when its flag is set and the object exists.
    const auto install = [pSequence, flags](unsigned flag, auto module, auto store) {
        if ((flags & flag) != 0 && module != nullptr) store(pSequence, module);
    };
    install(ModuleFlag::GameEdit, m_gameEdit.get(),
            [](CGameSequence* s, CGameEdit* m) { s->InstallModule<GameEditModule>(m); });
    install(ModuleFlag::GameMap, m_board.get(),
            [](CGameSequence* s, CBoard* m) { s->InstallModule<GameMapModule>(m); });
    install(ModuleFlag::UnitFactory, m_unitFactory.get(),
            [](CGameSequence* s, CUnitFactory* m) { s->InstallModule<UnitFactoryModule>(m); });
    install(ModuleFlag::TcpServer, m_tcpServer.get(),
            [](CGameSequence* s, CTcpServer* m) { s->InstallModule<TcpServerModule>(m); });
    install(ModuleFlag::TcpClient, m_tcpClient.get(),
            [](CGameSequence* s, CTcpClient* m) { s->InstallModule<TcpClientModule>(m); });
    // The Units flag installs the same unit-factory module as UnitFactory.
    install(ModuleFlag::Units, m_unitFactory.get(),
            [](CGameSequence* s, CUnitFactory* m) { s->InstallModule<UnitFactoryModule>(m); });
    install(ModuleFlag::ShipFactory, m_shipFactory.get(),
            [](CGameSequence* s, CShipFactory* m) { s->InstallModule<ShipFactoryModule>(m); });
    install(ModuleFlag::ScenePool, m_scenePool.get(),
            [](CGameSequence* s, CScenePool* m) { s->InstallModule<ScenePoolModule>(m); });
    install(ModuleFlag::AudienceManager, m_audienceManager.get(),
            [](CGameSequence* s, CAudienceManager* m) { s->InstallModule<AudienceManagerModule>(m); });
    // Scenes are set up after all modules, and the sequence's Init runs last.
    if ((flags & ModuleFlag::SceneSetUp) != 0) m_scenePool->SetUp(pSequence);
    pSequence->Init();
}

void CGameControl::End()
{
    // Quits the application's event loop.
    QCoreApplication::quit();
}

} // namespace Marevane

#include "moc_GameControl.cpp"
