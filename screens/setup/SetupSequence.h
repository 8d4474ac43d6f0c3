// What the set-up and closing sequences share: leaving a screen once per
// visit (a second "Next" or "Back" before the screen has changed does
// nothing), screen changes that report a failure instead of throwing out of
// a slot, and the message pane's lines.
#pragma once

#include "app/GameSequence.h"
#include "app/SequenceMakers.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

namespace Marevane {

class CGameScene;
class CHoverHelp;

class CSetupSequence : public CGameSequence {
    Q_OBJECT
  public:
    CSetupSequence(int type, unsigned flags);

    bool IsLeaving() const { return m_isLeaving; }
    // Shown and not on its way out: what it does may reach the shared panes.
    bool IsOnView() const { return !m_isLeaving && !isHidden(); }
    // Started again as System Config, opened over it from the menu, goes
    // with nothing waiting: the visit goes on, so nothing that begins one
    // (a reset, the pane's text, the focus on the first row) runs again.
    bool IsBackFromConfig() const;

    // Hidden, the screen is left or covered: its helps stop and a pane it
    // borrowed goes back.
    void setVisible(bool visible) override;

  public slots:
    void Hide() override;

  protected:
    // True the first time in a visit, and the screen's helps stop;
    // Start() of every sequence calls ResetLeaving().
    bool BeginLeaving();
    void ResetLeaving() { m_isLeaving = false; }

    // The screen changes; each hands the sequence to the manager or drops it.
    void PushSequence(CGameSequence* pSequence);
    void PushSequence(int type, const SequenceArgs& args = SequenceArgs());
    void ReplaceWithSequence(CGameSequence* pSequence);
    void ReturnToIndex(int index);
    void ReturnToPrevious();

    // Closes every connection of the TCP server and the client, when installed.
    void ResetNetwork();

    // The unit factory, when installed.
    class CUnitFactory* GetUnitFactory() const;

    // The screen's rows send their helps through it (Offer); `show` puts
    // one into the message pane, only while the screen is on view. Made once.
    CHoverHelp* MakeHoverHelp(std::function<void(const QString&)> show);
    CHoverHelp* GetHoverHelp() const { return m_hoverHelp; }
    // The message pane as the rows' helps need it: scrollable where a help
    // is longer than it, its view watched for the pointer until the screen
    // is left. Nothing happens once the screen is on its way out.
    void ShowHelpPane(CGameScene* pMessageScene);
    // A screen shown over another borrows its pane: the lines there, and
    // those the screen below adds meanwhile, come back when this one hides.
    void BorrowPane(CGameScene* pMessageScene);

  private:
    void SetLeaving(bool isLeaving);

    bool m_isLeaving = false;
    CHoverHelp* m_hoverHelp = nullptr;
    QPointer<CGameScene> m_helpPane;
    QPointer<CGameScene> m_borrowedPane;
};

// The message pane of a screen, when the scene there is the message scene.
namespace MessagePane {
// Replaces its lines by the text.
void Set(CGameScene* pScene, const QString& text);
// Empties it, then adds one line without scrolling.
void Show(CGameScene* pScene, const QString& text);
// The battle log's page control has no place on the set-up screens.
void HidePageControl(CGameScene* pScene);
// Whether a line of it, or a part of one, is out of sight.
bool HidesLines(const CGameScene* pScene);
// Keeps its lines aside, and those added from now on, until Uncover shows
// them all again; meanwhile ShowOnCover writes what it shows.
void Cover(CGameScene* pScene);
void Uncover(CGameScene* pScene);
// Replaces what a covered pane shows by the text, read from its first line.
void ShowOnCover(CGameScene* pScene, const QString& text);
} // namespace MessagePane

namespace MapPane {
// A caption picture in the battle map's turn information bar.
void ShowCaption(CGameScene* pScene, const QPixmap& picture);
} // namespace MapPane

} // namespace Marevane
