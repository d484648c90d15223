// The desktop application's way of telling and asking the user: modal
// message boxes over the main window; questions offer OK and Cancel, or Yes
// and No (是/否) where the text asks yes or no. No window of the program stays
// above a box while it is shown.
#pragma once

#include "user_feedback.h"

#include <QPointer>
#include <QWidget>

class MessageBoxFeedback : public UserFeedback
{
public:
    explicit MessageBoxFeedback(QWidget *parent = nullptr);

    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override;
    bool askQuestion(const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;
    int askChoice(const QString &title, const QString &text, const QStringList &buttons) override;

private:
    QPointer<QWidget> m_parent;
};
