// Test double for UserFeedback: records every message and question, answers
// questions from a queue set up by the test (OK or Yes when the queue is empty).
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
    };

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        m_entries.append({title, text, icon, false});
    }
    bool askQuestion(const QString &title, const QString &text) override
    {
        m_entries.append({title, text, MessageIcon::Question, true});
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        m_entries.append({title, text, MessageIcon::Question, true, true});
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        m_position = position;
        m_maximum = maximum;
    }
    void setCaption(const QString &caption) override { m_captions.append(caption); }

    void setNextAnswer(bool ok) { m_answers.append(ok); }
    const QList<Entry> &entries() const { return m_entries; }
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
    QStringList m_captions;
    qint64 m_position = 0;
    qint64 m_maximum = 0;
};
