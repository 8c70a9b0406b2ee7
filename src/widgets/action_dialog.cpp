/*
 * Lays out a titled box with a row of buttons in the middle of a barrier and reports which button
 * was pressed. A caller builds the dialog with dialogHost as parent, connects to actionChosen and
 * then hands it to showActionDialog, which opens it and returns a future. A closing press records
 * its index, emits the signal and accepts the dialog, while a dismissal goes through reject. Long
 * texts go through scrolledText first, whose area asks for the height its text needs.
 */
#include "widgets/action_dialog.h"

#include "constants/colours.h"

#include "utils/navigator.h"
#include "widgets/scroll_fit.h"

#include <QStackedWidget>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

class TextScroll : public QScrollArea {
public:
    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        QWidget *content = widget();
        // The height of wrapped text depends on its width: with a maximum of 360 and no frame,
        // text needing 200 pixels gives 200 and text needing 900 gives 360. A viewport of 50
        // pixels or less is not used as the measure; the content's preferred width stands in.
        if (content && content->hasHeightForWidth()) {
            const int width =
                viewport()->width() > 50 ? viewport()->width() : content->sizeHint().width();
            hint.setHeight(
                qMin(content->heightForWidth(width) + 2 * frameWidth(), maximumHeight()));
        }
        return hint;
    }
    // Short texts need no room for scroll bar arrows; long ones may shrink
    // to a few lines on a low window.
    QSize minimumSizeHint() const override {
        return {QScrollArea::minimumSizeHint().width(), qMin(sizeHint().height(), 120)};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // A new width wraps the text into another number of lines, so the layout must ask for the
        // hint again. A change of height alone needs no new hint.
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }
};

} // namespace

QScrollArea *scrolledText(QWidget *content, int maximumHeight, const QString &objectName) {
    auto *scroll = new TextScroll;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The text gets every line it needs; beyond the maximum the area scrolls.
    fitScrolledHeight(scroll);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    scroll->setMaximumHeight(maximumHeight);
    return scroll;
}

ActionDialog::ActionDialog(QWidget *title, QWidget *content, const QStringList &actions,
                           bool dismissible, QWidget *parent)
    : BarrierDialog(parent)
    , m_box(new QWidget(this)) {
    setObjectName(QStringLiteral("actionDialog"));
    setBarrierDismissible(dismissible);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 24, 40, 24);
    QWidget *box = m_box;
    box->setObjectName(QStringLiteral("actionDialogBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#actionDialogBox { background: white; border-radius: 12px; }"));
    box->setMinimumWidth(260);
    box->setMaximumWidth(480);
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    box->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 22, 24, 12);
    column->setSpacing(14);
    title->setParent(box);
    column->addWidget(title);
    content->setParent(box);
    column->addWidget(content, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int index = 0; index < actions.size(); ++index) {
        auto *button = new QPushButton(actions.at(index), box);
        button->setObjectName(QStringLiteral("dialogAction%1").arg(index));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; font-weight: bold; font-size: 15px; "
                "padding: 8px 16px; border: none; border-radius: 6px; background: transparent; }"
                "QPushButton:hover, QPushButton:focus { background: #F5EDDE; }")
                .arg(colour(argb::brownOnPanel).name()));
        // Whether a button keeps the dialog open is looked up at the press, so setKeepsOpen also
        // works after construction. The index is stored before the signal, so a slot can already
        // read chosen(); a press that keeps the dialog open leaves chosen() unchanged.
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (m_keepOpen.contains(index)) {
                emit actionChosen(index);
                return;
            }
            m_chosen = index;
            m_closing = true;
            emit actionChosen(index);
            QDialog::accept();
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    column->addLayout(row);
    // Centred, the box does not stretch over the dialog, and the space around it stays barrier,
    // where a press counts as outside.
    outer->addWidget(box, 0, Qt::AlignCenter);
    if (!m_buttons.isEmpty())
        setFocusOnShow(m_buttons.first());
}

void ActionDialog::setKeepsOpen(int index, bool keepsOpen) {
    // Removing first keeps an index from being listed twice.
    m_keepOpen.removeAll(index);
    if (keepsOpen)
        m_keepOpen.append(index);
}

void ActionDialog::setBoxMaximumWidth(int width) {
    m_box->setMaximumWidth(width);
}

void ActionDialog::reject() {
    // Escape arrives here too, so a dialog that is not dismissible ignores it unless a button has
    // already begun to close it.
    if (barrierDismissible() || m_closing)
        QDialog::reject();
}

QWidget *dialogHost(QWidget *context) {
    Navigator *navigator = Navigator::of(context);
    return navigator ? static_cast<QWidget *>(navigator->host()) : context;
}

QFuture<void> showActionDialog(QWidget *context, ActionDialog *dialog) {
    if (Navigator *navigator = Navigator::of(context))
        return navigator->showDialog(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The connection keeps the shared promise alive after this function returns. It also fires
    // when the parent's destruction takes the dialog along. By then the ActionDialog part is gone,
    // so a continuation cannot read chosen(); the choice has to be taken from actionChosen.
    QObject::connect(dialog, &QObject::destroyed, [promise] { promise->finish(); });
    dialog->open();
    return promise->future();
}

} // namespace plovar
