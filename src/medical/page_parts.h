#pragma once

// Pieces the medical tab pages share: their title row, their cards and the
// boxes whose width is a share of the window's.

#include "shell/signed_in.h"

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace plovar {

// A centred row of the lock icon and a bold title, 25 high on small-mobile
// windows and 30 otherwise; the gaps before and after are shares of the
// window's width (none when 0).
class PageTitleRow : public QWidget {
    Q_OBJECT
public:
    PageTitleRow(const QString &title, const QString &objectName, QWidget *parent = nullptr,
                 double gapBefore = 0, double gapAfter = 0, int iconGap = 5);

    QLabel *title() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fit();

    QLabel *m_title;
    QWidget *m_before;
    QWidget *m_after;
    double m_gapBefore;
    double m_gapAfter;
};

// A white card of the given width with a soft sand-coloured shadow; its
// layout holds the card's content.
QFrame *medicalCard(int width, const QString &objectName, QWidget *parent);

// Centres the child at a share of the window's width: mobileShare below
// 1030 logical pixels, desktopShare from there.
class ScreenShareBox : public QWidget {
    Q_OBJECT
public:
    ScreenShareBox(QWidget *child, double mobileShare, double desktopShare,
                   QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fit();

    QWidget *m_child;
    double m_mobileShare;
    double m_desktopShare;
};

// A vertically scrolling page whose column is `column`.
QScrollArea *scrollingPage(QWidget *owner, QVBoxLayout **column);

// The frame of a tab's screen: appends the visit's activity-log entry
// ("Medical", subject, "goto-new-page"), fills the page with a scrolling
// column and answers that column.
QVBoxLayout *tabPageColumn(QWidget *page, const AuthDataPtr &authData, const QString &webId,
                           const QString &subject);

// Ends the column with the no-data notice of the kind.
void addNoDataNotice(QVBoxLayout *column, const QString &kind);

// A soft shadow under the widget, in the colour.
void addSoftShadow(QWidget *widget, const QColor &colour);

// "N/A" for an empty text.
QString orNotAvailable(const QString &text);

} // namespace plovar
