#include "import_commands.h"

#include "attendance_settings.h"
#include "layout_mapping_dialog.h"
#include "named_persons.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSaveChangesCaption = QStringLiteral("保存修改");
const QString kStatisticsExtension = QStringLiteral(".vrdq");

} // namespace

// The window's feedback as a run sees it: everything passed on, and a note
// of whether the run reported progress, which it does once the sheet is open.
class ImportCommands::RunFeedback : public UserFeedback
{
public:
    explicit RunFeedback(UserFeedback &target)
        : m_target(target)
    {
    }

    bool sheetOpened = false;

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        m_target.showMessage(title, text, icon);
    }
    bool askQuestion(const QString &title, const QString &text) override
    {
        return m_target.askQuestion(title, text);
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        return m_target.askYesNo(title, text);
    }
    int askChoice(const QString &title, const QString &text, const QStringList &buttons) override
    {
        return m_target.askChoice(title, text, buttons);
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        sheetOpened = true;
        m_target.setProgress(position, maximum);
    }
    void setCaption(const QString &caption) override { m_target.setCaption(caption); }
    bool showsCaption() const override { return m_target.showsCaption(); }
    bool answersAreChosen() const override { return m_target.answersAreChosen(); }
    bool progressDue() override { return m_target.progressDue(); }
    void keepResponsive() override { m_target.keepResponsive(); }

private:
    UserFeedback &m_target;
};

ImportCommands::ImportCommands(ShownResults &shown)
    : QObject(&shown.window())
    , m_shown(shown)
    , m_runFeedback(std::make_unique<RunFeedback>(shown.feedback()))
{
}

// The runs handed to the window keep reporting through m_runFeedback: the
// window lets them go before its children, this object among them.
ImportCommands::~ImportCommands() = default;

QString ImportCommands::importFilter()
{
    // Workbooks and statistics files first, then the logs other attendance
    // systems write (text tables, terminal logs, HTML saved as .xls), then
    // anything: the content decides how a file is read, not its name.
    return QStringLiteral("Excel文件 (*.xls *.xlsx *.et *.ett *.xlt *.xlsm *.xltx *.xltm *.vrdq);;"
                          "打卡记录 (*.csv *.txt *.tsv *.dat *.xls *.htm *.html);;"
                          "所有文件 (*)");
}

ImportCommands::CorrectionsChoice ImportCommands::askAboutUnsavedCorrections()
{
    const int choice = m_shown.feedback().askChoice(
        QStringLiteral("修改未保存"), QStringLiteral("修改的内容还未保存，是否先保存修改？"),
        {kSaveChangesCaption, QStringLiteral("不保存"), QStringLiteral("取消")});
    if (choice == 0)
        return CorrectionsChoice::Save;
    return choice == 1 ? CorrectionsChoice::Discard : CorrectionsChoice::Stay;
}

void ImportCommands::importCheckInSheet()
{
    if (m_shown.runActive())
        return;

    const WindowServices &services = m_shown.services();
    m_shown.setRunActive(true);
    const QString previousState = m_shown.runState();
    // The export button returns to how it was unless corrections were saved.
    bool exportKept = true;
    m_shown.setRunState(StatisticsRun::importingState());
    m_shown.beginImport();

    const auto endWithoutRun = [&] {
        m_shown.setRunActive(false);
        m_shown.setRunState(previousState);
        m_shown.cancelImport(exportKept);
    };

    // Several files are one month in parts, read one after another.
    QStringList paths;
    if (!m_pendingFiles.isEmpty()) {
        paths = m_pendingFiles;
        m_pendingFiles.clear();
    } else {
        paths = services.dialogs.chooseImportFiles(&m_shown.window(), importFilter());
    }
    paths.removeAll(QString());
    if (paths.isEmpty()) {
        endWithoutRun();
        return;
    }
    if (m_shown.hasUnexportedRunCorrections()) {
        // The corrections of a run are saved by its export; the import
        // follows once that has completed.
        switch (askAboutUnsavedCorrections()) {
        case CorrectionsChoice::Save:
            endWithoutRun();
            m_shown.exportBeforeImport(paths);
            return;
        case CorrectionsChoice::Discard:
            break;
        case CorrectionsChoice::Stay:
            endWithoutRun();
            return;
        }
    } else if (m_shown.hasUnsavedCorrections()) {
        switch (askAboutUnsavedCorrections()) {
        case CorrectionsChoice::Save:
            if (!m_shown.saveChangesNow()) {
                endWithoutRun(); // the corrections stay, and so does "保存修改"
                return;
            }
            exportKept = false;
            break;
        case CorrectionsChoice::Discard:
            break;
        case CorrectionsChoice::Stay:
            endWithoutRun();
            return;
        }
    }

    const auto isStatisticsFile = [](const QString &p) {
        return p.endsWith(kStatisticsExtension, Qt::CaseInsensitive);
    };
    if (paths.size() == 1 && isStatisticsFile(paths.constFirst())) {
        endWithoutRun();
        Q_EMIT m_shown.statisticsFileRequested(paths.constFirst());
        return;
    }
    // A statistics file holds a finished month; it cannot be counted on
    // from check-in rows.
    const auto statisticsFile = std::find_if(paths.cbegin(), paths.cend(), isStatisticsFile);
    if (statisticsFile != paths.cend()) {
        services.messages.showMessage(
            QStringLiteral("错误"),
            QStringLiteral("“%1”是考勤统计汇总文件，只能单独打开，不能与签到表一起导入！")
                .arg(QFileInfo(*statisticsFile).fileName()),
            MessageIcon::Error);
        endWithoutRun();
        return;
    }

    bool namedOk = true;
    const NamedPersons named =
        NamedPersons::load(QDir(services.dataFolder).filePath(NamedPersons::defaultFileName()), &namedOk);
    if (!namedOk) {
        services.messages.showMessage(
            QStringLiteral("错误"),
            QStringLiteral("指定人员名单读取失败：请检查数据文件夹中的 %1（第一行为分钟数）！")
                .arg(NamedPersons::defaultFileName()),
            MessageIcon::Error);
        endWithoutRun();
        return;
    }

    m_shown.showImportStarting(paths);
    AttendanceSettings &settings = m_shown.settings();
    auto run = std::make_unique<StatisticsRun>(settings, *m_runFeedback, services.dataFolder, named);
    // The approvals kept for the sheet's month (the "异常" view registers them).
    run->setStoredApprovalsUsed(true);
    // The roster kept in the data folder (the "人员名单" view keeps it).
    run->setStoredRosterUsed(true);
    // A punch log whose titles are not known: the clerk maps its columns once.
    FunctionLayoutChooser layoutChooser(
        [this, &services](const QString &fileName, const QList<QStringList> &firstRows) {
            return services.dialogs.chooseLayout(&m_shown.window(), services.dataFolder, fileName, firstRows);
        });
    run->setLayoutChooser(&layoutChooser);
    m_runFeedback->sheetOpened = false;
    const quint64 settingsBefore = settings.revision();
    const bool succeeded = run->run(paths);
    run->setLayoutChooser(nullptr);
    m_shown.setRunActive(false);
    m_shown.feedback().setCaption(StatisticsRun::baseCaption());

    ImportEnd end;
    end.paths = paths;
    end.succeeded = succeeded;
    end.exportKept = exportKept;
    // The run may have taken the period and weekend days from the sheet.
    end.settingsChanged = settings.revision() != settingsBefore;
    // A sheet refused for its period, or for rows the clerk would not have
    // left out, was not counted: the results shown stay.
    const bool replacesResults =
        (succeeded || m_runFeedback->sheetOpened) && !run->periodRefused() && !run->unreadableRefused();
    if (replacesResults) {
        // The sheet was read (completely or up to its error): its table
        // replaces the one shown.
        m_shown.setRunState(succeeded ? StatisticsRun::finishedState() : StatisticsRun::importingState());
        m_shown.finishImport(std::move(run), end);
    } else {
        m_shown.setRunState(previousState);
        m_shown.finishImport(nullptr, end);
    }
    Q_EMIT m_shown.runFinished(succeeded);
}
