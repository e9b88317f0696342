/*
 * Work goes straight to AfterFrame when there is no transition to wait for; otherwise a one-shot
 * object, a child of the context, holds it until the first of three signals from the view.
 */
#include "AfterPageShown.h"

#include <QQuickWindow>

#include "ui/AfterFrame.h"
#include "ui/StackPresence.h"

void AfterPageShown::run(QQuickWindow *window, StackPresence *view, QObject *context, std::function<void()> work)
{
    if (!view || view->active() || !view->onStack()) {
        AfterFrame::run(window, context, std::move(work));
        return;
    }
    new AfterPageShown(window, view, context, std::move(work));
}

AfterPageShown::AfterPageShown(QQuickWindow *window, StackPresence *view, QObject *context, std::function<void()> work)
    : QObject(context)
    , m_window(window)
    , m_work(std::move(work))
{
    connect(view, &StackPresence::activated, this, &AfterPageShown::shown);
    connect(view, &StackPresence::left, this, &AfterPageShown::shown);
    connect(view, &QObject::destroyed, this, &AfterPageShown::shown);
}

void AfterPageShown::shown()
{
    // Leaving or destruction can follow activation before the deferred delete runs; the emptied
    // m_work makes those later signals do nothing.
    if (!m_work)
        return;
    deleteLater();
    // The frame that shows the settled page: the one after this point.
    AfterFrame::run(m_window, parent(), std::exchange(m_work, nullptr));
}
