// While one of the program's messages or dialogs is up, no window of the
// program stays on top of it: the windows that keep above all others (the
// photo viewer) give that up for as long as the pause lasts.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class TopmostPause
{
public:
    TopmostPause();
    ~TopmostPause();
    TopmostPause(const TopmostPause &) = delete;
    TopmostPause &operator=(const TopmostPause &) = delete;

    // The visible top-level windows of the program that keep above all others.
    static QList<QWidget *> topmostWindows();

private:
    QList<QPointer<QWidget>> m_paused;
};
