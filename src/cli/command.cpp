/*
 * Provides the shared machinery of the command-line subcommands: UTF-8 output to stdout and
 * stderr, the --format option and its parsing, and Command::run. run builds a parser, lets the
 * subcommand add its options, handles parse errors and --help, and only then calls execute.
 * Command::all builds the list of subcommands once, on its first call.
 */
#include "command.h"

#include <cstdio>

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Writes the raw UTF-8 bytes with no newline added; callers append '\n' themselves.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void addFormatOption(QCommandLineParser &parser)
{
    // The default is "table", so leaving out --format gives OutputFormat::Table.
    parser.addOption({QStringLiteral("format"), QStringLiteral("Output: table (default), tsv or json."),
                      QStringLiteral("FORMAT"), QStringLiteral("table")});
}

std::optional<OutputFormat> outputFormat(const QCommandLineParser &parser, const QString &command)
{
    const QString format = parser.value(QStringLiteral("format"));
    if (format == QLatin1String("table"))
        return OutputFormat::Table;
    if (format == QLatin1String("tsv"))
        return OutputFormat::Tsv;
    if (format == QLatin1String("json"))
        return OutputFormat::Json;
    // Any other word is reported with the command name as a prefix; the caller chooses the exit
    // code.
    printErr(command + QStringLiteral(": --format must be table, tsv or json\n"));
    return std::nullopt;
}

int Command::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    configure(parser);
    // Drop the command name so the positional arguments start at the first real one.
    QStringList args = arguments;
    // QCommandLineParser takes the first argument as the program name, so "pelvanti-cli edit
    // x.vrdq" is parsed as "pelvanti-cli x.vrdq".
    if (args.size() > 1)
        args.removeAt(1);
    if (!parser.parse(args)) {
        printErr(parser.errorText() + QLatin1Char('\n'));
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line shows the program name followed by "[options]"; inserting the command
        // name turns it into "<program> edit [options]".
        text.replace(QStringLiteral("[options]"), name() + QStringLiteral(" [options]"));
        printOut(text);
        return ExitSuccess;
    }
    return execute(parser);
}

const std::vector<std::unique_ptr<Command>> &Command::all()
{
    // A function-local static is built on the first call and lives until the program exits.
    static const std::vector<std::unique_ptr<Command>> commands = [] {
        std::vector<std::unique_ptr<Command>> list;
        list.push_back(makeEditCommand());
        list.push_back(makeExceptionsCommand());
        list.push_back(makeExportCommand());
        list.push_back(makeRosterCommand());
        list.push_back(makeRowsCommand());
        list.push_back(makeRunCommand());
        list.push_back(makeShowCommand());
        list.push_back(makeTemplateCommand());
        return list;
    }();
    return commands;
}
