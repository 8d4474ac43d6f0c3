/*
 * Runs the tag team step. Start rebuilds the scene. When the game has no team count it forms teams
 * locally and goes straight on; otherwise m_requestTimer polls the network. A server gathers one
 * choice per playing host into m_choices: its own pick, 0 for the other server-side players, and
 * each client's packet. Once every playing side is in, it pairs them with TagTeams::Form, joins
 * the units and sends all profiles to every client. A client waits for a result that contains
 * itself and loads it into its factory. Update moves the state from Choosing and Waiting to
 * Announced or Failed. Either way m_leaveTimer later calls Leave, which goes on to fleet formation
 * or back to the previous step.
 */
#include "screens/setup/TagTeamSelectionSequence.h"

#include "app/SequenceManager.h"
#include "gui/ScreenTiming.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/UnitTeam.h"
#include "model/texts/StatisticsTexts.h"
#include "net/PacketConverter.h"
#include "net/TcpClient.h"
#include "net/TcpServer.h"

#include <QTimer>

#include <algorithm>
#include <exception>
#include <random>
#include <set>

namespace Marevane {

namespace TagTeams {

namespace {

// An unbiased index below bound from 32-bit draws, so the pairing is the
// same with every standard library.
std::uint32_t Draw(std::mt19937& engine, std::uint32_t bound)
{
    // The draws accepted are those that fill whole multiples of `bound`. For bound 3, 2^32 % 3 =
    // 1, so the limit is 0xFFFFFFFF − 1 and only the top value is drawn again. `bound` must not be
    // 0; Form passes values of 2 or more.
    const std::uint32_t limit = static_cast<std::uint32_t>(0xFFFFFFFFull - (0x100000000ull % bound));
    std::uint32_t value = 0;
    do {
        value = static_cast<std::uint32_t>(engine());
    } while (value > limit);
    return value % bound;
}

} // namespace

// Pairing runs in three passes in the given order: first mutual picks, then a player picked by
// exactly one chooser while having no preference of their own, then a seeded shuffle of everyone
// left. `choices` is taken by value, so the caller's map is never changed. With an odd number left
// over, the last one stays unpaired.
std::vector<Pair> Form(const std::vector<UnitHash>& order, std::map<UnitHash, UnitHash> choices)
{
    std::vector<Pair> pairs;
    // Players picked by exactly one chooser who had no preference
    // themselves: picked -> chooser, 0 once a second chooser turns up.
    std::map<UnitHash, UnitHash> picked;
    // Removing both ids from both maps keeps a paired player out of every later pass.
    const auto leave = [&choices, &picked](UnitHash a, UnitHash b) {
        for (UnitHash id : {a, b}) {
            choices.erase(id);
            picked.erase(id);
        }
    };

    for (UnitHash u : order) {
        const auto own = choices.find(u);
        // A player with no entry, or with 0, makes no pick in this pass.
        if (own == choices.end() || own->second == 0) continue;
        const UnitHash c = own->second;
        const auto other = choices.find(c);
        // A pick of someone who has no entry, or of oneself, is ignored.
        if (other == choices.end() || c == u) continue;
        // When c's turn comes later, c has already been erased, so the pair is never added twice.
        if (other->second == u) {
            pairs.emplace_back(u, c);
            leave(u, c);
        } else if (other->second == 0) {
            const auto inserted = picked.emplace(c, u);
            if (!inserted.second) inserted.first->second = 0;
        }
    }

    // Here `u` is the picked player and `w` their only chooser. Both must still be unpaired; for
    // example, A→C with C→0 gives the pair (C, A).
    for (UnitHash u : order) {
        const auto found = picked.find(u);
        if (found == picked.end() || found->second == 0) continue;
        const UnitHash w = found->second;
        if (w == u || choices.count(u) == 0 || choices.count(w) == 0) continue;
        pairs.emplace_back(u, w);
        leave(u, w);
    }

    // Everyone still in `choices` is left, including players whose pick was not returned. Ids that
    // appear in `choices` but not in `order` are never paired.
    if (choices.size() > 1) {
        std::vector<UnitHash> rest;
        for (UnitHash u : order) {
            if (choices.count(u) != 0 && std::find(rest.begin(), rest.end(), u) == rest.end())
                rest.push_back(u);
        }
        // The fixed seed means the same order and choices always give the same pairs. The loop is
        // a Fisher–Yates shuffle driven by Draw.
        std::mt19937 engine(5489u);
        for (std::size_t i = rest.size(); i > 1; --i) {
            const std::size_t j = Draw(engine, static_cast<std::uint32_t>(i));
            std::swap(rest[i - 1], rest[j]);
        }
        for (std::size_t i = 0; i + 1 < rest.size(); i += 2) pairs.emplace_back(rest[i], rest[i + 1]);
    }
    return pairs;
}

// Used when the game has no team count. Each unit without mates joins units whose ids are 2, 4 and
// so on above its own and below n, taking at most half of n, rounded up. For example, unit 0 of
// five may take ids 2 and 4. Ids are assumed to run below the unit count.
void FormLocally(const std::vector<CUnit*>& units)
{
    const std::size_t n = units.size();
    const std::size_t half = (n + 1) / 2;
    const auto byId = [&units](std::size_t id) -> CUnit* {
        for (CUnit* unit : units) {
            if (unit != nullptr && unit->GetId() == id) return unit;
        }
        return nullptr;
    };
    for (CUnit* unit : units) {
        if (unit == nullptr || unit->HasTeamMates()) continue;
        std::size_t joined = 0;
        for (std::size_t id = unit->GetId() + 2; id < n && joined < half; id += 2) {
            CUnit* mate = byId(id);
            if (mate == nullptr || mate == unit || mate->HasTeamMates()) continue;
            unit->JoinTeam(*mate);
            ++joined;
        }
    }
}

// Each team gets a numbered heading with its names indented. A new line starts before the third,
// fifth and later names, and also when a name and the name before it together reach 30 characters;
// for example, names of 20 and 12 characters put the second on its own line.
QString Announcement(const std::vector<QStringList>& teams)
{
    const QString line = QStringLiteral("\n        ");
    QString text = CTagTeamSelectionSequence::tr(
        "All tag teams were formed. the members of each team are as follows:\n");
    for (std::size_t t = 0; t < teams.size(); ++t) {
        text += QStringLiteral("\n    ") + CTagTeamSelectionSequence::tr("Team ") + QString::number(t + 1) +
                QStringLiteral(":") + line;
        const QStringList& names = teams[t];
        for (int i = 0; i < names.size(); ++i) {
            const int before = i > 0 ? names[i - 1].size() : 0;
            // Two names to a line at most; a long pair is split.
            if ((i % 2 == 0 && i != 0) || names[i].size() + before >= 30) text += line;
            text += names[i] + QStringLiteral("    ");
        }
    }
    return text + QStringLiteral("\n\n") + CTagTeamSelectionSequence::tr("It goes on next step....");
}

} // namespace TagTeams

namespace {

// Both codes mean the peer is gone and lead to the Failed state.
bool IsLost(MessageCode code)
{
    return code == NetCode::ConnectionClosed || code == NetCode::Disconnected;
}

// A null unit counts as not playing.
bool IsPlaying(const CUnit* unit)
{
    return unit != nullptr && unit->GetUnitType() != UnitWatching;
}

} // namespace

// The request timer repeats at the scaled FastPoll interval, while the leave timer fires once per
// start.
CTagTeamSelectionSequence::CTagTeamSelectionSequence()
    : CSetupSequence(SequenceType::TagTeamSelection, 0x7F), m_requestTimer(new QTimer(this)),
      m_leaveTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TagTeamSelectionSequence"));
    m_requestTimer->setInterval(ScreenTiming::Scaled(ScreenTiming::FastPoll));
    m_leaveTimer->setSingleShot(true);
    connect(m_requestTimer, &QTimer::timeout, this, &CTagTeamSelectionSequence::WaitForRequest);
    connect(m_leaveTimer, &QTimer::timeout, this, &CTagTeamSelectionSequence::Leave);
}

bool CTagTeamSelectionSequence::IsRequestTimerActive() const
{
    return m_requestTimer->isActive();
}

bool CTagTeamSelectionSequence::IsLeaveTimerActive() const
{
    return m_leaveTimer->isActive();
}

// The lambda checks the role when the signal arrives, not when it is connected. The server module
// is handed over only when it is present, and Canceled takes the same failure path as a lost
// connection.
void CTagTeamSelectionSequence::Init()
{
    m_scene = GetSceneSet()->Get<CTagTeamSelectionScene>(SceneSlot::TagTeamSelection);
    m_messageScene = GetSceneSet()->Get(SceneSlot::Message);
    if (m_scene != nullptr) {
        m_scene->SetGameEdit(GetGameEdit());
        m_scene->SetUnitFactory(GetUnitFactory());
        m_scene->SetTcpServer(HasModule(TcpServerModule) ? GetTcpServer() : nullptr);
        m_scene->SetTcpClient(HasModule(TcpClientModule) ? GetModule<TcpClientModule>() : nullptr);
        connect(m_scene, &CTagTeamSelectionScene::ItemSelected, this, [this](UnitHash hash) {
            if (IsServer()) {
                SelectOnServer(hash);
            } else {
                SelectOnClient();
            }
        });
        connect(m_scene, &CTagTeamSelectionScene::Canceled, this, [this] { Update(NetCode::Disconnected); });
    }
    SetInstalled();
}

// A new visit clears leaving, timers, choices and state, and rebuilds the scene before Show so
// that focus lands on the new widgets.
void CTagTeamSelectionSequence::Start()
{
    // Back from System Config, the choice goes on where it was: the choices
    // received stay, and the polls never stopped; the pane keeps its lines
    // and the keys their row.
    if (IsBackFromConfig()) {
        ShowViews(false);
        return;
    }
    ResetLeaving();
    StopTimers();
    m_choices.clear();
    m_state = State::Choosing;
    m_isLeavingBack = false;
    if (m_scene != nullptr) m_scene->CreateItems();
    Show();
    // With no team count nothing goes over the network: teams are formed locally and Update(Next)
    // announces them at once.
    if (GetGameEdit()->GetInfo().TeamCount == 0) {
        FormLocalTeams();
        return;
    }
    // An audience makes no choice, so it waits from the start. On a server the other server-side
    // players are recorded with no preference, so that the count in IsEveryChoiceIn can be
    // reached.
    if (!IsPlaying(GetMyUnit())) {
        m_state = State::Waiting;
        ShowMessage(tr("Now waiting for the response from the server..."), 0);
        if (IsServer()) RecordServerSides();
    }
    // Polled from the start, so a peer that leaves before this side has
    // chosen is noticed at once and early choices are kept.
    m_requestTimer->start();
}

// The pane text is written only on a new visit, so a return from the config screen keeps the
// pane's lines. The message scene is fitted to its view after show().
void CTagTeamSelectionSequence::ShowViews(bool isNewVisit)
{
    if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
    CGameView* messageView = m_messageScene != nullptr ? m_messageScene->GetView() : nullptr;
    if (messageView != nullptr) messageView->Show();
    if (isNewVisit) {
        MessagePane::Show(m_messageScene,
                          tr("Select the member of your team.\n\n") +
                              tr("The member will be decided at random if the player whom you select does "
                                 "not hope to team up with you."));
    }
    show();
    if (messageView != nullptr) m_messageScene->AdjustViewPosition(messageView->size());
    ShowHelpPane(m_messageScene);
}

// The view takes the focus first, then the scene's first widget if there is one.
void CTagTeamSelectionSequence::Show()
{
    ShowViews(true);
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->setFocus(Qt::OtherFocusReason);
        if (QWidget* first = m_scene->GetFirstFocus()) first->setFocus(Qt::OtherFocusReason);
    }
}

// Stopping both timers means that neither a poll nor a pending Leave runs after the step is
// hidden.
void CTagTeamSelectionSequence::Hide()
{
    StopTimers();
    CSetupSequence::Hide();
}

// Without a local unit this side counts as the server.
bool CTagTeamSelectionSequence::IsServer() const
{
    const CUnit* unit = GetMyUnit();
    return unit == nullptr || unit->GetProfile().OriginFlag != HostClient;
}

void CTagTeamSelectionSequence::FormLocalTeams()
{
    if (m_scene != nullptr) m_scene->SetSelectable(false);
    if (CUnitFactory* factory = GetUnitFactory()) TagTeams::FormLocally(factory->GetUnits());
    Update(ScreenCode::Next);
}

// emplace keeps any choice already recorded, and 0 marks another server-side player as having no
// preference.
void CTagTeamSelectionSequence::RecordServerSides()
{
    const CUnit* local = GetMyUnit();
    CUnitFactory* factory = GetUnitFactory();
    if (factory == nullptr) return;
    for (const CUnit* unit : factory->GetUnits()) {
        if (unit != local && IsPlaying(unit) && unit->GetProfile().OriginFlag == HostServer)
            m_choices.emplace(unit->GetHostId(), 0);
    }
}

// The state check drops a second selection. The local pick overwrites any earlier entry, and
// restarting the timer only resets its interval.
void CTagTeamSelectionSequence::SelectOnServer(UnitHash hash)
{
    if (m_state != State::Choosing) return;
    if (const CUnit* local = GetMyUnit()) m_choices[local->GetHostId()] = hash;
    RecordServerSides();
    m_state = State::Waiting;
    ShowMessage(tr("Now waiting for the request from clients..."), 0);
    m_requestTimer->start();
}

// The scene has already sent the pick; from here only the server's result moves the step on.
void CTagTeamSelectionSequence::SelectOnClient()
{
    if (m_state != State::Choosing) return;
    m_state = State::Waiting;
    ShowMessage(tr("Now waiting for the response from the server..."), 0);
    m_requestTimer->start();
}

// Polling stops by itself once the state has moved past Choosing and Waiting.
void CTagTeamSelectionSequence::WaitForRequest()
{
    // Nothing may leave a timer's slot.
    try {
        if (m_state != State::Choosing && m_state != State::Waiting) {
            m_requestTimer->stop();
            return;
        }
        if (IsServer()) {
            PollClients();
        } else {
            PollServer();
        }
    } catch (const std::exception& error) {
        qWarning("The team choices could not be read: %s", error.what());
        Update(NetCode::Disconnected);
    }
}

// Each client is read in turn, and one lost client fails the whole step. Only Next packets count
// as choices, and a later packet overwrites an earlier one. Teams are formed only in Waiting, so
// the server's own pick must be in first.
void CTagTeamSelectionSequence::PollClients()
{
    CTcpServer* server = GetTcpServer();
    CUnitFactory* factory = GetUnitFactory();
    if (factory == nullptr) return;
    for (const CUnit* unit : factory->GetUnits()) {
        if (!IsPlaying(unit) || unit->GetProfile().OriginFlag != HostClient) continue;
        const UnitHash host = unit->GetHostId();
        const MessageCode read = server->ReceiveFrom(host);
        if (read == NetCode::ReadNothing || read == NetCode::ReadPartial) continue;
        const MessageCode code =
            read == NetCode::Disconnected ? NetCode::Disconnected : server->GetReceivedCode(host);
        if (IsLost(code)) {
            // A player who left can never choose; waiting on would never end.
            Update(NetCode::Disconnected);
            return;
        }
        if (code != ScreenCode::Next) continue;
        // A pick of nobody who can play (an audience, oneself, a stranger) is no preference.
        const UnitHash chosen = server->GetEntryMessage(host).Sender.HostId;
        const CUnit* mate = chosen != 0 ? factory->FindUnitByHost(chosen) : nullptr;
        // A pick of an audience, of oneself, or of an unknown host is stored as 0, meaning no
        // preference.
        m_choices[host] = mate != nullptr && mate != unit && IsPlaying(mate) ? chosen : 0;
    }
    if (m_state == State::Waiting && IsEveryChoiceIn()) {
        m_requestTimer->stop();
        FormTeams();
    }
}

// A result is accepted only if it lists this side. The factory is rebuilt from the received
// profiles before Update, so Announce lists the teams the server formed. Any other code is passed
// to Update, which acts only on Next, TeamsChosen and Disconnected.
void CTagTeamSelectionSequence::PollServer()
{
    CTcpClient* client = GetModule<TcpClientModule>();
    const MessageCode read = client->Receive();
    if (read == NetCode::ReadNothing || read == NetCode::ReadPartial) return;
    const MessageCode code =
        read == NetCode::Disconnected ? NetCode::Disconnected : client->GetReceivedData().Code;
    if (IsLost(code)) {
        Update(NetCode::Disconnected);
        return;
    }
    if (code == ScreenCode::Next || code == LanCode::TeamsChosen) {
        const std::vector<UnitProfile>& units = client->GetReceivedMessage().Units;
        const CUnit* local = GetMyUnit();
        const bool hasLocal = std::any_of(units.begin(), units.end(), [local](const UnitProfile& profile) {
            return local != nullptr && profile.HostId == local->GetHostId();
        });
        if (!hasLocal) {
            // Teams without this side cannot be the host's answer to it.
            qWarning("A team result without this side was ignored");
            return;
        }
        m_requestTimer->stop();
        if (CUnitFactory* factory = GetUnitFactory()) factory->CreateUnits(units);
    }
    Update(code);
}

// This compares counts, not members. For example, a server and two clients that all play need
// three entries.
bool CTagTeamSelectionSequence::IsEveryChoiceIn() const
{
    // Only the sides that play choose; an audience never does.
    const CUnitFactory* factory = GetUnitFactory();
    if (factory == nullptr) return false;
    std::size_t players = 0;
    for (const CUnit* unit : factory->GetUnits()) {
        if (IsPlaying(unit)) ++players;
    }
    return m_choices.size() >= players;
}

// The order holds every unit, audiences included; since audiences have no entry in m_choices, Form
// never pairs them.
void CTagTeamSelectionSequence::FormTeams()
{
    CUnitFactory* factory = GetUnitFactory();
    std::vector<UnitHash> order;
    for (const CUnit* unit : factory->GetUnits()) order.push_back(unit->GetHostId());
    for (const TagTeams::Pair& pair : TagTeams::Form(order, m_choices)) {
        CUnit* a = factory->FindUnitByHost(pair.first);
        CUnit* b = factory->FindUnitByHost(pair.second);
        if (a != nullptr && b != nullptr && a != b) a->JoinTeam(*b);
    }
    factory->ArrangeUnits();

    EntryMessage message(ScreenCode::Next);
    factory->GetUnitProfiles(message.Units);
    // Every client gets the full profile list. If sending fails, the step fails, because the state
    // is still Waiting.
    if (!GetTcpServer()->SendToAll(CPacketConverter::GetInstance().Encode(message))) {
        // A client that missed the teams cannot form its fleet with the others.
        Update(NetCode::Disconnected);
        return;
    }
    Update(ScreenCode::Next);
}

// Next is handled once, and not at all after a failure. Disconnected is ignored once the step has
// failed or is leaving. Audience units are removed before going back, and the leave timer waits as
// long as the notice is shown.
void CTagTeamSelectionSequence::Update(MessageCode code)
{
    if (code == ScreenCode::Next || code == LanCode::TeamsChosen) {
        if (m_state == State::Announced || m_state == State::Failed) return;
        m_state = State::Announced;
        m_requestTimer->stop();
        if (m_scene != nullptr) m_scene->SetSelectable(false);
        Announce();
    } else if (code == NetCode::Disconnected) {
        if (m_state == State::Failed || IsLeaving()) return;
        m_state = State::Failed;
        StopTimers();
        if (m_scene != nullptr) m_scene->SetSelectable(false);
        ResetNetwork();
        if (CUnitFactory* factory = GetUnitFactory()) factory->RemoveWatchingUnits();
        ShowMessage(tr("Network is disconnected unexpectedly.\nIt goes back to previous process...."),
                    ScreenTiming::FailureNotice);
        m_isLeavingBack = true;
        m_leaveTimer->start(ScreenTiming::Scaled(ScreenTiming::FailureNotice));
    }
}

// Teams come from the playing units only, each team's members sorted by id. The leave timer
// matches how long the message is shown, and then goes on to fleet formation.
void CTagTeamSelectionSequence::Announce()
{
    std::vector<QStringList> teams;
    if (CUnitFactory* factory = GetUnitFactory()) {
        for (const UnitTeam& team : GroupUnitsByTeam(factory->GetPlayingUnits())) {
            std::vector<const CUnit*> members(team.GetMembers().begin(), team.GetMembers().end());
            std::sort(members.begin(), members.end(),
                      [](const CUnit* a, const CUnit* b) { return a->GetId() < b->GetId(); });
            QStringList names;
            for (const CUnit* member : members) names << GetPlayerName(*member);
            teams.push_back(names);
        }
    }
    ShowMessage(TagTeams::Announcement(teams), ScreenTiming::LongMessage);
    m_isLeavingBack = false;
    m_leaveTimer->start(ScreenTiming::Scaled(ScreenTiming::LongMessage));
}

void CTagTeamSelectionSequence::ShowMessage(const QString& text, int millisec)
{
    if (m_scene != nullptr) m_scene->ShowMessage(text, millisec);
}

void CTagTeamSelectionSequence::StopTimers()
{
    m_requestTimer->stop();
    m_leaveTimer->stop();
}

void CTagTeamSelectionSequence::Leave()
{
    // BeginLeaving keeps a second timeout from leaving twice.
    if (!BeginLeaving()) return;
    if (m_isLeavingBack) {
        ReturnToPrevious();
    } else {
        ReplaceWithSequence(CreateSequence(SequenceType::FleetFormation));
    }
}

} // namespace Marevane

#include "moc_TagTeamSelectionSequence.cpp"
