/*
 * Runs the main window. It has a command row of three buttons, a stack of result views (summary
 * grid, calendar, exceptions, roster) with a progress bar and status line, and the settings page.
 * Imports, exports, result commands and edits are carried out by command objects that reach the
 * window through ShownResults signals. The window answers by greying and restoring buttons,
 * swapping the table the grid shows, and owning the current StatisticsRun and its record folder.
 * Nothing can be imported until initialise() has loaded the settings. m_settingsLoaded,
 * runActive() and exporting() gate imports, the settings page and closing, and closing asks about
 * unsaved work before the run's folder is removed.
 */
#include "main_window.h"

#include "calendar_commands.h"
#include "calendar_printer.h"
#include "calendar_view.h"
#include "exception_commands.h"
#include "exceptions_view.h"
#include "import_commands.h"
#include "record_files.h"
#include "result_commands.h"
#include "roster_view.h"
#include "settings_page.h"
#include "shell_integration.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "summary_edit.h"
#include "summary_grid.h"
#include "summary_printer.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <limits>
#include <utility>

namespace {

// The export button's text doubles as its mode: while it reads kSaveChangesCaption, a click saves
// the edits of a reopened statistics file, so clicks, tooltips and close questions all compare the
// text.
const QString kExportCaption = QStringLiteral("导出考勤表");
const QString kSaveChangesCaption = QStringLiteral("保存修改");
const QString kStatisticsExtension = QStringLiteral(".vrdq");
// showMessage() compares message text against this to drop the success note during a rerun.
const QString kImportSucceeded = QStringLiteral("签到数据导入成功！");

// The files of an import as the status line names them.
QString fileNamesOf(const QStringList &paths)
{
    // Only the file names are kept: "/a/x.xls" and "/b/y.csv" become "x.xls、y.csv".
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names.join(QStringLiteral("、"));
}

ShellRegistration shellRegistration()
{
    ShellRegistration registration;
    registration.programPath = QCoreApplication::applicationFilePath();
    // If the resource cannot be opened, iconPng stays empty and the registration goes ahead
    // without it.
    QFile icon(QStringLiteral(":/app/pelvanti.png"));
    if (icon.open(QIODevice::ReadOnly))
        registration.iconPng = icon.readAll();
    return registration;
}

DesktopShortcut desktopShortcut()
{
    DesktopShortcut shortcut;
    shortcut.programPath = QCoreApplication::applicationFilePath();
    return shortcut;
}

} // namespace

// A static library's resources are registered by hand.
static void initAppResources()
{
    // The static local runs Q_INIT_RESOURCE once per process, however many windows are built.
    static const bool done = [] {
        Q_INIT_RESOURCE(app_resources);
        return true;
    }();
    Q_UNUSED(done)
}

// Messages and questions go to the window's message boxes; a run's progress
// goes into the progress bar and the caption, and the window keeps handling
// its events between rows.
class MainWindow::WindowFeedback : public UserFeedback
{
public:
    explicit WindowFeedback(MainWindow &window)
        : m_window(window)
    {
    }

    // The photo viewer stays on top of everything else, but not of the
    // window's own messages (the import's success message above all).
    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        // Only the import's own success note is dropped while m_quietSuccess is set; warnings and
        // errors of a rerun still appear.
        if (m_window.m_quietSuccess && icon == MessageIcon::Information && text == kImportSucceeded)
            return;
        // The viewer is raised again only if lowerViewer() reports that it lowered it.
        const bool lowered = m_window.m_results && m_window.m_results->lowerViewer();
        m_window.m_services.messages.showMessage(title, text, icon);
        if (lowered)
            m_window.m_results->raiseViewer();
    }
    bool askQuestion(const QString &title, const QString &text) override
    {
        return belowViewer([&] { return m_window.m_services.messages.askQuestion(title, text); });
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        return belowViewer([&] { return m_window.m_services.messages.askYesNo(title, text); });
    }
    int askChoice(const QString &title, const QString &text, const QStringList &buttons) override
    {
        int choice = 0;
        // belowViewer() takes a bool-returning call, so the chosen index is passed out by
        // reference and the lambda returns a dummy true.
        belowViewer([&] {
            choice = m_window.m_services.messages.askChoice(title, text, buttons);
            return true;
        });
        return choice;
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        if (QProgressBar *bar = m_window.m_progress) {
            // Both values are fitted to the bar's int range. A maximum of 3e9 shows as INT_MAX, a
            // negative maximum as 0, and the position is kept between 0 and the maximum.
            bar->setMaximum(int(qBound<qint64>(0, maximum, qint64(std::numeric_limits<int>::max()))));
            bar->setValue(int(qBound<qint64>(0, position, qMax<qint64>(0, maximum))));
        }
    }
    void setCaption(const QString &caption) override { m_window.setWindowTitle(caption); }
    // The bar and the caption move about 30 times a second, and the window
    // handles its events then: per row they would cost more than the run.
    // Reading the clock on every row costs noticeably on a large sheet
    // too; every few dozen rows keeps to the interval just as well.
    bool progressDue() override
    {
        // The first call (clock not started) is due and starts the clock. After that, each call
        // counts up, and only every 32nd one reads the clock. That call is due only if at least 33
        // ms have passed, and either way the count restarts.
        if (m_progressClock.isValid() && ++m_stepsSinceClock < kStepsPerClockReading)
            return false;
        m_stepsSinceClock = 0;
        if (m_progressClock.isValid() && m_progressClock.elapsed() < kProgressIntervalMs)
            return false;
        m_progressClock.start();
        return true;
    }
    // Lets clicks, repaints and the progress bar through between rows of a run.
    void keepResponsive() override { QCoreApplication::processEvents(); }

private:
    // Lowers the photo viewer around a question and restores it afterwards, so the question is not
    // hidden beneath it.
    bool belowViewer(const std::function<bool()> &ask)
    {
        const bool lowered = m_window.m_results && m_window.m_results->lowerViewer();
        const bool answer = ask();
        if (lowered)
            m_window.m_results->raiseViewer();
        return answer;
    }

    // 33 ms gives about 30 updates a second.
    static constexpr qint64 kProgressIntervalMs = 33;
    static constexpr int kStepsPerClockReading = 32;
    MainWindow &m_window;
    QElapsedTimer m_progressClock;
    int m_stepsSinceClock = 0;
};

MainWindow::MainWindow(const WindowServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_feedback(std::make_unique<WindowFeedback>(*this))
    , m_schemes(m_services.dataFolder, *m_feedback)
    , m_blankTable(std::make_unique<SummaryTable>())
{
    // The clerk starts with the month at hand, not with a list to fix.
    m_schemes.setFirstStartFromToday(true);
    // The resources must be registered before the icon is loaded from ":/app/pelvanti.png" a few
    // lines below.
    initAppResources();
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(baseCaption());
    setWindowIcon(QIcon(QStringLiteral(":/app/pelvanti.png")));
    setStyleSheet(QStringLiteral("QLabel[hint=\"true\"] { color: #5a6470; font-size: 11px; }"
                                 "QLabel#标题栏 { color: white; font-size: 16px; font-weight: bold;"
                                 " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f6fa8, stop:1 #5aa0d8); }"
                                 "QPushButton#设置按钮, QPushButton#按钮_导入, QPushButton#按钮_导出 { font-size: 14px; }"));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildCommandRow(central);

    m_views = new QStackedWidget;
    m_settingsPage = new SettingsPage(m_settings, m_schemes, *m_feedback, m_services.dialogs, m_services.shell);
    m_settingsPage->setZoomSource([this] { return m_grid->zoom(); });
    connect(m_settingsPage, &SettingsPage::schemeLoaded, this, &MainWindow::applyLoad);
    connect(m_settingsPage, &SettingsPage::restartRequested, this, &MainWindow::restartProgram);
    buildGridView();
    // ShownResults takes the grid, so it is created after buildGridView(); buildMenus() follows
    // later because its search entries connect to m_shown.
    m_shown = new ShownResults(*this, *m_grid, m_settings, m_services, *m_feedback, this);
    m_views->addWidget(m_gridView);
    m_views->addWidget(m_settingsPage);
    m_views->setCurrentWidget(m_gridView);
    layout->addWidget(m_views, 1);
    setCentralWidget(central);

    for (QWidget *w : m_settingsPage->timesGroupBoxes()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &position) { showPopupMenu(w->mapToGlobal(position)); });
    }

    buildMenus();
    // A greyed-out button says why also while the window is not the active
    // one (without a window manager it never is).
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(918, 584);
    // Layered windows where the platform has them; ignored elsewhere.
    setWindowOpacity(235.0 / 255.0);
    setAcceptDrops(true);

    // Until the first settings load nothing can be run or closed.
    m_settingsButton->setEnabled(false);
    m_importButton->setEnabled(false);
    m_exportButton->setEnabled(false);

    // Runs on every start, handing the shell the current program path and the icon.
    m_services.shell.registerProgram(shellRegistration());
    // The commands hear the window's requests through the shown results and
    // ask their part of the window through them.
    connect(this, &MainWindow::exportRequested, m_shown, &ShownResults::exportRequested);
    connect(this, &MainWindow::saveChangesRequested, m_shown, &ShownResults::saveChangesRequested);
    connect(m_shown, &ShownResults::exportBeginning, this, &MainWindow::beginExport);
    connect(m_shown, &ShownResults::exportFinishing, this, &MainWindow::finishExport);
    connect(m_shown, &ShownResults::saveChangesPendingSet, this, &MainWindow::setSaveChangesPending);
    connect(m_shown, &ShownResults::statisticsTableShown, this, &MainWindow::showStatisticsTable);
    connect(m_shown, &ShownResults::sheetRerunWanted, this, &MainWindow::rerunCurrentSheet);
    connect(m_shown, &ShownResults::importBeginning, this, &MainWindow::beginImport);
    connect(m_shown, &ShownResults::importCancelled, this, &MainWindow::cancelImport);
    connect(m_shown, &ShownResults::exportBeforeImportWanted, this, &MainWindow::exportBeforeImport);
    connect(m_shown, &ShownResults::importStarting, this, &MainWindow::showImportStarting);
    connect(m_shown, &ShownResults::importFinishing, this, &MainWindow::finishImport);
    // The command objects are created only after all the connections above, so the ShownResults
    // signals they use already reach the window.
    m_results = new ResultCommands(*m_shown);
    m_calendarCommands = new CalendarCommands(*m_shown, *m_calendar);
    m_exceptionCommands = new ExceptionCommands(*m_shown, *m_exceptions);
    m_imports = new ImportCommands(*m_shown);

    // A negative delay leaves initialise() unscheduled. Otherwise it runs from the event loop
    // after the delay, once the window is already shown.
    if (m_services.startDelayMs >= 0)
        QTimer::singleShot(m_services.startDelayMs, this, &MainWindow::initialise);
}

MainWindow::~MainWindow()
{
    // The model stops pointing at its table before the run or blank table that owns that table is
    // destroyed.
    m_grid->model()->setTable(nullptr);
    // Its worker, pop-up and viewer report through this window's feedback,
    // so they end before it does.
    delete m_results;
    m_results = nullptr;
}

QString MainWindow::baseCaption()
{
    return StatisticsRun::baseCaption();
}

QString MainWindow::runState() const
{
    return m_shown ? m_shown->runState() : QString();
}

bool MainWindow::runActive() const
{
    return m_shown && m_shown->runActive();
}

bool MainWindow::exporting() const
{
    return m_shown && m_shown->exporting();
}

UserFeedback &MainWindow::runFeedback()
{
    return *m_feedback;
}

void MainWindow::buildCommandRow(QWidget *central)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Every command button is a fixed 200×40 and opens the shared pop-up menu on a right click.
    const auto button = [this, row](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        b->setFixedSize(200, 40);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint &position) { showPopupMenu(b->mapToGlobal(position)); });
        row->addWidget(b);
        return b;
    };
    m_settingsButton = button(QStringLiteral("设置按钮"), QStringLiteral("考勤设置"));
    m_importButton = button(QStringLiteral("按钮_导入"), QStringLiteral("导入签到表"));
    m_exportButton = button(QStringLiteral("按钮_导出"), kExportCaption);
    // A greyed-out button says why (its tooltip), whatever greyed it out.
    for (QPushButton *b : {m_settingsButton, m_importButton, m_exportButton})
        b->installEventFilter(this);
    connect(m_settingsButton, &QPushButton::clicked, this, &MainWindow::toggleSettingsPage);
    connect(m_importButton, &QPushButton::clicked, this, &MainWindow::importCheckInSheet);
    // The same button exports or saves, depending on its current text.
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        if (m_exportButton->text() == kSaveChangesCaption)
            Q_EMIT saveChangesRequested();
        else
            Q_EMIT exportRequested();
    });

    m_titleStrip = new QLabel(QStringLiteral("Pelvanti系统"));
    m_titleStrip->setObjectName(QStringLiteral("标题栏"));
    m_titleStrip->setAlignment(Qt::AlignCenter);
    m_titleStrip->setFixedHeight(40);
    m_titleStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_titleStrip, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { showPopupMenu(m_titleStrip->mapToGlobal(position)); });
    row->addWidget(m_titleStrip, 1);
    // The cast relies on the constructor having given central a QVBoxLayout before calling this.
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void MainWindow::buildGridView()
{
    m_gridView = new QWidget;
    auto *layout = new QVBoxLayout(m_gridView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_grid = new SummaryGrid;
    // The grid starts on the blank table until a run or a statistics file replaces it.
    m_grid->model()->setTable(m_blankTable.get());
    connect(m_grid->model(), &SummaryTableModel::editRequested, this, &MainWindow::editCell);
    connect(m_grid, &SummaryGrid::contextMenuRequested, this, &MainWindow::showPopupMenu);
    m_calendar = new CalendarView;
    connect(m_calendar, &CalendarView::contextMenuRequested, this, &MainWindow::showPopupMenu);
    // One zoom for both, the one kept in the settings.
    connect(m_grid, &SummaryGrid::zoomChanged, m_calendar, &CalendarView::setZoom);
    connect(m_calendar, &CalendarView::zoomChanged, m_grid, &SummaryGrid::setZoom);
    // The stack holds the grid, calendar, exceptions and roster views; switchResultView() shows
    // one of them at a time.
    m_resultViews = new QStackedWidget;
    m_resultViews->addWidget(m_grid);
    m_resultViews->addWidget(m_calendar);
    m_exceptions = new ExceptionsView;
    connect(m_exceptions, &ExceptionsView::contextMenuRequested, this, &MainWindow::showPopupMenu);
    m_resultViews->addWidget(m_exceptions);
    m_roster = new RosterView(m_services);
    m_resultViews->addWidget(m_roster);
    layout->addWidget(m_resultViews, 1);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("进度条"));
    m_progress->setFixedHeight(16);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("状态栏"));
    m_status->setFixedHeight(31);
    m_status->setContentsMargins(8, 0, 8, 0);
    // The calendar's toggle sits at the end of the status line.
    m_calendarButton = new QPushButton(QStringLiteral("月历"));
    m_calendarButton->setObjectName(QStringLiteral("月历按钮"));
    m_calendarButton->setCheckable(true);
    m_calendarButton->setToolTip(QStringLiteral("在汇总表与考勤月历之间切换"));
    m_calendarButton->setFixedHeight(27);
    connect(m_calendarButton, &QPushButton::toggled, this, &MainWindow::showCalendar);
    m_exceptionsButton = new QPushButton(QStringLiteral("异常"));
    m_exceptionsButton->setObjectName(QStringLiteral("异常按钮"));
    m_exceptionsButton->setCheckable(true);
    m_exceptionsButton->setToolTip(QStringLiteral("在汇总表与本月异常（旷工、未签到、迟到、早退）之间切换"));
    m_exceptionsButton->setFixedHeight(27);
    connect(m_exceptionsButton, &QPushButton::toggled, this, &MainWindow::showExceptions);
    m_rosterButton = new QPushButton(QStringLiteral("人员名单"));
    m_rosterButton->setObjectName(QStringLiteral("人员名单按钮"));
    m_rosterButton->setCheckable(true);
    m_rosterButton->setToolTip(QStringLiteral("在汇总表与人员名单（工号、姓名、部门、入职日期、离职日期）之间切换"));
    m_rosterButton->setFixedHeight(27);
    connect(m_rosterButton, &QPushButton::toggled, this, &MainWindow::showRoster);
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 4, 0);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_rosterButton);
    statusRow->addWidget(m_exceptionsButton);
    statusRow->addWidget(m_calendarButton);
    layout->addLayout(statusRow);

    for (QWidget *w : {static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_status)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &position) { showPopupMenu(w->mapToGlobal(position)); });
    }
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件"));
    m_importEntries.append(
        file->addAction(QStringLiteral("打开签到表"), this, &MainWindow::importCheckInSheet));
    file->addSeparator();
    m_searchEntries.append(file->addAction(QStringLiteral("查找搜索"), m_shown, &ShownResults::searchRequested));
    file->addSeparator();
    file->addAction(QStringLiteral("打印"), this, &MainWindow::print);
    file->addAction(QStringLiteral("打印预览"), this, &MainWindow::printPreview);
    file->addSeparator();
    m_exitEntry = file->addAction(QStringLiteral("退出"), this, &MainWindow::exitProgram);

    QMenu *setup = menuBar()->addMenu(QStringLiteral("软件设置"));
    setup->addAction(QStringLiteral("创建桌面快捷方式"), this, &MainWindow::createDesktopShortcut);
    setup->addSeparator();
    setup->addAction(QStringLiteral("清除右键关联"), this, &MainWindow::removeContextEntry);
    setup->addSeparator();
    m_settingsEntries.append(
        setup->addAction(QStringLiteral("考勤设置"), this, &MainWindow::toggleSettingsPage));

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("右键菜单"));
    m_importEntries.append(
        m_popup->addAction(QStringLiteral("导入签到表"), this, &MainWindow::importCheckInSheet));
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("取消右键关联"), this, &MainWindow::removeContextEntry);
    m_settingsEntries.append(
        m_popup->addAction(QStringLiteral("考勤内容设置"), this, &MainWindow::toggleSettingsPage));
    m_popup->addSeparator();
    m_searchEntries.append(m_popup->addAction(QStringLiteral("搜索"), m_shown, &ShownResults::searchRequested));
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("预览"), this, &MainWindow::printPreview);
    m_popup->addAction(QStringLiteral("页面打印"), this, &MainWindow::print);

    for (QMenu *menu : {file, setup, m_popup}) {
        menu->setToolTipsVisible(true);
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateMenuEntries);
    }
}

// Why a command cannot run now, empty when it can; shown on its greyed-out
// menu entries.
QString MainWindow::busyReason() const
{
    // The first applicable reason wins: settings still loading, then a run, then an export.
    if (!m_settingsLoaded)
        return QStringLiteral("正在载入设置，请稍候");
    if (runActive())
        return QStringLiteral("正在导入数据，请导入完成后再试");
    if (exporting())
        return QStringLiteral("正在导出或保存，请完成后再试");
    return QString();
}

QString MainWindow::disabledReason(const QPushButton *button) const
{
    // Works down the possible causes. For example, a greyed export button in export mode, while
    // the grid shows the blank table, gets "import first".
    if (button->isEnabled())
        return QString();
    const QString busy = busyReason();
    if (!busy.isEmpty())
        return busy;
    if (button == m_importButton)
        return QStringLiteral("请先点 考勤设置 返回表格，再导入签到表");
    if (button != m_exportButton)
        return QString();
    if (m_exportButton->text() == kSaveChangesCaption)
        return QStringLiteral("没有未保存的修改");
    // The run's table counts only while the grid actually shows it; a reopened statistics file or
    // the blank table does not.
    const SummaryTable *shown = m_grid ? m_grid->model()->table() : nullptr;
    if (!m_run || shown != &m_run->summary())
        return QStringLiteral("请先导入签到表，统计完成后才能导出");
    // A run that did not reach the finished state cannot be exported.
    if (runState() != StatisticsRun::finishedState())
        return QStringLiteral("签到表未能完整导入，不能导出：请检查签到表后重新导入");
    // The remaining case is an export that completed, which finishExport() leaves greyed.
    return QStringLiteral("考勤表已导出；在表格中修改数据后可再次导出");
}

void MainWindow::refreshButtonTips()
{
    for (QPushButton *b : {m_settingsButton, m_importButton, m_exportButton}) {
        if (b)
            b->setToolTip(disabledReason(b));
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Any change to a command button's enabled state refreshes the tooltips, whatever code made
    // the change.
    if (event->type() == QEvent::EnabledChange
        && (watched == m_settingsButton || watched == m_importButton || watched == m_exportButton))
        refreshButtonTips();
    return QMainWindow::eventFilter(watched, event);
}

// Runs on aboutToShow, so each menu reflects the state at the moment it opens.
void MainWindow::updateMenuEntries()
{
    const auto enable = [](const QList<QAction *> &entries, const QString &reason) {
        for (QAction *entry : entries) {
            entry->setEnabled(reason.isEmpty());
            entry->setToolTip(reason);
        }
    };
    const QString busy = busyReason();
    QString importReason = busy;
    QString searchReason;
    // Searching stays available during a run or an export; it is refused only while the settings
    // page is up or the settings are still loading.
    if (busy.isEmpty() && m_settingsShown) {
        importReason = QStringLiteral("请先点 考勤设置 返回表格，再导入签到表");
        searchReason = QStringLiteral("请先点 考勤设置 返回表格，再搜索");
    }
    if (!m_settingsLoaded)
        searchReason = busy;
    enable(m_importEntries, importReason);
    enable(m_settingsEntries, busy);
    enable(m_searchEntries, searchReason);
    // Exit is refused while anything is busy, just as closeAfterQuestions() refuses it.
    enable({m_exitEntry}, busy);
}

void MainWindow::showPopupMenu(const QPoint &globalPosition)
{
    m_popup->popup(globalPosition);
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    showPopupMenu(event->globalPos());
}

void MainWindow::initialise()
{
    // initialise() runs once; a second call does nothing.
    if (m_settingsLoaded)
        return;
    // The settings page is up before the scheme files are read, so what the
    // load has to say appears over it.
    showSettingsPage();
    // A valid date in the services overrides the clock.
    const QDate today = m_services.today.isValid() ? m_services.today : QDate::currentDate();
    applyLoad(m_schemes.load(m_settings, today, m_grid->zoom()));
    // Emitted only after the first load has been applied.
    Q_EMIT m_shown->initialised();
}

void MainWindow::applyLoad(const SchemeLoad &load)
{
    // One icon on the desktop: none of the user's own beside an installer's.
    if (const DesktopShortcut shortcut = desktopShortcut(); !m_services.shell.sharedDesktopHasShortcut(shortcut))
        m_services.shell.createDesktopShortcut(shortcut);
    // Handles both the first load from initialise() and later loads coming from the settings
    // page's schemeLoaded signal.
    if (load.firstLoad && !m_settingsShown)
        showSettingsPage();
    m_settingsPage->showLoad(load);
    resetGrid(load.zoom);
    // With the month length unknown, the settings page is forced into view at index 1.
    if (!load.monthLengthKnown) {
        if (!m_settingsShown)
            showSettingsPage();
        m_settingsPage->setCurrentIndex(1);
    }
    // Only the first load enables the command buttons and may jump straight to a statistics file;
    // later loads skip this.
    if (!m_settingsLoaded) {
        m_settingsLoaded = true;
        restoreCommandButtons();
        // A statistics file the program was started with (a double click on
        // it) is what the clerk wants to see: its table, with no detour over
        // the settings page.
        if (m_settingsShown && load.monthLengthKnown && startedWithStatisticsFile())
            leaveSettingsPage(false);
    }
}

bool MainWindow::startedWithStatisticsFile() const
{
    // The "qd" marker left by a restart is not a file and is removed before counting.
    QStringList files = m_services.arguments;
    if (!files.isEmpty() && files.constFirst() == QStringLiteral("qd"))
        files.removeFirst();
    // True only while the start files are still pending and they are exactly one file ending in
    // .vrdq in any case, such as "A.VRDQ".
    return m_argumentsPending && files.size() == 1
           && files.constFirst().endsWith(kStatisticsExtension, Qt::CaseInsensitive);
}

void MainWindow::openFromShell(const QStringList &paths)
{
    // The window comes to the front even when a second start passes no files.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (paths.isEmpty())
        return;
    // Before the settings are loaded, the paths join the start arguments and wait;
    // leaveSettingsPage() imports them later.
    if (!m_settingsLoaded) {
        m_services.arguments += paths;
        m_argumentsPending = true;
        return;
    }
    // Files arriving during a run or an export are named in a message and not kept for later.
    if (runActive() || exporting()) {
        m_services.messages.showMessage(QStringLiteral("提示"),
                                        QStringLiteral("正在导入或导出，请完成后再打开：\n") + fileNamesOf(paths),
                                        MessageIcon::Information);
        return;
    }
    importFiles(paths);
}

void MainWindow::resetGrid(int zoom)
{
    // The blank table is reset and the statistics-file pointer cleared, so neither a run's nor a
    // statistics file's content stays in view.
    m_blankTable->reset();
    m_statisticsTable = nullptr;
    m_grid->model()->setTable(m_blankTable.get());
    // The default zoom is set first, so a zoom of 0 or less leaves the grid at the default.
    m_grid->setZoom(SummaryGrid::DefaultZoom);
    if (zoom > 0)
        m_grid->setZoom(zoom);
    updateGridEditing();
}

void MainWindow::setMaximiseBox(bool enabled)
{
    // Changing the window flags hides a visible top-level window in Qt, so it is shown again;
    // returning early when the flag already matches avoids that hide and show.
    if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) == enabled)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowMaximizeButtonHint, enabled);
    if (visible)
        show();
}

void MainWindow::showSettingsPage()
{
    m_settingsShown = true;
    m_views->setCurrentWidget(m_settingsPage);
    // Importing is closed while the settings page is up; restoreCommandButtons() reopens it on
    // leaving.
    m_importButton->setEnabled(false);
    setMaximiseBox(false);
    showNormal();
    // Centres the frame in the available area. For example, an area of 1920×1080 at 0,0 and a
    // 920×620 frame give move(500, 230).
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.x() + (area.width() - frameGeometry().width()) / 2,
             area.y() + (area.height() - frameGeometry().height()) / 2);
    }
}

void MainWindow::leaveSettingsPage(bool hint)
{
    m_settingsShown = false;
    m_views->setCurrentWidget(m_gridView);
    // The buttons are restored before the pending files are imported, because importCheckInSheet()
    // does nothing while the import button is greyed.
    restoreCommandButtons();
    setMaximiseBox(true);
    showMaximized();
    if (hint)
        m_services.messages.showMessage(QStringLiteral("提示"),
                                        QStringLiteral("Ctrl键+鼠标滚轮 可调节表格显示大小。"),
                                        MessageIcon::Information);
    if (m_argumentsPending) {
        // The flag is cleared first, so the start files are handed over at most once.
        m_argumentsPending = false;
        QStringList files = m_services.arguments;
        if (!files.isEmpty() && files.constFirst() == QStringLiteral("qd"))
            files.removeFirst();
        m_imports->setPendingFiles(files);
        // If only the restart marker was given, nothing is pending and no import starts.
        if (m_imports->hasPendingFiles())
            importCheckInSheet();
    }
}

void MainWindow::toggleSettingsPage()
{
    if (!m_settingsButton->isEnabled())
        return;
    // With the settings page up, requestClose() leaves it rather than closing the window.
    if (m_settingsShown)
        requestClose();
    else
        showSettingsPage();
}

void MainWindow::restoreCommandButtons()
{
    // "Idle" means settings loaded, no run and no export; the import button additionally needs the
    // settings page hidden.
    const bool idle = m_settingsLoaded && !runActive() && !exporting();
    m_settingsButton->setEnabled(idle);
    m_importButton->setEnabled(idle && !m_settingsShown);
    refreshButtonTips();
}

void MainWindow::importFile(const QString &path)
{
    importFiles({path});
}

void MainWindow::importFiles(const QStringList &paths)
{
    // A list containing an empty path is rejected as a whole.
    if (!m_settingsLoaded || runActive() || exporting() || paths.isEmpty() || paths.contains(QString()))
        return;
    if (m_settingsShown) {
        // The dropped files are the ones wanted; they take the place of any
        // command-line file still waiting.
        m_argumentsPending = false;
        leaveSettingsPage();
    }
    // leaveSettingsPage() above has already re-enabled the import button, which
    // importCheckInSheet() checks.
    m_imports->setPendingFiles(paths);
    importCheckInSheet();
}

void MainWindow::rerunCurrentSheet()
{
    // There is nothing to rerun without a file, and a statistics file is reopened rather than
    // recomputed.
    if (m_currentFile.isEmpty() || m_currentFile.endsWith(kStatisticsExtension, Qt::CaseInsensitive))
        return;
    // m_quietSuccess is true only while importFiles() runs, so the success note is dropped only if
    // it is shown within this call.
    m_quietSuccess = true;
    importFiles(m_currentFiles);
    m_quietSuccess = false;
}

void MainWindow::importCheckInSheet()
{
    // The file-menu and pop-up entries go through here too, so a greyed button also blocks them.
    if (!m_importButton->isEnabled() || runActive())
        return;
    m_imports->importCheckInSheet();
}

void MainWindow::beginImport()
{
    // Remembered so a cancelled or failed import can give back an export that was possible before
    // it.
    m_exportEnabledBeforeImport = m_exportButton->isEnabled();
    m_importButton->setEnabled(false);
    m_settingsButton->setEnabled(false);
    m_exportButton->setEnabled(false);
    updateGridEditing();
}

void MainWindow::cancelImport(bool exportKept)
{
    // Export returns only if the cancelled import kept the shown results and export was enabled
    // before the import.
    m_exportButton->setEnabled(exportKept && m_exportEnabledBeforeImport);
    restoreCommandButtons();
    updateGridEditing();
    refreshButtonTips();
}

void MainWindow::exportBeforeImport(const QStringList &paths)
{
    // The paths wait in m_importAfterExport; finishExport() imports them only if the export
    // completes.
    m_importAfterExport = paths;
    Q_EMIT exportRequested();
}

void MainWindow::showImportStarting(const QStringList &paths)
{
    // Kept so a failed import that leaves the old results shown can restore their status line.
    m_statusBeforeImport = m_status->text();
    m_status->setText(QStringLiteral("%1：%2").arg(runState(), fileNamesOf(paths)));
    m_progress->setValue(0);
}

void MainWindow::finishImport(const ImportEnd &end)
{
    if (end.settingsChanged)
        m_settingsPage->refreshFields();
    // takeNewRun() gives null when the import produced no results to replace the shown ones.
    std::unique_ptr<StatisticsRun> run = m_shown->takeNewRun();
    const bool replacesResults = run != nullptr;
    if (replacesResults) {
        // The run's table replaces the one shown, whose record folder is no
        // longer needed.
        replaceRun(std::move(run));
        m_currentFile = end.paths.constFirst();
        m_currentFiles = end.paths;
        // Only now: a sheet that could not be read leaves the results shown,
        // and the button keeps acting on them.
        m_exportButton->setText(kExportCaption);
        // A run that did not succeed still replaces the table, but it cannot be exported.
        m_exportButton->setEnabled(end.succeeded);
    } else {
        m_exportButton->setEnabled(end.exportKept && m_exportEnabledBeforeImport);
    }
    if (end.succeeded) {
        m_status->setText(QStringLiteral("%1：%2").arg(runState(), fileNamesOf(end.paths)));
    } else {
        // Back to the idle look: an empty bar, and the status line of the
        // results still shown (none when the failed sheet replaced them).
        m_progress->setValue(0);
        m_status->setText(replacesResults ? QString() : m_statusBeforeImport);
    }
    restoreCommandButtons();
    updateGridEditing();
    refreshButtonTips();
}

void MainWindow::replaceRun(std::unique_ptr<StatisticsRun> run)
{
    // The previous run is kept alive until the new one is installed; its folder is removed only if
    // it differs from the new run's.
    std::unique_ptr<StatisticsRun> previous = std::move(m_run);
    m_run = std::move(run);
    m_shown->setLastRun(m_run.get());
    m_shown->setRunCorrected(false);
    m_statisticsTable = nullptr;
    m_grid->model()->setTable(&m_run->summary());
    showFirstRows();
    if (previous && previous->records().folder() != m_run->records().folder())
        removeRunFolder(previous.get());
}

void MainWindow::removeRunFolder(const StatisticsRun *run)
{
    if (!run || run->records().folder().isEmpty())
        return;
    // Only ever a folder the run made inside the data folder.
    const QFileInfo folder(run->records().folder());
    // Removes only a directory whose parent is the data folder itself. For example,
    // dataFolder/run1 is removed, but other/run1 or dataFolder/a/b is not.
    if (QDir(folder.absolutePath()) == QDir(m_services.dataFolder) && folder.isDir())
        QDir(folder.absoluteFilePath()).removeRecursively();
}

void MainWindow::updateGridEditing()
{
    SummaryTable *table = m_grid->model()->table();
    const bool showingRun = m_run && table == &m_run->summary();
    // 2 is the bound for any table that is neither the run's nor a reopened statistics file's,
    // such as the blank table.
    int bound = 2;
    if (showingRun)
        bound = m_run->editBound();
    else if (m_statisticsTable && table == m_statisticsTable)
        bound = m_statisticsEditBound;
    // Nothing is edited while an export or a write back reads the table and
    // its files on the worker thread.
    m_grid->model()->setEditable(bound, runState() == StatisticsRun::finishedState() && !exporting(), runActive());
}

void MainWindow::editCell(int row, int column, const QString &newText)
{
    SummaryTable *table = m_grid->model()->table();
    if (!table)
        return;
    SummaryEditRequest edit;
    edit.row = row;
    edit.column = column;
    edit.oldText = table->text(row, column);
    edit.newText = newText;
    // During a run the edit is judged against the importing state, whatever state the shown
    // results report.
    edit.runState = runActive() ? StatisticsRun::importingState() : runState();

    if (m_statisticsTable && table == m_statisticsTable) {
        // A reopened statistics file: its workbook takes the edit, not the record files.
        edit.editBound = m_statisticsEditBound;
        // Only an allowed edit that actually changes the text reaches the statistics file's save
        // path.
        if (summaryEditAllowed(*table, edit, *m_feedback) && edit.newText != edit.oldText)
            Q_EMIT m_shown->statisticsCellEdited(row, column, edit.oldText, edit.newText);
        return;
    }

    const bool showingRun = m_run && table == &m_run->summary();
    edit.editBound = showingRun ? m_run->editBound() : 2;
    if (showingRun) {
        // The correction is in the record files now, which the next export
        // reads: after an export it must be possible to export again.
        if (applySummaryEdit(*table, m_run->records(), edit, *m_feedback) && !exporting()) {
            // The button is re-enabled only outside an export; during one, finishExport() decides
            // its state.
            m_exportButton->setEnabled(true);
            m_shown->setRunCorrected(true);
        }
    } else {
        // An edit of a table that is neither a run's nor a statistics file's goes through a
        // RecordFiles on the data folder, and its result is not checked.
        const RecordFiles none(m_services.dataFolder);
        applySummaryEdit(*table, none, edit, *m_feedback);
    }
}

bool MainWindow::hasUnsavedCorrections() const
{
    return m_shown->hasUnsavedCorrections();
}

void MainWindow::showFirstRows()
{
    // The grid always has all its rows: the scroll position of a longer
    // table shown before would otherwise leave the new one out of sight.
    QTableView *body = m_grid->bodyView();
    body->scrollToTop();
    body->horizontalScrollBar()->setValue(body->horizontalScrollBar()->minimum());
}

void MainWindow::showStatisticsTable(SummaryTable *table, const QString &path, int editBound)
{
    // A null table shows the blank one, but the path still becomes the current file.
    m_statisticsTable = table;
    m_statisticsEditBound = editBound;
    m_currentFile = path;
    m_currentFiles = {path};
    // The finished state is what lets updateGridEditing() allow edits of the reopened file.
    m_shown->setRunState(StatisticsRun::finishedState());
    m_grid->model()->setTable(table ? table : m_blankTable.get());
    showFirstRows();
    // Its edits are saved with "保存修改", offered once the first is taken.
    m_exportButton->setText(kSaveChangesCaption);
    // Stays greyed until setSaveChangesPending(true) arrives after the first edit.
    m_exportButton->setEnabled(false);
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("%1：%2").arg(runState(), QFileInfo(path).fileName()));
    restoreCommandButtons();
    updateGridEditing();
    refreshButtonTips();
}

bool MainWindow::calendarShown() const
{
    return m_resultViews->currentWidget() == m_calendar;
}

bool MainWindow::switchResultView(QWidget *view, QPushButton *button, bool shown)
{
    // Returns false when the view is already in the requested state, so callers skip their
    // refresh.
    if (shown == (m_resultViews->currentWidget() == view))
        return false;
    // The ShownResults details are hidden on every switch.
    m_shown->hideDetails();
    // The calendar, exceptions and roster views take the grid's place one at
    // a time; their buttons say which is shown.
    for (QPushButton *other : {m_calendarButton, m_exceptionsButton, m_rosterButton}) {
        if (other != button)
            other->setChecked(false);
    }
    // Turning a view off always returns to the grid.
    m_resultViews->setCurrentWidget(shown ? view : m_grid);
    button->setChecked(shown);
    return true;
}

void MainWindow::showCalendar(bool shown)
{
    // The calendar is refreshed only when a switch to it actually took place.
    if (switchResultView(m_calendar, m_calendarButton, shown) && shown)
        m_calendarCommands->refresh();
}

bool MainWindow::exceptionsShown() const
{
    return m_resultViews->currentWidget() == m_exceptions;
}

void MainWindow::showExceptions(bool shown)
{
    // The exceptions are refreshed only when a switch to them actually took place.
    if (switchResultView(m_exceptions, m_exceptionsButton, shown) && shown)
        m_exceptionCommands->refresh();
}

bool MainWindow::rosterShown() const
{
    return m_resultViews->currentWidget() == m_roster;
}

void MainWindow::showRoster(bool shown)
{
    // What the data folder keeps now, unless the clerk is in the middle of editing it.
    if (switchResultView(m_roster, m_rosterButton, shown) && shown && !m_roster->modified())
        m_roster->reload();
}

void MainWindow::print()
{
    // Prints the calendar when it is shown, otherwise the grid's table; if the printer dialog is
    // cancelled, nothing is painted.
    if (calendarShown()) {
        const CalendarContent content = m_calendar->model()->content();
        QPrinter printer(QPrinter::HighResolution);
        CalendarPrinter::setUp(printer, content);
        if (m_services.dialogs.setUpPrinter(this, printer))
            CalendarPrinter::paint(content, printer);
        return;
    }
    const SummaryTable *table = m_grid->model()->table();
    if (!table)
        return;
    QPrinter printer(QPrinter::HighResolution);
    SummaryPrinter::setUp(printer);
    if (m_services.dialogs.setUpPrinter(this, printer))
        SummaryPrinter::paint(*table, printer);
}

void MainWindow::printPreview()
{
    if (calendarShown()) {
        const CalendarContent content = m_calendar->model()->content();
        QPrinter printer(QPrinter::HighResolution);
        CalendarPrinter::setUp(printer, content);
        // The calendar content is captured by value for the preview's repaints.
        m_services.dialogs.preview(this, printer,
                                   [content](QPrinter *target) { CalendarPrinter::paint(content, *target); });
        return;
    }
    const SummaryTable *table = m_grid->model()->table();
    if (!table)
        return;
    QPrinter printer(QPrinter::HighResolution);
    SummaryPrinter::setUp(printer);
    m_services.dialogs.preview(this, printer, [table](QPrinter *target) { SummaryPrinter::paint(*table, *target); });
}

void MainWindow::createDesktopShortcut()
{
    if (m_services.shell.createDesktopShortcut(desktopShortcut()))
        m_services.messages.showMessage(QStringLiteral("已创建"), QStringLiteral("创建桌面快捷方式成功！"),
                                        MessageIcon::Information);
    else
        m_services.messages.showMessage(QStringLiteral("错误"), QStringLiteral("创建桌面快捷方式失败：请重试！"),
                                        MessageIcon::Information);
}

void MainWindow::removeContextEntry()
{
    if (m_services.shell.removeContextEntry(shellRegistration()))
        m_services.messages.showMessage(QStringLiteral("清除成功"), QStringLiteral("右键关联已成功清除"),
                                        MessageIcon::Information);
    else
        m_services.messages.showMessage(QStringLiteral("错误"), QStringLiteral("清除右键关联失败：请重试！"),
                                        MessageIcon::Error);
}

void MainWindow::beginExport()
{
    // Greys every command and freezes editing while the worker reads the table and its files.
    m_shown->setExporting(true);
    m_settingsButton->setEnabled(false);
    m_importButton->setEnabled(false);
    m_exportButton->setEnabled(false);
    updateGridEditing();
}

void MainWindow::finishExport(bool completed)
{
    m_shown->setExporting(false);
    // A completed export of the run's table clears its corrected flag, so closing no longer warns
    // about those corrections.
    if (completed && m_run && m_grid->model()->table() == &m_run->summary())
        m_shown->setRunCorrected(false);
    restoreCommandButtons();
    // A completed export leaves the button greyed, while a stopped or failed one can be tried
    // again.
    m_exportButton->setEnabled(!completed);
    updateGridEditing();
    // An import waited for this export; a stopped or failed one keeps the
    // corrections on screen, and the import is not made.
    const QStringList waiting = std::exchange(m_importAfterExport, {});
    // The swap clears the waiting paths even when the export did not complete. The import starts
    // from the event loop, after this export has fully finished.
    if (completed && !waiting.isEmpty())
        QTimer::singleShot(0, this, [this, waiting] { importFiles(waiting); });
}

void MainWindow::setSaveChangesPending(bool pending)
{
    // The caption switches the button between save and export mode; it is enabled exactly when
    // saving is pending.
    m_exportButton->setText(pending ? kSaveChangesCaption : kExportCaption);
    m_exportButton->setEnabled(pending);
    refreshButtonTips();
}

void MainWindow::requestClose()
{
    // With the settings page up, closing returns to the grid instead of closing the window.
    if (!m_settingsLoaded)
        return;
    if (m_settingsShown) {
        leaveSettingsPage();
        return;
    }
    closeAfterQuestions();
}

void MainWindow::exitProgram()
{
    if (!m_settingsLoaded)
        return;
    closeAfterQuestions();
}

void MainWindow::closeAfterQuestions()
{
    // A run or an export in progress is not broken off half-way.
    if (runActive() || exporting())
        return;

    // The settings are stored before the questions, so they are kept even if the clerk then
    // declines to close.
    if (!m_schemes.schemeNames().isEmpty())
        m_schemes.store(m_settings, m_grid->zoom());

    const QString title = QStringLiteral("关闭软件");
    // Unsaved corrections are asked about first. Next, a greyed button gets a plain confirmation.
    // An enabled button means an export or save is still open.
    if (hasUnsavedCorrections()) {
        // Whatever the button shows, corrections on screen that are not
        // saved are what closing would lose.
        if (!m_services.messages.askQuestion(title, QStringLiteral("修改的内容还未保存，您确定要关闭吗？")))
            return;
    } else if (!m_exportButton->isEnabled()) {
        if (!m_services.messages.askQuestion(title, QStringLiteral("您确定要关闭吗？")))
            return;
    } else {
        // One question: with corrections of a reopened statistics file
        // pending, those are what is unsaved.
        const QString question = m_exportButton->text() == kSaveChangesCaption
                                     ? QStringLiteral("修改的内容还未保存，您确定要关闭吗？")
                                     : QStringLiteral("考勤统计表还未保存，您确定要关闭吗？");
        if (!m_services.messages.askQuestion(title, question))
            return;
    }
    // The run's folder goes only once closing is confirmed.
    removeRunFolder(m_run.get());
    m_closeAccepted = true;
    // When called from closeEvent(), close() is not called again; closeEvent() accepts the event
    // itself.
    if (!m_inCloseEvent)
        close();
}

void MainWindow::restartProgram()
{
    // Nothing is stored: the new instance starts from the defaults.
    if (m_services.restart)
        m_services.restart();
    // The folder is removed and the close accepted without any questions.
    removeRunFolder(m_run.get());
    m_closeAccepted = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close not yet accepted goes through requestClose(); m_inCloseEvent keeps
    // closeAfterQuestions() from calling close() again inside this event.
    if (!m_closeAccepted) {
        m_inCloseEvent = true;
        requestClose();
        m_inCloseEvent = false;
    }
    if (m_closeAccepted)
        event->accept();
    else
        event->ignore();
}

namespace {

// The files of a drop, in the order they come; empty unless all are local.
QStringList droppedFiles(const QMimeData *data)
{
    // A single non-local URL rejects the whole drop, for example a web link dragged together with
    // files.
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags that carry no local files are not accepted, so they show as refused.
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    // The files are copied into the lambda, because the event's data is gone once the queued call
    // runs.
    event->acceptProposedAction();
    // The drop ends once the import has started from the event loop, so the
    // file manager is not kept waiting for the whole run.
    QTimer::singleShot(0, this, [this, paths] { importFiles(paths); });
}
