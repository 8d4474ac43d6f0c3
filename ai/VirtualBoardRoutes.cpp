// Movement advice from a virtual board: straight-line reachability, move
// counts, travel costs, approach panels and directions. Nothing here locks;
// a panel marked with one of the computer's own mines counts as blocked.
#include "ai/VirtualBoard.h"

#include "ai/DirectionOrder.h"
#include "ai/TaskRandom.h"
#include "model/TextUtil.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

namespace Marevane::ComputerAI {

namespace {

// A uniform index in [0, n - 1]; n must not be 0.
std::size_t DrawIndex(std::size_t n, std::mt19937* engine)
{
    // With an engine the draw comes from it; without one it goes to TaskRandomUInt, so calls that
    // pass no engine share that stream rather than a per-call one.
    if (engine != nullptr) return std::uniform_int_distribution<std::size_t>(0, n - 1)(*engine);
    return TaskRandomUInt(0, static_cast<std::uint32_t>(n - 1));
}

// Every caller checks that the list is not empty first, because an empty list would give DrawIndex
// an n of 0.
template <typename T> T Draw(const std::vector<T>& items, std::mt19937* engine)
{
    return items[DrawIndex(items.size(), engine)];
}

// The signed change in the first coordinate. Route code reads a negative value as north and a
// positive one as south.
std::int64_t FirstDifference(const CPanel* from, const CPanel* to)
{
    return static_cast<std::int64_t>(to->GetX()) - static_cast<std::int64_t>(from->GetX());
}

// The signed change in the second coordinate. A negative value is read as west and a positive one
// as east.
std::int64_t SecondDifference(const CPanel* from, const CPanel* to)
{
    return static_cast<std::int64_t>(to->GetY()) - static_cast<std::int64_t>(from->GetY());
}

std::uint32_t Magnitude(std::int64_t d)
{
    return static_cast<std::uint32_t>(d < 0 ? -d : d);
}

// The part of a distance past three panels. For example, 5 gives 2, while 3 and 1 both give 0.
// Travel costs therefore grow only with the stretch beyond the first three panels on each axis.
std::uint32_t BeyondThree(std::uint32_t a)
{
    return a > 3 ? a - 3 : 0;
}

} // namespace

std::uint32_t CVirtualBoard::TrackedExtraMoveFp() const
{
    return TrackedProfile().Config.ExtraMoveFp;
}

// True when one of the two L-shaped routes is fully passable. One route runs along the first axis
// and then the second; the other runs the second axis first. The start panel is never tested.
// Every later panel, the target included, must exist, be open and be unmarked. For example, from
// (2,2) to (0,3) the code tries north, north, east, then east, north, north.
bool CVirtualBoard::CanReach(const CPanel* from, const CPanel* to) const
{
    if (from == to) return true;
    const CVirtualPanel* start = GetVirtualPanel(from);
    if (start == nullptr || GetVirtualPanel(to) == nullptr) return false;
    const std::int64_t d1 = FirstDifference(from, to);
    const std::int64_t d2 = SecondDifference(from, to);
    const Direction firstDir = d1 < 0 ? DirectionNorth : DirectionSouth;
    const Direction secondDir = d2 < 0 ? DirectionWest : DirectionEast;

    auto walk = [&](Direction a, std::uint32_t na, Direction b, std::uint32_t nb) {
        const CVirtualPanel* p = start;
        // A zero-length leg adds no step, so a target on the same line needs only one of the legs.
        for (auto [d, n] : {std::make_pair(a, na), std::make_pair(b, nb)}) {
            for (std::uint32_t i = 0; i < n; ++i) {
                p = p->GetNeighbor(d);
                if (p == nullptr || !p->IsOpen() || p->IsMarked()) return false;
            }
        }
        return true;
    };
    return walk(firstDir, Magnitude(d1), secondDir, Magnitude(d2)) ||
           walk(secondDir, Magnitude(d2), firstDir, Magnitude(d1));
}

// Each axis takes its distance divided by the tracked ship's move range, rounded up. A route that
// is not straight-line reachable costs two extra moves. For example, with range 3, distances 4 and
// 1 give 2 + 1 = 3 moves, or 5 when CanReach fails.
std::uint32_t CVirtualBoard::GetMoveCount(const CPanel* from, const CPanel* to) const
{
    // A range of 0 would divide by zero; such a ship moves a panel at a time.
    const std::uint32_t range = std::max<std::uint32_t>(TrackedProfile().Config.MoveRange, 1);
    const std::uint32_t a1 = Magnitude(FirstDifference(from, to));
    const std::uint32_t a2 = Magnitude(SecondDifference(from, to));
    const std::uint32_t moves = (a1 + range - 1) / range + (a2 + range - 1) / range;
    return CanReach(from, to) ? moves : moves + 2;
}

// Picks the intermediate panel to head for. With at most one move left, the answer is `to` itself
// if it is reachable, else null.
const CPanel* CVirtualBoard::ChooseWaypoint(const CPanel* from, const CPanel* to) const
{
    if (from == nullptr || to == nullptr) return nullptr;
    auto direct = [&]() -> const CPanel* { return CanReach(from, to) ? to : nullptr; };
    if (GetMoveCount(from, to) <= 1) return direct();
    // The two corner candidates, found by applying the signed differences through GetPanelAlong.
    // c1 comes from the first difference taken southward, and c2 from the second difference taken
    // eastward.
    const CPanel* c1 = from->GetPanelAlong(DirectionSouth, FirstDifference(from, to));
    const CPanel* c2 = from->GetPanelAlong(DirectionEast, SecondDifference(from, to));
    const bool a = CanReach(from, c1) && CanReach(c1, to);
    const bool b = CanReach(from, c2) && CanReach(c2, to);
    // A corner is returned only when it alone gives two straight legs. When both corners or
    // neither qualify, the code falls back to the direct answer.
    if (a && !b) return c1;
    if (b && !a) return c2;
    return direct();
}

// Gives NoCost for a null panel, the own panel, or a target beyond `limit`. Otherwise it gives a
// product of factors. The cost is 0 whenever neither axis exceeds three panels, and also in mode 2
// when one move suffices. For example, distances 5 and 1 with three moves give Pow10(2) * 2 *
// ExtraMoveFp * 6.
std::uint32_t CVirtualBoard::GetTravelCost(const CPanel* from, const CPanel* to, std::uint32_t limit,
                                           std::uint32_t mode) const
{
    if (from == nullptr || to == nullptr || from == to || from->GetDistance(*to) > limit) return NoCost;
    const std::uint32_t a1 = Magnitude(FirstDifference(from, to));
    const std::uint32_t a2 = Magnitude(SecondDifference(from, to));
    const std::uint32_t m = GetMoveCount(from, to);
    const std::uint32_t z = (mode == 2 && m <= 1) ? 0 : 1;
    return Pow10(m - 1) * (BeyondThree(a1) + BeyondThree(a2)) * TrackedExtraMoveFp() * z * (a1 + a2);
}

// The candidates a board would lose if its flags moved as MoveFlag or
// SpreadFlag(3) move them, counted on a flat copy of the flags instead of a
// copy of the board. The board must not be written while this lives: its
// open and reef panels and links are read once, and shifts are remembered.
class CLostCandidates {
  public:
    // Takes a snapshot of the board's open and reef panels and its links. The flags are not read
    // until Load.
    explicit CLostCandidates(const CVirtualBoard& board);

    // After MoveFlag north or south by |d1|, then west or east by |d2|.
    std::uint32_t AfterShift(std::int64_t d1, std::int64_t d2);
    // After SpreadFlag(3).
    std::uint32_t AfterSpread();

  private:
    // Neighbour slots, one per straight direction.
    enum Slot { North, East, West, South, SlotCount };
    // Link value for a side with no neighbour.
    static constexpr std::int32_t None = -1;
    // Marks a memo slot that has not been computed yet.
    static constexpr std::uint32_t Unknown = 0xFFFFFFFFu;

    // Refreshes m_flags from the board, under its lock, before each simulated move.
    void Load();
    // Moves each open panel's flag `distance` steps toward `direction` by pulling it from the
    // panels on the `opposite` side. `forward` chooses ascending or descending index order.
    void Shift(Slot direction, Slot opposite, bool forward, std::uint32_t distance);
    // The board's possible count minus the number of nonzero flags in m_flags.
    std::uint32_t Lost() const;

    const CVirtualBoard& m_board;
    std::size_t m_count = 0;
    // One byte per panel: 1 when the real panel is passable or its type is unknown to the
    // observer.
    std::vector<std::uint8_t> m_open;
    // One byte per panel: 1 when the observer knows the panel is a reef.
    std::vector<std::uint8_t> m_reef;
    // GetNeighbor per slot as an index: the panel itself where it answers
    // itself, None for null.
    std::vector<std::array<std::int32_t, SlotCount>> m_links;
    // The working flags. A shift or spread overwrites them, and Load refills them.
    std::vector<std::int32_t> m_flags;
    // The largest first coordinate seen. It bounds which shifts fit in the memo.
    std::int64_t m_spanFirst = 0;
    std::int64_t m_spanSecond = 0;
    // Memo of AfterShift results, one slot per (d1, d2) pair with both values within the spans.
    std::vector<std::uint32_t> m_shifts;
    // Memo of AfterSpread. It is computed once per object.
    std::uint32_t m_spread = Unknown;
};

CLostCandidates::CLostCandidates(const CVirtualBoard& board) : m_board(board)
{
    // Read under the board's lock, as a copy of it would be.
    std::lock_guard<std::mutex> lock(board.m_mutex);
    const std::vector<CVirtualPanel>& panels = board.GetPanels();
    m_count = panels.size();
    m_open.resize(m_count);
    m_reef.resize(m_count);
    m_links.resize(m_count);
    m_flags.resize(m_count);
    // Neighbour pointers become indices by subtracting the vector's start. This relies on every
    // neighbour lying in the same panel vector.
    const CVirtualPanel* base = panels.data();
    const Direction directions[SlotCount] = {DirectionNorth, DirectionEast, DirectionWest, DirectionSouth};
    for (std::size_t i = 0; i < m_count; ++i) {
        const CVirtualPanel& p = panels[i];
        const PanelType type = p.GetKnownType();
        m_open[i] = p.GetPanel()->IsPassable() || type == PanelUnknown;
        m_reef[i] = type == PanelReef;
        for (int slot = 0; slot < SlotCount; ++slot) {
            const CVirtualPanel* n = p.GetNeighbor(directions[slot]);
            m_links[i][slot] = n == nullptr ? None : static_cast<std::int32_t>(n - base);
        }
        m_spanFirst = std::max<std::int64_t>(m_spanFirst, p.GetPanel()->GetX());
        m_spanSecond = std::max<std::int64_t>(m_spanSecond, p.GetPanel()->GetY());
    }
    // Makes room for every shift from -span to +span on both axes. For example, a largest X of 9
    // and a largest Y of 9 give 19 * 19 = 361 slots.
    m_shifts.assign(static_cast<std::size_t>((2 * m_spanFirst + 1) * (2 * m_spanSecond + 1)), Unknown);
}

void CLostCandidates::Load()
{
    std::lock_guard<std::mutex> lock(m_board.m_mutex);
    const std::vector<CVirtualPanel>& panels = m_board.GetPanels();
    for (std::size_t i = 0; i < m_count; ++i) m_flags[i] = panels[i].GetFlag();
}

std::uint32_t CLostCandidates::Lost() const
{
    std::uint32_t candidates = 0;
    for (std::int32_t flag : m_flags) candidates += flag != 0 ? 1 : 0;
    return m_board.GetPossibleCount() - candidates;
}

void CLostCandidates::Shift(Slot direction, Slot opposite, bool forward, std::uint32_t distance)
{
    // Walks from p against the move direction to find the panel whose flag lands on p. The walk
    // stops after `distance` steps, on a closed panel, at a missing link, or at a positive flag
    // when the panel ahead of p is a reef. That last rule keeps a flag in place when it is pressed
    // against a reef.
    const auto visit = [&](std::size_t p) {
        const std::int32_t ahead = m_links[p][direction];
        const bool blocked = ahead != None && m_reef[static_cast<std::size_t>(ahead)];
        std::size_t r = p;
        for (std::uint32_t step = 0; step < distance; ++step) {
            if (!m_open[r] || (blocked && m_flags[r] > 0)) break;
            const std::int32_t next = m_links[r][opposite];
            if (next == None) break;
            r = static_cast<std::size_t>(next);
        }
        // A closed destination keeps its own flag.
        if (m_open[p]) m_flags[p] = m_flags[r];
    };
    // In this order each source panel lies later in the visit than p. The source therefore still
    // holds its pre-shift flag when p copies it. North and west pull from higher indices, so they
    // run forward; south and east run backward.
    if (forward) {
        for (std::size_t p = 0; p < m_count; ++p) visit(p);
    } else {
        for (std::size_t p = m_count; p-- > 0;) visit(p);
    }
}

std::uint32_t CLostCandidates::AfterShift(std::int64_t d1, std::int64_t d2)
{
    std::uint32_t* known = nullptr;
    // Only shifts inside the spans have a memo slot. Larger shifts are recomputed on every call.
    if (std::abs(d1) <= m_spanFirst && std::abs(d2) <= m_spanSecond) {
        // The slot for (d1, d2) is (d1 + spanFirst) * (2 * spanSecond + 1) + d2 + spanSecond. With
        // spans 9 and 9, (-2, 3) maps to 7 * 19 + 12 = 145.
        known = &m_shifts[static_cast<std::size_t>((d1 + m_spanFirst) * (2 * m_spanSecond + 1) + d2 +
                                                   m_spanSecond)];
        if (*known != Unknown) return *known;
    }
    Load();
    // Follows MoveFlag's order: the first axis first, then the second. For example, (-2, 3) moves
    // north by 2, then east by 3.
    if (d1 != 0) {
        if (d1 < 0)
            Shift(North, South, true, static_cast<std::uint32_t>(-d1));
        else
            Shift(South, North, false, static_cast<std::uint32_t>(d1));
    }
    if (d2 != 0) {
        if (d2 < 0)
            Shift(West, East, true, static_cast<std::uint32_t>(-d2));
        else
            Shift(East, West, false, static_cast<std::uint32_t>(d2));
    }
    const std::uint32_t lost = Lost();
    if (known != nullptr) *known = lost;
    return lost;
}

std::uint32_t CLostCandidates::AfterSpread()
{
    if (m_spread != Unknown) return m_spread;
    Load();
    std::vector<std::size_t> start;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_flags[i] != 0) start.push_back(i);
    }
    // With no candidates, or with every possible panel already a candidate, the flags stay as
    // loaded. The result is then possible minus candidates, which is 0 in the second case.
    if (!start.empty() && start.size() != m_board.GetPossibleCount()) {
        // All starting flags are cleared before any ray is cast. A ray that reaches another
        // starting panel therefore sets it to 1, and no later clear undoes that.
        for (std::size_t c : start) m_flags[c] = 0;
        for (std::size_t c : start) {
            bool nextToReef = false;
            for (Slot d : {West, East, North, South}) {
                std::int32_t p = m_links[c][d];
                if (p != None && m_reef[static_cast<std::size_t>(p)]) nextToReef = true;
                // Each ray sets 1 on every open panel until it finds no link, a closed panel, the
                // start again, or a panel linked to itself.
                while (p != None && static_cast<std::size_t>(p) != c && m_open[static_cast<std::size_t>(p)]) {
                    m_flags[static_cast<std::size_t>(p)] = 1;
                    const std::int32_t next = m_links[static_cast<std::size_t>(p)][d];
                    if (next == p) break;
                    p = next;
                }
            }
            // A candidate with a reef on a straight side keeps a flag of 1, as long as it is open.
            if (nextToReef) m_flags[c] = m_open[c] ? 1 : 0;
        }
    }
    m_spread = Lost();
    return m_spread;
}

std::uint32_t CVirtualBoard::GetSimulatedTravelCost(const CVirtualBoard& other, const CPanel* from,
                                                    const CPanel* to, std::uint32_t limit,
                                                    std::uint32_t mode) const
{
    // The same early exits as in SimulatedTravelCost. They avoid building a CLostCandidates, which
    // locks and copies the other board, for a case that costs NoCost anyway.
    if (from == nullptr || to == nullptr || from == to || from->GetDistance(*to) > limit) return NoCost;
    CLostCandidates lost(other);
    return SimulatedTravelCost(lost, from, to, limit, mode);
}

std::uint32_t CVirtualBoard::SimulatedTravelCost(CLostCandidates& lost, const CPanel* from, const CPanel* to,
                                                 std::uint32_t limit, std::uint32_t mode) const
{
    if (from == nullptr || to == nullptr || from == to || from->GetDistance(*to) > limit) return NoCost;
    const std::int64_t d1 = FirstDifference(from, to);
    const std::int64_t d2 = SecondDifference(from, to);
    const std::uint32_t a1 = Magnitude(d1);
    const std::uint32_t a2 = Magnitude(d2);
    const std::uint32_t m = GetMoveCount(from, to);
    // In mode 2 the last move counts as free. For example, m = 3 counts as 2 moves.
    const std::uint32_t moves = (mode == 2 && m != 0) ? m - 1 : m;
    // Mode 2 counts candidates lost by a spread. Any other mode counts those lost by shifting the
    // flags along this exact route.
    const std::uint32_t count = mode == 2 ? lost.AfterSpread() : lost.AfterShift(d1, d2);
    // For example, m = 2 in mode 0 with 4 lost candidates gives Pow10(1) * 4 * 2, plus ExtraMoveFp
    // times the distance beyond three panels.
    return Pow10(m - 1) * count * moves + TrackedExtraMoveFp() * (BeyondThree(a1) + BeyondThree(a2));
}

void CVirtualBoard::EvaluateMoveTargets(PanelsByValue& out, const ShipProfile& ship, const CPanel* from,
                                        std::uint32_t maxSteps) const
{
    const CVirtualPanel* start = GetVirtualPanel(from);
    if (start == nullptr) return;
    // k weighs crowding by candidates, and it grows as candidates are eliminated. For example, 100
    // possible and 30 candidates give (71 * 20) / 100 = 14. k is 0 without candidates, and it is
    // at least 1 otherwise.
    std::int64_t k = 0;
    if (!m_candidates.empty()) {
        const std::int64_t possible = m_possibleCount;
        const std::int64_t candidates = static_cast<std::int64_t>(m_candidates.size());
        k = possible > 0 ? ((possible - candidates + 1) * 20) / possible : 1;
        k = std::max<std::int64_t>(k, 1);
    }
    const std::int64_t extra = ship.Config.ExtraMoveFp;

    // Scores every panel along each straight ray from `from`, up to maxSteps. A ray ends at a
    // missing, closed or marked panel, or on wrapping back to the start.
    for (Direction d : MoveDirections()) {
        const CVirtualPanel* q = start->GetNeighbor(d);
        std::int64_t steps = 0;
        std::int64_t wave = 0;
        while (q != nullptr && q != start && q->IsOpen() && steps < maxSteps && !q->IsMarked()) {
            // The first panel has steps 0, so the step penalty starts on the fourth panel, at one
            // ExtraMoveFp per step beyond two.
            std::int64_t score = -(steps > 2 ? (steps - 2) * extra : 0) -
                                 static_cast<std::int64_t>(CountPositiveNeighbors(q->GetPanel())) * k;
            switch (q->GetKnownType()) {
            case PanelFog:
                // `wave` builds up along the ray. Each high-wave panel adds 2 that every later
                // panel on the same ray also pays. Fog gains 5 before that penalty.
                score += 5 - wave;
                break;
            case PanelHighWave:
                wave += 2;
                score += -5 - wave;
                break;
            default:
                score -= wave;
                break;
            }
            // The same panel can appear more than once when two rays reach it.
            out.emplace(static_cast<std::int32_t>(score), q->GetPanel());
            q = q->GetNeighbor(d);
            ++steps;
        }
    }
}

const CPanel* CVirtualBoard::ChooseApproachPanel(const CVirtualBoard& other, const CPanel* from,
                                                 std::uint32_t limit, std::uint32_t mode,
                                                 std::mt19937* engine) const
{
    // A start panel not on this map returns `from`, which means stay.
    const CVirtualPanel* start = GetVirtualPanel(from);
    if (start == nullptr) return from;

    // 1. The likeliest candidates, or all of them when there are few.
    std::vector<const CVirtualPanel*> targets;
    // Only candidates that tie at the top score are kept. GetScore is given the candidate count as
    // its total. Because `best` starts at 0, all candidates are kept when every score is 0.
    if (m_candidates.size() > 2) {
        const auto count = static_cast<std::int32_t>(m_candidates.size());
        std::uint32_t best = 0;
        for (const CVirtualPanel* c : m_candidates) {
            const std::uint32_t score = GetScore(c->GetPanel(), count, mode);
            if (score > best) {
                best = score;
                targets.clear();
            }
            if (score == best) targets.push_back(c);
        }
    } else {
        targets.assign(m_candidates.begin(), m_candidates.end());
    }

    // When `other` tracks the same unit, the plain cost is used. Otherwise the cost is simulated
    // on `other`. Its CLostCandidates is built once, on first use, and shared so that its memo
    // serves every route tried here.
    const bool sameSide = other.m_trackedUnitId == m_trackedUnitId;
    std::optional<CLostCandidates> lost;
    auto cost = [&](const CPanel* a, const CPanel* b) {
        if (sameSide) return GetTravelCost(a, b, limit, mode);
        if (!lost) lost.emplace(other);
        return SimulatedTravelCost(*lost, a, b, limit, mode);
    };

    // 2. Open panels next to a target that a straight-line route reaches.
    std::vector<const CPanel*> kept;
    std::uint32_t bestCost = 0;
    // A panel next to several targets is costed only once.
    std::set<const CVirtualPanel*> seen;
    for (const CVirtualPanel* t : targets) {
        for (Direction d : CompassDirections()) {
            const CVirtualPanel* n = t->GetNeighbor(d);
            if (n == nullptr || !n->IsOpen() || from->GetDistance(*n->GetPanel()) > limit) continue;
            if (!seen.insert(n).second || !CanReach(from, n->GetPanel())) continue;
            const std::uint32_t c = cost(from, n->GetPanel());
            // Keeps every panel that ties for the lowest cost.
            if (kept.empty() || c < bestCost) {
                kept.clear();
                bestCost = c;
            }
            if (c == bestCost) kept.push_back(n->GetPanel());
        }
    }

    // 3. Else a waypoint on one of the four lines from which a target is in
    // straight reach: fewer moves over both legs first, then the lower cost.
    if (kept.empty()) {
        std::pair<std::uint64_t, std::uint64_t> bestValue{0, 0};
        for (const CVirtualPanel* t : targets) {
            for (Direction d : MoveDirections()) {
                const CVirtualPanel* w = start->GetNeighbor(d);
                // Walks outward until it reaches a panel from which the target is straight-line
                // reachable. The ray is dropped if it ends before finding one.
                while (w != nullptr && w != start && w->IsOpen() && !w->IsMarked()) {
                    if (CanReach(w->GetPanel(), t->GetPanel())) break;
                    w = w->GetNeighbor(d);
                }
                if (w == nullptr || w == start || !w->IsOpen() || w->IsMarked()) continue;
                // Pairs compare moves first, then cost. Sums are taken in 64 bits, so two NoCost
                // legs do not wrap.
                const std::pair<std::uint64_t, std::uint64_t> value{
                    std::uint64_t{GetMoveCount(from, w->GetPanel())} +
                        GetMoveCount(w->GetPanel(), t->GetPanel()),
                    std::uint64_t{cost(from, w->GetPanel())} + cost(w->GetPanel(), t->GetPanel())};
                if (kept.empty() || value < bestValue) {
                    kept.clear();
                    bestValue = value;
                }
                if (value == bestValue && std::find(kept.begin(), kept.end(), w->GetPanel()) == kept.end())
                    kept.push_back(w->GetPanel());
            }
        }
    }

    // 4. One of the kept panels, or stay.
    return kept.empty() ? from : Draw(kept, engine);
}

CVirtualBoard::ApproachRoute CVirtualBoard::PlanApproach(const CVirtualBoard& mover, const CPanel* from,
                                                         std::uint32_t limit, std::uint32_t mode,
                                                         bool simulated) const
{
    ApproachRoute route;
    // Without simulation, *this is passed as `other`. sameSide is then true, so the choice uses
    // plain costs. The draw uses the shared random stream.
    route.Panel = ChooseApproachPanel(simulated ? mover : *this, from, limit, mode);
    // `from` itself means stay, so only a real move gets a cost.
    if (route.Panel != nullptr && route.Panel != from)
        route.Cost = simulated ? GetSimulatedTravelCost(mover, from, route.Panel, limit, mode)
                               : GetTravelCost(from, route.Panel, limit, mode);
    return route;
}

Direction CVirtualBoard::ChooseDirection(std::uint32_t mode, const CPanel* from, std::uint32_t scoreMode,
                                         const CVirtualBoard& other, std::mt19937* engine) const
{
    Direction chosen = DirectionNone;
    // Mode 1 always uses scores. Mode 3 uses scores when there are at least three candidates and
    // heads for the highest flag otherwise. Mode 2 always heads for the highest flag.
    if (mode == 1 || (mode == 3 && m_candidates.size() >= 3)) {
        chosen = ChooseDirectionByScore(from, scoreMode, other, engine);
    } else if (mode == 2 || mode == 3) {
        chosen = ChooseDirectionToHighestFlag(from, engine);
    }
    // A mode that finds no direction, and any other mode value, falls back to scores.
    if (chosen == DirectionNone) chosen = ChooseDirectionByScore(from, scoreMode, other, engine);
    if (chosen != DirectionNone || from == nullptr) return chosen;

    // As a last resort, the code draws any neighbour that is not a boundary and not a reef the
    // observer knows of.
    std::vector<Direction> free;
    for (Direction d : CompassDirections()) {
        const CPanel* n = from->GetNeighbor(d);
        if (n->GetType() != PanelBoundary && !n->IsReefKnownTo(m_observerId)) free.push_back(d);
    }
    return free.empty() ? DirectionNone : Draw(free, engine);
}

Direction CVirtualBoard::ChooseDirectionToHighestFlag(const CPanel* from, std::mt19937* engine) const
{
    if (from == nullptr) return DirectionNone;
    std::vector<Direction> best;
    std::int32_t bestFlag = 0;
    // Only open neighbours with a positive flag can win. Marked panels join a tie only when they
    // are first to reach the top flag. For example, with north 3 and marked, east 3, and south 3
    // and marked, the result is {north, east}.
    for (Direction d : CompassDirections()) {
        const CVirtualPanel* n = GetVirtualPanel(from->GetNeighbor(d));
        if (n == nullptr || !n->IsOpen()) continue;
        if (n->GetFlag() > bestFlag) {
            bestFlag = n->GetFlag();
            best.assign(1, d);
        } else if (n->GetFlag() > 0 && n->GetFlag() == bestFlag && (best.empty() || !n->IsMarked())) {
            best.push_back(d);
        }
    }
    return best.empty() ? DirectionNone : Draw(best, engine);
}

Direction CVirtualBoard::ChooseDirectionByScore(const CPanel* from, std::uint32_t scoreMode,
                                                const CVirtualBoard& other, std::mt19937* engine) const
{
    if (from == nullptr) return DirectionNone;
    const bool sameSide = other.m_trackedUnitId == m_trackedUnitId;
    std::vector<Direction> best;
    std::vector<bool> marked;
    std::uint32_t bestScore = 0;
    std::uint32_t bestLoss = 0;
    std::int32_t bestFlag = 0;
    for (Direction d : CompassDirections()) {
        const CPanel* real = from->GetNeighbor(d);
        const CVirtualPanel* n = GetVirtualPanel(real);
        if (n == nullptr || !n->IsOpen()) continue;
        const std::uint32_t score = GetScore(real, 0, scoreMode);
        // On the same side, loss is the same for every direction, so it never breaks a tie.
        // Otherwise loss is how many candidates `other` would drop after ApplyFlag kind 3 on that
        // panel. It is worked out on a full copy of `other` for each direction.
        std::uint32_t loss = other.m_possibleCount;
        if (!sameSide) {
            CVirtualBoard scratch(other);
            scratch.ApplyFlag(3, real);
            loss = other.GetCandidateCount() - scratch.GetCandidateCount();
        }
        // The ranking is higher score first, then lower loss, then higher flag. Only a full tie on
        // all three adds a direction.
        bool wins = best.empty() || score > bestScore;
        bool ties = false;
        if (!wins && score == bestScore) {
            if (loss < bestLoss) {
                wins = true;
            } else if (loss == bestLoss) {
                wins = n->GetFlag() > bestFlag;
                ties = n->GetFlag() == bestFlag;
            }
        }
        if (wins) {
            best.assign(1, d);
            marked.assign(1, n->IsMarked());
            bestScore = score;
            bestLoss = loss;
            bestFlag = n->GetFlag();
        } else if (ties) {
            best.push_back(d);
            marked.push_back(n->IsMarked());
        }
    }
    // When a tie holds both marked and unmarked panels, only the unmarked ones stay.
    if (best.size() > 1 && std::find(marked.begin(), marked.end(), false) != marked.end()) {
        std::vector<Direction> unmarked;
        for (std::size_t i = 0; i < best.size(); ++i) {
            if (!marked[i]) unmarked.push_back(best[i]);
        }
        best = std::move(unmarked);
    }
    return best.empty() ? DirectionNone : Draw(best, engine);
}

CVirtualBoard::PanelsByScore CVirtualBoard::GetBestScoredPanels() const
{
    PanelsByScore result;
    if (m_candidates.empty()) return result;
    // The tracked ship's status is the score mode. Every panel is scanned, not only candidates. If
    // all scores are 0, every panel is returned under key 0.
    const std::uint32_t mode = GetTrackedShipStatus();
    std::uint32_t best = 0;
    std::vector<const CPanel*> panels;
    for (const CVirtualPanel& p : m_panels) {
        const std::uint32_t score = GetScore(p.GetPanel(), 0, mode);
        if (score > best) {
            best = score;
            panels.clear();
        }
        if (score == best) panels.push_back(p.GetPanel());
    }
    for (const CPanel* p : panels) result.emplace(best, p);
    return result;
}

CVirtualBoard::PanelsByFlag CVirtualBoard::GetCandidatesByFlag() const
{
    PanelsByFlag result;
    for (const CVirtualPanel* c : m_candidates) result.emplace(c->GetFlag(), c->GetPanel());
    return result;
}

} // namespace Marevane::ComputerAI
