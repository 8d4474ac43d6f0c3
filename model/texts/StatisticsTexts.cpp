/*
 * Builds the translated texts the screens show: time spans as a clock or in words, side names, and
 * the label and value lines of a side's or a ship's statistics. Small helpers turn counts into
 * numbers, ratios, percentages and "a / b" pairs; CLines collects each line as a translated label
 * in one list and its value in the other, and Take hands both lists over. Both statistics
 * functions begin with the same attack lines and the same ten counters from the mine hits to the
 * flagship changes, then add their own lines. The order of the Add calls is the order the lines
 * appear.
 */
#include "model/texts/StatisticsTexts.h"

#include "model/Score.h"
#include "model/TextUtil.h"
#include "model/Timer.h"
#include "model/Unit.h"

#include <QCoreApplication>

namespace Marevane {

namespace {

QString Tr(const char* source)
{
    // The context "QObject" matches the one every QT_TRANSLATE_NOOP here marks with, so the
    // strings collected under it are found; any other context would return the source text
    // untranslated.
    return QCoreApplication::translate("QObject", source);
}

QString Clock(const TimeSpan& span)
{
    // Hours are not padded but minutes and seconds are padded to two digits; 12 h 3 min 7 s gives
    // "12:03:07".
    return QStringLiteral("%1:%2:%3")
        .arg(span.Hours)
        .arg(span.Minutes, 2, 10, QLatin1Char('0'))
        .arg(span.Seconds, 2, 10, QLatin1Char('0'));
}

QString Words(const TimeSpan& span)
{
    // The parts are joined with nothing between them, and any space comes from the translated
    // unit: 2 h 3 min 0 s gives "2 hours3 min0 sec".
    QString text;
    if (span.Hours == 1)
        text += QStringLiteral("1") + Tr(QT_TRANSLATE_NOOP("QObject", " hour"));
    else if (span.Hours != 0)
        text += QString::number(span.Hours) + Tr(QT_TRANSLATE_NOOP("QObject", " hours"));
    // Zero hours and zero minutes are left out, but the seconds always appear, so an empty span
    // reads "0 sec".
    if (span.Minutes != 0) text += QString::number(span.Minutes) + Tr(QT_TRANSLATE_NOOP("QObject", " min"));
    text += QString::number(span.Seconds) + Tr(QT_TRANSLATE_NOOP("QObject", " sec"));
    return text;
}

QString Decimal(double value)
{
    // Six significant digits with trailing zeros dropped: 66.666666 gives "66.6667" and 50.0 gives
    // "50".
    return QString::number(value, 'g', 6);
}

double Ratio(std::uint32_t a, std::uint32_t b)
{
    // A zero denominator yields 0 instead of a division by zero, so a side that never attacked
    // shows a hit rate of 0.
    return b == 0 ? 0.0 : static_cast<double>(a) / b;
}

QString Rate(std::uint32_t a, std::uint32_t b)
{
    // A percentage: 2 hits out of 3 attacks gives "66.6667".
    return Decimal(Ratio(a, b) * 100);
}

QString Of(std::uint32_t a, std::uint32_t b)
{
    // For example 3 and 5 give "3 / 5".
    return QString::number(a) + QStringLiteral(" / ") + QString::number(b);
}

class CLines {
  public:
    CLines()
    {
        // The two lists grow in step, so index i of each list forms one line; the reserve is only
        // a capacity.
        m_texts.first.reserve(22);
        m_texts.second.reserve(22);
    }

    void Add(const char* label, const QString& value)
    {
        // Only the label is translated here; the value must arrive already translated and
        // formatted by the caller.
        m_texts.first << Tr(label) + QStringLiteral(": ");
        m_texts.second << value;
    }

    // The lines both a side and a ship show, up to the mine counts.
    void AddAttacks(std::uint32_t attacks, std::uint32_t hits, std::uint32_t splashes, std::uint32_t sunk,
                    std::uint32_t torpedoes)
    {
        Add(QT_TRANSLATE_NOOP("QObject", "Attack Count"),
            QString::number(attacks) + Tr(QT_TRANSLATE_NOOP("QObject", " times")));
        Add(QT_TRANSLATE_NOOP("QObject", "Attack Hit Count"),
            QString::number(hits) + Tr(QT_TRANSLATE_NOOP("QObject", " times")));
        Add(QT_TRANSLATE_NOOP("QObject", "(Hit Rate"),
            Rate(hits, attacks) + Tr(QT_TRANSLATE_NOOP("QObject", "%)")));
        Add(QT_TRANSLATE_NOOP("QObject", "Splash Frequency"),
            Decimal(Ratio(splashes, attacks)) + Tr(QT_TRANSLATE_NOOP("QObject", " times per attack")));
        Add(QT_TRANSLATE_NOOP("QObject", "Defeating Count"),
            QString::number(sunk) + Tr(QT_TRANSLATE_NOOP("QObject", " ships")));
        Add(QT_TRANSLATE_NOOP("QObject", "Torpedo Use Count"),
            QString::number(torpedoes) + Tr(QT_TRANSLATE_NOOP("QObject", " torpedoes")));
    }

    // From the mine hits to the flagship changes; ten counters in a row.
    template <typename Statistics> void AddMinesToFlagship(const Statistics& statistics, std::size_t first)
    {
        // The order of these rows must match the order of the statistics indices: row n reads
        // statistics[first + n], so the ten counters must lie next to each other, starting at
        // first.
        static const std::pair<const char*, const char*> rows[] = {
            {QT_TRANSLATE_NOOP("QObject", "Mine Hit Count(you)"), QT_TRANSLATE_NOOP("QObject", " mines")},
            {QT_TRANSLATE_NOOP("QObject", "Mine Hit Count(rival)"), QT_TRANSLATE_NOOP("QObject", " mines")},
            {QT_TRANSLATE_NOOP("QObject", "Mine Removing Count(you)"),
             QT_TRANSLATE_NOOP("QObject", " mines")},
            {QT_TRANSLATE_NOOP("QObject", "Mine Removing Count(rival)"),
             QT_TRANSLATE_NOOP("QObject", " mines")},
            {QT_TRANSLATE_NOOP("QObject", "Move Count"), QT_TRANSLATE_NOOP("QObject", " times")},
            {QT_TRANSLATE_NOOP("QObject", "Move Distance All"), QT_TRANSLATE_NOOP("QObject", " panels")},
            {QT_TRANSLATE_NOOP("QObject", "Reinforcement Count"), QT_TRANSLATE_NOOP("QObject", " times")},
            {QT_TRANSLATE_NOOP("QObject", "Refueling Count"), QT_TRANSLATE_NOOP("QObject", " times")},
            {QT_TRANSLATE_NOOP("QObject", "Refueling Sum"), QT_TRANSLATE_NOOP("QObject", " FP")},
            {QT_TRANSLATE_NOOP("QObject", "Flagship Change Count"), QT_TRANSLATE_NOOP("QObject", " times")},
        };
        std::size_t index = first;
        // statistics only needs an operator[] taking an index, so one template serves both side
        // and ship records.
        for (const auto& row : rows) Add(row.first, QString::number(statistics[index++]) + Tr(row.second));
    }

    // This moves the lists out and leaves this object's lists emptied, so it is called once, after
    // the last Add.
    StatisticsTexts Take() { return std::move(m_texts); }

  private:
    StatisticsTexts m_texts;
};

} // namespace

QString GetTimeSpanText(const CTimer* timer, bool words)
{
    // A null timer and a timer without a limit both get the placeholder.
    if (timer == nullptr || !timer->HasLimit())
        return words ? Tr(QT_TRANSLATE_NOOP("QObject", "none"))
                     : Tr(QT_TRANSLATE_NOOP("QObject", "- : - : - "));
    const TimeSpan span = timer->GetTimeLimitHms();
    return words ? Words(span) : Clock(span);
}

QString GetProfileName(const UnitProfile& profile)
{
    // A name the unit factory did not check (a peer's announcement, a
    // state received) shows its control characters escaped.
    const std::u16string name = ToU16String(EscapeControlCharacters(profile.Name));
    // QString takes an int length, so the size is cast to int.
    return QString::fromUtf16(name.data(), static_cast<int>(name.size()));
}

QString GetPlayerName(const CUnit& unit)
{
    return GetProfileName(unit.GetProfile());
}

QString GetEntryName(const EntryMessage& entry)
{
    return GetProfileName(entry.Sender);
}

QString GetSecondsText(std::uint64_t ms)
{
    return Words(SplitMilliseconds(ms));
}

StatisticsTexts GetStatisticsText(const ActionStatistics& s)
{
    CLines lines;
    // Near misses are what the "Splash Frequency" line counts, as splashes per attack.
    lines.AddAttacks(s[StatAttacks], s[StatHits], s[StatNearMisses], s[StatSunk], s[StatTorpedoes]);
    // For a side, the mine line shows mines laid against mines held, for example "2 / 5 mines".
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Mine Use Count"),
              Of(s[StatMinesLaid], s[StatMinesHeld]) + Tr(QT_TRANSLATE_NOOP("QObject", " mines")));
    lines.AddMinesToFlagship(s, StatOwnMineHits);
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Rest of HP"),
              Of(s[StatHp], s[StatMaxHp]) + Tr(QT_TRANSLATE_NOOP("QObject", " HP")));
    lines.Add(QT_TRANSLATE_NOOP("QObject", "(Remaining Rate"),
              Rate(s[StatHp], s[StatMaxHp]) + Tr(QT_TRANSLATE_NOOP("QObject", "%)")));
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Rest of FP"),
              Of(s[StatFp], s[StatMaxFp]) + Tr(QT_TRANSLATE_NOOP("QObject", " FP")));
    lines.Add(QT_TRANSLATE_NOOP("QObject", "(Remaining Rate"),
              Rate(s[StatFp], s[StatMaxFp]) + Tr(QT_TRANSLATE_NOOP("QObject", "%)")));
    // The percentage and the counts together: 12 of 48 panels gives "25% (12 / 48 panels)".
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Exploration Rate"),
              Rate(s[StatPanelsExplored], s[StatPanelCount]) + Tr(QT_TRANSLATE_NOOP("QObject", "% (")) +
                  Of(s[StatPanelsExplored], s[StatPanelCount]) +
                  Tr(QT_TRANSLATE_NOOP("QObject", " panels)")));
    // A nonzero battle count marks a summed record, which alone shows the round total and the
    // three battle lines.
    const std::uint32_t battles = s[StatBattles];
    if (battles != 0)
        lines.Add(QT_TRANSLATE_NOOP("QObject", "Total Round Count"),
                  QString::number(s[StatRound]) + Tr(QT_TRANSLATE_NOOP("QObject", " rounds")));
    // s.Time is in milliseconds and is always shown, whatever the battle count.
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Expended Time"), GetSecondsText(s.Time));
    if (battles != 0) {
        lines.Add(QT_TRANSLATE_NOOP("QObject", "Battle Count"),
                  QString::number(battles) + Tr(QT_TRANSLATE_NOOP("QObject", " battles")));
        lines.Add(QT_TRANSLATE_NOOP("QObject", "Win Count"),
                  QString::number(s[StatVictory]) + Tr(QT_TRANSLATE_NOOP("QObject", " wins")));
        lines.Add(QT_TRANSLATE_NOOP("QObject", "(Winning Percentage"),
                  Rate(s[StatVictory], battles) + Tr(QT_TRANSLATE_NOOP("QObject", "%)")));
    }
    // Summed records hold the score total of their battles; one battle's is computed.
    const double score = battles != 0 ? s.Score / battles : CalculateScore(s);
    // For a summed record the score shown is the mean per battle: a total of 900 over 3 battles
    // shows 300.
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Score"),
              Decimal(score) + Tr(QT_TRANSLATE_NOOP("QObject", " points")));
    return lines.Take();
}

StatisticsTexts GetStatisticsTextLists(const ShipStatistics& s)
{
    CLines lines;
    // A ship's record has no HP, FP, battle or score lines; its mine line is a plain count and its
    // exploration line a panel count.
    lines.AddAttacks(s[ShipStatAttacks], s[ShipStatHits], s[ShipStatNearMisses], s[ShipStatSunk],
                     s[ShipStatTorpedoes]);
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Mine Use Count"),
              QString::number(s[ShipStatMinesLaid]) + Tr(QT_TRANSLATE_NOOP("QObject", " mines")));
    lines.AddMinesToFlagship(s, ShipStatOwnMineHits);
    lines.Add(QT_TRANSLATE_NOOP("QObject", "Exploration Count"),
              QString::number(s[ShipStatPanelsExplored]) + Tr(QT_TRANSLATE_NOOP("QObject", " panels")));
    return lines.Take();
}

} // namespace Marevane
