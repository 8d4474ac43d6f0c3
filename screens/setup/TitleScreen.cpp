/*
 * Runs the title screen's menus and hands the chosen mode on. Each CTitleMenu is a button sized to
 * its picture; it emits either a mode or the list it opens. Each CTitleMenuList stacks its buttons
 * in a column and passes both signals up, so together the lists form a tree. CTitleScene builds
 * that tree and shows one list at a time in m_current, and the arrow and Return keys move a keyed
 * mark that every button keeps for itself. CTitleView draws the background so it covers any window
 * shape, and the scene places the lists against that drawn picture. CTitleSequence shows the
 * scene, and on MenuSelected it pushes either player settings or System Config.
 */
#include "screens/setup/TitleScreen.h"

#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/SoundFeedback.h"
#include "gui/Style.h"
#include "model/GameEdit.h"
#include "model/ScreenCodes.h"
#include "screens/setup/SystemConfigScreen.h"

#include <QCursor>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace Marevane {

namespace {

// Fill of a lit button, about two fifths opaque (alpha 105 of 255), so the picture still shows
// through.
constexpr QColor MenuHighlight{30, 30, 145, 105};
// The frame of the highlighted button, warm against the blue sea.
constexpr QColor MenuFrameLine{255, 210, 90, 255};
constexpr QColor MenuFrameFill{255, 240, 200, 45};
// SetGameMode checks for this value before anything else, so a button carrying it opens System
// Config and never reaches SetRule.
constexpr std::uint32_t SystemConfigMode = 0x100;

} // namespace

// A button that carries a mode; Activate emits Clicked with it, or goes back when the mode is 0.
CTitleMenu::CTitleMenu(const QString& picture, std::uint32_t mode, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_mode(mode)
{
    SetUp(picture);
}

// A button that opens another list; Activate emits SubMenuClicked with that list.
CTitleMenu::CTitleMenu(const QString& picture, CTitleMenuList* pMenuList, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_menuList(pMenuList)
{
    SetUp(picture);
}

// The item's rect takes the pixmap's size, so Arrange's layout and the clickable area follow the
// picture. The frame is inset by 1.5 on each side so that a 3 px pen stays inside the rect.
void CTitleMenu::SetUp(const QString& picture)
{
    m_picture = new QGraphicsPixmapItem(QPixmap(picture), this);
    m_picture->setPos(0, 0);
    setRect(0, 0, m_picture->pixmap().width(), m_picture->pixmap().height());
    setPen(Qt::NoPen);
    setBrush(Qt::transparent);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(QGraphicsItem::ItemIsFocusable);
    QPainterPath outline;
    outline.addRoundedRect(rect().adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    m_frame = new QGraphicsPathItem(outline, this);
    m_frame->setBrush(MenuFrameFill);
    m_frame->hide();
}

// FocusAt calls this on every button for each move, so the early return keeps the pointed sound
// from playing again for a button that stays keyed.
void CTitleMenu::SetKeyed(bool isKeyed)
{
    if (isKeyed == m_isKeyed) return;
    m_isKeyed = isKeyed;
    if (isKeyed) PlaySoundEffect(Sound::SeDefaultPointed, true);
    ShowHighlight();
}

// The fill and the frame's visibility follow IsHighlighted, but the frame's line follows only
// m_isKeyed.
void CTitleMenu::ShowHighlight()
{
    setBrush(IsHighlighted() ? MenuHighlight : QColor(Qt::transparent));
    // The frame's line marks the one button Return chooses; the pointer,
    // which may rest on another, lights its button without it.
    m_frame->setVisible(IsHighlighted());
    m_frame->setPen(m_isKeyed ? QPen(MenuFrameLine, 3) : QPen(Qt::NoPen));
}

// True only while the frame shows with a line, that is, while this is the keyed button and it is
// lit.
bool CTitleMenu::IsFramed() const
{
    return m_frame->isVisible() && m_frame->pen().style() != Qt::NoPen;
}

// SetMode and SetMenuList each clear the other, so Activate takes only one of its branches.
void CTitleMenu::SetMode(std::uint32_t mode)
{
    m_mode = mode;
    m_menuList = nullptr;
}

void CTitleMenu::SetMenuList(CTitleMenuList* pMenuList)
{
    m_menuList = pMenuList;
    m_mode = 0;
}

// A disabled button paints its own fill at 0.6 opacity.
void CTitleMenu::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setOpacity(isEnabled() ? 1.0 : 0.6);
    QGraphicsRectItem::paint(painter, option, widget);
}

void CTitleMenu::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    PlaySoundEffect(Sound::SeDefaultPointed, true);
    setCursor(Qt::PointingHandCursor);
    m_isHovered = true;
    ShowHighlight();
    QGraphicsRectItem::hoverEnterEvent(event);
}

void CTitleMenu::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_isHovered = false;
    ShowHighlight();
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void CTitleMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Activate();
        return;
    }
    QGraphicsRectItem::keyPressEvent(event);
}

// Only left presses activate. Right presses are taken by the scene first, which goes back a level.
void CTitleMenu::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    event->accept();
    Activate();
}

// An opener is tested before the mode. A button with neither (the back button, mode 0) emits a
// null list, which ChangeMenu reads as going back from the current list.
void CTitleMenu::Activate()
{
    if (m_menuList != nullptr) {
        PlaySoundEffect(Sound::SeTitleSubSelected, true);
        emit SubMenuClicked(m_menuList);
    } else if (m_mode != 0) {
        PlaySoundEffect(Sound::SeTitleSelected, true);
        emit Clicked(m_mode);
    } else {
        emit SubMenuClicked(nullptr);
    }
}

CTitleMenuList::CTitleMenuList(QGraphicsItem* parent) : QGraphicsRectItem(parent)
{
    // The static initialiser runs once per process, so the type is registered only once however
    // many lists are built.
    static const int registered = qRegisterMetaType<std::uint32_t>("std::uint32_t");
    (void)registered;
    setPen(Qt::NoPen);
}

// Recording this list as each sub list's parent is what lets ChangeMenu go back from that sub
// list.
void CTitleMenuList::SetMenu(const QList<CTitleMenu*>& items)
{
    for (CTitleMenu* item : items) {
        item->setParentItem(this);
        if (item->GetMenuList() != nullptr) item->GetMenuList()->SetParentList(this);
    }
    m_items = items;
    Arrange();
}

void CTitleMenuList::AddBackButton()
{
    // Mode 0 and no list, so Activate makes this the going-back button.
    m_items.append(new CTitleMenu(QStringLiteral(":/Resources/BackButton.png"), 0u, this));
    Arrange();
}

// Each button is centred in the widest button's width, with 10 px below each one. For widths 200
// and 160 and heights of 40, the x positions are 0 and 20, the y positions are 0 and 50, and the
// list is 200 by 100. UniqueConnection keeps a second Arrange, such as the one after
// AddBackButton, from connecting twice.
void CTitleMenuList::Arrange()
{
    int width = 0;
    for (CTitleMenu* item : m_items) width = std::max(width, static_cast<int>(item->rect().width()));
    int y = 0;
    for (CTitleMenu* item : m_items) {
        connect(item, &CTitleMenu::Clicked, this, &CTitleMenuList::Clicked, Qt::UniqueConnection);
        connect(item, &CTitleMenu::SubMenuClicked, this, &CTitleMenuList::SubMenuClicked,
                Qt::UniqueConnection);
        const int itemWidth = static_cast<int>(item->rect().width());
        item->setPos(width / 2 - itemWidth / 2, y);
        y += static_cast<int>(item->rect().height()) + 10;
    }
    setRect(0, 0, width, y);
    setPen(Qt::NoPen);
}

// Keys exactly one button and gives it the scene's focus; index must lie within the list.
void CTitleMenuList::FocusAt(int index)
{
    for (int i = 0; i < m_items.size(); ++i) m_items.at(i)->SetKeyed(i == index);
    m_items.at(index)->setFocus(Qt::OtherFocusReason);
}

CTitleMenu* CTitleMenuList::GetKeyedItem() const
{
    for (CTitleMenu* item : m_items)
        if (item->IsKeyed()) return item;
    return nullptr;
}

// Falls back to the first button when the index is out of range, for example after FocusFirst
// found no enabled button and left the index at the count.
void CTitleMenuList::FocusCurrent()
{
    if (m_items.isEmpty()) return;
    FocusAt(m_currentIndex < 0 || m_currentIndex >= m_items.size() ? 0 : m_currentIndex);
}

void CTitleMenuList::ClearKeys()
{
    for (CTitleMenu* item : m_items) item->SetKeyed(false);
}

// If the first button is disabled, the first enabled one takes the keys. If none is enabled, the
// first stays keyed and the index is left at the count, so FocusNext wraps to 0 and FocusPrev
// starts from the last.
void CTitleMenuList::FocusFirst()
{
    if (m_items.isEmpty()) return;
    m_currentIndex = 0;
    FocusAt(0);
    if (m_items.first()->isEnabled()) return;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->isEnabled()) {
            m_currentIndex = i;
            FocusAt(i);
            return;
        }
    }
    m_currentIndex = static_cast<int>(m_items.size());
}

// Keys each button it steps over and stops on the first enabled one. Coming back round to 0 ends
// the walk and hands over to FocusFirst. With three buttons, the index at 1 and button 2 disabled,
// it keys 2, wraps to 0, and FocusFirst then picks the first enabled button.
void CTitleMenuList::FocusNext()
{
    const int count = static_cast<int>(m_items.size());
    if (count == 0) return;
    for (int step = 0; step < count; ++step) {
        m_currentIndex = m_currentIndex + 1 >= count || m_currentIndex < 0 ? 0 : m_currentIndex + 1;
        if (m_currentIndex == 0 && step > 0) break;
        FocusAt(m_currentIndex);
        if (m_items.at(m_currentIndex)->isEnabled()) return;
    }
    FocusFirst();
}

// Steps back and wraps from 0 to the last button. If a full round finds nothing enabled, no button
// keeps the keys or the focus.
void CTitleMenuList::FocusPrev()
{
    const int count = static_cast<int>(m_items.size());
    if (count == 0) return;
    for (int step = 0; step < count; ++step) {
        m_currentIndex = m_currentIndex <= 0 || m_currentIndex > count ? count - 1 : m_currentIndex - 1;
        FocusAt(m_currentIndex);
        if (m_items.at(m_currentIndex)->isEnabled()) return;
    }
    ClearKeys();
    if (QGraphicsScene* owner = scene()) owner->setFocusItem(nullptr);
}

// All the lists go in hidden except the top one. ChangeMenu relies on visibility to tell opening a
// list from going back.
CTitleScene::CTitleScene(CGameEdit* pGameEdit, QObject* parent)
    : CGameScene(QRectF(0, 0, 720, 600), parent), m_gameEdit(pGameEdit)
{
    setObjectName(QStringLiteral("Title"));
    BuildMenu();
    m_logo = addPixmap(QPixmap(QStringLiteral(":/Resources/TitleLogo.png")));
    for (CTitleMenuList* list :
         {m_topList, m_modeList, m_versusList, m_deathMatchList, m_deathMatchModeList}) {
        addItem(list);
        list->hide();
        connect(list, &CTitleMenuList::Clicked, this, &CTitleScene::SetGameMode);
        connect(list, &CTitleMenuList::SubMenuClicked, this, &CTitleScene::ChangeMenu);
    }
    m_current = m_topList;
    m_topList->show();
    Place(QSize(720, 600));
}

// Lists are built from the leaves up, because an opener needs its target, and SetMenu then records
// the opener's list as that target's parent.
void CTitleScene::BuildMenu()
{
    const auto button = [](const char* name, std::uint32_t mode) {
        return new CTitleMenu(QStringLiteral(":/Resources/") + QLatin1String(name), mode);
    };
    const auto opener = [](const char* name, CTitleMenuList* list) {
        return new CTitleMenu(QStringLiteral(":/Resources/") + QLatin1String(name), list);
    };
    m_deathMatchModeList = new CTitleMenuList;
    m_deathMatchModeList->SetMenu(
        {button("SingleMatchButton.png", 0x4C), button("TagMatchButton.png", 0x54)});
    m_deathMatchModeList->AddBackButton();

    m_deathMatchList = new CTitleMenuList;
    m_deathMatchList->SetMenu({opener("DeathMatchButton.png", m_deathMatchModeList)});
    m_deathMatchList->AddBackButton();

    m_versusList = new CTitleMenuList;
    m_versusList->SetMenu({button("SingleMatchButton.png", 0x0C), button("TagMatchButton.png", 0x14)});
    m_versusList->AddBackButton();

    m_modeList = new CTitleMenuList;
    m_modeList->SetMenu({button("ArcadeModeButton.png", 0x01), opener("VersusModeButton.png", m_versusList),
                         button("WatchModeButton.png", 0x84),
                         button("SystemConfigButton.png", SystemConfigMode)});

    m_topList = new CTitleMenuList;
    m_topList->SetMenu({opener("StartButton.png", m_modeList)});
    // Reached only by its key combination, from the top list.
    m_deathMatchList->SetParentList(m_topList);
}

// One call both opens and goes back. A hidden target is shown with its first enabled button keyed.
// A visible one, such as m_current passed by Escape or the null from a back button, is closed, and
// its parent regains the keys at its remembered index. The top list has no parent, so going back
// there does nothing.
void CTitleScene::ChangeMenu(CTitleMenuList* pMenuList)
{
    CTitleMenuList* target = pMenuList != nullptr ? pMenuList : m_current;
    if (target == nullptr) return;
    if (!target->isVisible()) {
        m_current->hide();
        m_current = target;
        target->show();
        target->FocusFirst();
        return;
    }
    CTitleMenuList* parent = target->GetParentList();
    if (parent == nullptr) return;
    m_current = parent;
    target->hide();
    parent->show();
    parent->FocusCurrent();
    PlaySoundEffect(Sound::SeDefaultCanceled, true);
}

// Clears the keyed marks in every list as well as the scene's focus item.
void CTitleScene::HideKeys()
{
    for (CTitleMenuList* list : {m_topList, m_modeList, m_versusList, m_deathMatchList, m_deathMatchModeList})
        list->ClearKeys();
    setFocusItem(nullptr);
}

// Any other nonzero mode goes to the game edit, when there is one, before the screen moves on. A 0
// never arrives from a button, because Activate emits only nonzero modes.
void CTitleScene::SetGameMode(std::uint32_t mode)
{
    if (mode == SystemConfigMode) {
        emit MenuSelected(ScreenCode::SystemConfig);
        return;
    }
    if (mode == 0) return;
    if (m_gameEdit != nullptr) m_gameEdit->SetRule(mode, MapPos(5, 5));
    emit MenuSelected(ScreenCode::Next);
}

void CTitleScene::AdjustPosition()
{
    if (GetView() != nullptr) Place(GetView()->size());
}

void CTitleScene::AdjustViewPosition(const QSize& size)
{
    Place(size);
}

// A size that is not positive is ignored. Each list's row is taken through the drawn background
// rect and then clamped to stay 8 px above the bottom. For a 720x600 picture in a 900x600 view,
// the drawn rect is 900x750 at top -75, so the top list lands at -75 + 30*15*750/600 = 487. If the
// picture size is unknown, the rows use twentieths of the view instead.
void CTitleScene::Place(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0) return;
    m_logo->setPos(w / 2 - m_logo->pixmap().width() / 2, 0);
    // The lists keep their places on the picture (twentieths of its height),
    // however the window's shape scales and crops it, and stay in the view.
    const QSize picture = CTitleView::PictureSize();
    const QRect drawn = CTitleView::BackgroundRect(size, picture);
    const struct {
        CTitleMenuList* list;
        int twentieths;
    } rows[] = {{m_topList, 15},
                {m_modeList, 12},
                {m_versusList, 13},
                {m_deathMatchList, 14},
                {m_deathMatchModeList, 13}};
    for (const auto& row : rows) {
        int y = (h / 20) * row.twentieths;
        if (picture.height() > 0 && drawn.height() > 0)
            y = drawn.top() + (picture.height() / 20) * row.twentieths * drawn.height() / picture.height();
        const int height = static_cast<int>(row.list->rect().height());
        y = std::max(0, std::min(y, h - height - 8));
        row.list->setPos(w / 2 - static_cast<int>(row.list->rect().width()) / 2, y);
    }
}

// Escape and Backspace go back, and the arrows move the keys within the current list. D opens the
// hidden list only when Shift, Control and Alt are all held.
void CTitleScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace) {
        event->accept();
        ChangeMenu(m_current);
    } else if (key == Qt::Key_Up) {
        event->accept();
        m_current->FocusPrev();
    } else if (key == Qt::Key_Down) {
        event->accept();
        m_current->FocusNext();
    } else if (key == Qt::Key_D && (event->modifiers() & chord) == chord) {
        event->accept();
        // The visibility test matters: on a list that is already shown, ChangeMenu would go back
        // instead.
        if (!m_deathMatchList->isVisible()) ChangeMenu(m_deathMatchList);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The button the keys stand on, not the scene's focus item: a scene
        // whose window is not active has none, and still gets the keys.
        event->accept();
        // The top list holds one button, so a single Return both keys it and chooses it.
        if (m_current == m_topList) {
            m_topList->FocusFirst();
        } else if (m_current->GetKeyedItem() == nullptr) {
            // Back from a game no button shows the keys: the first Return
            // shows where they were left, and a stray one chooses nothing.
            m_current->FocusCurrent();
            return;
        }
        CTitleMenu* item = m_current->GetKeyedItem();
        if (item != nullptr && item->isEnabled()) item->Activate();
    } else {
        CGameScene::keyPressEvent(event);
    }
}

// A right click goes back a level, the same as Escape.
void CTitleScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        ChangeMenu(m_current);
        return;
    }
    CGameScene::mousePressEvent(event);
}

// The scene rect starts at the view's minimum size, and each later resize moves the lists through
// AdjustPosition.
CTitleView::CTitleView(CTitleScene* pScene, QWidget* parent)
    : CMainView(pScene, parent), m_background(QStringLiteral(":/Resources/TitleBackground.png"))
{
    setMinimumSize(720, 600);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSceneRect(0, 0, 720, 600);
    pScene->AdjustPosition();
    connect(this, &CTitleView::NotifyOfResize, pScene, &CTitleScene::AdjustPosition);
}

// Gives where the picture is drawn so that it covers the exposed size, with any overhang cut
// evenly on both sides. An empty picture gives an empty rect. A shrink of less than 2% on both
// axes is skipped: for 710x590 over 720x600, the picture is drawn unscaled at (-5, -5).
QRect CTitleView::BackgroundRect(const QSize& exposed, const QSize& picture)
{
    const int w = exposed.width();
    const int h = exposed.height();
    const int pw = picture.width();
    const int ph = picture.height();
    if (pw <= 0 || ph <= 0) return QRect();
    const double sx = static_cast<double>(w) / pw;
    const double sy = static_cast<double>(h) / ph;
    const int ox = pw > w ? (w - pw) / 2 : 0;
    const int oy = ph > h ? (h - ph) / 2 : 0;
    if (sx > 1.0 || sy > 1.0) {
        // Grown to cover the view; what overhangs is cut evenly on both
        // sides, so the horizon stays near its place in any window shape.
        const QSize grown = picture.scaled(QSize(static_cast<int>(pw * sx), static_cast<int>(ph * sy)),
                                           Qt::KeepAspectRatioByExpanding);
        return QRect(QPoint(grown.width() > w ? (w - grown.width()) / 2 : 0,
                            grown.height() > h ? (h - grown.height()) / 2 : 0),
                     grown);
    }
    if (sx >= 0.98 && sy >= 0.98) return QRect(QPoint(ox, oy), picture);
    const double s = std::max(sx, sy);
    const double x = pw * s > w ? (w - pw * s) * 0.5 : 0;
    const double y = ph * s > h ? (h - ph * s) * 0.5 : 0;
    return QRect(QPoint(static_cast<int>(x), static_cast<int>(y)),
                 picture.scaled(exposed, Qt::KeepAspectRatioByExpanding));
}

// Read once from the image's header and kept. An unreadable image gives an invalid size, and Place
// then falls back to the view's twentieths.
QSize CTitleView::PictureSize()
{
    static const QSize size = QImageReader(QStringLiteral(":/Resources/TitleBackground.png")).size();
    return size;
}

// The fill shows only where no picture is drawn, such as when the pixmap failed to load.
void CTitleView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, MainBackgroundColor);
    if (m_background.isNull()) return;
    const QRect target = BackgroundRect(rect.size().toSize(), m_background.size());
    painter->drawPixmap(target.translated(rect.topLeft().toPoint()), m_background);
}

// The scene rect follows the view, so scene coordinates match the view's pixels. The first resize
// has no valid old size and emits nothing; the constructor has already placed the lists by then.
void CTitleView::resizeEvent(QResizeEvent* event)
{
    setSceneRect(QRectF(sceneRect().topLeft(), QSizeF(event->size())));
    if (event->oldSize().width() >= 1 && event->oldSize().height() >= 1) emit NotifyOfResize();
    CMainView::resizeEvent(event);
}

CTitleSequence::CTitleSequence() : CSetupSequence(SequenceType::Title, 0x09)
{
    setObjectName(QStringLiteral("TitleSequence"));
}

// The cast selects the MessageCode overload of Update, and UniqueConnection keeps a repeated Init
// from connecting twice.
void CTitleSequence::Init()
{
    GetGameEdit();
    m_scene = GetSceneSet()->Get<CTitleScene>(SceneSlot::Title);
    if (m_scene != nullptr)
        connect(m_scene, &CTitleScene::MenuSelected, this,
                static_cast<void (CGameSequence::*)(MessageCode)>(&CGameSequence::Update),
                Qt::UniqueConnection);
    SetInstalled();
}

void CTitleSequence::Start()
{
    // Back from System Config opened from the menu, the keys stay on the
    // button they stood on and the theme plays on; after a game none shows
    // the keys.
    if (IsBackFromConfig()) {
        Show();
        return;
    }
    // Only after a game are the leaving state and the keys reset and the theme started again.
    ResetLeaving();
    if (m_scene != nullptr) m_scene->HideKeys();
    Show();
    GetScreenSound()->PlayBgm(Sound::BgmTheme);
}

void CTitleSequence::Show()
{
    if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
    show();
}

// Only Next and SystemConfig lead anywhere, and nothing happens when BeginLeaving refuses. The
// theme stops either way; System Config starts its own music before it is pushed.
void CTitleSequence::Update(MessageCode code)
{
    if (code != ScreenCode::Next && code != ScreenCode::SystemConfig) return;
    if (!BeginLeaving()) return;
    GetScreenSound()->StopBgm();
    if (code == ScreenCode::Next) {
        PushSequence(SequenceType::PlayerSettings);
        return;
    }
    GetScreenSound()->PlayBgm(Sound::BgmRelaxation);
    PushSequence(CSystemConfigSequence::GetInstance());
}

} // namespace Marevane

#include "moc_TitleScreen.cpp"
