/*
 * Builds the computer-level screen and the sequence that drives it. The scene lists the AI modes,
 * in key order, in a combo box. On Start it writes the chosen level into the game rules and has
 * the unit factory create the default units, emitting StartButtonPushed only when that succeeds. A
 * failure enables Start again and shows the reason in a notification bar. In Init the sequence
 * gives the scene its rules and factory before SetUp, and turns the scene's Prev and Start signals
 * into Back and Next codes for Update.
 */
#include "screens/setup/PlayerCreationScreen.h"

#include "ai/ModeTables.h"
#include "app/GameView.h"
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/GameEdit.h"
#include "model/ScreenCodes.h"
#include "model/UnitFactory.h"
#include "screens/setup/ArcadeStageScreen.h"

#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>

#include <algorithm>

namespace Marevane {

CComputerLevelScene::CComputerLevelScene(QObject* parent)
    : CGameScene(QRectF(0, 0, 716, 600), parent), m_levelBox(new QComboBox),
      m_prevButton(new CPushButton(tr("Prev"), Sound::SeDefaultCanceled)),
      m_startButton(new CPushButton(tr("Start"), Sound::SeNextStep))
{
    setObjectName(QStringLiteral("ComputerLevel"));
    m_levelBox->setStyleSheet(SpinBoxStyleSheet());
    const auto& modes = ComputerAI::CModeMap::GetInstance();
    for (unsigned level : modes.GetKeysInOrder()) {
        const ComputerAI::Mode mode = modes.Get(level);
        m_levelBox->addItem(QString::fromStdWString(ComputerAI::CModeNames::GetInstance().Get(mode)),
                            static_cast<int>(mode));
    }
    // findData gives -1 when ModeNormal is not listed, and the max turns that into the first
    // entry.
    m_levelBox->setCurrentIndex(std::max(0, m_levelBox->findData(static_cast<int>(ComputerAI::ModeNormal))));
    for (CPushButton* button : {m_prevButton, m_startButton}) button->SetUp();
    connect(m_prevButton, &QPushButton::clicked, this, &CComputerLevelScene::PrevButtonPushed);
    // Start is disabled while UpdateSettings runs, and this check keeps a click in that time from
    // running it again.
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (m_startButton->isEnabled()) UpdateSettings();
    });
}

void CComputerLevelScene::SetUp()
{
    // SetUp builds the layout once; later calls return here because the label already exists.
    if (m_label != nullptr) return;
    m_label = addPixmap(QPixmap(QStringLiteral(":/Resources/SelectLevelLabel.png")));
    const int labelHeight = m_label->pixmap().height();
    // The box and buttons are children of the label, so moving the label in Place moves the whole
    // group.
    auto* box = new QGraphicsProxyWidget(m_label);
    box->setWidget(m_levelBox);
    box->setPos(0, labelHeight + 8);
    // Both buttons get twice the wider of their size hints, so they are equal in width.
    const int width = std::max(m_prevButton->sizeHint().width(), m_startButton->sizeHint().width()) * 2;
    // The buttons sit below the box by one label height plus 16: with a label 40 tall, the box is
    // at 48 and the buttons are at 104.
    const qreal buttonY = box->y() + labelHeight + 16;
    qreal x = 0;
    for (CPushButton* button : {m_prevButton, m_startButton}) {
        button->setMinimumWidth(width);
        auto* proxy = new QGraphicsProxyWidget(m_label);
        proxy->setWidget(button);
        proxy->setPos(x, buttonY);
        // The first button goes at x 0 and the second at width + 12.
        x += 12 + width;
    }
    QGraphicsWidget::setTabOrder(box, m_prevButton->graphicsProxyWidget());
    QGraphicsWidget::setTabOrder(m_prevButton->graphicsProxyWidget(), m_startButton->graphicsProxyWidget());
    m_bar = new CNotificationBar;
    m_bar->SetFixedWidth();
    addItem(m_bar);
    m_bar->hide();
    // Before a view exists, the layout is placed for 720 by 600.
    Place(GetView() != nullptr ? GetView()->size() : QSize(720, 600));
}

void CComputerLevelScene::Place(const QSize& size)
{
    // Before SetUp or for an empty size, nothing is placed.
    if (m_label == nullptr || size.width() <= 0) return;
    // Sizes below 720 by 600 are raised to that minimum. In a 1000 by 700 view, a group 400 by 200
    // goes to (300, 250).
    const int width = std::max(size.width(), 720);
    const int height = std::max(size.height(), 600);
    const QRectF bounds = m_label->mapRectToScene(m_label->childrenBoundingRect() | m_label->boundingRect());
    m_label->setPos((width - static_cast<int>(bounds.width())) / 2,
                    (height - static_cast<int>(bounds.height())) / 2);
    // The bar takes two thirds of the width: 1000 gives 2 × 333 = 666.
    m_bar->SetWidth(2 * (width / 3));
    m_bar->setZValue(10);
    // Short of the view's height by its top frame line, so nothing scrolls.
    setSceneRect(0, 0, width - 4, height - 2);
}

void CComputerLevelScene::AdjustViewPosition(const QSize& size)
{
    Place(size);
}

void CComputerLevelScene::Reset()
{
    m_startButton->setEnabled(true);
    m_prevButton->setEnabled(true);
    m_levelBox->setFocus(Qt::OtherFocusReason);
}

void CComputerLevelScene::ShowMessage(QString text)
{
    // The bar is shown first so that its size is known, and is then centred on the scene.
    m_bar->Show(QPoint(0, 0), text, ScreenTiming::Notice);
    m_bar->setPos(static_cast<int>(sceneRect().width() - m_bar->rect().width()) / 2,
                  static_cast<int>(sceneRect().height() - m_bar->rect().height()) / 2);
}

bool CComputerLevelScene::UpdateSettings()
{
    // Without rules or a factory it fails at once and leaves Start enabled.
    if (m_gameEdit == nullptr || m_unitFactory == nullptr) return false;
    m_startButton->setEnabled(false);
    try {
        const auto level = static_cast<unsigned>(std::max(0, m_levelBox->currentIndex()));
        m_gameEdit->GetInfo().ComputerLevel = ComputerAI::CModeMap::GetInstance().Get(level);
        // Any std::exception thrown here is caught below and shown, never passed on.
        m_unitFactory->CreateDefaultUnits(m_gameEdit->GetInfo().PlayerTypes);
    } catch (const std::exception& error) {
        m_startButton->setEnabled(true);
        ShowMessage(tr("The players could not be created: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    emit StartButtonPushed();
    return true;
}

CPlayerCreationSequence::CPlayerCreationSequence() : CSetupSequence(SequenceType::PlayerCreation, 0x4D)
{
    setObjectName(QStringLiteral("PlayerCreationSequence"));
}

void CPlayerCreationSequence::Init()
{
    CUnitFactory* factory = GetUnitFactory();
    // The sequence cannot run without a factory, so Init throws.
    if (factory == nullptr) throw std::out_of_range("invalid unordered_map<K, T> key");
    m_scene = GetSceneSet()->Get<CComputerLevelScene>(SceneSlot::ComputerLevel);
    // Without a scene no signals are connected, and Start stops right after ResetLeaving.
    if (m_scene != nullptr) {
        m_scene->SetGameEdit(GetGameEdit());
        m_scene->SetUnitFactory(factory);
        m_scene->SetUp();
        connect(m_scene, &CComputerLevelScene::PrevButtonPushed, this, [this] { Update(ScreenCode::Back); });
        connect(m_scene, &CComputerLevelScene::StartButtonPushed, this, [this] { Update(ScreenCode::Next); });
    }
    SetInstalled();
}

void CPlayerCreationSequence::Start()
{
    // Back from System Config the level chosen and the keys stay, and the
    // sides of a versus match that could not be made are not made again.
    if (IsBackFromConfig()) {
        ShowView();
        return;
    }
    ResetLeaving();
    if (m_scene == nullptr) return;
    m_scene->Reset();
    // A versus match skips the level screen unless creating its units fails.
    if (GetGameEdit()->HasRule(GameModeVersus)) {
        // Made at once; a failure shows the level screen with the reason.
        if (!m_scene->UpdateSettings()) Show();
        return;
    }
    Show();
}

void CPlayerCreationSequence::ShowView()
{
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->Show();
        // The position is adjusted after Show, so it uses the view's current size.
        m_scene->AdjustViewPosition(m_scene->GetView()->size());
    }
    show();
}

void CPlayerCreationSequence::Show()
{
    ShowView();
    if (m_scene != nullptr) m_scene->Reset();
}

void CPlayerCreationSequence::Update(MessageCode code)
{
    CGameEdit* rules = GetGameEdit();
    if (code == ScreenCode::Next) {
        if (rules->GetInfo().Rule == GameModeArcade) {
            // BeginLeaving returning false means a leave is already under way, so no second
            // sequence is pushed.
            if (BeginLeaving()) PushSequence(new CArcadeStageSequence);
        } else if (rules->HasRule(GameModeVersus)) {
            if (BeginLeaving()) ReplaceWithSequence(CreateSequence(SequenceType::RuleSettings));
        }
    } else if (code == ScreenCode::Back) {
        if (!BeginLeaving()) return;
        const std::uint32_t mode = rules->GetInfo().Rule;
        // Going back drops the created units and resets the rules to the same mode with MapPos(5,
        // 5).
        if (CUnitFactory* factory = GetUnitFactory()) factory->Clear();
        rules->SetRule(mode, MapPos(5, 5));
        ReturnToPrevious();
    }
}

} // namespace Marevane

#include "moc_PlayerCreationScreen.cpp"
