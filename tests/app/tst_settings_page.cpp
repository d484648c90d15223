/*
 * Drives the settings page of a real main window, which a WindowFixture opens fresh before each
 * test and destroys after it. Each test starts from the default single-scheme state. The type and
 * leave helpers edit fields with real focus changes, so each field's focus-out rule runs as it
 * would for a user. Results are checked in three places: the window's settings object, the widgets
 * themselves, and the fixture's doubles. Those doubles record message boxes, folder dialogs and
 * opened paths, and the scheme list file on disk is read back as GBK text.
 */
#include "app_test_doubles.h"
#include "attendance_settings.h"
#include "file_io.h"
#include "gbk_text.h"
#include "scheme_store.h"
#include "settings_fields.h"
#include "settings_page.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

// The settings page of the real main window: the form built from the field
// table, the focus-out rules through real focus changes, the date buttons,
// the scheme box on disk and the template button.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyFieldHasItsControlInItsGroup();
    void leavingAFieldAppliesItsRule_data();
    void leavingAFieldAppliesItsRule();
    void dateButtonsEnterAndClear();
    void fillButtonPutsInThePeriodsWeekendDays();
    void schemesAreAddedRenamedPickedAndDeleted();
    void nameBoxesRefuseSeparators();
    void templateGoesIntoTheChosenFolder();

private:
    // Looks up a child of the window by object name, which is how every control here is found.
    QLineEdit *lineEdit(const QString &name) const { return m_fixture->find<QLineEdit>(name); }
    QPushButton *button(const QString &name) const { return m_fixture->find<QPushButton>(name); }
    // Replaces a field's text as a user would: it selects the field's tab, focuses the field,
    // empties it and types. The field keeps the focus afterwards, so its focus-out rule has not
    // yet run.
    void type(QWidget *field, const QString &text);
    // Moves the focus to another line edit so that the field's focus-out rule runs.
    void leave(QWidget *field);
    // Returns the whole scheme list file, decoded from GBK. Its items are separated by '*'.
    QString schemeList() const;

    // Recreated in init for every test, so no test sees another's schemes, settings or recorded
    // messages.
    std::unique_ptr<WindowFixture> m_fixture;
};

void TestSettingsPage::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->open();
    // Focus only reaches a widget in the active window, so type() and leave() depend on this
    // activation.
    QApplication::setActiveWindow(m_fixture->window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->window.get()));
    // Drops whatever was shown while the window opened, so tests count only the messages their own
    // steps cause.
    m_fixture->messages.clear();
}

void TestSettingsPage::cleanup()
{
    m_fixture.reset();
}

// As the user does it: into the field, replace its text, out of it again.
void TestSettingsPage::type(QWidget *field, const QString &text)
{
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    // A widget on a hidden tab cannot take the focus, so the tab holding the field is brought
    // forward first.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(field))
            tabs->setCurrentIndex(i);
    }
    field->setFocus(Qt::MouseFocusReason);
    // The focus change goes through the event loop, so this waits for it instead of checking at
    // once.
    QTRY_VERIFY(field->hasFocus());
    // Ctrl+A then Backspace empties the field. With empty text the method stops here, leaving an
    // empty focused field.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    if (text.isEmpty())
        return;
    // Chinese text arrives through the input method, as it does when typed.
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QApplication::sendEvent(field, &typing);
}

void TestSettingsPage::leave(QWidget *field)
{
    // 法年 has no rule of its own, so going there says nothing by itself.
    QLineEdit *elsewhere = lineEdit(QStringLiteral("法年"));
    // Moving to the field that already has the focus changes nothing, so leaving 法年 itself goes to
    // 早费 instead.
    if (field == elsewhere)
        elsewhere = lineEdit(QStringLiteral("早费"));
    elsewhere->setFocus(Qt::MouseFocusReason);
}

QString TestSettingsPage::schemeList() const
{
    // The list file is fasz.dll in the fixture's data folder.
    return Gbk::readFile(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("fasz.dll")));
}

void TestSettingsPage::everyFieldHasItsControlInItsGroup()
{
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    // Each entry of the field table must have its control, group box, tab, labels and current
    // value in the built form.
    for (const SettingField &f : settingFields()) {
        QWidget *control = m_fixture->window->findChild<QWidget *>(f.name);
        QVERIFY2(control, qPrintable(f.name));
        // List fields, and only those, are plain-text edits.
        QCOMPARE(bool(qobject_cast<QPlainTextEdit *>(control)), f.isList());
        // The control's direct parent must be the group box named in the table.
        auto *box = qobject_cast<QGroupBox *>(control->parentWidget());
        QVERIFY2(box, qPrintable(f.name));
        QCOMPARE(box->title(), f.group);
        QCOMPARE(tabs->tabText(tabs->indexOf(tabs->widget(0)) + 0), QStringLiteral("签到表格式设置"));
        bool onItsTab = false;
        // The control must lie on a tab whose title equals the table's tab name, whichever index
        // that tab has.
        for (int i = 0; i < tabs->count(); ++i)
            onItsTab = onItsTab || (tabs->tabText(i) == f.tab && tabs->widget(i)->isAncestorOf(control));
        QVERIFY2(onItsTab, qPrintable(f.name));
        QStringList texts;
        for (QLabel *label : box->findChildren<QLabel *>())
            texts.append(label->text());
        if (!f.label.isEmpty())
            QVERIFY2(texts.contains(f.label), qPrintable(f.name + QLatin1Char(' ') + f.label));
        if (!f.suffix.isEmpty())
            QVERIFY2(texts.contains(f.suffix), qPrintable(f.name + QLatin1Char(' ') + f.suffix));
        if (!f.hint.isEmpty())
            QVERIFY2(texts.contains(QString(f.hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
                     qPrintable(f.group));
        // A line edit starts out showing exactly the text the settings hold for that field.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->text(), m_fixture->window->settings().text(f.name));
    }
    for (const QString &name : {QStringLiteral("方案选择列表框"), QStringLiteral("已选方案编辑框"),
                                QStringLiteral("新方案编辑框")})
        QVERIFY2(m_fixture->window->findChild<QWidget *>(name), qPrintable(name));
    QCOMPARE(button(QStringLiteral("方案保存按钮"))->text(), QStringLiteral("保存"));
    QCOMPARE(button(QStringLiteral("方案删除按钮"))->text(), QStringLiteral("删除"));
    QCOMPARE(button(QStringLiteral("新方案按钮"))->text(), QStringLiteral("添加新方案"));
    QCOMPARE(button(QStringLiteral("恢复默认设置按钮"))->text(), QStringLiteral("恢复默认设置"));
    QCOMPARE(button(QStringLiteral("打开签到表模板按钮"))->text(), QStringLiteral("打开签到表模板"));
    // A fresh window has exactly one scheme, shown as the selected 默认方案.
    QCOMPARE(m_fixture->find<QListWidget>(QStringLiteral("方案选择列表框"))->count(), 1);
    QCOMPARE(lineEdit(QStringLiteral("已选方案编辑框"))->text(), QStringLiteral("默认方案"));
}

void TestSettingsPage::leavingAFieldAppliesItsRule_data()
{
    // Each row gives the field, what is typed into it, the text expected afterwards in both the
    // control and the settings, and the first line of the expected message (empty for none). The
    // last column says whether an error hands the focus back to the field.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusComesBack");
    const QString input = QStringLiteral("输入格式错误：请检查后重新输入！");
    const QString period = QStringLiteral("签到表统计时间段设置不正确：请检查修改！");
    // Hours are padded to two digits: "7" becomes "07". Letters or nothing become "00", while 24
    // is refused with the text kept as typed.
    QTest::newRow("hour padded") << QStringLiteral("早时1") << QStringLiteral("7") << QStringLiteral("07") << QString() << false;
    QTest::newRow("hour 24 refused") << QStringLiteral("早时1") << QStringLiteral("24") << QStringLiteral("24") << input << true;
    QTest::newRow("hour letters") << QStringLiteral("上上时1") << QStringLiteral("ab") << QStringLiteral("00") << QString() << false;
    QTest::newRow("hour empty") << QStringLiteral("上上时1") << QString() << QStringLiteral("00") << QString() << false;
    QTest::newRow("minute 60 refused") << QStringLiteral("早分1") << QStringLiteral("60") << QStringLiteral("60") << input << true;
    QTest::newRow("minute 59") << QStringLiteral("早分1") << QStringLiteral("59") << QStringLiteral("59") << QString() << false;
    // Money is padded to three digits ("5" becomes "005", "" becomes "000"), and four digits stay
    // as they are.
    QTest::newRow("money one digit") << QStringLiteral("早费") << QStringLiteral("5") << QStringLiteral("005") << QString() << false;
    QTest::newRow("money two digits") << QStringLiteral("迟扣") << QStringLiteral("50") << QStringLiteral("050") << QString() << false;
    QTest::newRow("money empty") << QStringLiteral("迟扣") << QString() << QStringLiteral("000") << QString() << false;
    QTest::newRow("money four digits") << QStringLiteral("节费") << QStringLiteral("1000") << QStringLiteral("1000") << QString() << false;
    QTest::newRow("offset zero") << QStringLiteral("迟范围") << QStringLiteral("0") << QStringLiteral("00") << QString() << false;
    // Out-of-range start days and months are replaced, for example 40 becomes "01" and 0 becomes
    // "01". A start month of 13 is refused instead.
    QTest::newRow("start day 40") << QStringLiteral("签日1") << QStringLiteral("40") << QStringLiteral("01") << QString() << false;
    QTest::newRow("start month 0") << QStringLiteral("签月1") << QStringLiteral("0") << QStringLiteral("01") << QString() << false;
    QTest::newRow("start month 13") << QStringLiteral("签月1") << QStringLiteral("13") << QStringLiteral("13") << input << true;
    // The February length accepts 29 but refuses 27.
    QTest::newRow("february 29") << QStringLiteral("二月天数框") << QStringLiteral("29") << QStringLiteral("29") << QString() << false;
    QTest::newRow("february 27") << QStringLiteral("二月天数框") << QStringLiteral("27") << QStringLiteral("27") << input << true;
    // A period ending on day 01 is padded and reported, yet the focus is not handed back, unlike
    // the input errors.
    QTest::newRow("one-day period") << QStringLiteral("签日2") << QStringLiteral("1") << QStringLiteral("01") << period << false;
    // Unlike the start month, a holiday month of 0 is refused rather than replaced.
    QTest::newRow("holiday month 0") << QStringLiteral("法月") << QStringLiteral("0") << QStringLiteral("00") << input << true;
    QTest::newRow("weekend day 32") << QStringLiteral("周天") << QStringLiteral("32") << QStringLiteral("01") << QString() << false;
    // A department typed without a trailing comma gets one, and an empty department list stays
    // empty.
    QTest::newRow("department gets its comma") << QStringLiteral("通宵班编辑框") << QStringLiteral("保卫部")
                                               << QStringLiteral("保卫部,") << QString() << false;
    QTest::newRow("empty department list") << QStringLiteral("通宵班编辑框1") << QString() << QString() << QString() << false;
}

void TestSettingsPage::leavingAFieldAppliesItsRule()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QFETCH(bool, focusComesBack);

    QWidget *control = m_fixture->window->findChild<QWidget *>(field);
    QVERIFY(control);
    type(control, typed);
    leave(control);

    // The rule must reach the settings object, not only the widget.
    QCOMPARE(m_fixture->window->settings().text(field), result);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        QCOMPARE(edit->text(), result);
    else
        QCOMPARE(static_cast<QPlainTextEdit *>(control)->toPlainText(), result);
    // Only the first line of each recorded message is compared.
    QCOMPARE(m_fixture->messages.firstLines(), message.isEmpty() ? QStringList() : QStringList{message});
    // After a refusal the focus comes back, possibly through the event loop, so this waits. In
    // every other case the focus must stay where leave() put it.
    if (focusComesBack)
        QTRY_VERIFY(control->hasFocus());
    else
        QVERIFY(!control->hasFocus());
    // The error box itself taking the focus is not leaving the field again.
    QCOMPARE(m_fixture->messages.texts().size(), message.isEmpty() ? 0 : 1);
}

void TestSettingsPage::dateButtonsEnterAndClear()
{
    // Enters the holiday date 2020-10-01, to which the 确定输入按钮 button adds one day per click.
    type(lineEdit(QStringLiteral("法年")), QStringLiteral("2020"));
    type(lineEdit(QStringLiteral("法月")), QStringLiteral("10"));
    type(lineEdit(QStringLiteral("法日")), QStringLiteral("01"));
    // Three clicks add 10-01, 10-02 and 10-03, and move 法日 on to 04. The control shows LF line
    // ends while the settings hold CRLF.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(button(QStringLiteral("确定输入按钮")), Qt::LeftButton);
    auto *holidays = m_fixture->find<QPlainTextEdit>(QStringLiteral("节假日编辑框"));
    QCOMPARE(holidays->toPlainText(), QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\n"));
    QCOMPARE(m_fixture->window->settings().text(QStringLiteral("节假日编辑框")),
             QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n"));
    QCOMPARE(lineEdit(QStringLiteral("法日"))->text(), QStringLiteral("04"));

    // The first start listed the weekend days of its month; the entries go
    // into an emptied list here.
    QTest::mouseClick(button(QStringLiteral("清空按钮")), Qt::LeftButton);
    // After clearing, the weekend list in the settings is empty as well.
    QCOMPARE(m_fixture->window->settings().text(QStringLiteral("周末编辑框")), QString());
    type(lineEdit(QStringLiteral("周月")), QStringLiteral("03"));
    type(lineEdit(QStringLiteral("周天")), QStringLiteral("07"));
    // Four clicks starting from 03-07 give 03-07,03-08 on one line and 03-14,03-15 on the next,
    // with 周天 left at 21. The day advances by 1 and then by 6, two entries to a line.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(button(QStringLiteral("输入按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->window->settings().text(QStringLiteral("周末编辑框")),
             QStringLiteral("03-07,03-08,\r\n03-14,03-15,\r\n"));
    QCOMPARE(lineEdit(QStringLiteral("周天"))->text(), QStringLiteral("21"));

    // A list typed by hand is what the settings hold.
    type(holidays, QStringLiteral("2021-01-01,"));
    // Typed by hand, the list is stored exactly as entered, with no line end added.
    QCOMPARE(m_fixture->window->settings().text(QStringLiteral("节假日编辑框")), QStringLiteral("2021-01-01,"));

    m_fixture->messages.clear();
    // Only the next question is answered "no". The first 全部清空 click therefore keeps the list, and
    // the second one empties it.
    m_fixture->messages.setNextAnswer(false);
    QTest::mouseClick(button(QStringLiteral("全部清空按钮")), Qt::LeftButton);
    QCOMPARE(holidays->toPlainText(), QStringLiteral("2021-01-01,"));
    QTest::mouseClick(button(QStringLiteral("全部清空按钮")), Qt::LeftButton);
    QCOMPARE(holidays->toPlainText(), QString());
    QTest::mouseClick(button(QStringLiteral("清空按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->find<QPlainTextEdit>(QStringLiteral("周末编辑框"))->toPlainText(), QString());
    // All three questions are recorded, including the declined one.
    QCOMPARE(m_fixture->messages.texts(),
             (QStringList{QStringLiteral("您确定要全部清空输入的法定节假日吗？"),
                          QStringLiteral("您确定要全部清空输入的法定节假日吗？"),
                          QStringLiteral("您确定要全部清空输入的周末吗？")}));
}

void TestSettingsPage::fillButtonPutsInThePeriodsWeekendDays()
{
    // The period of the month running: its year is this year.
    const QDate today = QDate::currentDate();
    // The month is padded to two digits, so March becomes "03". It fills both ends of the period,
    // which runs from the 1st to the month's last day.
    const QString month = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    type(lineEdit(QStringLiteral("签月1")), month);
    type(lineEdit(QStringLiteral("签日1")), QStringLiteral("01"));
    type(lineEdit(QStringLiteral("签月2")), month);
    type(lineEdit(QStringLiteral("签日2")), QString::number(today.daysInMonth()));
    auto *list = m_fixture->find<QPlainTextEdit>(QStringLiteral("周末编辑框"));
    // A list that is not empty, so the fill button must ask before replacing it.
    type(list, QStringLiteral("03-07,"));
    leave(list);
    QString weekendDays; // as the control shows them, two to a line
    int entries = 0;
    // Builds the expected list from every Saturday and Sunday of the month as "MM-dd,", with a
    // line break after every second entry. For a month starting on a Sunday, the first line is the
    // 1st and the 7th.
    for (QDate day(today.year(), today.month(), 1); day.month() == today.month(); day = day.addDays(1)) {
        if (day.dayOfWeek() < Qt::Saturday)
            continue;
        weekendDays += day.toString(QStringLiteral("MM-dd,"));
        if (++entries % 2 == 0)
            weekendDays += QLatin1Char('\n');
    }

    // A list that is there already is replaced only after a question.
    m_fixture->messages.clear();
    // Declining the question leaves the typed list untouched, and the second click replaces it.
    m_fixture->messages.setNextAnswer(false);
    QTest::mouseClick(button(QStringLiteral("按月份填入周末按钮")), Qt::LeftButton);
    QCOMPARE(list->toPlainText(), QStringLiteral("03-07,"));
    QTest::mouseClick(button(QStringLiteral("按月份填入周末按钮")), Qt::LeftButton);
    QCOMPARE(list->toPlainText(), weekendDays);
    // Two questions are recorded, the declined one and the accepted one.
    QCOMPARE(m_fixture->messages.entries().size(), 2);
    QCOMPARE(m_fixture->messages.entries().at(0).title, QStringLiteral("注意"));
    QCOMPARE(m_fixture->messages.entries().at(0).text,
             QStringLiteral("周末列表中已有日期，是否替换为%1年%2月的全部周六、周日？")
                 .arg(today.year())
                 .arg(month));
    // The settings hold the same list with CRLF line ends.
    QCOMPARE(m_fixture->window->settings().text(QStringLiteral("周末编辑框")),
             QString(weekendDays).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // Filling also sets the month length to the period's month, and the February field still shows
    // what the settings hold for it.
    QCOMPARE(m_fixture->window->settings().monthLength(), today.daysInMonth());
    QCOMPARE(lineEdit(QStringLiteral("二月天数框"))->text(),
             m_fixture->window->settings().text(QStringLiteral("二月天数框")));

    // An empty list is filled at once.
    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("清空按钮")), Qt::LeftButton);
    QCOMPARE(list->toPlainText(), QString());
    QTest::mouseClick(button(QStringLiteral("按月份填入周末按钮")), Qt::LeftButton);
    QCOMPARE(list->toPlainText(), weekendDays);
    // Only the clear button asked. Filling an empty list asks nothing.
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("您确定要全部清空输入的周末吗？")});
}

void TestSettingsPage::schemesAreAddedRenamedPickedAndDeleted()
{
    auto *list = m_fixture->find<QListWidget>(QStringLiteral("方案选择列表框"));
    QLineEdit *selected = lineEdit(QStringLiteral("已选方案编辑框"));
    const QString folder = m_fixture->dataFolder();

    // Add: a copy of the fields as they stand, the scheme in use unchanged.
    QVERIFY(!button(QStringLiteral("新方案按钮"))->isEnabled());
    type(lineEdit(QStringLiteral("新方案编辑框")), QStringLiteral("夏季"));
    QVERIFY(button(QStringLiteral("新方案按钮"))->isEnabled());
    QTest::mouseClick(button(QStringLiteral("新方案按钮")), Qt::LeftButton);
    QVERIFY(m_fixture->messages.texts().contains(QStringLiteral("新方案保存成功！")));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("夏季"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(lineEdit(QStringLiteral("新方案编辑框"))->text().isEmpty());
    QVERIFY(!button(QStringLiteral("新方案按钮"))->isEnabled());
    // The file holds the index of the scheme in use, then one "name&file" item per scheme. Here
    // that is "0", the default scheme and 夏季, making 3 items.
    QStringList items = schemeList().split(QLatin1Char('*'));
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0), QStringLiteral("0"));
    QVERIFY(items.at(2).startsWith(QStringLiteral("夏季&")));
    // The part after '&' names the scheme's own file in the data folder.
    const QString summerFile = QDir(folder).filePath(items.at(2).section(QLatin1Char('&'), 1));
    QVERIFY(QFileInfo::exists(summerFile));

    // Pick the summer scheme, change it, rename it and save.
    list->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(selected->text(), QStringLiteral("夏季"));
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    // The hour 6 is stored as "06", which the saved scheme file must begin with.
    type(lineEdit(QStringLiteral("早时1")), QStringLiteral("6"));
    leave(lineEdit(QStringLiteral("早时1")));
    type(selected, QStringLiteral("夏季时间"));
    m_fixture->messages.clear();
    // Saving renames the picked scheme and writes its fields, and the index in the list file
    // becomes 1.
    QTest::mouseClick(button(QStringLiteral("方案保存按钮")), Qt::LeftButton);
    QVERIFY(m_fixture->messages.texts().contains(QStringLiteral("新方案保存成功！")));
    QVERIFY(!button(QStringLiteral("方案保存按钮"))->isEnabled());
    QCOMPARE(list->item(1)->text(), QStringLiteral("夏季时间"));
    items = schemeList().split(QLatin1Char('*'));
    QCOMPARE(items.at(0), QStringLiteral("1"));
    QVERIFY(items.at(2).startsWith(QStringLiteral("夏季时间&")));
    QVERIFY(Gbk::readFile(summerFile).startsWith(QStringLiteral("0600")));

    // Picking the default scheme loads its values; unsaved edits are lost.
    type(lineEdit(QStringLiteral("早时2")), QStringLiteral("9"));
    leave(lineEdit(QStringLiteral("早时2")));
    list->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(selected->text(), QStringLiteral("默认方案"));
    QCOMPARE(lineEdit(QStringLiteral("早时1"))->text(), QStringLiteral("05"));
    QCOMPARE(lineEdit(QStringLiteral("早时2"))->text(), QStringLiteral("06"));
    // Unticking the scheme in use keeps it.
    list->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);

    // Delete the highlighted summer scheme: its file goes, the first scheme is
    // selected. With no scheme highlighted "删除" has nothing to act on and is greyed out.
    list->setCurrentRow(-1);
    QVERIFY(!button(QStringLiteral("方案删除按钮"))->isEnabled());
    list->setCurrentRow(1);
    QVERIFY(button(QStringLiteral("方案删除按钮"))->isEnabled());
    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("方案删除按钮")), Qt::LeftButton);
    QVERIFY(m_fixture->messages.texts().contains(QStringLiteral("删除方案存成功！")));
    QCOMPARE(list->count(), 1);
    QVERIFY(!QFileInfo::exists(summerFile));
    // Only the index and the default scheme remain, 2 items.
    QCOMPARE(schemeList().split(QLatin1Char('*')).size(), 2);
    QVERIFY(!button(QStringLiteral("方案删除按钮"))->isEnabled());

    list->setCurrentRow(0);
    m_fixture->messages.clear();
    // The last remaining scheme is refused deletion with a message, and the list keeps its one
    // item.
    QTest::mouseClick(button(QStringLiteral("方案删除按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->messages.texts(),
             QStringList{QStringLiteral("仅有一个方案不能删除，您可以点 恢复默认设置 按钮重置设置。")});
    QCOMPARE(list->count(), 1);
}

void TestSettingsPage::nameBoxesRefuseSeparators()
{
    const QString illegal = QStringLiteral("输入内容中包含非法字符：请修改，不能输入 * & ");
    QLineEdit *selected = lineEdit(QStringLiteral("已选方案编辑框"));
    // The separators '*' and '&' are refused while typing, before any save.
    type(selected, QStringLiteral("a&b"));
    QVERIFY(m_fixture->messages.texts().contains(illegal));
    m_fixture->messages.clear();
    const QString before = schemeList();
    // Saving the name anyway shows the same message and leaves the list file byte for byte as it
    // was.
    QTest::mouseClick(button(QStringLiteral("方案保存按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->messages.texts(), QStringList{illegal});
    QCOMPARE(schemeList(), before);

    // A name of blanks only disables both the save and the add buttons.
    type(selected, QStringLiteral("   "));
    QVERIFY(!button(QStringLiteral("方案保存按钮"))->isEnabled());
    type(lineEdit(QStringLiteral("新方案编辑框")), QStringLiteral(" "));
    QVERIFY(!button(QStringLiteral("新方案按钮"))->isEnabled());
}

void TestSettingsPage::templateGoesIntoTheChosenFolder()
{
    QTemporaryDir target;
    // The folder dialog double answers with an empty string first, taken as cancelling, and with
    // the temporary folder second.
    m_fixture->dialogs.folders = {QString(), target.path()};
    QPushButton *open = button(QStringLiteral("打开签到表模板按钮"));
    QTest::mouseClick(open, Qt::LeftButton); // cancelled
    // A cancelled choice writes nothing and opens nothing.
    QVERIFY(m_fixture->shell.opened.isEmpty());
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(m_fixture->dialogs.prompts.constLast(), QStringLiteral("您希望签到表模板保存在什么地方？"));
    // One template file is written into the chosen folder with a 签到表模板_ name prefix and some
    // content, and it is passed to the shell double to open.
    QCOMPARE(m_fixture->shell.opened.size(), 1);
    const QFileInfo written(m_fixture->shell.opened.constFirst());
    QCOMPARE(written.absolutePath(), QDir(target.path()).absolutePath());
    QVERIFY(written.fileName().startsWith(QStringLiteral("签到表模板_")));
    QVERIFY(written.size() > 0);
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
