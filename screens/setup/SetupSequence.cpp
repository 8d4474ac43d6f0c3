/*
 * Holds the behaviour every set-up sequence shares on top of CGameSequence. A leaving flag, set
 * once by BeginLeaving and cleared by ResetLeaving or by a failed change, gates both the screen
 * changes and the hover help: the help stops while leaving and restarts on the stored help pane if
 * the change fails. PushSequence, ReplaceWithSequence and ReturnToIndex go through the
 * CSequenceManager singleton and turn its exceptions into a warning. The MessagePane and MapPane
 * functions call a scene's slots by name through Qt's meta-object system, doing nothing when the
 * scene is null or lacks the slot.
 */
#include "screens/setup/SetupSequence.h"

#include "app/GameScene.h"
#include "app/GameView.h"
#include "app/SequenceManager.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "screens/setup/HoverHelp.h"

#include <QMetaObject>

#include <exception>

namespace Marevane {

CSetupSequence::CSetupSequence(int type, unsigned flags) : CGameSequence(type)
{
    SetModuleFlags(flags);
}

void CSetupSequence::Hide()
{
    // The slot goes through hide(), which reaches the setVisible override below with false.
    hide();
}

void CSetupSequence::setVisible(bool visible)
{
    // Before the hiding, which tells the widgets under the pointer that it left.
    if (!visible && m_hoverHelp != nullptr) m_hoverHelp->Stop();
    // Only after the base has hidden is a borrowed pane uncovered, and the pointer is cleared so a
    // second hide uncovers nothing.
    CGameSequence::setVisible(visible);
    if (!visible && m_borrowedPane != nullptr) {
        MessagePane::Uncover(m_borrowedPane);
        m_borrowedPane = nullptr;
    }
}

bool CSetupSequence::IsBackFromConfig() const
{
    // A sequence already on its way out never counts as back from the overlay, whatever the
    // manager reports.
    return CSequenceManager::GetInstance()->IsBackFromOverlay() && !m_isLeaving;
}

bool CSetupSequence::BeginLeaving()
{
    // A second call in the same visit returns false, so a double Next or Back starts only one
    // change.
    if (m_isLeaving) return false;
    SetLeaving(true);
    return true;
}

void CSetupSequence::SetLeaving(bool isLeaving)
{
    m_isLeaving = isLeaving;
    // Without a hover help only the flag changes.
    if (m_hoverHelp == nullptr) return;
    if (isLeaving)
        m_hoverHelp->Stop();
    else if (m_helpPane != nullptr && IsOnView())
        // The change failed: the screen stays, and so do its helps.
        m_hoverHelp->Start(m_helpPane);
}

void CSetupSequence::PushSequence(CGameSequence* pSequence)
{
    // A null sequence is ignored, and the leaving flag is left as it is.
    if (pSequence == nullptr) return;
    try {
        CSequenceManager::GetInstance()->Push(pSequence, this);
    } catch (const std::exception& error) {
        qWarning("The next screen could not be shown: %s", error.what());
        // On failure the new sequence is deleted here and the leaving flag cleared, so the
        // screen's helps resume and another Next or Back can start a change.
        delete pSequence;
        SetLeaving(false);
    }
}

void CSetupSequence::PushSequence(int type, const SequenceArgs& args)
{
    // Builds the sequence from the maker registered for the type; a null result does nothing.
    PushSequence(CreateSequence(type, args));
}

void CSetupSequence::ReplaceWithSequence(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    try {
        CSequenceManager::GetInstance()->ReplaceWith(pSequence, this);
    } catch (const std::exception& error) {
        qWarning("The next screen could not be shown: %s", error.what());
        delete pSequence;
        SetLeaving(false);
    }
}

void CSetupSequence::ReturnToIndex(int index)
{
    try {
        // On failure only the flag is reset; no sequence was created here, so none is deleted.
        CSequenceManager::GetInstance()->ReturnTo(index, this);
    } catch (const std::exception& error) {
        qWarning("The screen could not be left: %s", error.what());
        SetLeaving(false);
    }
}

void CSetupSequence::ReturnToPrevious()
{
    // The index is this sequence's own, so a change still under way cannot
    // make it go back one screen too many.
    CSequenceManager* manager = CSequenceManager::GetInstance();
    const int own = manager->IndexOf(this);
    // For example, a sequence at index 3 returns to 2; one the manager no longer lists falls back
    // to the current index minus one.
    ReturnToIndex((own >= 0 ? own : manager->GetCurrentIndex()) - 1);
}

void CSetupSequence::ResetNetwork()
{
    if (HasModule(TcpServerModule)) {
        // The dynamic_cast limits the reset to socket servers; any other server type is left
        // alone.
        if (auto* server = dynamic_cast<CSocketTcpServer*>(GetTcpServer())) server->Reset();
    }
    if (HasModule(TcpClientModule)) {
        CTcpClient* client = GetModule<TcpClientModule>();
        // Received data is cleared for any client; only a connected socket client is also
        // disconnected.
        client->ClearReceivedData();
        auto* socketClient = dynamic_cast<CSocketTcpClient*>(client);
        if (socketClient != nullptr && socketClient->IsConnected()) socketClient->Disconnect();
    }
}

CUnitFactory* CSetupSequence::GetUnitFactory() const
{
    // Null when the module is not installed, so callers must check.
    return HasModule(UnitFactoryModule) ? GetModule<UnitFactoryModule>() : nullptr;
}

CHoverHelp* CSetupSequence::MakeHoverHelp(std::function<void(const QString&)> show)
{
    if (m_hoverHelp == nullptr) {
        // Made once: later calls return the first help, and the show function they pass is
        // dropped.
        m_hoverHelp = new CHoverHelp(this, [this, show = std::move(show)](const QString& help) {
            // The pane is shared: another screen's lines are not this one's to replace.
            if (IsOnView() && show) show(help);
        });
    }
    return m_hoverHelp;
}

void CSetupSequence::ShowHelpPane(CGameScene* pMessageScene)
{
    // A delayed step of a screen already left arms nothing.
    if (!IsOnView() || pMessageScene == nullptr || pMessageScene->GetView() == nullptr) return;
    // The pane's scroll bar says that a help goes on below.
    pMessageScene->GetView()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Kept as a QPointer, so SetLeaving(false) restarts the help only on a pane that still exists.
    m_helpPane = pMessageScene;
    // If MakeHoverHelp has not run, the pane is remembered but nothing starts.
    if (m_hoverHelp != nullptr) m_hoverHelp->Start(pMessageScene);
}

void CSetupSequence::BorrowPane(CGameScene* pMessageScene)
{
    // Borrowing the same pane again does not cover it twice, so one Uncover is enough.
    if (pMessageScene == nullptr || pMessageScene == m_borrowedPane) return;
    MessagePane::Cover(pMessageScene);
    m_borrowedPane = pMessageScene;
}

namespace MessagePane {

namespace {

bool Has(const CGameScene* pScene, const char* signature)
{
    // Looks the normalized signature up in the scene's meta-object; a negative index means no such
    // method.
    return pScene != nullptr && pScene->metaObject()->indexOfMethod(signature) >= 0;
}

} // namespace

void Set(CGameScene* pScene, const QString& text)
{
    // Placeholders have no such slot; they keep their caption.
    if (!Has(pScene, "Set(QString)")) return;
    // A direct connection runs the slot at once, on this thread, before Set returns.
    QMetaObject::invokeMethod(pScene, "Set", Qt::DirectConnection, Q_ARG(QString, text));
}

void Show(CGameScene* pScene, const QString& text)
{
    // Clearing and adding are checked separately, so a scene with only one of the two slots still
    // gets that part.
    if (Has(pScene, "Clear()")) QMetaObject::invokeMethod(pScene, "Clear", Qt::DirectConnection);
    if (!Has(pScene, "Add(QString,bool)")) return;
    QMetaObject::invokeMethod(pScene, "Add", Qt::DirectConnection, Q_ARG(QString, text), Q_ARG(bool, false));
}

void HidePageControl(CGameScene* pScene)
{
    if (Has(pScene, "HidePageControl()"))
        QMetaObject::invokeMethod(pScene, "HidePageControl", Qt::DirectConnection);
}

bool HidesLines(const CGameScene* pScene)
{
    bool hides = false;
    // hides stays false when the scene has no such slot, so placeholders report nothing hidden.
    if (Has(pScene, "HidesLines()"))
        QMetaObject::invokeMethod(const_cast<CGameScene*>(pScene), "HidesLines", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, hides));
    return hides;
}

void Cover(CGameScene* pScene)
{
    if (Has(pScene, "Cover()")) QMetaObject::invokeMethod(pScene, "Cover", Qt::DirectConnection);
}

void Uncover(CGameScene* pScene)
{
    if (Has(pScene, "Uncover()")) QMetaObject::invokeMethod(pScene, "Uncover", Qt::DirectConnection);
}

void ShowOnCover(CGameScene* pScene, const QString& text)
{
    if (Has(pScene, "ShowOnCover(QString)"))
        QMetaObject::invokeMethod(pScene, "ShowOnCover", Qt::DirectConnection, Q_ARG(QString, text));
}

} // namespace MessagePane

namespace MapPane {

void ShowCaption(CGameScene* pScene, const QPixmap& picture)
{
    // The same guard as MessagePane's helper, written out because that one is local to its
    // namespace.
    if (pScene == nullptr || pScene->metaObject()->indexOfMethod("ShowCaption(QPixmap)") < 0) return;
    QMetaObject::invokeMethod(pScene, "ShowCaption", Qt::DirectConnection, Q_ARG(QPixmap, picture));
}

} // namespace MapPane

} // namespace Marevane

#include "moc_SetupSequence.cpp"
