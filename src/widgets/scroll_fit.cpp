/*
 * An event filter on a scroll area's viewport and widget that raises or lowers the widget's
 * minimum height whenever either is resized or asks for a new layout.
 */
#include "widgets/scroll_fit.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>

namespace plovar {

namespace {

class ScrollFit : public QObject {
public:
    // The filter is installed on the widget present now, so the area needs its widget set
    // beforehand. As a child of the area, the object is deleted with it.
    explicit ScrollFit(QScrollArea *area)
        : QObject(area)
        , m_area(area) {
        area->viewport()->installEventFilter(this);
        if (area->widget())
            area->widget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            fit(watched);
        return false;
    }

private:
    void fit(QObject *watched) {
        QWidget *widget = m_area->widget();
        if (!widget || (watched != widget && watched != m_area->viewport()))
            return;
        const int width = m_area->viewport()->width();
        if (width <= 0 || !widget->hasHeightForWidth())
            return;
        const int needed = widget->heightForWidth(width);
        // Setting the minimum height can cause another resize or layout request; skipping an
        // unchanged value ends that cycle.
        if (needed > 0 && widget->minimumHeight() != needed)
            widget->setMinimumHeight(needed);
    }

    QPointer<QScrollArea> m_area;
};

} // namespace

void fitScrolledHeight(QScrollArea *area) {
    new ScrollFit(area);
}

} // namespace plovar
