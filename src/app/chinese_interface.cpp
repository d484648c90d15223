/*
 * Makes Chinese (China) the default locale and installs Qt's qtbase translation from the first
 * folder that holds it, parented to the application.
 */
#include "chinese_interface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

bool useChineseInterface(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(&app);
    // Qt's own folder, else the program's (where the Windows build brings
    // the file along).
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    bool loaded = false;
    for (const QString &folder : folders)
        loaded = loaded || translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    if (!loaded) {
        // Never installed, so it is deleted rather than left as an unused child of the
        // application.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
