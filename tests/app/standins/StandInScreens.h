// Stand-in screens for tests that run the shell without the real screens:
// a scene per pool slot that names the screen of that slot, at the screen's
// size and in the kind of view it has; a title screen that shows the title
// picture, plays the theme and lets the user quit; and a sequence that shows
// its scenes and leaves on Escape, for any type.
#pragma once

#include "app/GameControl.h"
#include "app/GameSequence.h"
#include "app/GameView.h"
#include "app/ScenePool.h"
#include "model/ScreenCodes.h"

#include <QColor>

class QGraphicsSimpleTextItem;

namespace Marevane {

class CSoundControl;

// The maker of the stand-in scene and view of a slot.
SceneMaker StandInSceneMaker(SceneSlot slot);
// The makers given, with a stand-in for every slot that has none.
SceneMakers WithStandIns(SceneMakers makers);
// The screens given, with a stand-in for each that is missing: the title,
// the system configuration (a plain stand-in sequence) and the scenes; and a
// plain stand-in sequence in the table for every type without a maker.
GameScreens WithStandIns(GameScreens screens = GameScreens());

namespace StandIn {

// A scene that names the screen of its slot. Escape or Backspace
// reports the code given (back, or quit on the title).
class CPlaceholderScene : public CGameScene {
    Q_OBJECT
  public:
    CPlaceholderScene(const QString& name, const QRectF& rect, MessageCode escapeCode = ScreenCode::Back,
                      QObject* parent = nullptr);

    QString GetName() const { return m_name; }

  public slots:
    void AdjustViewPosition(const QSize& size) override;

  public:
    using CGameScene::AdjustViewPosition;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_name;
    MessageCode m_escapeCode;
    QGraphicsSimpleTextItem* m_caption;
    QGraphicsSimpleTextItem* m_hint;
};

// The title picture with the logo.
class CTitleScene : public CPlaceholderScene {
    Q_OBJECT
  public:
    explicit CTitleScene(QObject* parent = nullptr);
};

// The view of a side or help pane: its colour, frame and label.
class CPanelView : public CGameView {
    Q_OBJECT
  public:
    CPanelView(QGraphicsScene* pScene, const QColor& colour, const QString& label);
};

// What the stand-in sequences share: showing their scenes' views with the
// focus on the first, and leaving on Escape.
class CStandInSequence : public CGameSequence {
    Q_OBJECT
  public:
    CStandInSequence(int type, unsigned flags);

  public slots:
    void Init() override;
    void Start() override;
    void Update(Marevane::MessageCode code) override;
    void Show() override;
    void Hide() override;

  public:
    using CGameSequence::Update;
};

// The first screen: the title picture and theme; Escape asks to quit.
class CTitleSequence : public CStandInSequence {
    Q_OBJECT
  public:
    explicit CTitleSequence(CSoundControl* pSound = nullptr);

  public slots:
    void Start() override;
    void Update(Marevane::MessageCode code) override;

  public:
    using CGameSequence::Update;

  private:
    CSoundControl* m_sound;
};

} // namespace StandIn
} // namespace Marevane
