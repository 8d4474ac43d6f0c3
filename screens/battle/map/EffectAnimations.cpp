/*
 * Plays the short effects of the battle map on ship and panel icons. CBattleEffect owns sprite
 * animations cut from one sheet, centres them on a target icon in its scene and starts them one
 * after another. The attack, damage and sinking effects build on it: attack and sinking run until
 * their sprites, or the sinking fade, call Stop. The surprise and note animations move a mark or a
 * row of character items that are attached to an icon as children. The caller sets the icons and
 * checks IsValid before running. Release detaches everything so the icons may be deleted.
 */
#include "screens/battle/map/EffectAnimations.h"

#include "gui/FadingAnimation.h"
#include "gui/ResourcePools.h"
#include "gui/ScreenTiming.h"
#include "gui/SoundFeedback.h"
#include "gui/SpriteAnimation.h"
#include "screens/battle/map/ItemPixels.h"
#include "screens/battle/map/PanelIcon.h"
#include "screens/battle/map/ShipIcon.h"

#include <QGraphicsScene>
#include <QTimer>

namespace Marevane {

namespace {

// Sprites use square frames of this many pixels; AttachSprites centres them with it.
constexpr int FrameSize = 32;
// Above every icon, below the pop-ups.
constexpr qreal EffectZ = 900;

} // namespace

CMarkItem::CMarkItem(const QPixmap& pixmap, QGraphicsItem* parent) : QGraphicsPixmapItem(pixmap, parent) {}

// --- shared ------------------------------------------------------------------

CBattleEffect::CBattleEffect(MessageCode code, QObject* parent) : CEffectAnimation(code, parent) {}

CBattleEffect::~CBattleEffect()
{
    // Signals are blocked so that stopping the sprites sends no Finished into handlers of an
    // effect being destroyed.
    for (CSpriteAnimation* sprite : m_sprites) sprite->blockSignals(true);
    StopSprites();
    DetachSprites();
}

QGraphicsItem* CBattleEffect::GetEffectItem() const
{
    // The first sprite's item, or null for an effect with no sprites.
    return m_sprites.empty() ? nullptr : m_sprites.front()->GetItem();
}

void CBattleEffect::MakeSprites(const QString& sheet, int count)
{
    // One pixmap is loaded and shared by all count sprites.
    const QPixmap picture(sheet);
    for (int i = 0; i < count; ++i) {
        auto* sprite = new CSpriteAnimation(picture, FrameSize, ScreenTiming::EffectFrame, 0, this);
        sprite->SetLoop(false);
        m_sprites.push_back(sprite);
    }
}

void CBattleEffect::AttachSprites(const QGraphicsPixmapItem* target)
{
    if (target == nullptr) return;
    const QSize size = target->pixmap().size();
    const QPoint at = target->scenePos().toPoint();
    for (CSpriteAnimation* sprite : m_sprites) {
        QGraphicsPixmapItem* item = sprite->GetItem();
        // A sprite item moves into the target's scene when it is elsewhere, and is only added when
        // the target has a scene.
        if (item->scene() != target->scene()) {
            if (item->scene() != nullptr) item->scene()->removeItem(item);
            if (target->scene() != nullptr) target->scene()->addItem(item);
        }
        item->setZValue(EffectZ);
        // Centred on the target: a 48x40 icon at (100, 50) puts a sprite at (108, 54).
        sprite->SetOffset(at + QPoint((size.width() - FrameSize) / 2, (size.height() - FrameSize) / 2));
        item->setPos(sprite->GetOffset());
    }
}

void CBattleEffect::DetachSprites()
{
    for (CSpriteAnimation* sprite : m_sprites) {
        QGraphicsPixmapItem* item = sprite->GetItem();
        if (item != nullptr && item->scene() != nullptr) item->scene()->removeItem(item);
    }
}

void CBattleEffect::StartSprites()
{
    const int stagger = ScreenTiming::Scaled(ScreenTiming::EffectStagger);
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        CSpriteAnimation* sprite = m_sprites[i];
        if (i == 0) {
            sprite->Start();
        } else {
            // The sprite is the timer's context, so the timer is dropped if the sprite is deleted.
            // The IsRunning check keeps an effect that has stopped from starting the later
            // sprites. Sprite i starts i times the stagger after the first.
            QTimer::singleShot(stagger * static_cast<int>(i), sprite, [this, sprite] {
                if (IsRunning()) sprite->Start();
            });
        }
    }
}

void CBattleEffect::StopSprites()
{
    for (CSpriteAnimation* sprite : m_sprites)
        if (sprite->IsRunning()) sprite->Stop();
}

void CBattleEffect::RunUntilStopped()
{
    m_isEndless = true;
}

void CBattleEffect::updateCurrentTime(int time)
{
    // Skips the base's per-tick update for endless effects or without a target object. Endless
    // effects end through their sprites' Finished handlers.
    if (m_isEndless || targetObject() == nullptr) return;
    CEffectAnimation::updateCurrentTime(time);
}

void CBattleEffect::Release()
{
    const bool wasRunning = IsRunning();
    // Stopping here is silent, so a release never reports the effect as finished.
    blockSignals(true);
    if (wasRunning) stop();
    StopSprites();
    blockSignals(false);
    DetachSprites();
    // Icons are forgotten and the target cleared, so nothing here points at icons that may now be
    // deleted.
    m_shipIcon = nullptr;
    m_panelIcon = nullptr;
    setTargetObject(nullptr);
}

// --- attack ------------------------------------------------------------------

CAttackAnimation::CAttackAnimation(MessageCode code, QObject* parent) : CBattleEffect(code, parent)
{
    MakeSprites(QStringLiteral(":/Resources/AttackEffect.png"), 1);
    RunUntilStopped();
    // The effect ends with its sprite: one report, at the sprite's end.
    connect(m_sprites.front(), &CAnimation::Finished, this, [this] {
        if (IsRunning()) Stop();
    });
}

void CAttackAnimation::SetTarget(CIcon* pIcon)
{
    // Only a shown, non-transparent icon is kept; otherwise the effect falls back to the panel
    // icon.
    m_visibleTarget = (pIcon != nullptr && pIcon->isVisible() && pIcon->opacity() > 0) ? pIcon : nullptr;
}

CIcon* CAttackAnimation::GetVisibleTarget() const
{
    return m_visibleTarget;
}

bool CAttackAnimation::IsValid() const
{
    // Needs a sprite with a valid sheet and somewhere to show it: a visible target or a panel
    // icon.
    return !m_sprites.empty() && m_sprites.front()->IsValid() && (m_visibleTarget || m_panelIcon);
}

void CAttackAnimation::Init()
{
    CSpriteAnimation* sprite = m_sprites.front();
    if (m_visibleTarget != nullptr) {
        AttachSprites(m_visibleTarget);
        // Shown on the panel, where the target is going.
        if (m_panelIcon != nullptr && m_panelIcon->pos() != m_visibleTarget->pos()) {
            // Moves the sprite by the panel's offset from the target: a target at (100, 50) and a
            // panel at (132, 50) shift it 32 pixels right.
            sprite->SetOffset(sprite->GetOffset() + (m_panelIcon->pos() - m_visibleTarget->pos()).toPoint());
        }
    } else {
        AttachSprites(m_panelIcon);
    }
    sprite->SetLoop(false);
}

void CAttackAnimation::PrepareBeforeRunning()
{
    Init();
    StartSprites();
    PlaySoundEffect(Sound::SeAttack, true);
}

void CAttackAnimation::PrepareBeforeStopping()
{
    StopSprites();
}

// --- damage ------------------------------------------------------------------

CDamageAnimation::CDamageAnimation(MessageCode code, QObject* parent) : CBattleEffect(code, parent)
{
    MakeSprites(QStringLiteral(":/Resources/DamageEffect.png"), 2);
}

bool CDamageAnimation::IsValid() const
{
    return m_shipIcon != nullptr || m_panelIcon != nullptr;
}

void CDamageAnimation::Init()
{
    // Key values are cleared first, because the same object is set up again for every hit.
    setDuration(ScreenTiming::Scaled(ScreenTiming::DamageShake));
    setKeyValues({});
    QSize size;
    // A visible ship icon shakes 6 pixels left and right at each fifth of the duration, then ends
    // where it began.
    if (m_shipIcon != nullptr && m_shipIcon->isVisible() && m_shipIcon->opacity() > 0) {
        const QPointF at = WholePos(m_shipIcon);
        setTargetObject(m_shipIcon);
        setPropertyName("pos");
        setStartValue(at);
        setKeyValueAt(0.2, at + QPointF(-6, 0));
        setKeyValueAt(0.4, at + QPointF(6, 0));
        setKeyValueAt(0.6, at + QPointF(-6, 0));
        setKeyValueAt(0.8, at + QPointF(6, 0));
        setEndValue(at);
        AttachSprites(m_shipIcon);
        size = m_shipIcon->GetNormalPixmap().size();
    } else {
        // Nothing to shake: the explosions show on the panel.
        setTargetObject(nullptr);
        // Without a target object, the base update is skipped and only the sprites play.
        setStartValue(QPointF());
        setEndValue(QPointF());
        AttachSprites(m_panelIcon);
        if (m_panelIcon != nullptr) size = m_panelIcon->GetPixmap().size();
    }
    if (m_sprites.size() == 2) {
        // The two explosions are pushed apart diagonally. A 48x32 icon gives a shift of (12, 4):
        // the first goes right and up, the second left and down.
        const QPoint shift(size.width() / 4, size.height() / 8);
        m_sprites[0]->SetOffset(m_sprites[0]->GetOffset() + QPoint(shift.x(), -shift.y()));
        m_sprites[1]->SetOffset(m_sprites[1]->GetOffset() + QPoint(-shift.x(), shift.y()));
    }
}

void CDamageAnimation::PrepareBeforeRunning()
{
    StartSprites();
    PlaySoundEffect(Sound::SeDamage, true);
}

// --- sinking -----------------------------------------------------------------

CSinkingAnimation::CSinkingAnimation(MessageCode code, QObject* parent)
    : CBattleEffect(code, parent), m_fading(new CFadingAnimation(static_cast<QObject*>(this)))
{
    MakeSprites(QStringLiteral(":/Resources/SinkingEffect.png"), 3);
    RunUntilStopped();
    m_fading->SetFadeDuration(ScreenTiming::SinkingFade);
    m_fading->SetFadeIn(false);
    // The last sprite finishing starts the fade; the fade finishing ends the effect. Both check
    // IsRunning so a stopped effect goes no further.
    connect(m_sprites.back(), &CAnimation::Finished, this, [this] {
        if (IsRunning()) FadeOutIcon();
    });
    connect(m_fading, &CAnimation::Finished, this, [this] {
        if (IsRunning()) Stop();
    });
}

CSinkingAnimation::~CSinkingAnimation()
{
    DeleteTemporaryData();
}

void CSinkingAnimation::SetTemporaryIcon(CShipIcon* pIcon)
{
    DeleteTemporaryData();
    m_temporaryIcon = pIcon;
}

bool CSinkingAnimation::IsValid() const
{
    // Any one icon source is enough: a visible target, the ship icon, or a temporary icon.
    return m_shipIcon != nullptr || m_visibleTarget != nullptr || m_temporaryIcon != nullptr;
}

void CSinkingAnimation::Init()
{
    // The icon is chosen in order: a set visible target, then the ship icon, then the temporary
    // icon placed on the panel.
    CIcon* icon = m_visibleTarget;
    if (icon == nullptr && m_shipIcon != nullptr) {
        icon = m_shipIcon;
        m_restingZ = icon->zValue();
        // Raised far above the other icons while sinking, with the old z kept for
        // PrepareBeforeStopping. A z of 2 becomes (2 + 1) * 40 = 120.
        icon->setZValue((icon->zValue() + 1) * 4 * 10);
    } else if (icon == nullptr && m_temporaryIcon != nullptr) {
        icon = m_temporaryIcon;
        if (m_panelIcon != nullptr && m_panelIcon->scene() != nullptr) {
            if (icon->scene() == nullptr) m_panelIcon->scene()->addItem(icon);
            icon->setPos(m_panelIcon->pos());
            icon->setZValue((m_panelIcon->zValue() + 1) * 4 * 10);
        }
    }
    m_icon = icon;
    if (icon == nullptr) return;
    m_visibleTarget = icon;
    const bool wasVisible = icon->isVisible();
    // A right-facing pattern (pattern modulo 4) sinks to the right; any other sinks to the left.
    icon->ChangeImage(icon->GetImagePattern() % 4 == ImageRight ? ImageSinkingRight : ImageSinkingLeft);
    icon->setOpacity(1.0);
    AttachSprites(icon);
    m_fading->SetItem(icon);
    // An icon that was hidden when the effect began fades in instead of out.
    m_fading->SetFadeIn(!wasVisible);
    const QSize size = icon->pixmap().size();
    const int w4 = size.width() / 4;
    const int h8 = size.height() / 8;
    // The three sprites take spread-out spots: for a 48x32 icon the shifts are (-12, -4), (12, 0)
    // and (0, 4).
    const QPoint shifts[] = {QPoint(-w4, -h8), QPoint(w4, 0), QPoint(0, h8)};
    for (std::size_t i = 0; i < m_sprites.size() && i < 3; ++i)
        m_sprites[i]->SetOffset(m_sprites[i]->GetOffset() + shifts[i]);
}

void CSinkingAnimation::PrepareBeforeRunning()
{
    Init();
    StartSprites();
    PlaySoundEffect(Sound::SeSinking, true);
}

void CSinkingAnimation::FadeOutIcon()
{
    // A pause before fading. A stop during the pause means the fade never starts.
    QTimer::singleShot(ScreenTiming::Scaled(ScreenTiming::SinkingRest), this, [this] {
        if (IsRunning()) m_fading->Start();
    });
}

void CSinkingAnimation::PrepareBeforeStopping()
{
    StopSprites();
    if (m_fading->IsRunning()) {
        // The fade is stopped with its signals blocked, so its Finished handler does not call Stop
        // again while stopping.
        m_fading->blockSignals(true);
        m_fading->stop();
        m_fading->blockSignals(false);
    }
    if (m_icon != nullptr) {
        // The sunk icon is left transparent, with its plain pixmap and the z value it had before.
        m_icon->setOpacity(0.0);
        m_icon->setPixmap(m_icon->GetPixmap());
        m_icon->setZValue(m_restingZ);
        m_icon->update();
    }
    DeleteTemporaryData();
}

void CSinkingAnimation::DeleteTemporaryData()
{
    if (m_temporaryIcon == nullptr) return;
    // Sprites and the fade let go of the temporary icon before it is deleted.
    DetachSprites();
    m_fading->ClearItem();
    if (QGraphicsScene* scene = m_temporaryIcon->scene()) scene->removeItem(m_temporaryIcon);
    delete m_temporaryIcon.data();
    m_temporaryIcon = nullptr;
}

void CSinkingAnimation::Release()
{
    // The base release comes first so that nothing is running when the temporary icon is deleted.
    CBattleEffect::Release();
    m_fading->ClearItem();
    m_visibleTarget = nullptr;
    m_icon = nullptr;
    DeleteTemporaryData();
}

// --- surprise ----------------------------------------------------------------

CSurpriseAnimation::CSurpriseAnimation(MessageCode code, QObject* parent) : CAnimation(nullptr, code, parent)
{
    MakeMark();
}

void CSurpriseAnimation::MakeMark()
{
    // The mark has no parent and is hidden until an Init attaches it to an icon.
    m_mark = new CMarkItem(QPixmap(QStringLiteral(":/Resources/SurpriseMark.png")));
    m_mark->hide();
}

CSurpriseAnimation::~CSurpriseAnimation()
{
    Release();
    // A mark no icon took is the animation's own.
    if (m_mark != nullptr && m_mark->parentItem() == nullptr) delete m_mark.data();
}

bool CSurpriseAnimation::IsValid() const
{
    return m_shipIcon != nullptr || m_panelIcon != nullptr;
}

void CSurpriseAnimation::Init()
{
    setDuration(ScreenTiming::Scaled(ScreenTiming::SurpriseHop));
    // The mark goes with the icon it was shown on.
    if (m_mark == nullptr) MakeMark();
    setKeyValues({});
    const int markWidth = m_mark->pixmap().width();
    // Init expects IsValid to hold: without a ship icon, the panel icon is used as it stands.
    if (m_shipIcon != nullptr) {
        const QPointF at = WholePos(m_shipIcon);
        setTargetObject(m_shipIcon);
        setPropertyName("pos");
        setStartValue(at);
        // The ship hops 6 pixels up by a tenth of the time and is back by a fifth.
        setKeyValueAt(0.1, at + QPointF(0, -6));
        setKeyValueAt(0.2, at);
        setEndValue(at);
        m_mark->setParentItem(m_shipIcon);
        m_mark->setPos(m_shipIcon->GetNormalPixmap().width() / 2 - markWidth / 2, 0);
    } else {
        m_mark->setParentItem(m_panelIcon);
        // On a panel the mark itself moves, rising from just below its own height to y = 2 by a
        // fifth of the time.
        const QPointF start(m_panelIcon->GetPixmap().width() / 2 - markWidth / 2,
                            m_mark->pixmap().height() + 1);
        m_mark->setPos(start);
        setTargetObject(m_mark);
        setPropertyName("pos");
        setStartValue(start);
        setKeyValueAt(0.2, QPointF(start.x(), 2));
        setEndValue(QPointF(start.x(), 2));
    }
    m_mark->setZValue(1);
}

void CSurpriseAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    if (newState == QAbstractAnimation::Running) {
        // With animations off, the run ends at once through StopImpl with this animation's code,
        // so no sound plays and no mark shows.
        if (!IsAnimationEnabled()) {
            StopImpl(GetCode());
            return;
        }
        PlaySoundEffect(Sound::SeSurprise, true);
        if (m_mark != nullptr) m_mark->show();
    } else if (m_mark != nullptr) {
        m_mark->hide();
    }
}

void CSurpriseAnimation::Release()
{
    blockSignals(true);
    stop();
    blockSignals(false);
    setTargetObject(nullptr);
    // The mark leaves the icon, which may go now.
    if (m_mark != nullptr && m_mark->parentItem() != nullptr) {
        // The mark is taken out of the scene and off the icon, so deleting the icon no longer
        // deletes the mark.
        if (QGraphicsScene* scene = m_mark->scene()) scene->removeItem(m_mark);
        m_mark->setParentItem(nullptr);
    }
    m_shipIcon = nullptr;
    m_panelIcon = nullptr;
}

// --- note --------------------------------------------------------------------

CNoteAnimation::CNoteAnimation(const QString& text, CIcon* pTarget, QObject* parent)
    : CAnimation(nullptr, 0, parent), m_target(pTarget), m_text(text)
{
    BuildText(text);
}

CNoteAnimation::~CNoteAnimation()
{
    // A note not on an icon is the animation's own.
    if (m_first != nullptr && m_first->parentItem() == nullptr) DeleteText();
}

void CNoteAnimation::DeleteText()
{
    if (m_first != nullptr) {
        if (QGraphicsScene* scene = m_first->scene()) scene->removeItem(m_first);
        delete m_first.data();
    }
    m_characters.clear();
}

void CNoteAnimation::BuildText(const QString& text)
{
    DeleteText();
    m_textWidth = 0;
    m_textHeight = 0;
    CMarkItem* previous = nullptr;
    // Upper-cased characters are chained as child items, each placed right after the one before.
    // Three 8-pixel characters give a width of 24, and moving the first item moves all of them.
    for (const QChar c : text.toUpper()) {
        auto* item = new CMarkItem(CharacterPixmap(c), previous);
        if (previous != nullptr) item->setPos(previous->pixmap().width(), 0);
        item->hide();
        m_characters.push_back(item);
        m_textWidth += item->pixmap().width();
        m_textHeight = std::max(m_textHeight, item->pixmap().height());
        previous = item;
    }
    m_first = m_characters.empty() ? nullptr : m_characters.front();
    if (m_first != nullptr) {
        // The other characters are children of the first, so they die with it; the list is emptied
        // then.
        connect(m_first, &QObject::destroyed, this, [this] { m_characters.clear(); });
    }
}

bool CNoteAnimation::IsValid() const
{
    // Needs a target, some text, and a first character item still alive.
    return m_target != nullptr && !m_text.isEmpty() && m_first != nullptr;
}

void CNoteAnimation::Init()
{
    setDuration(ScreenTiming::Scaled(ScreenTiming::NoteFloat));
    setKeyValues({});
    m_first->setParentItem(m_target);
    // The text is centred on the target: 24 pixels of text on a 48-pixel icon gives x = 12. It
    // starts one text height down and rises to 0 by a tenth of the time.
    const int x = (m_target->GetPixmap().width() - m_textWidth) / 2;
    m_first->setPos(x, m_textHeight);
    setTargetObject(m_first);
    setPropertyName("pos");
    setStartValue(QPointF(x, m_textHeight));
    setKeyValueAt(0.1, QPointF(x, 0));
    setEndValue(QPointF(x, 0));
}

void CNoteAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    if (newState == QAbstractAnimation::Running) {
        // With animations off, the run ends at once and the characters stay hidden.
        if (!IsAnimationEnabled()) {
            StopImpl(GetCode());
            return;
        }
        for (CMarkItem* item : m_characters) item->show();
    } else if (newState == QAbstractAnimation::Stopped) {
        for (CMarkItem* item : m_characters) item->hide();
    }
}

} // namespace Marevane

#include "moc_EffectAnimations.cpp"
