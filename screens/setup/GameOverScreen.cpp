/*
 * Shows the closing screens: the game over scene fades in one logo and, after a scaled wait or a
 * skip, emits Finished once, while the credits scene reuses that logo and timer to fade eight
 * pages in and out in turn, then the end picture with an optional extra line. A sequence picks one
 * scene by its type, lays it out in Init through SetUp, starts it in Start or Show, and on
 * Finished handles an Exit update. That update stops the timer, resets the rules, the board and
 * the factories, and returns to index 0. SetUp must run before StartShowing, because it clears the
 * finished flag and any earlier fade's link to Finish.
 */
#include "screens/setup/GameOverScreen.h"

#include "app/GameView.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/FadingAnimation.h"
#include "gui/ScreenTiming.h"
#include "gui/Widgets.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/ScreenCodes.h"
#include "model/ShipFactory.h"
#include "model/UnitFactory.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace Marevane {

namespace {

// How long the game over screen waits, counted from the start of its logo fade, before it
// finishes.
constexpr int GameOverWait = 11000;
// How long a credits page stays fully shown before it fades out.
constexpr int PageWait = 5100;
// How long the end picture stays; it is added to that picture's fade duration.
constexpr int EndWait = 10000;
// Passed to CenterIn for every credits page, while the logos are centred without it.
const QPoint PageOffset(0, 20);

} // namespace

CGameOverScene::CGameOverScene(QObject* parent) : CGameScene(QRectF(0, 0, 716, 600), parent)
{
    setObjectName(QStringLiteral("GameOver"));
    // Single shot, so each wait ends once; the credits restart it for every page.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CGameOverScene::OnTimeout);
}

QSize CGameOverScene::ViewSize() const
{
    // With no view, the minimum size stands in; with a view, the view is also given its minimum
    // width as a side effect.
    if (GetView() == nullptr) return QSize(720, 600);
    GetView()->setMinimumWidth(720);
    return GetView()->size().expandedTo(QSize(720, 600));
}

void CGameOverScene::SetUp()
{
    m_timer.stop();
    // Set again on every SetUp, because the credits scene changes the interval during a roll.
    m_timer.setInterval(ScreenTiming::Scaled(GameOverWait));
    ResetFinished();
    const QSize size = ViewSize();
    // The logo is made only once; later SetUps lay out the same item again.
    if (m_logo == nullptr) {
        m_logo = new CLogoItem(QStringLiteral(":/Resources/GameOverLogo.png"));
        addItem(m_logo);
    }
    if (GetView() != nullptr)
        GetView()->setMinimumHeight(std::max(600, static_cast<int>(itemsBoundingRect().height())));
    // The height covers every item and is at least 600; the width is 4 less than the view's.
    setSceneRect(0, 0, size.width() - 4, std::max(600, static_cast<int>(itemsBoundingRect().height())));
    m_logo->CenterIn(size);
    // It stays hidden until its fade-in, and full opacity is restored in case an earlier fade left
    // it lower.
    m_logo->hide();
    m_logo->setOpacity(1.0);
}

void CGameOverScene::AdjustViewPosition(const QSize& size)
{
    // A zero-width size is ignored, and so is a call made before SetUp has created the logo.
    if (size.width() < 1 || m_logo == nullptr) return;
    m_logo->CenterIn(size);
}

CFadingAnimation* CGameOverScene::Fade(CLogoItem* item, bool isFadeIn)
{
    auto* fade = new CFadingAnimation(item, this);
    fade->SetFadeIn(isFadeIn);
    return fade;
}

CFadingAnimation* CGameOverScene::FadeInLogo()
{
    // Kept in a QPointer, so FinishOnceShown sees null once the fade has been deleted.
    m_logoFade = Fade(m_logo, true);
    return m_logoFade;
}

void CGameOverScene::ShowNext()
{
    FadeInLogo()->StartOnce();
}

void CGameOverScene::StartShowing()
{
    // The timer starts before the fade, so the wait counts from the fade's start.
    m_timer.start();
    ShowNext();
    ShowView();
}

void CGameOverScene::ShowView()
{
    AdjustViewPosition(ViewSize());
    if (GetView() != nullptr) {
        GetView()->Show();
        GetView()->setFocus(Qt::OtherFocusReason);
    }
}

void CGameOverScene::OnTimeout()
{
    FinishOnceShown();
}

void CGameOverScene::Finish()
{
    // A timeout and a skip both reach this point; the flag lets Finished go out only once per
    // showing.
    if (m_isFinished) return;
    m_isFinished = true;
    m_timer.stop();
    emit Finished();
}

void CGameOverScene::FinishOnceShown()
{
    // The wait runs from the fade's start: a machine that stalled past it
    // before the fade took a step would end the screen with its logo unseen.
    if (m_logoFade != nullptr && m_logoFade->IsRunning()) {
        // UniqueConnection keeps a second call made during the same fade from adding a second
        // Finish.
        connect(m_logoFade, &QAbstractAnimation::finished, this, &CGameOverScene::Finish,
                Qt::UniqueConnection);
        return;
    }
    Finish();
}

void CGameOverScene::ResetFinished()
{
    m_isFinished = false;
    // Without this, a fade from the earlier showing could still call Finish and end the new
    // showing.
    if (m_logoFade != nullptr) disconnect(m_logoFade, nullptr, this, nullptr);
    m_logoFade = nullptr;
}

bool CGameOverScene::Skip()
{
    // A skip works only while the timer runs: in the credits it is stopped during page fades, so a
    // key or click then goes to the base scene.
    if (!m_timer.isActive()) return false;
    m_timer.stop();
    Finish();
    return true;
}

void CGameOverScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && Skip()) {
        event->accept();
        return;
    }
    CGameScene::keyPressEvent(event);
}

void CGameOverScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && Skip()) {
        event->accept();
        return;
    }
    CGameScene::mousePressEvent(event);
}

CCreditsScene::CCreditsScene(QObject* parent) : CGameOverScene(parent)
{
    setObjectName(QStringLiteral("Credits"));
}

void CCreditsScene::SetUp()
{
    // Replaces the base SetUp entirely, starting the roll on the page wait.
    GetTimer()->stop();
    GetTimer()->setInterval(ScreenTiming::Scaled(PageWait));
    ResetFinished();
    const QSize size = ViewSize();
    if (GetLogo() == nullptr) {
        SetLogo(new CLogoItem(QStringLiteral(":/Resources/TheEndLogo.png")));
        addItem(GetLogo());
        // Each page is a list of items that fade together; here every page holds one item.
        static const char* const pages[] = {"01-DirectorCreditsLogo.png", "02-ComposerCreditsLogo.png",
                                            "03-GraphicsCreditsLogo.png", "04-UICreditsLogo.png",
                                            "05-BattleCreditsLogo.png",   "06-ProgrammerCreditsLogo.png",
                                            "07-TesterCreditsLogo.png",   "08-LeadDebuggerCreditsLogo.png"};
        for (const char* page : pages) {
            auto* item = new CLogoItem(QStringLiteral(":/Resources/") + QLatin1String(page));
            addItem(item);
            m_pages.append({item});
        }
    }
    // Every roll starts at its first page.
    if (m_secret != nullptr) {
        delete m_secret;
        m_secret = nullptr;
    }
    m_currentPage = 0;
    m_isPageShown = false;
    m_isAtEnd = false;
    // The height comes from the view here, not from the items' bounding rect as in the base scene.
    setSceneRect(0, 0, size.width() - 4, std::max(600, size.height()));
    GetLogo()->CenterIn(size);
    GetLogo()->hide();
    GetLogo()->setOpacity(1.0);
    for (const auto& page : m_pages) {
        for (CLogoItem* item : page) {
            item->CenterIn(size, PageOffset);
            item->hide();
            item->setOpacity(1.0);
        }
    }
}

void CCreditsScene::AdjustViewPosition(const QSize& size)
{
    CGameOverScene::AdjustViewPosition(size);
    if (size.width() < 1) return;
    for (const auto& page : m_pages) {
        for (CLogoItem* item : page) item->CenterIn(size, PageOffset);
    }
}

void CCreditsScene::OnTimeout()
{
    // Once the end picture is up, the timeout only finishes, waiting for the picture's fade-in if
    // it is still running.
    if (m_isAtEnd) {
        FinishOnceShown();
        return;
    }
    ShowNext();
}

void CCreditsScene::ShowNext()
{
    if (m_isAtEnd) return;
    // A shown page fades out, and the fade of its last item calls ShowNext again, which fades in
    // the next page: a timeout on page 0 sets the page to 1, and its fade-out then brings page 1
    // in.
    if (m_isPageShown) {
        const QList<CLogoItem*>& page = m_pages.at(static_cast<int>(m_currentPage));
        ++m_currentPage;
        m_isPageShown = false;
        for (int i = 0; i < page.size(); ++i) {
            CFadingAnimation* fade = Fade(page.at(i), false);
            if (i == page.size() - 1)
                connect(fade, &QAbstractAnimation::finished, this, &CCreditsScene::ShowNext);
            fade->StartOnce();
        }
        return;
    }
    // With eight pages, the fade-out of page 7 leaves the index at 8, so control falls through to
    // the end picture.
    if (m_currentPage < static_cast<unsigned>(m_pages.size())) {
        const QList<CLogoItem*>& page = m_pages.at(static_cast<int>(m_currentPage));
        m_isPageShown = true;
        for (int i = 0; i < page.size(); ++i) {
            CFadingAnimation* fade = Fade(page.at(i), true);
            if (i == page.size() - 1) {
                // The wait starts once the page is fully shown.
                GetTimer()->stop();
                GetTimer()->setInterval(ScreenTiming::Scaled(PageWait));
                connect(fade, &QAbstractAnimation::finished, GetTimer(), qOverload<>(&QTimer::start));
            }
            fade->StartOnce();
        }
        return;
    }
    // The end picture, then Finished once.
    m_isAtEnd = true;
    CFadingAnimation* fade = FadeInLogo();
    if (m_isSecretMessageShown) {
        m_secret = new CLogoItem(QStringLiteral(":/Resources/EndingSecretMessageLogo.png"));
        addItem(m_secret);
        const QSize size = ViewSize();
        // The line is centred across the view, with its bottom an eighth of the view height above
        // the view's bottom; for a 720 by 600 view and a 400 by 50 pixmap, it goes to (160, 475).
        m_secret->setPos((size.width() - m_secret->pixmap().width()) / 2,
                         size.height() - size.height() / 8 - m_secret->pixmap().height());
        m_secret->hide();
        Fade(m_secret, true)->StartOnce();
    }
    GetTimer()->stop();
    // The timer starts together with the fade, so the picture stays EndWait after the fade's full
    // length.
    GetTimer()->setInterval(ScreenTiming::Scaled(fade->GetFadeDuration() + EndWait));
    fade->StartOnce();
    GetTimer()->start();
}

CGameOverSequence::CGameOverSequence(int type) : CSetupSequence(type, 0xFB)
{
    // Any type other than GameOver takes the credits name.
    setObjectName(type == SequenceType::GameOver ? QStringLiteral("GameOverSequence")
                                                 : QStringLiteral("CreditsSequence"));
}

void CGameOverSequence::Init()
{
    // With no unit factory, Init throws before any scene is set up; Update clears that factory
    // later.
    if (GetUnitFactory() == nullptr) throw std::out_of_range("invalid unordered_map<K, T> key");
    const SceneSet* scenes = GetSceneSet();
    if (GetType() == SequenceType::GameOver) {
        m_scene = scenes->Get<CGameOverScene>(SceneSlot::GameOver);
    } else if (auto* credits = scenes->Get<CCreditsScene>(SceneSlot::Credits)) {
        // The secret line is shown only when the computer level is at least ModeExtreme.
        credits->SetSecretMessageShown(GetGameEdit()->GetInfo().ComputerLevel >= ComputerAI::ModeExtreme);
        m_scene = credits;
    }
    if (m_scene != nullptr) {
        m_scene->SetUp();
        // Finished becomes an Exit update, which tears the game down.
        connect(m_scene, &CGameOverScene::Finished, this, [this] { Update(ScreenCode::Exit); });
    }
    SetInstalled();
}

void CGameOverSequence::Start()
{
    // Only the credits play music here.
    if (GetType() != SequenceType::GameOver) GetScreenSound()->PlayBgm(Sound::BgmSymphonyFinale);
    // Back from System Config, the logo or the roll goes on where it was:
    // started again, the credits would leave their page half shown.
    if (CSequenceManager::GetInstance()->IsBackFromOverlay() && !IsLeaving()) {
        if (m_scene != nullptr) m_scene->ShowView();
        show();
        return;
    }
    ResetLeaving();
    Show();
}

void CGameOverSequence::Show()
{
    if (m_scene != nullptr) m_scene->StartShowing();
    show();
}

void CGameOverSequence::Update(MessageCode code)
{
    // Only Exit is handled, and only when BeginLeaving accepts it, so repeated exits do nothing.
    if (code != ScreenCode::Exit || !BeginLeaving()) return;
    // The timer is stopped so that no timeout fires once leaving has begun.
    if (m_scene != nullptr) m_scene->GetTimer()->stop();
    // Ended under System Config, the music plays on while Config is on
    // view (its own, or Config's where none played); the title brings its
    // own when Config goes.
    if (GetType() != SequenceType::GameOver && !isHidden()) GetScreenSound()->StopBgm();
    ResetNetwork();
    CGameEdit* rules = GetGameEdit();
    // The rules are reset before the board, because the board is resized to the rules' map size
    // just below.
    rules->SetRule(rules->GetInfo().Rule, MapPos(5, 5));
    CBoard* board = GetGameMap();
    board->ResetPanels();
    board->Resize(rules->GetInfo().Map.Size.x, rules->GetInfo().Map.Size.y);
    GetShipFactory()->Clear();
    GetUnitFactory()->Clear();
    ReturnToIndex(0);
}

} // namespace Marevane

#include "moc_GameOverScreen.cpp"
