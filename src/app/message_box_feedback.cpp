#include "message_box_feedback.h"

#include "topmost_pause.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

// The stored texts break lines the Windows way; a box shows "\r" as a glyph
// on some platforms.
QString boxText(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Closing a box must hand the keyboard back to the window under it; without
// a window manager nothing else does, and the window's fields would then
// stop seeing the focus leave them.
void giveFocusBack(QWidget *parent)
{
    if (parent && parent->isVisible() && !parent->isActiveWindow())
        parent->activateWindow();
}

// A question box with two buttons of the given texts; true for the first.
bool ask(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButton yes,
         const QString &yesText, QMessageBox::StandardButton no, const QString &noText)
{
    const TopmostPause pause;
    QMessageBox box(QMessageBox::Question, title, boxText(text), yes | no, parent);
    box.button(yes)->setText(yesText);
    box.button(no)->setText(noText);
    box.setDefaultButton(yes);
    // Closing the box (Esc, the close box) is the negative answer.
    box.setEscapeButton(no);
    const bool answer = box.exec() == yes;
    giveFocusBack(parent);
    return answer;
}

} // namespace

MessageBoxFeedback::MessageBoxFeedback(QWidget *parent)
    : m_parent(parent)
{
}

void MessageBoxFeedback::showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    const TopmostPause pause;
    QMessageBox box(boxIcon(icon), title, boxText(text), QMessageBox::Ok, m_parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
    giveFocusBack(m_parent);
}

bool MessageBoxFeedback::askQuestion(const QString &title, const QString &text)
{
    return ask(m_parent, title, text, QMessageBox::Ok, QStringLiteral("确定"), QMessageBox::Cancel,
               QStringLiteral("取消"));
}

bool MessageBoxFeedback::askYesNo(const QString &title, const QString &text)
{
    return ask(m_parent, title, text, QMessageBox::Yes, QStringLiteral("是"), QMessageBox::No,
               QStringLiteral("否"));
}

int MessageBoxFeedback::askChoice(const QString &title, const QString &text, const QStringList &buttons)
{
    const TopmostPause pause;
    QMessageBox box(QMessageBox::Question, title, boxText(text), QMessageBox::NoButton, m_parent);
    QList<QAbstractButton *> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The last answer is the one that changes nothing.
        const QMessageBox::ButtonRole role = i == 0                   ? QMessageBox::AcceptRole
                                             : i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                       : QMessageBox::DestructiveRole;
        added.append(box.addButton(buttons.at(i), role));
    }
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(added.constFirst()));
        box.setEscapeButton(added.constLast());
    }
    box.exec();
    giveFocusBack(m_parent);
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return chosen < 0 ? int(buttons.size()) - 1 : int(chosen);
}
