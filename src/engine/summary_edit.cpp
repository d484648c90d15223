#include "summary_edit.h"

#include "gbk_text.h"
#include "record_files.h"
#include "statistics_run.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QRegularExpression>

namespace {

const QString kNameLabel = QStringLiteral("姓名：");
const QString kFirstLabel = QStringLiteral("早班：");
const QString kRecordEnd = QStringLiteral("&\r\n");

// Where the n-th record (0-based) of `name` starts, or -1. The record is
// matched up to its first label, so a name that begins another name ("欧阳明"
// and "欧阳明月") never finds the other person's record.
qsizetype findRecord(const QString &text, const QString &name, int occurrence)
{
    const QString head = kNameLabel + name + kFirstLabel;
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i) {
        at = text.indexOf(head, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

// Replaces label + old value inside one record; the value must end where the
// next label begins, so "旷工：3" never matches the start of "旷工：31".
bool replaceValue(QString &text, qsizetype recordStart, const QString &label, const QString &oldValue,
                  const QString &newValue)
{
    qsizetype recordEnd = text.indexOf(kRecordEnd, recordStart);
    if (recordEnd < 0)
        recordEnd = text.size();
    const QString needle = label + oldValue;
    for (qsizetype at = text.indexOf(needle, recordStart); at >= 0 && at + needle.size() <= recordEnd;
         at = text.indexOf(needle, at + 1)) {
        const qsizetype after = at + needle.size();
        const QChar next = after < text.size() ? text.at(after) : QChar();
        if (next.isDigit() || next == QLatin1Char('.'))
            continue;
        text.replace(at, needle.size(), label + newValue);
        return true;
    }
    return false;
}

} // namespace

QString summaryColumnLabel(int column)
{
    static const QStringList labels = {
        QStringLiteral("早班："), QStringLiteral("中班："),   QStringLiteral("晚班："), QStringLiteral("节日："),
        QStringLiteral("深夜班1："), QStringLiteral("深夜班2："), QStringLiteral("周末："), QStringLiteral("迟到："),
        QStringLiteral("早退："), QStringLiteral("未签到："), QStringLiteral("旷工："), QStringLiteral("天数："),
    };
    return column >= 3 && column <= 14 ? labels.at(column - 3) : QString();
}

bool summaryColumnTakesHalves(int column)
{
    return column == 6 || column == 9 || column == 14;
}

std::optional<QString> summaryCountText(int column, const QString &text)
{
    if (column < 3 || column > 14)
        return std::nullopt;
    // Digits as an input method may type them (full width) count too.
    QString plain;
    for (QChar c : text.trimmed()) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            plain += QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF0E))
            plain += QLatin1Char('.');
        else
            plain += c;
    }
    static const QRegularExpression number(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(plain);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString fraction = m.captured(2);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A month never comes near a million of anything; the cap also keeps the
    // number an exact, plainly written value in every file it goes into.
    if (whole.size() > 6)
        return std::nullopt;
    if (fraction.isEmpty())
        return whole;
    if (fraction == QLatin1String("5") && summaryColumnTakesHalves(column))
        return whole + QStringLiteral(".5");
    return std::nullopt;
}

bool summaryEditAllowed(SummaryTable &table, SummaryEditRequest &edit, UserFeedback &feedback)
{
    const bool editable = edit.row >= SummaryTable::FirstPersonRow && edit.row <= edit.editBound && edit.column >= 3
                          && edit.column <= 14 && edit.runState == StatisticsRun::finishedState();
    if (!editable) {
        table.setText(edit.row, edit.column, edit.oldText);
        if (edit.runState == StatisticsRun::importingState())
            feedback.showMessage(QStringLiteral("失败"), QStringLiteral("修改数据失败：正在导入数据，请导入完成后再试！"),
                                 MessageIcon::Information);
        return false;
    }
    if (edit.newText == edit.oldText)
        return true;
    // A count that is not a number would turn the pay formulas into errors.
    const std::optional<QString> count = summaryCountText(edit.column, edit.newText);
    if (!count) {
        table.setText(edit.row, edit.column, edit.oldText);
        const QString forms = summaryColumnTakesHalves(edit.column)
                                  ? QStringLiteral("此项可填整数或半数，如 0、1、1.5、2。")
                                  : QStringLiteral("此项只能填整数，如 0、1、2（节日、周末、白班可填半天）。");
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("修改失败：请输入数字！\n") + forms,
                             MessageIcon::Error);
        return false;
    }
    edit.newText = *count;
    return true;
}

bool applySummaryEdit(SummaryTable &table, const RecordFiles &files, const SummaryEditRequest &request,
                      UserFeedback &feedback)
{
    SummaryEditRequest edit = request;
    const auto refuse = [&] { table.setText(edit.row, edit.column, edit.oldText); };
    if (!summaryEditAllowed(table, edit, feedback))
        return false;
    if (edit.newText == edit.oldText) {
        table.setText(edit.row, edit.column, edit.newText);
        return false;
    }

    const QString name = table.text(edit.row, 1);
    const QString department = table.text(edit.row, 2);
    // A person listed twice in one department (rows not contiguous) has one
    // record per summary row, in the same order.
    int occurrence = 0;
    for (int r = SummaryTable::FirstPersonRow; r < edit.row; ++r) {
        if (table.text(r, 1) == name && table.text(r, 2) == department)
            ++occurrence;
    }
    const QString path =
        edit.column == 14 ? files.attendanceFilePath(department) : files.statisticsFilePath(department);
    QString text = Gbk::readFile(path);
    const qsizetype record = findRecord(text, name, occurrence);
    const bool replaced =
        record >= 0 && replaceValue(text, record, summaryColumnLabel(edit.column), edit.oldText, edit.newText);
    if (!replaced || !Gbk::writeFile(path, text)) {
        refuse();
        feedback.showMessage(QStringLiteral("失败"), QStringLiteral("修改数据失败：请重试或关闭并重新打开软件后再试！"),
                             MessageIcon::Error);
        return false;
    }
    table.setText(edit.row, edit.column, edit.newText);
    return true;
}
