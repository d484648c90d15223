/*
 * Stores remark texts per person and per category, each as a visible part and a detail part. The
 * writable entry() grows the store on demand, while the read-only entry() never grows it. append()
 * adds to the end of an entry. mergeFrom() moves one person's texts out of another store into this
 * one.
 */
#include "remark_texts.h"

void RemarkTexts::ensurePersons(int personNumber)
{
    while (m_persons.size() < personNumber)
        m_persons.append(PersonEntries());
}

RemarkEntry &RemarkTexts::entry(RemarkCategory category, int personNumber)
{
    Q_ASSERT(personNumber >= 1);
    ensurePersons(personNumber);
    // Both indexes are 1-based, so category values start at 1, as mergeFrom's loop shows.
    return m_persons[personNumber - 1][int(category) - 1];
}

const RemarkEntry &RemarkTexts::entry(RemarkCategory category, int personNumber) const
{
    // One shared blank entry is returned for a person the store has not grown to, including any
    // number below 1.
    static const RemarkEntry empty;
    if (personNumber < 1 || personNumber > m_persons.size())
        return empty;
    return m_persons.at(personNumber - 1)[int(category) - 1];
}

void RemarkTexts::append(RemarkCategory category, int personNumber, const QString &visible,
                         const QString &detail)
{
    RemarkEntry &e = entry(category, personNumber);
    e.visible += visible;
    e.detail += detail;
}

void RemarkTexts::mergeFrom(RemarkTexts &other, int personNumber)
{
    if (personNumber < 1 || personNumber > other.m_persons.size())
        return;
    for (int c = 1; c <= kRemarkCategoryCount; ++c) {
        RemarkEntry &from = other.m_persons[personNumber - 1][c - 1];
        append(RemarkCategory(c), personNumber, from.visible, from.detail);
        // The source entry is cleared after it is copied, so merging the same person twice adds
        // nothing the second time.
        from = RemarkEntry();
    }
}
