/*
 * Shows a stage's number and map size before the stage and then moves the arcade run on. The scene
 * centres a title with its caption as a child and runs a single-shot timer; its end, or Enter,
 * Return or a left or right click while it runs, emits Finished. The sequence turns Finished into
 * Next, which pushes fleet formation once. Start picks the stage: the next one after Forward or on
 * first entry, the same one otherwise; when the map list says the run is over, BattleEnds pushes
 * the credits instead.
 */
#include "screens/setup/ArcadeStageScreen.h"

#include "app/GameView.h"
#include "app/SoundControl.h"
#include "gui/ScreenTiming.h"
#include "gui/TextItems.h"
#include "model/ArcadeMapList.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/ScreenCodes.h"
#include "screens/setup/GameOverScreen.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace Marevane {

// The scene is two pixels smaller than the 720×600 minimum view, as AdjustViewPosition also makes
// it.
CArcadeStageScene::CArcadeStageScene(QObject* parent) : CGameScene(QRectF(0, 0, 718, 598), parent)
{
    setObjectName(QStringLiteral("ArcadeStage"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CArcadeStageScene::Finished);
}

void CArcadeStageScene::ShowStage(int stage, const MapPos& size)
{
    // Clearing deletes the previous title and caption, so both pointers are set anew here.
    clear();
    m_title = new CSimpleTextItem(tr("Stage ") + QString::number(stage));
    // The caption is a child of the title, so it moves with it.
    m_caption = new CSimpleTextItem(
        tr("Map  ") + QString::number(size.x) + QStringLiteral("x") + QString::number(size.y), m_title);
    m_caption->setPos(0, WholePixelSize(m_title).height() + 20);
    addItem(m_title);
    // Centres the caption under the title, 20 pixels below it.
    m_caption->setX(WholePixelSize(m_title).width() / 2 - WholePixelSize(m_caption).width() / 2);
    QSize view(720, 600);
    // Without a view the centring uses the 720×600 minimum.
    if (GetView() != nullptr) {
        GetView()->setMinimumSize(720, 600);
        view = GetView()->size();
    }
    AdjustViewPosition(view);
}

void CArcadeStageScene::AdjustViewPosition(const QSize& size)
{
    if (m_title == nullptr) return;
    // For example, a 1024×768 view puts the pair's centre at (512, 384); smaller views count as
    // 720×600.
    const QSize view = size.expandedTo(QSize(720, 600));
    // The union takes in the caption, so title and caption are centred as one block.
    const QRectF bounds = m_title->boundingRect() | m_title->childrenBoundingRect();
    m_title->setPos(view.width() / 2 - static_cast<int>(bounds.center().x()),
                    view.height() / 2 - static_cast<int>(bounds.center().y()));
    setSceneRect(0, 0, view.width() - 2, view.height() - 2);
}

QString CArcadeStageScene::GetTitleText() const
{
    return m_title != nullptr ? m_title->text() : QString();
}

QString CArcadeStageScene::GetCaptionText() const
{
    return m_caption != nullptr ? m_caption->text() : QString();
}

void CArcadeStageScene::StartShowing()
{
    m_timer.start(ScreenTiming::Scaled(ScreenTiming::StageCaption));
    setFocus(Qt::OtherFocusReason);
    if (GetView() != nullptr) {
        GetView()->Show();
        GetView()->setFocus(Qt::OtherFocusReason);
    }
}

void CArcadeStageScene::StopShowing()
{
    m_timer.stop();
}

bool CArcadeStageScene::Skip()
{
    // Only a running caption can be skipped, so Finished is emitted once per showing, whether by
    // the timer or by a skip.
    if (!m_timer.isActive()) return false;
    m_timer.stop();
    emit Finished();
    return true;
}

void CArcadeStageScene::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Skip()) {
        event->accept();
        return;
    }
    // Keys that do not skip go on to the base scene.
    CGameScene::keyPressEvent(event);
}

void CArcadeStageScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && Skip()) {
        event->accept();
        return;
    }
    CGameScene::mousePressEvent(event);
}

CArcadeStageSequence::CArcadeStageSequence() : CSetupSequence(SequenceType::ArcadeStage, 0x0F)
{
    setObjectName(QStringLiteral("ArcadeStageSequence"));
}

void CArcadeStageSequence::Init()
{
    m_scene = GetSceneSet()->Get<CArcadeStageScene>(SceneSlot::ArcadeStage);
    if (m_scene != nullptr)
        connect(m_scene, &CArcadeStageScene::Finished, this, [this] { Update(ScreenCode::Next); });
    SetInstalled();
}

void CArcadeStageSequence::Start()
{
    // Back from System Config the caption goes on to its end, its time
    // never stopped; only Config's music gives way to the stage's silence.
    if (IsBackFromConfig()) {
        if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
        show();
        GetScreenSound()->StopBgm();
        return;
    }
    ResetLeaving();
    CGameEdit* rules = GetGameEdit();
    CBoard* board = GetGameMap();
    // A return that was not a won stage (a screen left with Back) shows the same stage again.
    const unsigned stage = m_isAdvancing || m_stage == 0 ? m_stage + 1 : m_stage;
    m_isAdvancing = false;
    const MapData& map = CArcadeMapList::GetInstance().Get(stage);
    if (CArcadeMapList::IsRunOver(map)) {
        // The stage is recorded even when the run is over, before the credits are pushed.
        m_stage = stage;
        Update(BattleCode::BattleEnds);
        return;
    }
    m_stage = stage;
    board->Build(map);
    // The rule is kept and only the map size changes.
    rules->SetRule(rules->GetInfo().Rule, map.Size);
    if (m_scene != nullptr) m_scene->ShowStage(static_cast<int>(stage), map.Size);
    GetScreenSound()->StopBgm();
    Show();
}

void CArcadeStageSequence::Show()
{
    if (m_scene != nullptr) m_scene->StartShowing();
    show();
}

void CArcadeStageSequence::Update(MessageCode code)
{
    switch (code) {
    case ScreenCode::Next:
        if (m_scene != nullptr) m_scene->StopShowing();
        // BeginLeaving lets only the first Next push fleet formation.
        if (BeginLeaving()) PushSequence(SequenceType::FleetFormation);
        break;
    case ScreenCode::Forward:
        // Only marks the stage as won; the next Start moves on.
        m_isAdvancing = true;
        break;
    case BattleCode::BattleEnds:
        if (BeginLeaving()) PushSequence(new CGameOverSequence(SequenceType::Credits));
        break;
    default:
        break;
    }
}

} // namespace Marevane

#include "moc_ArcadeStageScreen.cpp"
