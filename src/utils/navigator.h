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
//
// A dialog of the app itself (a notice about the server, not about the page
// beneath) stands apart: the moves between pages leave it open above the page
// they bring, so that it stays until the patient closes it.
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
    // The same for a dialog of the app: push, replaceTop, resetAll and pop
    // pass it by and keep it on top of the routes they leave.
    QFuture<void> showAppDialog(QDialog *dialog);
    // Removes the top route, a dialog of the app aside.
    void pop();
    // Removes the route of this widget, wherever it stands; false when it has none.
    bool remove(QWidget *route);

    int depth() const { return int(m_routes.size()); }
    QWidget *top() const;
    // The page route nearest the top.
    QWidget *topPage() const;
    QList<QWidget *> routes() const;
    // Whether the route is a dialog of the app (showAppDialog).
    bool isAppDialog(const QWidget *route) const;

signals:
    void routesChanged();

private:
    struct Route {
        QPointer<QWidget> widget;
        bool dialog = false;
        bool ofApp = false; // a dialog of the app, kept over page moves
        std::shared_ptr<QPromise<void>> done;
    };

    QFuture<void> addDialog(QDialog *dialog, bool ofApp);
    // Takes the app's dialogs out of the routes, for a move to work beneath
    // them, and puts them back on top.
    QList<Route> takeAppDialogs();
    void putBack(const QList<Route> &appDialogs);
    void addPage(QWidget *page);
    void removeAt(qsizetype index);
    void sync();

    QStackedWidget *m_host;
    QList<Route> m_routes;
};

} // namespace plovar
