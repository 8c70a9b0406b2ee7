/*
 * Places a help icon inside a table's horizontal header, beside one column's heading text. A
 * helper object listens to the header's signals and events and recomputes the icon's position on
 * each.
 */
#include "medical/heading_touch.h"

#include "widgets/data_table.h"
#include "widgets/shared_controls.h"

#include <QEvent>
#include <QHeaderView>

namespace plovar {

namespace {

class HeadingTouch : public QObject {
public:
    // The table is the parent and so deletes this helper; the icon is created on the header and
    // moves in the header's coordinates.
    HeadingTouch(DataTable *table, int column, const QString &hint)
        : QObject(table)
        , m_header(table->horizontalHeader())
        , m_column(column)
        , m_oval(touchFingerOval(hint, m_header)) {
        m_oval->setObjectName(QStringLiteral("headingTouch"));
        m_header->installEventFilter(this);
        connect(m_header, &QHeaderView::sectionResized, this, [this] { place(); });
        connect(m_header, &QHeaderView::geometriesChanged, this, [this] { place(); });
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_header &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // The event is only observed; false lets the header handle it as usual.
        return false;
    }

private:
    void place() {
        QTableWidgetItem *item =
            static_cast<QTableWidget *>(m_header->parentWidget())->horizontalHeaderItem(m_column);
        QFont font = item ? item->font() : m_header->font();
        const int textWidth = QFontMetrics(font).horizontalAdvance(item ? item->text() : QString());
        // With a section starting at 100 and a text 40 wide, the icon goes to 100 + 3 + 40 + 7 =
        // 150.
        const int x = m_header->sectionViewportPosition(m_column) + 3 + textWidth + 7;
        m_oval->move(x, qMax(0, (m_header->height() - m_oval->sizeHint().height()) / 2));
        m_oval->show();
        m_oval->raise();
    }

    QHeaderView *m_header;
    int m_column;
    QWidget *m_oval;
};

} // namespace

void addHeadingTouch(DataTable *table, int column, const QString &hint) {
    new HeadingTouch(table, column, hint);
}

} // namespace plovar
