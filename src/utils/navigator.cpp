/*
 * Keeps one list of routes, ordered from bottom to top, and makes the host stack and the dialogs
 * match it. A move first edits the list and then calls sync() once, so a move of several steps
 * ends in one routesChanged. Page moves lift the app's dialogs out of the list, work on what is
 * left and put them back on top. Removal goes through removeAt(), which also finishes the future
 * that the caller of a dialog holds. Widgets find the navigator through a property set on the
 * host.
 */
#include "utils/navigator.h"

#include "utils/shell_log.h"

#include <QDialog>
#include <QPromise>
#include <QStackedWidget>
#include <QVariant>

namespace plovar {

namespace {
const char *const navigatorProperty = "plovarNavigator";
} // namespace

Navigator::Navigator(QStackedWidget *host)
    : QObject(host)
    , m_host(host) {
    // Stored as a plain QObject pointer, because of() asks the variant for exactly that type
    // before it casts back.
    host->setProperty(navigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

Navigator::~Navigator() {
    // Callers may still hold the futures of dialogs that are open, so these are finished here; the
    // widgets are left to their parent.
    for (Route &route : m_routes) {
        if (route.done)
            route.done->finish();
    }
}

Navigator *Navigator::of(const QWidget *widget) {
    // The walk starts at the widget itself and goes upwards, so the nearest host wins. A dialog
    // finds its navigator this way because addDialog() parents it to the host.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(navigatorProperty);
        if (value.isValid())
            return qobject_cast<Navigator *>(value.value<QObject *>());
    }
    return nullptr;
}

void Navigator::push(QWidget *page) {
    // With page A and app dialog N on the stack, pushing B gives A, B, N.
    const QList<Route> appDialogs = takeAppDialogs();
    addPage(page);
    putBack(appDialogs);
    sync();
}

void Navigator::replaceTop(QWidget *page) {
    const QList<Route> appDialogs = takeAppDialogs();
    // One route goes at most: page A with dialog D above it becomes A and the new page. On an
    // empty stack the page is just added.
    if (!m_routes.isEmpty())
        removeAt(m_routes.size() - 1);
    addPage(page);
    putBack(appDialogs);
    sync();
}

void Navigator::resetAll(QWidget *page) {
    const QList<Route> appDialogs = takeAppDialogs();
    while (!m_routes.isEmpty())
        removeAt(m_routes.size() - 1);
    addPage(page);
    putBack(appDialogs);
    sync();
}

QFuture<void> Navigator::showDialog(QDialog *dialog) {
    return addDialog(dialog, false);
}

QFuture<void> Navigator::showAppDialog(QDialog *dialog) {
    return addDialog(dialog, true);
}

QFuture<void> Navigator::addDialog(QDialog *dialog, bool ofApp) {
    Route route;
    route.widget = dialog;
    route.dialog = true;
    route.ofApp = ofApp;
    route.done = std::make_shared<QPromise<void>>();
    route.done->start();
    QFuture<void> future = route.done->future();
    // A dialog drawn inside the window stays a child; any other stays a window.
    if (dialog->parentWidget() != m_host)
        dialog->setParent(m_host, dialog->windowFlags());
    m_routes.append(route);
    // A dialog that closes itself (a button, Escape) ends its route.
    connect(dialog, &QDialog::finished, this, [this, dialog] { remove(dialog); });
    sync();
    return future;
}

void Navigator::pop() {
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        // With page A, dialog D and app dialog N, D is removed and N stays. If only app dialogs
        // are left, nothing happens.
        if (!m_routes[i].ofApp) {
            removeAt(i);
            sync();
            return;
        }
    }
}

bool Navigator::remove(QWidget *route) {
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        if (m_routes[i].widget == route) {
            removeAt(i);
            sync();
            return true;
        }
    }
    return false;
}

QWidget *Navigator::top() const {
    return m_routes.isEmpty() ? nullptr : m_routes.last().widget.data();
}

QWidget *Navigator::topPage() const {
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        if (!m_routes[i].dialog)
            return m_routes[i].widget;
    }
    return nullptr;
}

QList<QWidget *> Navigator::routes() const {
    QList<QWidget *> widgets;
    for (const Route &route : m_routes)
        widgets.append(route.widget);
    return widgets;
}

bool Navigator::isAppDialog(const QWidget *route) const {
    for (const Route &r : m_routes) {
        if (r.widget == route)
            return r.ofApp;
    }
    return false;
}

QList<Navigator::Route> Navigator::takeAppDialogs() {
    QList<Route> taken;
    for (qsizetype i = 0; i < m_routes.size();) {
        if (m_routes[i].ofApp)
            taken.append(m_routes.takeAt(i));
        else
            ++i;
    }
    return taken;
}

void Navigator::putBack(const QList<Route> &appDialogs) {
    m_routes.append(appDialogs);
}

void Navigator::addPage(QWidget *page) {
    Route route;
    route.widget = page;
    m_host->addWidget(page);
    m_routes.append(route);
}

void Navigator::removeAt(qsizetype index) {
    // Taken out of the list first, so that code reached from the steps below no longer finds this
    // route.
    Route route = m_routes.takeAt(index);
    if (QWidget *widget = route.widget) {
        if (route.dialog) {
            auto *dialog = static_cast<QDialog *>(widget);
            // The route is already gone, so a later finished signal must not lead to remove()
            // again.
            disconnect(dialog, &QDialog::finished, this, nullptr);
            dialog->hide();
        } else {
            m_host->removeWidget(widget);
            widget->hide();
        }
        // Deletion waits for the event loop, because this can run inside the dialog's own finished
        // signal.
        widget->deleteLater();
    }
    // Done even when the widget is already destroyed, so that whoever waits for the dialog is
    // released.
    if (route.done)
        route.done->finish();
}

// Shows the top page, opens the dialogs above it and hides those beneath it.
void Navigator::sync() {
    // Stays -1 when there is no page; all dialogs then count as above it and are opened.
    qsizetype topPageIndex = -1;
    for (qsizetype i = m_routes.size() - 1; i >= 0 && topPageIndex < 0; --i) {
        if (!m_routes[i].dialog)
            topPageIndex = i;
    }
    if (topPageIndex >= 0)
        m_host->setCurrentWidget(m_routes[topPageIndex].widget);
    // Goes from bottom to top, so the raise() calls leave the highest dialog in front.
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        const Route &route = m_routes[i];
        if (!route.dialog || !route.widget)
            continue;
        auto *dialog = static_cast<QDialog *>(route.widget.data());
        if (i > topPageIndex) {
            if (!dialog->isVisible())
                dialog->open();
            dialog->raise(); // above the page and the dialogs beneath it
        } else if (i < topPageIndex && dialog->isVisible()) {
            // hide() does not emit finished, so the route survives and the dialog opens again once
            // the pages above it are removed.
            dialog->hide();
        }
    }
    qCDebug(lcShell) << "routes:" << m_routes.size();
    emit routesChanged();
}

} // namespace plovar
