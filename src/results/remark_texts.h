// The run-wide detail texts behind every count: for each category and person
// number, the visible text and the detail text ("#" starts an event, "*" a
// photo link). Grows with the persons of the run instead of being allocated in
// full up front; a table that only ever holds one person's texts (the day
// staging of the run) holds that person alone, whatever its number.
#pragma once

#include <QList>
#include <QString>

#include <array>

enum class RemarkCategory {
    EarlyShift = 1,
    MiddleShift,
    EveningShift,
    Holiday,
    LateNight,
    Overnight,
    Weekend,
    Late,
    EarlyLeave,
    MissingCheckIn,
    Absence,
    DayShift,
};

inline constexpr int kRemarkCategoryCount = 12;

struct RemarkEntry
{
    QString visible;
    QString detail;
};

class RemarkTexts
{
public:
    using PersonEntries = std::array<RemarkEntry, kRemarkCategoryCount>;

    void clear()
    {
        m_persons.clear();
        m_skipped = 0;
    }
    // Person numbers are 1-based; asking for one beyond the end grows the table.
    RemarkEntry &entry(RemarkCategory category, int personNumber);
    const RemarkEntry &entry(RemarkCategory category, int personNumber) const;
    void append(RemarkCategory category, int personNumber, const QString &visible, const QString &detail);
    // Makes room for persons 1 to `personNumber`, so every person of a run has
    // its (possibly empty) texts.
    void ensurePersons(int personNumber);
    // The persons up to the last one held.
    int personCount() const { return m_skipped + int(m_persons.size()); }
    // Moves every entry of `other` for `personNumber` behind this table's, then empties `other`'s.
    void mergeFrom(RemarkTexts &other, int personNumber);

private:
    QList<PersonEntries> m_persons; // persons m_skipped + 1 onwards
    int m_skipped = 0;              // persons before the first held, all empty
};
