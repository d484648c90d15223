/*
 * Loads the bundled example sheet from the embedded resources, registering them once, and writes a
 * copy under a randomly numbered .xls name in a given folder, telling the user when this fails.
 */
#include "check_in_template.h"

#include "file_io.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

void initImportResources()
{
    // The static local runs the registration only once per process, however many callers there
    // are.
    static const bool done = [] {
        Q_INIT_RESOURCE(import_resources);
        return true;
    }();
    Q_UNUSED(done)
}

QByteArray checkInTemplateBytes()
{
    initImportResources();
    QFile file(QStringLiteral(":/import/check_in_template.xls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString writeCheckInTemplate(const QString &folder, UserFeedback &feedback)
{
    QString name = QStringLiteral("签到表模板_");
    // Three digits from 0 to 9 allow only 1000 names.
    for (int i = 0; i < 3; ++i)
        name += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    name += QStringLiteral(".xls");
    const QString path = QDir(folder).filePath(name);

    const QByteArray bytes = checkInTemplateBytes();
    if (folder.isEmpty() || bytes.isEmpty() || !FileIo::writeAtomically(path, bytes)) {
        feedback.showMessage(QStringLiteral("保存失败"),
                             QStringLiteral("保存签到表模板失败，请更换文档保存目录。"), MessageIcon::Error);
        return {};
    }
    return path;
}
