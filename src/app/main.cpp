// pelvanti: the desktop application. Arguments are files to import once the
// settings page has been left; "--data-dir DIR" chooses the data folder. A
// second start on the same data folder hands its files to the running one.

#include "chinese_interface.h"
#include "data_folder.h"
#include "main_window.h"
#include "memory_policy.h"
#include "message_box_feedback.h"
#include "process_end.h"
#include "shell_integration.h"
#include "single_instance.h"
#include "window_services.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStyleFactory>

namespace {

struct Arguments
{
    QString dataFolder;
    QStringList files;
};

Arguments parseArguments(const QStringList &arguments)
{
    Arguments parsed;
    const QString option = QStringLiteral("--data-dir");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == option && i + 1 < arguments.size())
            parsed.dataFolder = arguments.at(++i);
        else if (a.startsWith(option + QLatin1Char('=')))
            parsed.dataFolder = a.mid(option.size() + 1);
        else if (a == QStringLiteral("qd") && parsed.files.isEmpty())
            parsed.files.append(a); // the marker of an earlier restart, not a file
        else
            parsed.files.append(QFileInfo(a).absoluteFilePath());
    }
    return parsed;
}

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelvanti"));
    QApplication::setApplicationVersion(QStringLiteral(PELVANTI_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pelvanti"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The clerk's program is Chinese throughout, Qt's dialogs included.
    useChineseInterface(app);

    const Arguments arguments = parseArguments(QCoreApplication::arguments());
    const QString dataFolder = DataFolder::resolve(arguments.dataFolder);

    // A program of this user is running on the data folder already: it opens
    // the files (and comes to the front), and this start ends.
    QStringList files = arguments.files;
    if (!files.isEmpty() && files.constFirst() == QStringLiteral("qd"))
        files.removeFirst();
    SingleInstance instance(SingleInstance::keyFor(dataFolder));
    if (instance.handOver(files))
        return 0;
    instance.listen();

    MessageBoxFeedback messages;
    StandardDialogs dialogs;
    const std::unique_ptr<ShellIntegration> shell = ShellIntegration::create();

    // Restore defaults starts the program afresh on the same data folder.
    const auto restart = [explicitFolder = arguments.dataFolder, &instance] {
        // The new program is the one later starts are to find.
        instance.stop();
        QStringList restartArguments;
        if (!explicitFolder.isEmpty())
            restartArguments << QStringLiteral("--data-dir") << explicitFolder;
        QProcess::startDetached(QCoreApplication::applicationFilePath(), restartArguments);
    };

    WindowServices services{messages, dialogs, *shell, dataFolder, arguments.files, 6000, restart};
    int code = 0;
    {
        MainWindow window(services);
        messages.setParentWidget(&window);
        QObject::connect(&instance, &SingleInstance::filesReceived, &window, &MainWindow::openFromShell);
        window.show();
        code = app.exec();
    }
    // The window is gone and with it everything it writes: the rest of the
    // teardown (the single-instance server, QApplication waiting for Qt's
    // threads) gets a few seconds.
    ProcessEnd::armDeadline(code);
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryPolicy::keepFreedMemory();
    // Nothing of ours is left to write once runProgram() returns; what comes
    // after main() is not waited for (see process_end.h).
    return ProcessEnd::finish(runProgram(argc, argv));
}
