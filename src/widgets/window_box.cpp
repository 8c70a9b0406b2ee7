/*
 * Keeps a box's height at the larger of what a rule gives for the window and what its content
 * needs at the present width. Window changes, new content, layout requests and width changes lead
 * to follow(), which sets the height limits from heightForWidth(); the size hints use the same
 * figure, so the layout around the box agrees with it.
 */
#include "widgets/window_box.h"

#include "utils/responsive.h"
#include "utils/window_size_watcher.h"

#include <QEvent>
#include <QVBoxLayout>

namespace plovar {

WindowHeightBox::WindowHeightBox(std::function<int(int)> rule, Fit fit, QWidget *parent)
    : QWidget(parent)
    , m_rule(std::move(rule))
    , m_fit(fit) {
    setObjectName(QStringLiteral("windowHeightBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    new WindowSizeWatcher(this, [this](const QSize &) { follow(); });
}

void WindowHeightBox::setContent(QWidget *content) {
    // Setting the same content again must stop here, or it would be deleted while in use.
    if (m_content == content)
        return;
    if (m_content) {
        // Later: the content may be where the event that replaces it came from.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        layout()->addWidget(content);
    follow();
}

int WindowHeightBox::ruledHeight() const {
    // A rule of height less 200 gives -50 in a window 150 high, taken as 0.
    return qMax(0, m_rule(int(screenHeight(this))));
}

int WindowHeightBox::heightForWidth(int width) const {
    const QLayout *column = layout();
    const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalMinimumSize().height();
    return qMax(ruledHeight(), needed);
}

QSize WindowHeightBox::minimumSizeHint() const {
    const QSize content = layout()->totalMinimumSize();
    return {content.width(), heightForWidth(width())};
}

QSize WindowHeightBox::sizeHint() const {
    const QSize content = layout()->totalSizeHint();
    return {content.width(), heightForWidth(width())};
}

bool WindowHeightBox::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        follow();
    return handled;
}

void WindowHeightBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // follow() can change the height and so cause a resize itself; only a new width needs another
    // round.
    if (width() != m_followedWidth)
        follow();
}

void WindowHeightBox::follow() {
    m_followedWidth = width();
    const int height = heightForWidth(width());
    if (m_fit == Fit::Exactly) {
        // An unchanged height is not set again, so one layout request doesn't keep causing the
        // next.
        if (minimumHeight() != height || maximumHeight() != height)
            setFixedHeight(height);
    } else if (minimumHeight() != height) {
        setMinimumHeight(height);
    }
}

} // namespace plovar
