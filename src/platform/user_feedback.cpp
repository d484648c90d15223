/*
 * ConsoleFeedback writes every message and question to stderr as one UTF-8 line and records each
 * text in m_messages, in order. Questions never wait for input: they return the fixed answer given
 * at construction and print the button label that answer stands for.
 */
#include "user_feedback.h"

#include <QStringList>

#include <cstdio>

namespace {

// Serves both question kinds, which differ only in their labels: with a false answer, askYesNo
// prints "title: text [No]" and returns false.
bool printQuestion(QStringList &messages, const QString &title, const QString &text, bool answer,
                   const QString &yes, const QString &no)
{
    messages.append(text);
    const QString shown = answer ? yes : no;
    const QByteArray line =
        (title + QStringLiteral(": ") + text + QStringLiteral(" [") + shown + QStringLiteral("]\n")).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return answer;
}

} // namespace

ConsoleFeedback::ConsoleFeedback(bool answerQuestionsWithOk)
    : m_answer(answerQuestionsWithOk)
{
}

void ConsoleFeedback::showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    Q_UNUSED(icon)
    m_messages.append(text);
    const QByteArray line = (title + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool ConsoleFeedback::askQuestion(const QString &title, const QString &text)
{
    return printQuestion(m_messages, title, text, m_answer, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

bool ConsoleFeedback::askYesNo(const QString &title, const QString &text)
{
    return printQuestion(m_messages, title, text, m_answer, QStringLiteral("Yes"), QStringLiteral("No"));
}
