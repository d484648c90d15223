// How the core talks to the person in front of it: messages, questions (OK and
// Cancel, or Yes and No where the text asks yes or no) and run progress. The desktop application shows boxes,
// the command-line tool prints, tests record and pre-answer. The core never opens a dialog itself.
#pragma once

#include <QString>
#include <QStringList>

enum class MessageIcon { Error, Information, Question, Warning };

class UserFeedback
{
public:
    virtual ~UserFeedback() = default;

    virtual void showMessage(const QString &title, const QString &text, MessageIcon icon) = 0;
    // true for OK, false for Cancel.
    virtual bool askQuestion(const QString &title, const QString &text) = 0;
    // A question whose text asks yes or no ("是否…？") offers Yes and No rather
    // than OK and Cancel; true for Yes. A front end without buttons answers it
    // as askQuestion(); one that passes questions on must pass this on too.
    virtual bool askYesNo(const QString &title, const QString &text) { return askQuestion(title, text); }
    // A question with more than two answers (save, discard, cancel): the
    // index of the button chosen. A front end without buttons answers it as
    // askQuestion(), OK being the first button and Cancel the last; one that
    // passes questions on must pass this on too.
    virtual int askChoice(const QString &title, const QString &text, const QStringList &buttons)
    {
        return askQuestion(title, text) ? 0 : int(buttons.size()) - 1;
    }

    // Progress of a long run; the caption is the full window caption to show.
    virtual void setProgress(qint64 position, qint64 maximum)
    {
        Q_UNUSED(position)
        Q_UNUSED(maximum)
    }
    virtual void setCaption(const QString &caption) { Q_UNUSED(caption) }
    // Whether setCaption shows anything; a run skips building the per-row
    // caption text for front ends that have no window caption.
    virtual bool showsCaption() const { return true; }
    // Whether a question's answer came from a person (and may be remembered
    // for the next time) rather than being a fixed one.
    virtual bool answersAreChosen() const { return true; }
    // Whether a run's progress should be shown now. A window answers true a
    // few dozen times a second, so that the bar, the caption and the event
    // handling between rows cost nothing on most rows; the default shows
    // every step.
    virtual bool progressDue() { return true; }
    // Called between rows of a run, when progress was due, so an interactive
    // front end stays responsive.
    virtual void keepResponsive() {}
};

// Feedback for non-interactive front ends: every message goes to stderr as
// "title: text", every question gets the same fixed answer (printed as the
// button it stands for: OK or Cancel, Yes or No).
class ConsoleFeedback : public UserFeedback
{
public:
    explicit ConsoleFeedback(bool answerQuestionsWithOk = false);

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override;
    bool askQuestion(const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;
    bool showsCaption() const override { return false; }
    bool answersAreChosen() const override { return false; }

    // Every text shown so far, in order (the CLI's json output reports them).
    const QStringList &messages() const { return m_messages; }

private:
    bool m_answer;
    QStringList m_messages;
};
