#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QDialog;
class QStackedWidget;
class QWidget;
template<typename T>
class QPromise;

namespace plovar {

// The app's route stack. Page routes are shown one at a time in the host
// widget; dialog routes stand above the page beneath them and are opened with
// QDialog::open(). Screens reach it through Navigator::of(this).
//
// The moves the app makes: push a route, replace the top route (a page or a
// dialog) by a page, reset the whole stack to one page, and pop the top route.
// A removed page is deleted later, so a screen may replace itself from one of
// its own slots.
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(QStackedWidget *host);
    ~Navigator() override;

    // The navigator of the host that holds the widget (or the dialog's parent).
    static Navigator *of(const QWidget *widget);

    QStackedWidget *host() const { return m_host; }

    void push(QWidget *page);
    void replaceTop(QWidget *page);
    void resetAll(QWidget *page);
    // Pushes a dialog route and opens the dialog (parented to the host). The
    // future finishes when the route is removed: by pop(), by a later move, or
    // when the dialog closes itself.
    QFuture<void> showDialog(QDialog *dialog);
    // Removes the top route.
    void pop();
    // Removes the route of this widget, wherever it stands; false when it has none.
    bool remove(QWidget *route);

    int depth() const { return int(m_routes.size()); }
    QWidget *top() const;
    // The page route nearest the top.
    QWidget *topPage() const;
    QList<QWidget *> routes() const;

signals:
    void routesChanged();

private:
    struct Route {
        QPointer<QWidget> widget;
        bool dialog = false;
        std::shared_ptr<QPromise<void>> done;
    };

    void addPage(QWidget *page);
    void removeAt(qsizetype index);
    void sync();

    QStackedWidget *m_host;
    QList<Route> m_routes;
};

} // namespace plovar
