// Feedback for harnesses: every message is dropped, every question answered
// with OK, so that each input runs the longest path.
#pragma once

#include "user_feedback.h"

class SilentFeedback : public UserFeedback
{
public:
    void showMessage(const QString &, const QString &, MessageIcon) override {}
    bool askQuestion(const QString &, const QString &) override { return true; }
};
