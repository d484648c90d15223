#include "attlog_source.h"

#include "text_table_source.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &punchLine()
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([^\\t]+?)\\s*\\t\\s*(\\d{4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)"));
    return re;
}

QString withoutLeadingZeros(const QString &number)
{
    qsizetype i = 0;
    while (i + 1 < number.size() && number.at(i) == QLatin1Char('0'))
        ++i;
    return number.mid(i);
}

} // namespace

bool AttlogSource::looksLikeAttlog(const QByteArray &data)
{
    const QStringList lines = TextTableSource::decode(data.left(4096)).split(QLatin1Char('\n'));
    int checked = 0;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (checked == 3 || (checked > 0 && &line == &lines.constLast()))
            break; // the last line of the sample may be cut
        if (!punchLine().match(line).hasMatch())
            return false;
        ++checked;
    }
    return checked > 0;
}

RosterEntry AttlogSource::lookUp(const Roster &roster, const QString &number)
{
    if (const auto it = roster.constFind(number); it != roster.constEnd())
        return *it;
    // 42 and 00042 are the same person to the terminal.
    const QString bare = withoutLeadingZeros(number);
    for (auto it = roster.constBegin(); it != roster.constEnd(); ++it) {
        if (withoutLeadingZeros(it.key()) == bare)
            return *it;
    }
    return {number, QString()};
}

bool AttlogSource::open(QByteArray fileData)
{
    m_rows.clear();
    m_next = 0;
    m_rows.append(
        {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期时间")});
    QHash<QString, RosterEntry> found;
    for (const QString &line : TextTableSource::decode(fileData).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = punchLine().match(line);
        if (!m.hasMatch())
            continue;
        const QString number = m.captured(1).trimmed();
        auto it = found.constFind(number);
        if (it == found.constEnd())
            it = found.insert(number, lookUp(m_roster, number));
        m_rows.append({number, it->name, it->department, m.captured(2)});
    }
    return m_rows.size() > 1;
}
