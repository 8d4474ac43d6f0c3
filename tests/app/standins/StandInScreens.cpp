#include "tests/app/standins/StandInScreens.h"

#include "app/MessageView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Fonts.h"
#include "gui/Style.h"
#include "model/ScreenCodes.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QPainter>

#include <exception>
#include <utility>

namespace Marevane {

namespace {

// Main views are unframed. The other three kinds draw a frame of one pixel around their scene.
enum class ViewKind { Main, Message, Side, Help };

struct StandInSlot {
    const char* name;
    int width;
    int height;
    ViewKind view;
};

// Each screen's size and kind of view, by pool slot.
StandInSlot StandInOf(SceneSlot slot)
{
    // The switch has no default. The fallback after it, an empty name and zero size, is reached
    // only by a value outside the listed slots.
    switch (slot) {
    case SceneSlot::Title:
        return {"Title", 720, 600, ViewKind::Main};
    case SceneSlot::GameMap:
        return {"Battle Map", 416, 380, ViewKind::Main};
    case SceneSlot::BattleResult:
        return {"Battle Result", 720, 600, ViewKind::Message};
    case SceneSlot::StatusDetail:
        return {"Status Detail", 416, 600, ViewKind::Message};
    case SceneSlot::PlayerStatus:
        return {"Player Status", 304, 380, ViewKind::Side};
    case SceneSlot::ShipSelection:
        return {"Ship Selection", 304, 380, ViewKind::Side};
    case SceneSlot::Message:
        return {"Message", 416, 220, ViewKind::Message};
    case SceneSlot::Help:
        return {"Help", 304, 220, ViewKind::Help};
    case SceneSlot::RuleSettings:
        return {"Rule Settings", 304, 380, ViewKind::Side};
    case SceneSlot::PlayerSettings:
        return {"Player Settings", 416, 380, ViewKind::Main};
    case SceneSlot::NetworkConnection:
        return {"Network Connection", 720, 380, ViewKind::Message};
    case SceneSlot::TagTeamSelection:
        return {"Tag Team Selection", 720, 380, ViewKind::Message};
    case SceneSlot::ComputerLevel:
        return {"Computer Level", 720, 600, ViewKind::Message};
    case SceneSlot::ArcadeStage:
        return {"Arcade Stage", 720, 600, ViewKind::Message};
    case SceneSlot::GameOver:
        return {"Game Over", 720, 600, ViewKind::Main};
    case SceneSlot::Credits:
        return {"Credits", 720, 600, ViewKind::Main};
    case SceneSlot::SystemConfig:
        return {"System Configuration", 720, 380, ViewKind::Message};
    }
    return {"", 0, 0, ViewKind::Main};
}

QGraphicsSimpleTextItem* AddText(QGraphicsScene* scene, const QFont& font)
{
    auto* item = scene->addSimpleText(QString(), font);
    item->setBrush(TextColor);
    return item;
}

void CentreAt(QGraphicsSimpleTextItem* item, qreal centreX, qreal y)
{
    // The left edge is cut to a whole pixel. For a centre of 360 and a width of 101, 309.5 becomes
    // 309.
    item->setPos(static_cast<int>(centreX - item->boundingRect().width() / 2), y);
}

} // namespace

SceneMaker StandInSceneMaker(SceneSlot slot)
{
    const StandInSlot standIn = StandInOf(slot);
    SceneMaker maker;
    // The slot and its entry are captured by value, so the maker outlives this call.
    maker.createScene = [slot, standIn](const SceneInputs& inputs) -> CGameScene* {
        // The title takes its own scene at a fixed 720 by 600, whatever the inputs.
        if (slot == SceneSlot::Title) return new StandIn::CTitleScene;
        QSize size(standIn.width, standIn.height);
        // Only the message slot follows the rectangle it is given, and only when that rectangle is
        // valid.
        if (slot == SceneSlot::Message && inputs.rect.isValid()) size = inputs.rect.size();
        // A framed view shows its scene inside a frame of one pixel.
        if (standIn.view != ViewKind::Main) size -= QSize(2, 2);
        return new StandIn::CPlaceholderScene(QString::fromLatin1(standIn.name),
                                              QRectF(QPointF(0, 0), QSizeF(size.expandedTo(QSize(0, 0)))));
    };
    // A main view is returned as built. Every other kind grows its minimum size by the frame's two
    // pixels, and its base size follows.
    maker.createView = [standIn](CGameScene* scene) -> CGameView* {
        CGameView* view = nullptr;
        switch (standIn.view) {
        case ViewKind::Main:
            return new CMainView(scene);
        case ViewKind::Message:
            view = new CMessageView(scene);
            break;
        case ViewKind::Side:
            view = new StandIn::CPanelView(scene, PanelColor, QString());
            break;
        case ViewKind::Help:
            view =
                new StandIn::CPanelView(scene, DeepPanelColor, QStringLiteral(":/Resources/HelpLabel.png"));
            break;
        }
        view->setMinimumSize(view->minimumSize() + QSize(2, 2));
        view->setBaseSize(view->minimumSize());
        return view;
    };
    return maker;
}

SceneMakers WithStandIns(SceneMakers makers)
{
    // Every slot index is visited. Only slots whose maker has no scene lambda are replaced, so
    // makers given by the caller stay.
    for (int i = 0; i < SceneSlotCount; ++i) {
        const auto slot = static_cast<SceneSlot>(i);
        SceneMaker& maker = makers[slot];
        if (!maker.createScene) maker = StandInSceneMaker(slot);
    }
    return makers;
}

GameScreens WithStandIns(GameScreens screens)
{
    // The title and the system configuration are filled only when the caller gave none.
    if (!screens.createTitle) {
        screens.createTitle = [](CSoundControl* sound) { return new StandIn::CTitleSequence(sound); };
    }
    if (!screens.systemConfig) {
        screens.systemConfig = [] {
            return new StandIn::CStandInSequence(SequenceType::SystemConfig, ModuleFlag::SceneSetUp);
        };
    }
    screens.scenes = WithStandIns(std::move(screens.scenes));
    // These makers go into the sequence-maker table, not into the returned screens, so they stay
    // after the call. Types that already have a maker keep it.
    for (int type = SequenceType::Title; type <= SequenceType::SystemConfig; ++type) {
        if (HasSequenceMaker(type)) continue;
        SetSequenceMaker(type, [type](const SequenceArgs&) -> CGameSequence* {
            return new StandIn::CStandInSequence(type, ModuleFlag::SceneSetUp);
        });
    }
    return screens;
}

namespace StandIn {

CPlaceholderScene::CPlaceholderScene(const QString& name, const QRectF& rect, MessageCode escapeCode,
                                     QObject* parent)
    : CGameScene(rect, parent), m_name(name), m_escapeCode(escapeCode)
{
    setObjectName(name);
    m_caption = AddText(this, LargeTextFont());
    m_caption->setText(name);
    m_hint = AddText(this, TextFont());
    m_hint->setText(name.isEmpty() ? QStringLiteral("Esc: quit      Alt: the menus")
                                   : QStringLiteral("A stand-in screen. Esc: back"));
    // The texts are placed once at the scene's own size.
    AdjustViewPosition(rect.size().toSize());
}

void CPlaceholderScene::AdjustViewPosition(const QSize& size)
{
    // A size with no area leaves the texts where they are.
    if (size.width() <= 0 || size.height() <= 0) return;
    const qreal middle = size.height() / 2.0;
    // The caption ends 4 pixels above the middle, and the hint below starts 4 pixels under it.
    CentreAt(m_caption, size.width() / 2.0, middle - m_caption->boundingRect().height() - 4);
    // On a picture the hint keeps to the bottom edge.
    CentreAt(m_hint, size.width() / 2.0,
             m_caption->text().isEmpty() ? size.height() - m_hint->boundingRect().height() - 24 : middle + 4);
}

void CPlaceholderScene::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key keeps it from going further. Other keys go to the base scene.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace) {
        event->accept();
        emit Notified(m_escapeCode);
        return;
    }
    CGameScene::keyPressEvent(event);
}

CTitleScene::CTitleScene(QObject* parent)
    : CPlaceholderScene(QString(), QRectF(0, 0, 720, 600), ScreenCode::Exit, parent)
{
    // The name is set after the base constructor, which gave the empty name.
    setObjectName(QStringLiteral("Title"));
    // The background sits at depth -1, behind the texts.
    addPixmap(QPixmap(QStringLiteral(":/Resources/TitleBackground.png")))->setZValue(-1);
    auto* logo = addPixmap(QPixmap(QStringLiteral(":/Resources/TitleLogo.png")));
    // The logo is centred across the 720-wide scene, 120 pixels from the top.
    logo->setPos((720 - logo->pixmap().width()) / 2, 120);
}

CPanelView::CPanelView(QGraphicsScene* pScene, const QColor& colour, const QString& label) : CGameView(pScene)
{
    // The view is sized to the scene before its colour, frame and label are set.
    SizeToScene();
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(colour);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(FrameStyleSheet() + ScrollBarStyleSheet());
    if (!label.isEmpty()) SetBackground(label);
}

CStandInSequence::CStandInSequence(int type, unsigned flags) : CGameSequence(type)
{
    SetModuleFlags(flags);
}

void CStandInSequence::Init()
{
    if (SceneSet* scenes = GetSceneSet()) {
        for (CGameScene* scene : scenes->Scenes()) {
            // A unique connection keeps a repeated Init from connecting a scene twice. The cast
            // picks the MessageCode overload of Update, and being virtual it reaches any override.
            connect(scene, &CGameScene::Notified, this,
                    static_cast<void (CGameSequence::*)(MessageCode)>(&CGameSequence::Update),
                    Qt::UniqueConnection);
        }
    }
    SetInstalled();
}

void CStandInSequence::Start()
{
    Show();
}

void CStandInSequence::Update(MessageCode code)
{
    // Only Back is handled. A change already under way, or the first sequence, leaves Back
    // ignored.
    if (code != ScreenCode::Back) return;
    CSequenceManager* manager = CSequenceManager::GetInstance();
    if (manager->IsChanging() || manager->GetCurrentIndex() <= 0) return;
    try {
        // Named, as the real screens' are: over a screen that goes on,
        // only the overlay's own change runs at once.
        manager->ReturnTo(manager->GetCurrentIndex() - 1, this);
    } catch (const std::exception& error) {
        // A failed return is only logged, and the current screen stays.
        qWarning("%s", error.what());
    }
}

void CStandInSequence::Show()
{
    // The views in reading order, as the grid places them.
    std::vector<CGameView*> views;
    // Only views whose parent is this sequence are taken, in the order of the grid cells for its
    // type.
    if (HasModule(SceneSetModule)) {
        const SceneSet* scenes = GetSceneSet();
        for (const CScenePool::Cell& cell : CScenePool::GridOf(GetType())) {
            const CGameScene* scene = scenes->Get(cell.slot);
            CGameView* view = scene != nullptr ? scene->GetView() : nullptr;
            if (view != nullptr && view->parentWidget() == this) views.push_back(view);
        }
    }
    for (CGameView* view : views) view->Show();
    // With three views the tab chain runs from the first to the second, then the second to the
    // third.
    for (std::size_t i = 1; i < views.size(); ++i) setTabOrder(views[i - 1], views[i]);
    show();
    if (!views.empty()) views.front()->setFocus();
}

void CStandInSequence::Hide()
{
    if (HasModule(SceneSetModule)) {
        // Every scene's view is hidden, not only those Show picked, and then the sequence itself.
        for (CGameScene* scene : GetSceneSet()->Scenes()) {
            if (CGameView* view = scene->GetView()) view->Hide();
        }
    }
    hide();
}

CTitleSequence::CTitleSequence(CSoundControl* pSound)
    : CStandInSequence(0, ModuleFlag::GameEdit | ModuleFlag::SceneSetUp), m_sound(pSound)
{
    setObjectName(QStringLiteral("TitleSequence"));
}

void CTitleSequence::Start()
{
    CStandInSequence::Start();
    // A title built without sound control shows without music.
    if (m_sound != nullptr) m_sound->PlayBgm(Sound::BgmTheme);
}

void CTitleSequence::Update(MessageCode code)
{
    // The window asks before it closes.
    if (code == ScreenCode::Exit && window() != nullptr && window() != this) window()->close();
}

} // namespace StandIn
} // namespace Marevane
