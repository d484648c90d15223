/*
 * Clears the stay-on-top flag of each visible top-level window that has it when the object is
 * constructed, and restores the flag on those windows when it is destroyed. Holding one of these
 * for the length of a dialog scopes the pause. QPointer lets the destructor skip any window that
 * was deleted in the meantime.
 */
#include "topmost_pause.h"

#include <QApplication>

namespace {

void setOnTop(QWidget *window, bool on)
{
    // Changing a window flag hides the window; it is shown again where it was.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}

} // namespace

TopmostPause::TopmostPause()
{
    for (QWidget *window : topmostWindows()) {
        m_paused.append(window);
        setOnTop(window, false);
    }
}

TopmostPause::~TopmostPause()
{
    for (const QPointer<QWidget> &window : std::as_const(m_paused)) {
        if (window)
            setOnTop(window, true);
    }
}

QList<QWidget *> TopmostPause::topmostWindows()
{
    QList<QWidget *> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            found.append(window);
    }
    return found;
}
