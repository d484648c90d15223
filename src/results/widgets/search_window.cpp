/*
 * A modal dialog collects a name, and NameSearch runs it: the typed text is formatted, column 1 of
 * the summary table is scanned for the first exact match, and either personFound is emitted with
 * that row or a message explains the miss. start() blocks in exec() and searches only when the
 * dialog was accepted through the button. search() can also be called directly with typed text. In
 * every failure case it returns 0.
 */
#include "search_window.h"

#include "person_name.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchWindow::SearchWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("searchWindow"));
    setModal(true);
    setWindowTitle(QStringLiteral("Pelvanti系统 v") + QStringLiteral(PELVANTI_VERSION));

    auto *label = new QLabel(QStringLiteral("请输入需要搜索的名字："), this);
    label->setObjectName(QStringLiteral("promptLabel"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("nameField"));
    m_button = new QPushButton(QStringLiteral("搜索"), this);
    m_button->setObjectName(QStringLiteral("searchButton"));
    // Enter in the field presses the button.
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    // Only the button accepts the dialog; closing it or pressing Escape rejects it, so start()
    // returns without searching.
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
}

QString SearchWindow::typedName() const
{
    return m_field->text();
}

NameSearch::NameSearch(UserFeedback &feedback, QObject *parent)
    : QObject(parent)
    , m_feedback(feedback)
{
}

void NameSearch::start(const SummaryTable &table, QWidget *parent)
{
    // The dialog lives on the stack, so typedName() must be read before start() returns.
    SearchWindow window(parent);
    if (window.exec() != QDialog::Accepted)
        return;
    search(table, window.typedName());
}

QString NameSearch::searchName(const QString &typedName)
{
    // The run's own name formatting; an empty name stays empty.
    return typedName.isEmpty() ? QString() : formatPersonName(typedName);
}

int NameSearch::findRow(const SummaryTable &table, const QString &name)
{
    // The bound is inclusive, so the table's last row is checked too; the first matching row wins.
    for (int row = SummaryTable::FirstPersonRow; row <= table.rowCount(); ++row) {
        if (table.text(row, 1) == name)
            return row;
    }
    return 0;
}

int NameSearch::search(const SummaryTable &table, const QString &typedName)
{
    const QString name = searchName(typedName);
    // Empty typed text stays empty through searchName(), so this check runs before any scan.
    if (name.isEmpty()) {
        m_feedback.showMessage(QStringLiteral("搜索失败"), QStringLiteral("搜索失败：未输入欲搜索的名字。"),
                               MessageIcon::Information);
        return 0;
    }
    const int row = findRow(table, name);
    if (row == 0) {
        m_feedback.showMessage(QStringLiteral("搜索失败"),
                               QStringLiteral("未查找到 \"") + name + QStringLiteral("\" ，请检查是否输入正确。"),
                               MessageIcon::Information);
        return 0;
    }
    // This is emitted only on a hit; both failure paths return 0 without emitting.
    Q_EMIT personFound(row);
    return row;
}
