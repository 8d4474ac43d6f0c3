/*
 * Switches the current widget of a stacked layout behind a black fade. The overlay widget's
 * opacity effect is the animated target: it goes to 1 on the fade-out, stays there for BlackPause,
 * then goes back to 0. The overlay is added and made current when a fade-out starts. When that
 * fade-out stops, the queued mid tasks run, each returning the layout index to show. When the
 * fade-in stops, that index becomes current, the overlay is taken out, and the end tasks run from
 * a zero-delay timer. Requests made while a fade runs and IsRunningSteps() is false wait as end
 * tasks and are replayed then.
 */
#include "gui/ScreenFadeAnimation.h"

#include "gui/ScreenTiming.h"

#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <exception>

namespace Marevane {

namespace {

// A step must not take the fade down with it.
int RunQuietly(const CScreenFadeAnimation::Task& task, int fallback)
{
    // The task's index, or the fallback if it throws, so a failed step keeps the previous target.
    try {
        return task();
    } catch (const std::exception& error) {
        qWarning("A screen change failed: %s", error.what());
    } catch (...) {
        qWarning("A screen change failed");
    }
    return fallback;
}

} // namespace

CScreenFadeAnimation::CScreenFadeAnimation(QStackedLayout* layout, QObject* parent)
    : CAnimation(nullptr, 0, parent), m_layout(layout), m_overlay(new QWidget)
{
    m_overlay->setAutoFillBackground(true);
    QPalette palette = m_overlay->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_overlay->setPalette(palette);
    // The effect is a child of the overlay and dies with it; opacity 0 starts fully clear.
    m_effect = new QGraphicsOpacityEffect(m_overlay);
    m_effect->setOpacity(0.0);
    m_overlay->setGraphicsEffect(m_effect);
    SetTarget(m_effect);
    // Half the current page's size at least.
    SizeOverlay();
    if (IsValid()) Init();
}

CScreenFadeAnimation::~CScreenFadeAnimation()
{
    // Set first, so that updateState, RunEndTasks and Request triggered during teardown do
    // nothing; both queues are dropped without running.
    m_isClosing = true;
    m_midTasks.clear();
    m_endTasks.clear();
    TakeOverlay();
    // Nothing else owns the unparented overlay, so it is deleted here.
    delete m_overlay.data();
}

bool CScreenFadeAnimation::IsValid() const
{
    // With no step queued there is nothing to change, and StartImpl does not animate.
    return m_layout != nullptr && m_overlay != nullptr && !m_midTasks.empty();
}

bool CScreenFadeAnimation::IsRunning() const
{
    return m_isRunning;
}

double CScreenFadeAnimation::GetOverlayOpacity() const
{
    // Checked through the overlay because the effect is its child.
    return m_overlay != nullptr ? m_effect->opacity() : 0.0;
}

CScreenFadeAnimation* CScreenFadeAnimation::AddTask(Task task)
{
    // During a running fade outside the steps the task waits; when replayed it is queued and a new
    // fade starts. Otherwise it joins the mid queue, and RunMidTasks picks it up in its current
    // pass.
    if (m_isRunning && !IsRunningSteps()) {
        m_endTasks.push_back([this, task] {
            AddTask(task);
            StartImpl(GetCode(), QAbstractAnimation::KeepWhenStopped);
            return m_targetIndex;
        });
    } else {
        m_midTasks.push_back(std::move(task));
    }
    return this;
}

void CScreenFadeAnimation::Request(Task task, MessageCode code, Guard guard)
{
    // The guard is checked now and again on replay, since a replayed request calls Request afresh.
    if (m_isClosing || (guard && !guard())) return;
    if (m_isRunning && !IsRunningSteps()) {
        m_endTasks.push_back([this, task, code, guard] {
            Request(task, code, guard);
            return m_targetIndex;
        });
        return;
    }
    m_midTasks.push_back(std::move(task));
    // Inside the steps the task only joins the running loop; idle, a fade starts.
    if (!m_isRunning) {
        SetCode(code);
        StartImpl(code, QAbstractAnimation::KeepWhenStopped);
    }
}

void CScreenFadeAnimation::Init()
{
    if (m_overlay == nullptr) return;
    setTargetObject(m_effect);
    setPropertyName("opacity");
    // 100 ms at factor 1.
    setDuration(ScreenTiming::Scaled(ScreenTiming::FadeOut));
    setEasingCurve(QEasingCurve::Linear);
    if (m_isFadingOut) {
        // From the present opacity, so a fade-out that starts partly dark does not jump.
        setStartValue(m_effect->opacity());
        setEndValue(1.0);
    }
}

void CScreenFadeAnimation::StartImpl(MessageCode, QAbstractAnimation::DeletionPolicy policy)
{
    // A second start while one runs is ignored.
    if (m_isRunning || m_isClosing) return;
    if (!IsValid()) {
        FinishAtOnce(policy);
        return;
    }
    Init();
    start(policy);
}

void CScreenFadeAnimation::SizeOverlay()
{
    if (m_layout == nullptr || m_overlay == nullptr || m_layout->count() == 0) return;
    QWidget* current = m_layout->currentWidget();
    if (current == nullptr || current == m_overlay) return;
    const QSize size = current->size();
    // A page of 801 x 600 gives a minimum of 401 x 300 (400.5 rounded).
    m_overlay->setMinimumSize(qRound(size.width() / 2.0), qRound(size.height() / 2.0));
}

void CScreenFadeAnimation::PutOverlay()
{
    SizeOverlay();
    // The layout takes the overlay as a page and shows it.
    m_layout->addWidget(m_overlay);
    m_layout->setCurrentWidget(m_overlay);
}

void CScreenFadeAnimation::TakeOverlay()
{
    if (m_overlay == nullptr) return;
    if (m_layout != nullptr && m_layout->indexOf(m_overlay) >= 0) m_layout->removeWidget(m_overlay);
    m_overlay->hide();
    // Back to no parent, so the layout's widget does not take it along.
    m_overlay->setParent(nullptr);
}

void CScreenFadeAnimation::RunMidTasks()
{
    m_isRunningMidTasks = true;
    // A step may queue further steps; they run in this pass.
    while (!m_midTasks.empty()) {
        Task task = std::move(m_midTasks.front());
        m_midTasks.pop_front();
        // Each step's index replaces the target: steps returning 2 then 3 leave 3; if the second
        // throws, 2 stays.
        m_targetIndex = RunQuietly(task, m_targetIndex);
    }
    m_isRunningMidTasks = false;
}

void CScreenFadeAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    // Nothing during teardown or without layout and overlay.
    if (m_isClosing || m_layout == nullptr || m_overlay == nullptr) return;
    if (newState == QAbstractAnimation::Running && oldState == QAbstractAnimation::Stopped) {
        // A fade-in also goes from Stopped to Running; only a fade-out marks the run and puts the
        // overlay.
        if (!m_isFadingOut) return;
        m_isRunning = true;
        m_isStarting = true;
        PutOverlay();
        m_isStarting = false;
    } else if (newState == QAbstractAnimation::Stopped && oldState == QAbstractAnimation::Running) {
        if (m_isFadingOut) {
            // The steps run while the screen is fully black.
            RunMidTasks();
            m_isFadingOut = false;
            // Bound to this, so the pause ends with nothing if the object is gone.
            QTimer::singleShot(ScreenTiming::Scaled(ScreenTiming::BlackPause), this,
                               &CScreenFadeAnimation::FadeIn);
        } else {
            m_isFadingOut = true;
            // The target becomes current before the overlay leaves, so the
            // layout does not show the top widget on the way.
            QWidget* target = m_layout->widget(m_targetIndex);
            // An index outside the layout gives no widget, and the current page is left as the
            // steps left it.
            if (target != nullptr && target != m_overlay) m_layout->setCurrentWidget(target);
            TakeOverlay();
            // The waiting requests go on after this stop has been reported.
            QTimer::singleShot(0, this, &CScreenFadeAnimation::RunEndTasks);
        }
    }
}

void CScreenFadeAnimation::FadeIn()
{
    // Nothing if closing, if the run ended, or if a fade-out is already under way.
    if (m_isClosing || !m_isRunning || m_isFadingOut) return;
    setDuration(ScreenTiming::Scaled(ScreenTiming::FadeIn));
    setStartValue(1.0);
    setEndValue(0.0);
    start(QAbstractAnimation::KeepWhenStopped);
}

void CScreenFadeAnimation::RunEndTasks()
{
    if (m_isClosing) return;
    // Cleared before replay, so a replayed Request starts a new fade instead of waiting again.
    m_isRunning = false;
    // Taken as they stand: a request that finds a new fade started waits
    // again, for the end of that one.
    std::deque<Task> tasks;
    tasks.swap(m_endTasks);
    for (const Task& task : tasks) RunQuietly(task, m_targetIndex);
}

} // namespace Marevane

#include "moc_ScreenFadeAnimation.cpp"
