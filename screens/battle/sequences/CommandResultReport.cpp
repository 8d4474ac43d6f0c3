/*
 * Shows the logger cache's result lines one per tick of a repeating timer: Start begins at the
 * first line, and Print stops the report by itself after the last one. Each line refreshes the
 * player status scene with the line's ship profile, passes a code and profile to the map updater
 * (or else the component's map scene), and appends the line to the message scene. Stop stops the
 * timer before calling Print, so that call prints nothing and only resets the index.
 */
#include "screens/battle/sequences/CommandResultReport.h"

#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "model/Logger.h"
#include "model/ResultManager.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace Marevane {

CCommandResultReport::CCommandResultReport(CResultManager* pResultManager, CLogger* pLogger, QObject* parent)
    : QObject(parent), m_resultManager(pResultManager), m_logger(pLogger)
{
    // Repeating, so each timeout prints the next line until Print ends the report.
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &CCommandResultReport::Print);
}

CCommandResultReport::~CCommandResultReport()
{
    m_timer.stop();
}

void CCommandResultReport::SetUIComponent(UIComponent* pComponent)
{
    m_component = pComponent;
}

void CCommandResultReport::Start(MessageCode code)
{
    // Every report starts again from the first cached line.
    m_lineIndex = 0;
    m_timer.start(ScreenTiming::Scaled(ScreenTiming::Notice));
    emit Started(code);
    emit Started();
}

void CCommandResultReport::Start()
{
    // The plain overloads pass code 0.
    Start(0);
}

void CCommandResultReport::Stop(MessageCode code)
{
    m_timer.stop();
    // The timer is already stopped here, so Print only resets the index to zero.
    Print();
    emit Stopped(code);
    emit Stopped();
}

void CCommandResultReport::Stop()
{
    Stop(0);
}

void CCommandResultReport::Reset()
{
    m_timer.stop();
    m_lineIndex = 0;
}

void CCommandResultReport::Print()
{
    if (!m_timer.isActive()) {
        m_lineIndex = 0;
        return;
    }
    const std::size_t count = m_logger != nullptr ? m_logger->GetImpl().GetCache().GetCount() : 0;
    if (m_lineIndex >= count) {
        m_lineIndex = 0;
        Stop(BattleCode::ReportFinished);
        return;
    }
    try {
        PrintLine();
    } catch (const std::exception& error) {
        // A line that cannot be shown is skipped; the battle goes on.
        qWarning() << "The result line could not be shown:" << error.what();
    }
    // The index advances even after a failed line, so the same line is not retried on every tick.
    ++m_lineIndex;
    emit MessagePrinted(BattleCode::RefreshDisplay);
    emit MessagePrinted();
}

MessageCode CCommandResultReport::LatestResultCode() const
{
    if (m_resultManager == nullptr) return BattleCode::RefreshDisplay;
    try {
        return m_resultManager->GetLatestLog().Code;
    } catch (const std::range_error&) {
        return BattleCode::RefreshDisplay; // nothing recorded yet
    }
}

void CCommandResultReport::PrintLine()
{
    // m_logger is not null here: Print calls this only when the count is above zero, and the count
    // is zero without a logger.
    const CLogCache& cache = m_logger->GetImpl().GetCache();
    const ShipProfile* profile = cache.GetShip(m_lineIndex);
    const QString& line = cache.GetLine(m_lineIndex);
    if (m_component != nullptr) {
        if (auto* status = m_component->Get<CPlayerStatusScene>(SceneSlot::PlayerStatus))
            status->Update(profile);
    }
    // Only the first line carries the action's result code, so the map plays its result once;
    // later lines only refresh.
    const MessageCode code = m_lineIndex == 0 ? LatestResultCode() : BattleCode::RefreshDisplay;
    if (m_mapUpdater) {
        m_mapUpdater(code, profile);
    } else if (m_component != nullptr) {
        // Without an updater of its own the report drives the battle map.
        if (auto* map = m_component->Get<CGameMapScene>(SceneSlot::GameMap)) map->Update(code, profile);
    }
    if (m_component != nullptr) {
        if (auto* messages = m_component->Get<CMessageScene>(SceneSlot::Message)) messages->Add(line, true);
    }
}

} // namespace Marevane

#include "moc_CommandResultReport.cpp"
