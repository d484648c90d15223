/*
 * Qt Test cases for the result-viewing widgets: the per-person details pop-up, the name search and
 * its modal window, and the department picker. initTestCase writes a small check-in workbook into
 * a temporary directory, applies a five-day period, and runs StatisticsRun once. The pop-up tests
 * then read that shared run's summary grid and remarks, so they depend on initTestCase having
 * passed. The search tests use a hand-built SummaryTable instead. The modal-window tests queue a
 * zero-delay timer before the blocking call, so the queued lambda can act on the dialog once its
 * event loop is running.
 */
#include "attendance_settings.h"
#include "department_selection_window.h"
#include "person_details_popup.h"
#include "recording_feedback.h"
#include "remark_texts.h"
#include "search_window.h"
#include "sheet_builder.h"
#include "statistics_run.h"
#include "summary_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Photo links attached to the late check-in. Later tests compare the pop-up's photo column and
// tooltip against them, so changing either constant changes those expectations.
const QString kPhotoA = QStringLiteral("https://img.example.com/a.jpg");
const QString kPhotoB = QStringLiteral("http://img.example.com/b.png");

// November 2026, the 1st a Sunday; the period is 11-02 to 11-06.
void useShortNovember(AttendanceSettings &settings, UserFeedback &feedback)
{
    // Weekend days go in as a comma-separated list with CRLF line breaks, the form an edit box
    // would hold. The two month/day pairs that follow give the first and last counted day.
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("02"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("06"));
    // The period length is recomputed from the texts just set, so this call must come after all
    // five setText calls.
    QVERIFY(settings.updateMonthLength(feedback));
}

// Builds a grid by hand for the search tests. Names sit in column 1 of rows 3 to 6, and
// two-character names are padded with two spaces, as the run writes them. The same name is on rows
// 3 and 5, so a search for it shows that row 3, the first match, is the one returned.
SummaryTable searchTable()
{
    SummaryTable table;
    table.setText(3, 1, QStringLiteral("张  三"));
    table.setText(4, 1, QStringLiteral("欧阳明月"));
    table.setText(5, 1, QStringLiteral("张  三")); // a namesake in another department
    table.setText(6, 1, QStringLiteral("王  王"));
    // Marks row 6, the last of the four names written, as the last person row.
    table.setLastPersonRow(6);
    return table;
}

} // namespace

class TestResultsWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void detailListSplitting_data();
    void detailListSplitting();
    void detailsAfterARun_data();
    void detailsAfterARun();
    void detailsHiddenOutsideCounts_data();
    void detailsHiddenOutsideCounts();
    void popupPlacedNextToTheMouseAndClosed();
    void popupStaysOnTheScreen_data();
    void popupStaysOnTheScreen();
    void popupResizesAndShowsEntriesWhole();
    void copyPutsTitleAndTextOnTheClipboard();
    void openPhotosHandsOverTheSelectedEntry();

    void search_data();
    void search();
    void searchWindowEnterSearches();
    void searchWindowClosedWithoutSearching();

    void departmentTicking();
    void departmentChoiceOnlyByConfirm_data();
    void departmentChoiceOnlyByConfirm();

private:
    // State shared by every test. The directory holds the sheet and the data folder. m_run is
    // built once in initTestCase and then read by all the pop-up tests.
    QTemporaryDir m_dir;
    std::unique_ptr<StatisticsRun> m_run;
    AttendanceSettings m_settings;
    RecordingFeedback m_runFeedback;
};

void TestResultsWidgets::initTestCase()
{
    // The temporary directory must exist before any path inside it can be written.
    QVERIFY(m_dir.isValid());
    const QString sheet = m_dir.filePath(QStringLiteral("sheet.xlsx"));
    // 张三 checks in late on the 5th with two photos and works that day;
    // 李四 has a single check-in.
    QVERIFY(writeCheckInSheet(sheet, {
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("08:50:00"), QString(), {kPhotoA, kPhotoB}},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("12:00:00")},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("15:00:00")},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("18:30:00")},
                                         {QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("08:30:00")},
                                     }));
    // Settings are applied before the run is built, because StatisticsRun receives them at
    // construction.
    useShortNovember(m_settings, m_runFeedback);
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // The run gets its own data directory, which has to be created here first.
    QVERIFY(QDir().mkpath(data));
    m_run = std::make_unique<StatisticsRun>(m_settings, m_runFeedback, data);
    QVERIFY(m_run->run(sheet));
    // Two persons were written, so the grid holds them on rows 3 and 4, with 张三 shown padded as "张
    // 三". Later tests rely on these row numbers.
    QCOMPARE(m_run->summary().text(3, 1), QStringLiteral("张  三"));
    QCOMPARE(m_run->summary().lastPersonRow(), 4);
}

// Each row pairs a raw detail string with the entries splitDetailList must yield. The string
// splits on '#', and each piece splits at its first '*' into text and photo part; the '*' stays
// with the photos. A piece with no text is dropped.
void TestResultsWidgets::detailListSplitting_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QList<DetailEntry>>("entries");

    QTest::newRow("empty") << QString() << QList<DetailEntry>();
    QTest::newRow("plain lines") << QStringLiteral("#全天旷工：2026-11-02，#全天旷工：2026-11-03，")
                                 << QList<DetailEntry>{{QStringLiteral("全天旷工：2026-11-02，"), QString()},
                                                       {QStringLiteral("全天旷工：2026-11-03，"), QString()}};
    QTest::newRow("photos after the first star")
        << QStringLiteral("#迟到：2026-11-05-08:50:00,*http://a/1.jpg@2026-11-05-08:50:00*http://a/2.jpg@x")
        << QList<DetailEntry>{{QStringLiteral("迟到：2026-11-05-08:50:00,"),
                               QStringLiteral("*http://a/1.jpg@2026-11-05-08:50:00*http://a/2.jpg@x")}};
    // The first piece starts with '*', so its text is empty and the whole piece is dropped, photos
    // included.
    QTest::newRow("entry without text is left out")
        << QStringLiteral("#*http://a/1.jpg@x#早退：2026-11-05-17:00:00,")
        << QList<DetailEntry>{{QStringLiteral("早退：2026-11-05-17:00:00,"), QString()}};
    // No leading '#' is needed: "lead#next" gives two entries.
    QTest::newRow("text before the first hash counts too")
        << QStringLiteral("lead#next") << QList<DetailEntry>{{QStringLiteral("lead"), QString()}, {QStringLiteral("next"), QString()}};
}

void TestResultsWidgets::detailListSplitting()
{
    QFETCH(QString, detail);
    QFETCH(QList<DetailEntry>, entries);
    QCOMPARE(splitDetailList(detail), entries);
}

// Every row names a summary cell that does show details: row 3 is person 1 and row 4 is person 2.
// The category/person pair picks the remark the pop-up must draw from, and only the day-shift
// column adds the fixed note.
void TestResultsWidgets::detailsAfterARun_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<RemarkCategory>("category");
    QTest::addColumn<int>("person");
    QTest::addColumn<bool>("dayShiftNote");

    QTest::newRow("late count of the first person") << 3 << 10 << RemarkCategory::Late << 1 << false;
    QTest::newRow("absences of the first person") << 3 << 13 << RemarkCategory::Absence << 1 << false;
    QTest::newRow("day shifts carry the note") << 3 << 14 << RemarkCategory::DayShift << 1 << true;
    // Column 3 is the first count column and maps to RemarkCategory::EarlyShift, here for person 2
    // on row 4.
    QTest::newRow("second person, first count column") << 4 << 3 << RemarkCategory::EarlyShift << 2 << false;
}

void TestResultsWidgets::detailsAfterARun()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(RemarkCategory, category);
    QFETCH(int, person);
    QFETCH(bool, dayShiftNote);

    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    // The mouse point only affects placement, not content.
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), row, column, QPoint(100, 100)));
    QVERIFY(popup.isVisible());

    const RemarkEntry &remark = m_run->remarks().entry(category, person);
    QCOMPARE(popup.title(), m_run->summary().text(row, 1));
    const QString note = QStringLiteral("*白班不包含周末及通宵班*");
    // The expected text is a leading CRLF followed by the remark's visible text. For day shifts
    // the note sits in between, followed by a blank line: "\r\n" + note + "\r\n\r\n" + visible.
    QCOMPARE(popup.text(), dayShiftNote ? QStringLiteral("\r\n") + note + QStringLiteral("\r\n\r\n") + remark.visible
                                        : QStringLiteral("\r\n") + remark.visible);
    // The entry list is the split detail string. For day shifts the note is added as a first entry
    // with no photos.
    QList<DetailEntry> expected = splitDetailList(remark.detail);
    if (dayShiftNote)
        expected.prepend({note, QString()});
    QCOMPARE(popup.entries(), expected);
    QCOMPARE(popup.entryList()->topLevelItemCount(), expected.size());
}

// These cells must not open details: the name, department, duration and notes columns of a person
// row, the title and header rows, and row 5, one past the last person.
void TestResultsWidgets::detailsHiddenOutsideCounts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("name cell") << 3 << 1;
    QTest::newRow("department cell") << 3 << 2;
    QTest::newRow("day-shift duration") << 3 << 15;
    QTest::newRow("overtime duration") << 3 << 16;
    QTest::newRow("notes") << 3 << 17;
    QTest::newRow("header row") << 2 << 5;
    QTest::newRow("title row") << 1 << 5;
    QTest::newRow("below the last person") << 5 << 5;
}

void TestResultsWidgets::detailsHiddenOutsideCounts()
{
    QFETCH(int, row);
    QFETCH(int, column);

    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    // A valid cell is shown first, so the test proves that a refused cell both hides an open
    // pop-up and empties its list.
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 10, QPoint(10, 10)));
    QVERIFY(popup.isVisible());
    QVERIFY(!popup.showDetails(m_run->summary(), m_run->remarks(), row, column, QPoint(10, 10)));
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.entryList()->topLevelItemCount(), 0);
}

void TestResultsWidgets::popupPlacedNextToTheMouseAndClosed()
{
    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    popup.showDetails(m_run->summary(), m_run->remarks(), 3, 10, QPoint(200, 150));
    // With room on the screen, the pop-up sits 3 pixels right of and 46 below the mouse, so
    // (200,150) gives (203,196). It opens at the default size of 256×266.
    QCOMPARE(popup.pos(), QPoint(203, 196));
    QCOMPARE(popup.size(), QSize(256, 266));
    QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);

    // The close button is looked up by object name, so renaming it breaks this test.
    auto *close = popup.findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("×"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!popup.isVisible());
}

void TestResultsWidgets::popupStaysOnTheScreen_data()
{
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("placed");

    // These are worked cases of placeNextTo with a 256×266 pop-up on an 800×600 screen. Too little
    // room below (500+46+266 > 600) puts it above, at 500−266−3 = 231. Too little room on the
    // right (700+3+256 > 800) moves it to 800−256 = 544. A pop-up larger than the screen is pinned
    // to the screen's top-left corner.
    const QSize usual(256, 266);
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("room below and right") << QPoint(200, 150) << usual << screen << QPoint(203, 196);
    QTest::newRow("near the bottom: above the mouse")
        << QPoint(200, 500) << usual << screen << QPoint(203, 231);
    QTest::newRow("near the right edge: pushed left")
        << QPoint(700, 100) << usual << screen << QPoint(544, 146);
    QTest::newRow("made larger than the screen")
        << QPoint(400, 300) << QSize(900, 700) << screen << QPoint(0, 0);
    // This screen spans x 1600–2000 and y 0–1080. x 1703+256 fits, but y 1046+266 does not, so the
    // pop-up goes above, at 1000−266−3 = 731.
    QTest::newRow("screen with an offset")
        << QPoint(1700, 1000) << usual << QRect(1600, 0, 400, 1080) << QPoint(1703, 731);
    // An empty screen rectangle means no clamping at all, only the (3, 46) offset.
    QTest::newRow("no screen known") << QPoint(5000, 5000) << usual << QRect() << QPoint(5003, 5046);
}

void TestResultsWidgets::popupStaysOnTheScreen()
{
    QFETCH(QPoint, mouse);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, placed);
    QCOMPARE(PersonDetailsPopup::placeNextTo(mouse, size, screen), placed);
}

// The pop-up opens at its usual size, but can be made larger (and keeps that
// size the next time it shows), its columns widened, and every entry read
// whole in its tooltip.
void TestResultsWidgets::popupResizesAndShowsEntriesWhole()
{
    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 10, QPoint(20, 20)));
    QCOMPARE(popup.size(), QSize(256, 266));
    auto *grip = popup.findChild<QSizeGrip *>(QStringLiteral("sizeGrip"));
    QVERIFY(grip);
    QVERIFY(grip->isVisible());
    // The size grip stays at the bottom-right corner and clear of the list, both at first and
    // after the resize below.
    QCOMPARE(grip->geometry().bottomRight(), popup.rect().bottomRight());
    QVERIFY(!grip->geometry().intersects(popup.entryList()->geometry()));
    // The minimum width is below the default and the maximum above it, so the user can both shrink
    // and grow the pop-up.
    QVERIFY(popup.minimumSize().width() < 256 && popup.maximumSize().width() > 256);

    popup.resize(520, 400);
    QCOMPARE(grip->geometry().bottomRight(), popup.rect().bottomRight());
    popup.hide();
    // Shown again for another cell after hiding, the pop-up keeps the enlarged size instead of
    // returning to 256×266.
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 14, QPoint(20, 20)));
    QCOMPARE(popup.size(), QSize(520, 400));

    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 10, QPoint(20, 20)));
    QTreeWidget *list = popup.entryList();
    QTreeWidgetItem *late = nullptr;
    // The late entry is found by its text prefix. The loop keeps the last matching item.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0).startsWith(QStringLiteral("迟到：2026-11-05")))
            late = list->topLevelItem(i);
    }
    QVERIFY(late);
    // Column 0's tooltip is its text unchanged. Column 1's tooltip lists the photos one per line:
    // the '*' separators of the stored photo part are dropped or turned into newlines.
    QCOMPARE(late->toolTip(0), late->text(0));
    QCOMPARE(late->toolTip(1), kPhotoA + QStringLiteral("@2026-11-05-08:50:00\n") + kPhotoB +
                                   QStringLiteral("@2026-11-05-08:50:00"));

    // The user drags the first column wider than the list: the list scrolls sideways.
    for (int c = 0; c < 2; ++c)
        QCOMPARE(list->header()->sectionResizeMode(c), QHeaderView::Interactive);
    // Interactive sections let a column grow past the viewport. QTRY_VERIFY keeps checking because
    // the scroll bar's range may only change after pending events are processed.
    list->header()->resizeSection(0, 900);
    QCOMPARE(list->columnWidth(0), 900);
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
}

void TestResultsWidgets::copyPutsTitleAndTextOnTheClipboard()
{
    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 14, QPoint(10, 10)));

    // The clipboard gets the title, a CRLF, then the pop-up text, so for a day-shift cell the note
    // lands between the name and the remark.
    QVERIFY(popup.copyContent());
    const QString expected = QStringLiteral("张  三\r\n\r\n*白班不包含周末及通宵班*\r\n\r\n")
                             + m_run->remarks().entry(RemarkCategory::DayShift, 1).visible;
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // A successful copy reports exactly one information message through the feedback object.
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.entries().first().title, QStringLiteral("已复制"));
    QCOMPARE(feedback.entries().first().text, QStringLiteral("复制签到记录成功！"));
    QCOMPARE(feedback.entries().first().icon, MessageIcon::Information);
}

void TestResultsWidgets::openPhotosHandsOverTheSelectedEntry()
{
    RecordingFeedback feedback;
    PersonDetailsPopup popup(feedback);
    QVERIFY(popup.showDetails(m_run->summary(), m_run->remarks(), 3, 10, QPoint(10, 10)));
    // The spy is attached before any action, so every request is counted.
    QSignalSpy spy(&popup, &PersonDetailsPopup::openPhotosRequested);

    // The late entry of the 5th carries the photos of its check-in row.
    QTreeWidget *list = popup.entryList();
    QTreeWidgetItem *late = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0).startsWith(QStringLiteral("迟到：2026-11-05")))
            late = list->topLevelItem(i);
    }
    QVERIFY(late);
    const QString photos = QStringLiteral("*") + kPhotoA + QStringLiteral("@2026-11-05-08:50:00*") + kPhotoB
                           + QStringLiteral("@2026-11-05-08:50:00");
    // The photo part keeps its stored form: each photo is prefixed by '*' and followed by '@' and
    // its check-in time.
    QCOMPARE(late->text(1), photos);

    list->setCurrentItem(late);
    // openSelectedPhotos emits the pop-up title, which is the person's name, together with the
    // current item's photo part.
    popup.openSelectedPhotos();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("张  三"));
    QCOMPARE(spy.at(0).at(1).toString(), photos);

    // A double-click on the entry must emit the same request with the same photo part.
    Q_EMIT list->itemDoubleClicked(late, 0);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(1).toString(), photos);

    // Nothing selected: an empty photo part, which the viewer reports.
    list->setCurrentItem(nullptr);
    popup.openSelectedPhotos();
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(2).at(1).toString(), QString());
}

// Typed names are normalised like the grid: a two-character name gets two spaces between its
// characters, as the messages for 王五 and 欧阳 show. Matching is on the whole cell text, so part of a
// four-character name finds nothing.
void TestResultsWidgets::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");

    QTest::newRow("two characters typed without spaces") << QStringLiteral("张三") << 3 << QString();
    QTest::newRow("typed as the grid shows it") << QStringLiteral("张  三") << 3 << QString();
    QTest::newRow("four characters") << QStringLiteral("欧阳明月") << 4 << QString();
    // A single character still finds row 6, whose cell holds "王  王".
    QTest::newRow("one character") << QStringLiteral("王") << 6 << QString();
    QTest::newRow("not in the table") << QStringLiteral("王五") << 0
                                      << QStringLiteral("未查找到 \"王  五\" ，请检查是否输入正确。");
    QTest::newRow("part of a name is no match") << QStringLiteral("欧阳") << 0
                                                << QStringLiteral("未查找到 \"欧  阳\" ，请检查是否输入正确。");
    // Empty input gets its own message rather than the not-found one.
    QTest::newRow("nothing typed") << QString() << 0 << QStringLiteral("搜索失败：未输入欲搜索的名字。");
}

void TestResultsWidgets::search()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(QString, message);

    RecordingFeedback feedback;
    NameSearch search(feedback);
    QSignalSpy found(&search, &NameSearch::personFound);
    // search returns the matching row, or 0 when there is none, and emits personFound only on
    // success. A failure instead records one information message titled 搜索失败.
    QCOMPARE(search.search(searchTable(), typed), row);
    if (row > 0) {
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().first().toInt(), row);
        QVERIFY(feedback.entries().isEmpty());
    } else {
        QCOMPARE(found.size(), 0);
        QCOMPARE(feedback.entries().size(), 1);
        QCOMPARE(feedback.entries().first().title, QStringLiteral("搜索失败"));
        QCOMPARE(feedback.entries().first().text, message);
        QCOMPARE(feedback.entries().first().icon, MessageIcon::Information);
    }
}

void TestResultsWidgets::searchWindowEnterSearches()
{
    RecordingFeedback feedback;
    NameSearch search(feedback);
    QSignalSpy found(&search, &NameSearch::personFound);
    QString caption;
    QString label;
    // start blocks in the modal window's event loop. The checks and the typing are therefore
    // queued on a zero-delay timer that runs inside that loop.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<SearchWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        caption = window->windowTitle();
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("nameField"));
        QVERIFY(field);
        QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("searchButton"))->text(), QStringLiteral("搜索"));
        label = window->findChild<QLabel *>(QStringLiteral("promptLabel"))->text();
        field->insert(QStringLiteral("欧阳明月"));
        // Return in the name field triggers the search and ends the modal loop, which lets start
        // return to the checks below.
        QTest::keyClick(field, Qt::Key_Return);
    });
    const SummaryTable table = searchTable();
    search.start(table, nullptr);
    QCOMPARE(caption, QStringLiteral("Pelvanti系统 v3.6"));
    QCOMPARE(label, QStringLiteral("请输入需要搜索的名字："));
    QCOMPARE(found.size(), 1);
    // 欧阳明月 is on row 4 of searchTable.
    QCOMPARE(found.first().first().toInt(), 4);
    QVERIFY(feedback.entries().isEmpty());
}

void TestResultsWidgets::searchWindowClosedWithoutSearching()
{
    RecordingFeedback feedback;
    NameSearch search(feedback);
    QSignalSpy found(&search, &NameSearch::personFound);
    // Escape closes the window without searching, even with a name typed, so neither a signal nor
    // a message follows.
    QTimer::singleShot(0, this, [] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        window->findChild<QLineEdit *>(QStringLiteral("nameField"))->insert(QStringLiteral("张三"));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    const SummaryTable table = searchTable();
    search.start(table, nullptr);
    QCOMPARE(found.size(), 0);
    QVERIFY(feedback.entries().isEmpty());
}

void TestResultsWidgets::departmentTicking()
{
    // Three departments are shown in the given order, and none is ticked at first.
    DepartmentSelectionWindow window({QStringLiteral("生产部"), QStringLiteral("销售部"), QStringLiteral("其他部门")});
    QListWidget *list = window.list();
    QCheckBox *all = window.selectAllBox();
    QCOMPARE(window.windowTitle(), QStringLiteral("Pelvanti系统 v3.6"));
    QVERIFY(window.isModal());
    QCOMPARE(all->text(), QStringLiteral("全选"));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QStringLiteral("其他部门"));
    QCOMPARE(window.tickedDepartments(), QStringList());
    QVERIFY(!all->isChecked());

    // Clicking the select-all box ticks every line, and tickedDepartments returns them in list
    // order.
    all->click();
    QCOMPARE(window.tickedDepartments(), (QStringList{QStringLiteral("生产部"), QStringLiteral("销售部"), QStringLiteral("其他部门")}));
    QVERIFY(all->isChecked());

    // Unticking one line leaves the others and unticks "全选" alone.
    list->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!all->isChecked());
    QCOMPARE(window.tickedDepartments(), (QStringList{QStringLiteral("生产部"), QStringLiteral("其他部门")}));

    // Ticking the missing line does not tick "全选" again.
    list->item(1)->setCheckState(Qt::Checked);
    QVERIFY(!all->isChecked());

    // Starting unchecked, the first click ticks every line and checks the box. The second unticks
    // them all, leaving an empty list.
    all->click();
    all->click();
    QVERIFY(!all->isChecked());
    QCOMPARE(window.tickedDepartments(), QStringList());
}

void TestResultsWidgets::departmentChoiceOnlyByConfirm_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("chosen");

    QTest::newRow("确定 takes the ticked lines in list order") << true << QStringList{QStringLiteral("甲部"), QStringLiteral("丙部")};
    QTest::newRow("closing otherwise chooses nothing") << false << QStringList();
}

void TestResultsWidgets::departmentChoiceOnlyByConfirm()
{
    QFETCH(bool, confirm);
    QFETCH(QStringList, chosen);

    // choose runs its own modal loop, so the ticking and closing happen in a queued lambda. Lines
    // are ticked in the order 2 then 0, yet the result must list 甲部 before 丙部.
    QTimer::singleShot(0, this, [confirm] {
        auto *window = qobject_cast<DepartmentSelectionWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        // Ticked out of order on purpose.
        window->list()->item(2)->setCheckState(Qt::Checked);
        window->list()->item(0)->setCheckState(Qt::Checked);
        if (confirm)
            window->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
        else
            window->reject();
    });
    const QStringList result = DepartmentSelectionWindow::choose({QStringLiteral("甲部"), QStringLiteral("乙部"), QStringLiteral("丙部")});
    QCOMPARE(result, chosen);
}

QTEST_MAIN(TestResultsWidgets)
#include "tst_results_widgets.moc"
