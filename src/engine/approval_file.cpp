#include "approval_file.h"

#include "sheet_source.h"
#include "user_feedback.h"
#include "xls_source.h"
#include "xlsx_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// Far more than a month's approvals of any office; a bigger file is no approvals list.
constexpr qint64 kMaxFileSize = qint64(64) << 20;
constexpr int kMaxRows = 100000;

// The rows of a workbook's active sheet as texts, with their sheet row numbers.
bool readWorkbook(const QByteArray &data, QList<QStringList> &rows, QList<int> &lines)
{
    std::unique_ptr<SheetSource> source;
    if (data.startsWith(kZipMagic))
        source = std::make_unique<XlsxSource>();
    else
        source = std::make_unique<XlsSource>();
    if (!source->open(data))
        return false;
    source->setWantedColumns((1u << kSheetColumnLimit) - 1);
    SheetRow row;
    while (rows.size() < kMaxRows && source->readRow(row)) {
        QStringList texts;
        for (const QString &text : row.texts)
            texts.append(text);
        while (!texts.isEmpty() && texts.constLast().trimmed().isEmpty())
            texts.removeLast();
        rows.append(texts);
        lines.append(row.index + 1);
    }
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
    if (QFileInfo(path).size() > kMaxFileSize)
        return fail(QStringLiteral("文件过大"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件"));
    const QByteArray data = file.readAll();
    QList<QStringList> rows;
    QList<int> lines;
    if (data.startsWith(kZipMagic) || data.startsWith(kCompoundFileMagic)) {
        if (!readWorkbook(data, rows, lines))
            return fail(QStringLiteral("表格文件已损坏"));
    } else {
        rows = ApprovalList::splitCsv(ApprovalList::decodeCsv(data), &lines);
    }
    QString missing;
    std::optional<ApprovalList> list = ApprovalList::fromTable(rows, lines, &missing);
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
