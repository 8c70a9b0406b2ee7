#pragma once

#include <QLabel>
#include <QString>

namespace plovar {

// A short message along the foot of the window, over the page: white text on
// a dark bar, shown as written, gone after four seconds or when tapped. A new
// message replaces the one still shown.
class SnackBar : public QLabel {
    Q_OBJECT
public:
    SnackBar(const QString &text, QWidget *window);

    static constexpr int shownMs = 4000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();
};

// Shows the message in the window of the context; answers the bar.
SnackBar *showSnackBar(QWidget *context, const QString &text);

} // namespace plovar
