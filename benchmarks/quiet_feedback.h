// The benchmarks' user feedback: messages kept for the report, every question
// answered yes, no caption text built.
#pragma once

#include "user_feedback.h"

#include <QStringList>

class QuietFeedback : public UserFeedback
{
public:
    void showMessage(const QString &title, const QString &text, MessageIcon) override
    {
        messages.append(title + QStringLiteral(": ") + text);
    }
    bool askQuestion(const QString &, const QString &) override { return true; }
    bool showsCaption() const override { return false; }
    QStringList messages;
};
