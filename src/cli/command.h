// One subcommand of pelvanti-cli: its name, a one-line description for the
// overview, and its own option parsing with --help.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    virtual QString description() const = 0;

    // `arguments` starts with the program and the command name. Returns the exit code.
    int run(const QStringList &arguments);

    static const std::vector<std::unique_ptr<Command>> &all();

protected:
    // Adds the command's options and positional arguments.
    virtual void configure(QCommandLineParser &parser) = 0;
    // Runs after parsing succeeded; --help has been handled.
    virtual int execute(const QCommandLineParser &parser) = 0;
};

// Exit codes shared by every command.
enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

// UTF-8 output helpers.
void printOut(const QString &text);
void printErr(const QString &text);

// --format table|tsv|json: the output forms of the commands that print results.
enum class OutputFormat { Table, Tsv, Json };
void addFormatOption(QCommandLineParser &parser);
// The form asked for; for another word prints "<command>: ..." and gives nothing.
std::optional<OutputFormat> outputFormat(const QCommandLineParser &parser, const QString &command);

std::unique_ptr<Command> makeEditCommand();
std::unique_ptr<Command> makeExceptionsCommand();
std::unique_ptr<Command> makeExportCommand();
std::unique_ptr<Command> makeRosterCommand();
std::unique_ptr<Command> makeRowsCommand();
std::unique_ptr<Command> makeRunCommand();
std::unique_ptr<Command> makeShowCommand();
std::unique_ptr<Command> makeTemplateCommand();
