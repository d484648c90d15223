// Test double for UserFeedback: records every message and question, answers
// questions from a queue set up by the test (OK or Yes, or the first of the
// offered answers, when the queue is empty).
#pragma once

#include "user_feedback.h"

#include <QList>
#include <QStringList>

class RecordingFeedback : public UserFeedback
{
public:
    struct Entry
    {
        QString title;
        QString text;
        MessageIcon icon;
        bool question;
        bool yesNo = false; // a question offering Yes and No rather than OK and Cancel
        QStringList buttons; // a question with its own answers (askChoice)
    };

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        m_entries.append({title, text, icon, false, false, {}});
    }
    bool askQuestion(const QString &title, const QString &text) override
    {
        m_entries.append({title, text, MessageIcon::Question, true, false, {}});
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        m_entries.append({title, text, MessageIcon::Question, true, true, {}});
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    }
    int askChoice(const QString &title, const QString &text, const QStringList &buttons) override
    {
        m_entries.append({title, text, MessageIcon::Question, true, false, buttons});
        return m_choices.isEmpty() ? 0 : m_choices.takeFirst();
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        m_position = position;
        m_maximum = maximum;
    }
    void setCaption(const QString &caption) override { m_captions.append(caption); }

    void setNextAnswer(bool ok) { m_answers.append(ok); }
    // The index of the button the next askChoice() answers with (the first when none is set).
    void setNextChoice(int button) { m_choices.append(button); }
    const QList<Entry> &entries() const { return m_entries; }
    // The texts' first lines: the messages as specified, without the line
    // of reasons some carry under them.
    QStringList firstLines() const
    {
        QStringList out;
        for (const Entry &e : m_entries)
            out.append(e.text.section(QLatin1Char('\n'), 0, 0));
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Entry &e : m_entries)
            out.append(e.text);
        return out;
    }
    const QStringList &captions() const { return m_captions; }
    qint64 position() const { return m_position; }
    qint64 maximum() const { return m_maximum; }
    void clear()
    {
        m_entries.clear();
        m_captions.clear();
    }

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
    QList<int> m_choices;
    QStringList m_captions;
    qint64 m_position = 0;
    qint64 m_maximum = 0;
};
