// The options every command that runs a check-in sheet shares (data folder,
// scheme, --set, named-person list, period), the settings they produce, and
// the course of such a command: prepare, run, report.
#pragma once

#include "approvals.h"
#include "attendance_settings.h"
#include "named_persons.h"
#include "official_holidays.h"
#include "punch_layout.h"
#include "roster.h"

#include <QCommandLineParser>
#include <QString>

#include <functional>
#include <optional>

class ConsoleFeedback;
class StatisticsRun;
class UserFeedback;

struct RunSetup
{
    QString dataFolder;
    AttendanceSettings settings;
    NamedPersons namedPersons;
    bool periodFromSheet = false; // --period sheet
    ApprovalList approvals;       // --approvals FILE
    // --holidays official: the holidays the run fills its lists from.
    std::optional<OfficialHolidays> officialHolidays;
    // --layout NAME|FILE: how files that are no check-in sheets of ours are read.
    std::optional<PunchLayout> layout;
    // --roster FILE: the roster of this run instead of the one kept in the data folder.
    std::optional<RosterList> roster;
    // --date-order dmy|mdy, --month YYYY-MM, --skip-unreadable: punch logs.
    DateOrder dateOrder = DateOrder::Unknown;
    QString month;
    bool skipUnreadable = false;
};

// The options that say how punch logs of other systems are read, shared by
// run and rows: --layout, --date-order, --skip-unreadable.
void addPunchLogOptions(QCommandLineParser &parser);
// Reads them into `setup` (its data folder set). On a usage error prints
// "<command>: ..." and returns false.
bool readPunchLogOptions(const QCommandLineParser &parser, RunSetup &setup, const QString &command);
// After a punch log was refused for its date order: the way on, and the exit code.
int dateOrderRefused(const QString &command);
// After unreadable rows ended the reading: the way on, and the exit code.
int unreadableRefused(const QString &command);

// SHEET...: one check-in sheet, or several read one after another as one.
void addSheetArguments(QCommandLineParser &parser);
// Whether SHEET... holds one at least; prints "<command>: ..." when not.
bool hasSheets(const QCommandLineParser &parser, const QString &command);
// --data-dir, --scheme and --set: the options that choose the settings.
void addSettingsOptions(QCommandLineParser &parser);
// Those and --named, --period, --approvals, --roster and --holidays.
void addRunOptions(QCommandLineParser &parser);

// The settings of the stored scheme with the --set changes applied (no
// named-person list). On a usage error prints "<command>: ..." and returns
// nothing.
std::optional<RunSetup> prepareSettings(const QCommandLineParser &parser, UserFeedback &feedback,
                                        const QString &command);
// prepareSettings, the named-person list and the approvals file.
std::optional<RunSetup> prepareRun(const QCommandLineParser &parser, UserFeedback &feedback,
                                   const QString &command);

// Hands the run what --period, --approvals and --holidays asked for, so
// every command that runs a sheet runs it alike.
void applyRunOptions(StatisticsRun &run, const RunSetup &setup);

// After a run refused for the period (its message is out): the way on, and
// the exit code.
int refusedForPeriod(const QString &command);

// After a run that did not complete (its message is out): the way on where
// there is one, and the exit code.
int runNotCompleted(const StatisticsRun &run, const QString &command);

// What a command makes of a completed run: it prints what it was asked for
// (the feedback holds the run's messages) and returns the exit code.
using RunReporter = std::function<int(StatisticsRun &run, const RunSetup &setup, ConsoleFeedback &feedback)>;
// The course of run, exceptions and export once their own options are
// checked: prepareRun, the run of SHEET... as applyRunOptions says, then
// `report`. A usage error ends it with ExitUsage, a run that did not
// complete as runNotCompleted says.
int runAndReport(const QCommandLineParser &parser, const QString &command, const RunReporter &report);
