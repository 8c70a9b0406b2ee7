/*
 * Shows a label and an exchangeable value side by side and calls one callback for a double click
 * anywhere on them. Clicks on the label or value arrive through the event filter, those on the
 * free space through mouseDoubleClickEvent(). The row owns the value widget, and setValue()
 * replaces it.
 */
#include "home/profile_row.h"

#include "constants/colours.h"
#include "widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace plovar {

ProfileRow::ProfileRow(const QString &label, bool boldLabel, QWidget *value,
                       std::function<void()> onDoubleTap, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_value(nullptr)
    , m_onDoubleTap(std::move(onDoubleTap)) {
    m_row->setContentsMargins(20, 5, 4, 5);
    m_row->setSpacing(0);
    QLabel *name =
        plainLabel(label, 15, boldLabel ? QFont::Bold : QFont::Normal, colour(argb::black87), this,
                   QStringLiteral("rowLabel"), Qt::AlignLeft | Qt::AlignTop);
    m_label = name;
    name->setWordWrap(false);
    name->installEventFilter(this);
    m_row->addWidget(name, 0, Qt::AlignTop);
    m_row->addSpacing(4);
    if (m_onDoubleTap)
        setToolTip(QStringLiteral("Double tap to update"));
    setValue(value);
}

void ProfileRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A long label wraps on a narrow card, so that the value keeps its line.
    const QMargins margins = m_row->contentsMargins();
    // With a label of 120 pixels and a value of 150, the sum is 20 + 4 + 4 + 120 + 150 = 298: a
    // row 280 wide wraps the label, one 300 wide does not. The single 4 is the spacing after the
    // label.
    const int needed = margins.left() + margins.right() + 4 +
                       m_label->fontMetrics().horizontalAdvance(m_label->text()) +
                       (m_value ? m_value->sizeHint().width() : 0);
    const bool wrap = needed > width();
    // Set only on a change, since setting it makes the layout run again.
    if (wrap != m_label->wordWrap())
        m_label->setWordWrap(wrap);
}

void ProfileRow::setValue(QWidget *value) {
    if (m_value) {
        m_row->removeWidget(m_value);
        // Deleted later, as the old value may still be handling the event that led here.
        m_value->deleteLater();
    }
    m_value = value;
    value->setParent(this);
    value->installEventFilter(this);
    m_row->addWidget(value, 1, Qt::AlignTop);
}

bool ProfileRow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick && m_onDoubleTap) {
        m_onDoubleTap();
        // Stops the event here; passed on to the row, it could run the callback a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProfileRow::mouseDoubleClickEvent(QMouseEvent *event) {
    if (m_onDoubleTap)
        m_onDoubleTap();
    else
        QWidget::mouseDoubleClickEvent(event);
}

QLabel *rowValueText(const QString &text, QWidget *parent) {
    QLabel *value = plainLabel(text, 15, QFont::Normal, colour(argb::black87), parent,
                               QStringLiteral("rowValue"), Qt::AlignLeft | Qt::AlignTop);
    value->setWordWrap(false);
    return value;
}

} // namespace plovar
