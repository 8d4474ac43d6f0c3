// What the set-up and closing sequences share: leaving a screen once per
// visit (a second "Next" or "Back" before the screen has changed does
// nothing), screen changes that report a failure instead of throwing out of
// a slot, and the message pane's lines.
#pragma once

#include "app/GameSequence.h"
#include "app/SequenceMakers.h"

#include <QPixmap>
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

  public slots:
    void Hide() override;

  protected:
    // True the first time in a visit; Start() of every sequence calls ResetLeaving().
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
    // one into the message pane. Made once; nothing waits once the screen hides.
    CHoverHelp* MakeHoverHelp(std::function<void(const QString&)> show);
    CHoverHelp* GetHoverHelp() const { return m_hoverHelp; }
    // The message pane as the rows' helps need it: scrollable where a help
    // is longer than it, its view watched for the pointer.
    void ShowHelpPane(CGameScene* pMessageScene);

  private:
    bool m_isLeaving = false;
    CHoverHelp* m_hoverHelp = nullptr;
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
} // namespace MessagePane

namespace MapPane {
// A caption picture in the battle map's turn information bar.
void ShowCaption(CGameScene* pScene, const QPixmap& picture);
} // namespace MapPane

} // namespace Marevane
