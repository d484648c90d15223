// pelvanti-cli: the attendance engine without a window, for scripts, checks
// and the example run.

#include "command.h"
#include "memory_policy.h"

#include <QCoreApplication>

namespace {

// Puts every registered command on its own line: the name padded on the right to ten columns (the
// -10 field width), then its description.
void printOverview()
{
    QString text = QStringLiteral("Usage: pelvanti-cli <command> [options]\n\nCommands:\n");
    for (const auto &command : Command::all())
        text += QStringLiteral("  %1  %2\n").arg(command->name(), -10).arg(command->description());
    text += QStringLiteral("\nRun 'pelvanti-cli <command> --help' for the options of a command.\n");
    printOut(text);
}

} // namespace

int main(int argc, char *argv[])
{
    MemoryPolicy::keepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelvanti"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELVANTI_VERSION));

    const QStringList arguments = QCoreApplication::arguments();
    // With no command, the overview is printed and the exit is ExitUsage; --help or -h in the
    // command's place prints it and exits with ExitSuccess.
    if (arguments.size() < 2 || arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h")) {
        printOverview();
        return arguments.size() < 2 ? ExitUsage : ExitSuccess;
    }
    for (const auto &command : Command::all()) {
        // Commands are matched by exact name, and the chosen command receives the whole argument
        // list, program name included.
        if (command->name() == arguments.at(1))
            return command->run(arguments);
    }
    printErr(QStringLiteral("Unknown command: %1\n").arg(arguments.at(1)));
    printOverview();
    return ExitUsage;
}
