#pragma once

#include <QLabel>
#include <QToolButton>

class QTableWidgetItem;

namespace plovar {

// The help icon: a green touch icon in a transparent oval whose tooltip shows
// the text, 8 seconds for texts over 200 characters, else 4.
class TouchFingerOval : public QToolButton {
    Q_OBJECT
public:
    explicit TouchFingerOval(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    static int tooltipDurationMs(const QString &text);

private:
    QString m_text;
};

TouchFingerOval *touchFingerOval(const QString &text, QWidget *parent = nullptr);

// A tooltip that Qt shows as written, never as rich text.
QString plainToolTip(const QString &text);

// A data-table cell with the text, bold (weight 700) or normal (400).
QTableWidgetItem *dataCell(const QString &text, bool isBold = false);

// An empty box 100 high, the gap at the foot of a page.
QWidget *bottomHeight(QWidget *parent = nullptr);

// A black phone icon shown before phone numbers.
class CallIconWidget : public QLabel {
    Q_OBJECT
public:
    explicit CallIconWidget(QWidget *parent = nullptr);
};

} // namespace plovar
