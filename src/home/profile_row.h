#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;

namespace plovar {

// One row of the details and numbers cards: a 20-pixel gap, the label and
// the value, 5 pixels of space above and below. A double tap anywhere on the
// row (the value included) calls onDoubleTap.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    ProfileRow(const QString &label, bool boldLabel, QWidget *value,
               std::function<void()> onDoubleTap, QWidget *parent = nullptr);

    QWidget *value() const { return m_value; }
    // Puts a new value widget in place of the old one.
    void setValue(QWidget *value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QHBoxLayout *m_row;
    QLabel *m_label;
    QWidget *m_value;
    std::function<void()> m_onDoubleTap;
};

// A plain value text of a row.
QLabel *rowValueText(const QString &text, QWidget *parent = nullptr);

} // namespace plovar
