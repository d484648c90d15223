/*
 * Turns the command line of a sheet-running command into a RunSetup and drives the run.
 * prepareSettings loads the stored scheme and applies --scheme and --set. prepareRun adds the
 * period and holiday choices, the named-person list, the punch-log options, the roster and the
 * approvals. applyRunOptions copies that setup into a StatisticsRun, and runAndReport chains these
 * steps, turning a run that did not complete into an exit code through runNotCompleted. Each step
 * prints its own "<command>: ..." line on a usage error and ends the chain, so later steps can
 * rely on every earlier option having been checked.
 */
#include "run_setup.h"

#include "approval_file.h"
#include "command.h"
#include "data_folder.h"
#include "scheme_store.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Passes everything on, except the news that a fresh data folder got its
// default scheme (nothing the caller asked about), and the load's complaint
// about the stored weekend list when the command line sets that list anyway:
// its own check follows.
class SchemeLoadFeedback : public UserFeedback
{
public:
    // weekendListGiven is worked out by setsWeekendList before the scheme is loaded, because the
    // filter must already be in place while SchemeStore reads the stored settings.
    SchemeLoadFeedback(UserFeedback &target, bool weekendListGiven)
        : m_target(target)
        , m_weekendListGiven(weekendListGiven)
    {
    }

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        // The match is on the whole message text; any other wording reaches the target unchanged.
        if (m_weekendListGiven && text == QStringLiteral("周末输入不正确：请检查修改 时间及节日设置！"))
            return;
        // Only the information form of this message is dropped; the same text under another icon
        // still reaches the target.
        if (icon == MessageIcon::Information && text == QStringLiteral("新方案保存成功！"))
            return;
        m_target.showMessage(title, text, icon);
    }
    // Questions are never filtered: the answer always comes from the wrapped feedback.
    bool askQuestion(const QString &title, const QString &text) override
    {
        return m_target.askQuestion(title, text);
    }

private:
    // Held by reference, so the wrapped feedback must outlive the filter; in prepareSettings the
    // filter is a local of the call that receives the target.
    UserFeedback &m_target;
    bool m_weekendListGiven;
};

// True when the command line will replace the stored weekend list, either through --period or
// through a --set of the weekend-list field. --period with any value counts here, even one that
// prepareRun later refuses.
bool setsWeekendList(const QCommandLineParser &parser)
{
    // (Found among the options given: not every command knows --period.)
    if (parser.optionNames().contains(QStringLiteral("period")))
        return true; // the sheet's weekend days replace the list
    // Every --set is checked, not just the last, so one weekend-list assignment anywhere among
    // several is enough.
    const QStringList assignments = parser.values(QStringLiteral("set"));
    return std::any_of(assignments.cbegin(), assignments.cend(),
                       [](const QString &a) { return a.startsWith(QStringLiteral("周末编辑框=")); });
}

} // namespace

// One positional entry stands for all the sheets; the third argument is only the syntax shown in
// the help.
void addSheetArguments(QCommandLineParser &parser)
{
    parser.addPositionalArgument(
        QStringLiteral("SHEET"),
        QStringLiteral("Check-in sheet (.xls or .xlsx). Several are read one after another, "
                       "in the order given, as one sheet (a month exported in parts)."),
        QStringLiteral("SHEET..."));
}

// This only checks that at least one path was given; the paths themselves are not examined.
bool hasSheets(const QCommandLineParser &parser, const QString &command)
{
    if (!parser.positionalArguments().isEmpty())
        return true;
    printErr(command + QStringLiteral(": expected at least one SHEET\n"));
    return false;
}

// Declares the options only; prepareSettings reads their values.
void addSettingsOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("data-dir"), QStringLiteral("Data folder (schemes, record files)."),
         QStringLiteral("DIR")},
        {QStringLiteral("scheme"), QStringLiteral("Use the stored scheme of this name."),
         QStringLiteral("NAME")},
        {QStringLiteral("set"),
         QStringLiteral("Set a settings field for this run, e.g. 迟范围=10 (repeatable)."),
         QStringLiteral("FIELD=TEXT")},
    });
}

void addPunchLogOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("layout"),
         QStringLiteral(
             "Read punch logs of other attendance systems by this column mapping: the name of one saved "
             "in the data folder (the window saves them), or a mapping file. Without it their titles are "
             "recognised, and a file whose titles are not known is refused."),
         QStringLiteral("NAME|FILE")},
        {QStringLiteral("date-order"),
         QStringLiteral("dmy or mdy: how punch logs' dates with the year last (03/11/2026) are read when "
                        "their values cannot tell. Without it (and without a --layout or an answer kept "
                        "in the data folder that says) such a file is refused."),
         QStringLiteral("dmy|mdy")},
        {QStringLiteral("skip-unreadable"),
         QStringLiteral("Leave out the rows of punch logs whose person, date or time cannot be read, "
                        "naming them; without it they are named and nothing is counted.")},
    });
}

// Fills layout, dateOrder, skipUnreadable and month of setup, stopping at the first bad option.
// Fields whose options were not given keep their previous values, except skipUnreadable, which is
// always overwritten.
bool readPunchLogOptions(const QCommandLineParser &parser, RunSetup &setup, const QString &command)
{
    if (parser.isSet(QStringLiteral("layout"))) {
        const QString layout = parser.value(QStringLiteral("layout"));
        PunchLayoutStore store(setup.dataFolder);
        // An existing file path wins over a saved mapping of the same name. Otherwise the value is
        // looked up by name in the data folder, which is why setup.dataFolder must already be set.
        setup.layout = QFileInfo(layout).isFile() ? PunchLayoutStore::readFile(layout) : store.find(layout);
        // The error lists the saved mapping names, and nothing after the colon when none are
        // saved.
        if (!setup.layout) {
            QStringList names;
            for (const PunchLayout &saved : store.layouts())
                names.append(saved.name);
            printErr(
                QStringLiteral(
                    "%1: --layout %2 is neither a saved mapping nor a readable mapping file (saved: %3)\n")
                    .arg(command, layout, names.join(QStringLiteral(", "))));
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("date-order"))) {
        // The value is lower-cased first, so DMY and Mdy are accepted as well.
        const QString order = parser.value(QStringLiteral("date-order")).toLower();
        if (order == QLatin1String("dmy")) {
            setup.dateOrder = DateOrder::DayFirst;
        } else if (order == QLatin1String("mdy")) {
            setup.dateOrder = DateOrder::MonthFirst;
        } else {
            printErr(QStringLiteral("%1: --date-order takes dmy or mdy\n").arg(command));
            return false;
        }
    }
    setup.skipUnreadable = parser.isSet(QStringLiteral("skip-unreadable"));
    // optionNames holds only the options found on the command line, so a command that never
    // declared --month does not get as far as isSet for it.
    if (parser.optionNames().contains(QStringLiteral("month")) && parser.isSet(QStringLiteral("month"))) {
        setup.month = parser.value(QStringLiteral("month"));
        // Four digits, a dash and a two-digit month from 01 to 12: 2026-11 passes, while 2026-1
        // and 2026-13 are refused. The year is not range-checked.
        static const QRegularExpression form(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
        if (!form.match(setup.month).hasMatch()) {
            printErr(QStringLiteral("%1: --month takes YYYY-MM, e.g. 2026-11\n").arg(command));
            return false;
        }
    }
    return true;
}

// Returns ExitUsage because the refusal is resolved by adding an option.
int dateOrderRefused(const QString &command)
{
    printErr(QStringLiteral("%1: the dates can be read day first or month first; say which with "
                            "--date-order dmy|mdy, or use a --layout whose mapping has its date order\n")
                 .arg(command));
    return ExitUsage;
}

// Returns ExitFailure rather than ExitUsage: the rows themselves could not be read, though the
// hint names the option that counts the rest.
int unreadableRefused(const QString &command)
{
    printErr(QStringLiteral("%1: nothing was counted because of the rows named above; --skip-unreadable "
                            "counts the others without them\n")
                 .arg(command));
    return ExitFailure;
}

// This already includes addSettingsOptions and addPunchLogOptions, so a command that calls it must
// not declare those options a second time.
void addRunOptions(QCommandLineParser &parser)
{
    addSettingsOptions(parser);
    addPunchLogOptions(parser);
    parser.addOptions({
        {QStringLiteral("named"),
         QStringLiteral("Named-person list (first line the allowance in minutes, then one name per line)."),
         QStringLiteral("FILE")},
        {QStringLiteral("period"),
         QStringLiteral(
             "sheet: take the statistics period and the weekend list from the sheet's month (row 1's "
             "period when it has one); holidays stay as set. Without it a sheet outside the period "
             "is refused."),
         QStringLiteral("sheet")},
        {QStringLiteral("approvals"),
         QStringLiteral(
             "Approvals of the month (.xlsx, .xls or .csv with the titles 姓名 部门 类型 开始时间 结束时间 "
             "备注): leave, business trips, outings and make-up check-ins; see template --approvals."),
         QStringLiteral("FILE")},
        {QStringLiteral("roster"),
         QStringLiteral(
             "Roster for this run (.xlsx, .xls or .csv with the titles 工号 姓名 部门 入职日期 离职日期) "
             "instead of the one kept in the data folder (see roster import): every person employed in the "
             "period is listed, nobody is absent outside their employment."),
         QStringLiteral("FILE")},
        {QStringLiteral("month"),
         QStringLiteral(
             "Punch logs holding several months (a terminal's whole memory): count this month only, its "
             "period taken as --period sheet takes it; the punches outside it are counted in the message. "
             "Without it such logs are counted over the period set, and refused (listing their months) "
             "when that period does not pick one."),
         QStringLiteral("YYYY-MM")},
        {QStringLiteral("holidays"),
         QStringLiteral(
             "official: before the first row is counted, fill the holiday list with the public holidays "
             "of the statistics period and adjust the weekend list (rest days of the holidays in, "
             "make-up workdays out), from the built-in table or the imported holidays.ics."),
         QStringLiteral("official")},
    });
}

// The returned setup has only dataFolder and settings filled in; every other field keeps its
// default until prepareRun sets it.
std::optional<RunSetup> prepareSettings(const QCommandLineParser &parser, UserFeedback &feedback,
                                        const QString &command)
{
    RunSetup setup;
    // The value is passed whether or not --data-dir was given, and DataFolder::resolve decides the
    // folder in either case.
    setup.dataFolder = DataFolder::resolve(parser.value(QStringLiteral("data-dir")));
    AttendanceSettings &settings = setup.settings;
    // Load messages go through the filter, while the --set steps below use the unfiltered
    // feedback, so their complaints are always shown.
    SchemeLoadFeedback loadFeedback(feedback, setsWeekendList(parser));
    SchemeStore schemes(setup.dataFolder, loadFeedback);
    const QDate today = QDate::currentDate();
    // The same date is handed to load and to pick, so both see one day even if the run crosses
    // midnight.
    schemes.load(settings, today);
    if (parser.isSet(QStringLiteral("scheme"))) {
        // This is an exact, case-sensitive match against the stored names, and the first match is
        // taken.
        const int index = schemes.schemeNames().indexOf(parser.value(QStringLiteral("scheme")));
        if (index < 0) {
            printErr(QStringLiteral("%1: no scheme named %2 (stored: %3)\n")
                         .arg(command, parser.value(QStringLiteral("scheme")),
                              schemes.schemeNames().join(QStringLiteral(", "))));
            return std::nullopt;
        }
        // The --set changes below come after the pick, so they override the picked scheme's
        // fields.
        schemes.pick(index, settings, today);
    }
    for (const QString &assignment : parser.values(QStringLiteral("set"))) {
        // The split is at the first '=', so the text may itself contain '='. Example: 迟范围=10 gives
        // eq 3, field 迟范围 and text 10.
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        const QString field = assignment.left(eq);
        // eq is -1 when there is no '=' and 0 for an empty field name; both are refused like an
        // unknown field. Repeated --set options for one field apply in order, so the last one
        // wins.
        if (eq <= 0 || !settings.hasField(field)) {
            printErr(QStringLiteral("%1: unknown settings field in --set %2\n").arg(command, assignment));
            return std::nullopt;
        }
        // As if typed into the field and left: the field's own rule applies.
        settings.setText(field, assignment.mid(eq + 1));
        // Each assignment is normalised before the next one is applied.
        settings.normalise(field, feedback);
        // The month length follows the weekend list, as after a settings load.
        if (field == QStringLiteral("周末编辑框"))
            settings.updateMonthLength(feedback);
    }
    return setup;
}

std::optional<RunSetup> prepareRun(const QCommandLineParser &parser, UserFeedback &feedback,
                                   const QString &command)
{
    // prepareSettings has already printed its error, so a failure is simply passed on.
    std::optional<RunSetup> prepared = prepareSettings(parser, feedback, command);
    if (!prepared)
        return std::nullopt;
    RunSetup &setup = *prepared;
    // Any value other than sheet is refused. Without the option, periodFromSheet stays false and
    // applyRunOptions then sets the Refuse policy.
    if (parser.isSet(QStringLiteral("period"))) {
        if (parser.value(QStringLiteral("period")) != QLatin1String("sheet")) {
            printErr(QStringLiteral("%1: --period takes only sheet\n").arg(command));
            return std::nullopt;
        }
        setup.periodFromSheet = true;
    }
    if (parser.isSet(QStringLiteral("holidays"))) {
        if (parser.value(QStringLiteral("holidays")) != QStringLiteral("official")) {
            printErr(QStringLiteral("%1: --holidays takes only official\n").arg(command));
            return std::nullopt;
        }
        // Loaded once and kept in the setup; the run later receives a pointer into it.
        setup.officialHolidays = OfficialHolidays::forDataFolder(setup.dataFolder);
    }
    bool namedOk = true;
    // Without --named, the default list file in the data folder is used.
    const QString namedPath = parser.isSet(QStringLiteral("named"))
                                  ? parser.value(QStringLiteral("named"))
                                  : QDir(setup.dataFolder).filePath(NamedPersons::defaultFileName());
    setup.namedPersons = NamedPersons::load(namedPath, &namedOk);
    // A missing file named by --named is refused even when load reports success. The default file
    // may be missing without an error, as long as load's flag stays true.
    if (!namedOk || (parser.isSet(QStringLiteral("named")) && !QFileInfo::exists(namedPath))) {
        printErr(
            QStringLiteral("%1: cannot read the named-person list %2 (first line: allowance in minutes)\n")
                .arg(command, namedPath));
        return std::nullopt;
    }
    // This runs after the data folder is known, because readPunchLogOptions needs it for saved
    // layouts.
    if (!readPunchLogOptions(parser, setup, command))
        return std::nullopt;
    if (parser.isSet(QStringLiteral("roster"))) {
        QString why;
        setup.roster = RosterList::readFile(parser.value(QStringLiteral("roster")), &why);
        if (!setup.roster) {
            printErr(QStringLiteral("%1: cannot read the roster %2: %3\n")
                         .arg(command, parser.value(QStringLiteral("roster")), why));
            return std::nullopt;
        }
        // The roster was read but came with a message: the message is printed as a warning and
        // preparation goes on.
        if (!why.isEmpty())
            printErr(QStringLiteral("%1: %2\n").arg(command, why));
    }
    if (parser.isSet(QStringLiteral("approvals"))) {
        QString error;
        std::optional<ApprovalList> approvals =
            ApprovalFile::read(parser.value(QStringLiteral("approvals")), &error);
        if (!approvals) {
            printErr(QStringLiteral("%1: %2\n").arg(command, error));
            return std::nullopt;
        }
        setup.approvals = std::move(*approvals);
    }
    return setup;
}

// Returns ExitUsage because the refusal is undone by --period sheet or by a --set of the period
// fields.
int refusedForPeriod(const QString &command)
{
    printErr(QStringLiteral("%1: the sheet was not counted; --period sheet counts it "
                            "over its own month, or --set the period fields 签月1 签日1 签月2 签日2\n")
                 .arg(command));
    return ExitUsage;
}

// Checks the run's refusal flags in a fixed order and answers for the first one that is set. A run
// that needs a month is reported as such even when other flags are also set.
int runNotCompleted(const StatisticsRun &run, const QString &command)
{
    if (run.monthNeeded()) {
        printErr(QStringLiteral("%1: the punch logs hold several months (listed above); --month YYYY-MM "
                                "counts one of them\n")
                     .arg(command));
        return ExitUsage;
    }
    if (run.dateOrderUnknown())
        return dateOrderRefused(command);
    if (run.unreadableRefused())
        return unreadableRefused(command);
    if (run.periodRefused())
        return refusedForPeriod(command);
    if (run.layoutUnknown()) {
        printErr(QStringLiteral(
                     "%1: the file is no check-in sheet and its titles (above) are not those of a known "
                     "punch log; map its columns once with --layout NAME|FILE\n")
                     .arg(command));
        return ExitUsage;
    }
    // No known refusal applies: the run's own message is the only explanation, and the exit code
    // is ExitFailure.
    return ExitFailure;
}

// Every field is passed even when its option was absent, so the defaults in RunSetup reach the
// run. The roster is the exception: it is set only when --roster supplied one.
void applyRunOptions(StatisticsRun &run, const RunSetup &setup)
{
    run.setPunchLayout(setup.layout);
    run.setDateOrder(setup.dateOrder);
    run.setMonth(setup.month);
    run.setSkipUnreadable(setup.skipUnreadable);
    run.setPeriodPolicy(setup.periodFromSheet ? StatisticsRun::PeriodPolicy::FromSheet
                                              : StatisticsRun::PeriodPolicy::Refuse);
    run.setApprovals(setup.approvals);
    if (setup.roster)
        run.setRoster(*setup.roster);
    // This is set to true on every call, whether or not --roster was given.
    run.setStoredRosterUsed(true);
    // The run receives a pointer into setup, so setup must outlive every use of run.
    run.setOfficialHolidays(setup.officialHolidays ? &*setup.officialHolidays : nullptr);
}

// One ConsoleFeedback serves preparation, the run and the report, so the messages of all three
// reach report in the order they came.
int runAndReport(const QCommandLineParser &parser, const QString &command, const RunReporter &report)
{
    ConsoleFeedback feedback;
    std::optional<RunSetup> setup = prepareRun(parser, feedback, command);
    // Every preparation failure maps to ExitUsage, including an unreadable roster or approvals
    // file.
    if (!setup)
        return ExitUsage;

    // setup is declared before run, so run is destroyed first and the holidays pointer it holds
    // never outlives its target.
    StatisticsRun run(setup->settings, feedback, setup->dataFolder, setup->namedPersons);
    applyRunOptions(run, *setup);
    if (!run.run(parser.positionalArguments()))
        return runNotCompleted(run, command);
    return report(run, *setup, feedback);
}
