/*
 * Checks that the application's Chinese setup reaches Qt's built-in texts. initTestCase switches
 * the application to Chinese once and skips every test when Qt's Chinese translation file is
 * absent. The standard buttons of a message box are then read back in Chinese, and so are the
 * entries of a line edit's standard context menu. The data-driven button test passes each
 * QDialogButtonBox value as an int, which it casts back to the message box's button flags.
 */
#include "chinese_interface.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Qt's own texts speak Chinese whatever language the machine is set to (the
// tests run with the environment's LANG, usually C or English).
class TestChineseInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardButtonsAreChinese_data();
    void standardButtonsAreChinese();
    void editFieldMenuIsChinese();
};

void TestChineseInterface::initTestCase()
{
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    // The switch comes before the file check, so the locale comparisons hold whether or not the
    // translation is installed; its result is only required once the file is known to exist.
    const bool loaded = useChineseInterface(*QCoreApplication::instance());
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
    if (!QFileInfo::exists(file))
        QSKIP(qPrintable(file + QStringLiteral(" is missing (Debian package qt6-translations-l10n)")));
    QVERIFY(loaded);
}

void TestChineseInterface::standardButtonsAreChinese_data()
{
    // Buttons are stored as int so one column can carry any standard button; the test casts the
    // value back to both the flags and the single enum.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("否");
}

void TestChineseInterface::standardButtonsAreChinese()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("关闭软件"), QStringLiteral("您确定要关闭吗？"),
                    QMessageBox::StandardButtons(button));
    // button() returns null when the box holds no such button, so the QVERIFY keeps the text check
    // from dereferencing null.
    QAbstractButton *shown = box.button(QMessageBox::StandardButton(button));
    QVERIFY(shown);
    // Without the translation the text would be "&OK" and the like.
    QVERIFY2(shown->text().remove(QLatin1Char('&')).startsWith(text), qPrintable(shown->text()));
}

void TestChineseInterface::editFieldMenuIsChinese()
{
    QLineEdit field;
    // createStandardContextMenu hands the new menu to the caller, and the unique_ptr deletes it
    // when the test ends.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts.append(a->text());
    // All entry texts are joined, so the check depends neither on the menu's order nor on what
    // else an entry's text carries around the word.
    QVERIFY2(texts.join(QLatin1Char(' ')).contains(QStringLiteral("粘贴")),
             qPrintable(texts.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestChineseInterface)
#include "tst_chinese_interface.moc"
