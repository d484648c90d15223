// The desktop application's way of telling and asking the user: modal
// message boxes over the main window, OK and Cancel for a question, Yes and
// No where the question asks for them.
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

private:
    QPointer<QWidget> m_parent;
};
