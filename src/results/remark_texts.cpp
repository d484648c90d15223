/*
 * Maps 1-based person numbers onto m_persons through the m_skipped offset: person n sits at index
 * n - 1 - m_skipped. The non-const entry() and ensurePersons() grow the list at either end, while
 * the const reads never grow it.
 */
#include "remark_texts.h"

void RemarkTexts::ensurePersons(int personNumber)
{
    if (personNumber < 1)
        return;
    if (personNumber <= m_skipped) {
        // A person in front of the ones held: the skipped ones come back.
        m_persons.insert(0, m_skipped - personNumber + 1, PersonEntries());
        m_skipped = personNumber - 1;
    }
    if (m_persons.size() < personNumber - m_skipped)
        m_persons.resize(personNumber - m_skipped);
}

RemarkEntry &RemarkTexts::entry(RemarkCategory category, int personNumber)
{
    Q_ASSERT(personNumber >= 1);
    // The first person of an empty table is held alone: nobody before it.
    if (m_persons.isEmpty())
        m_skipped = personNumber - 1;
    ensurePersons(personNumber);
    return m_persons[personNumber - 1 - m_skipped][int(category) - 1];
}

const RemarkEntry &RemarkTexts::entry(RemarkCategory category, int personNumber) const
{
    static const RemarkEntry empty;
    // Persons outside the held range all share one static empty entry, so reads never allocate.
    if (personNumber <= m_skipped || personNumber > personCount())
        return empty;
    return m_persons.at(personNumber - 1 - m_skipped)[int(category) - 1];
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
    // When other holds nothing for this person, there is nothing to move.
    if (personNumber <= other.m_skipped || personNumber > other.personCount())
        return;
    for (int c = 1; c <= kRemarkCategoryCount; ++c) {
        RemarkEntry &from = other.m_persons[personNumber - 1 - other.m_skipped][c - 1];
        append(RemarkCategory(c), personNumber, from.visible, from.detail);
        // Clearing the source means a second merge of the same person appends nothing.
        from = RemarkEntry();
    }
}
