/*
 * Turns an approvals file into an ApprovalList. The size is checked before opening, then the whole
 * content is read. Workbooks go through their sheet source; anything else is decoded and split as
 * comma-separated text. ApprovalList::fromTable then finds the columns by their titles. The first
 * read reports failure through an optional error text, and the second wraps it and shows that text
 * to the user.
 */
#include "approval_file.h"

#include "csv.h"
#include "table_file.h"
#include "text_decoding.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Far more than a month's approvals of any office; a bigger file is no approvals list.
constexpr qint64 kMaxFileSize = qint64(64) << 20;
constexpr int kMaxRows = 100000;

// The rows of a workbook's active sheet as texts, with their sheet row numbers.
bool readWorkbook(const QByteArray &data, const QString &path, QList<QStringList> &rows, QList<int> &lines)
{
    std::unique_ptr<SheetSource> source = TableFile::open(data, path).source;
    if (!source || !source->open(data))
        return false;
    // Asks for every column below kSheetColumnLimit: the mask has that many low bits set, so a
    // limit of 8 would give 255.
    source->setWantedColumns((1u << kSheetColumnLimit) - 1);
    SheetRow row;
    while (rows.size() < kMaxRows && source->readRow(row)) {
        QStringList texts;
        for (const QString &text : row.texts)
            texts.append(text);
        // Trailing blank cells are dropped so each row ends at its last non-blank text; a wholly
        // blank row stays as an empty list.
        while (!texts.isEmpty() && texts.constLast().trimmed().isEmpty())
            texts.removeLast();
        rows.append(texts);
        // Kept parallel to rows, so row i reports its line as lines[i].
        lines.append(row.index + 1);
    }
    // Damage fails the whole read, even when rows were already collected.
    return !source->damaged();
}

} // namespace

namespace ApprovalFile {

std::optional<ApprovalList> read(const QString &path, QString *error)
{
    const auto fail = [error, &path](const QString &why) -> std::optional<ApprovalList> {
        if (error)
            *error = QStringLiteral("审批记录读取失败：%1（%2）").arg(why, QDir::toNativeSeparators(path));
        return std::nullopt;
    };
    QFile file(path);
    // The size comes from the file info, so an oversized file is refused without being loaded into
    // memory.
    if (QFileInfo(path).size() > kMaxFileSize)
        return fail(QStringLiteral("文件过大"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件"));
    const QByteArray data = file.readAll();
    QList<QStringList> rows;
    QList<int> lines;
    if (TableFile::isWorkbook(data)) {
        if (!readWorkbook(data, path, rows, lines))
            return fail(QStringLiteral("表格文件已损坏"));
    } else {
        // Any content that is not a workbook is taken as CSV, and parse fills lines alongside the
        // rows.
        rows = Csv::parse(TextDecoding::decode(data), QLatin1Char(','), &lines);
    }
    QString missing;
    std::optional<ApprovalList> list = ApprovalList::fromTable(rows, lines, &missing);
    // The text fromTable leaves in `missing` becomes the reason in the error message.
    if (!list)
        return fail(missing);
    return list;
}

std::optional<ApprovalList> read(const QString &path, UserFeedback &feedback)
{
    QString error;
    std::optional<ApprovalList> list = read(path, &error);
    if (!list)
        feedback.showMessage(QStringLiteral("格式错误"), error, MessageIcon::Error);
    return list;
}

} // namespace ApprovalFile
