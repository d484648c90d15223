#include "user_feedback.h"

#include <QStringList>

#include <cstdio>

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
    m_messages.append(text);
    const QString answer = m_answer ? QStringLiteral("OK") : QStringLiteral("Cancel");
    const QByteArray line = (title + QStringLiteral(": ") + text + QStringLiteral(" [") + answer
                             + QStringLiteral("]\n"))
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return m_answer;
}
