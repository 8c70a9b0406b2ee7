/*
 * Builds the appointments tab once, in its constructor: the records are grouped against the
 * current time and each group becomes a run of cards in the scrolling column. Upcoming cards stand
 * directly in the column, while the later and past ones go into bodies that a toggle shows and
 * hides. Every card is made by the same method, which lays out text rows first and then puts a
 * widget with photo and address link over the location row. Nothing is refreshed afterwards, so
 * new data needs a new page.
 */
#include "medical/sub_pages/appointments.h"

#include "medical/card_table.h"
#include "medical/methods/convert_date.h"
#include "medical/page_parts.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "widgets/address_link.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

// A section that opens and closes under its title, closed at first.
QWidget *collapsibleSection(const QString &title, const QString &objectName, QWidget *body,
                            QWidget *parent) {
    // The button's checked state is the only record of whether the section is open; the toggled
    // handler derives both the arrow and the body's visibility from it. The body may arrive
    // without a parent, since the section adopts it below.
    auto *section = new QWidget(parent);
    section->setObjectName(objectName);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toggle = new QToolButton(section);
    toggle->setObjectName(QStringLiteral("sectionToggle"));
    toggle->setCheckable(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle->setStyleSheet(
        QStringLiteral("QToolButton#sectionToggle { border: none; "
                       "background: white; }"
                       "QToolButton#sectionToggle:hover { background: #FAF6EE; }"));
    auto *heading = new PageTitleRow(title, QStringLiteral("sectionTitle"), toggle);
    // The heading and the arrow lie on top of the button, so they let mouse events through;
    // otherwise a click on the title would not reach the toggle.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *arrow = new QLabel(QStringLiteral("\u25B8"), toggle);
    arrow->setObjectName(QStringLiteral("sectionArrow"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont large = arrow->font();
    large.setPixelSize(22);
    arrow->setFont(large);
    arrow->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *headingRow = new QHBoxLayout(toggle);
    headingRow->setContentsMargins(8, 6, 12, 6);
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(arrow);
    // A tool button takes its size hint from its own text and icon, not from a layout placed
    // inside it, so the height is set by hand. The 12 is the row's top and bottom margin, 6 each:
    // a heading 30 high gives a button at least 42 high.
    toggle->setMinimumHeight(heading->sizeHint().height() + 12);
    column->addWidget(toggle);
    body->setParent(section);
    // Hidden explicitly, so that showing the page does not show the body along with its parent.
    // This matches the unchecked button and the right-pointing arrow.
    body->setVisible(false);
    column->addWidget(body);
    QObject::connect(toggle, &QToolButton::toggled, section, [arrow, body](bool open) {
        arrow->setText(open ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
        body->setVisible(open);
    });
    return section;
}

} // namespace

Appointments::Appointments(AuthDataPtr authData, QString webId, models::EntryMap appointments,
                           QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId)) {
    setObjectName(QStringLiteral("appointments"));
    // Uses the members because the constructor's parameters have already been moved from. It runs
    // before the empty check, so a visit is logged even when there is nothing to show.
    QVBoxLayout *column = tabPageColumn(this, m_authData, m_webId, QStringLiteral("Appointments"));
    QWidget *content = column->parentWidget();

    if (appointments.isEmpty()) {
        addNoDataNotice(column, QStringLiteral("appointment"));
        return;
    }
    // The time is read once for the whole grouping, so all entries are sorted against the same
    // instant.
    const AppointmentGroups groups = groupAppointments(appointments, shellServices().now());

    column->addSpacing(10);
    column->addWidget(new PageTitleRow(QStringLiteral("Upcoming Appointment"),
                                       QStringLiteral("upcomingTitle"), content));
    column->addSpacing(10);
    for (const IdEntry &entry : groups.upcoming) {
        column->addWidget(appointmentCard(entry, false, content), 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }

    // Created without a parent; collapsibleSection gives it one. The section is added even when
    // the group has no entries, and then opens on an empty body.
    auto *later = new QWidget;
    auto *laterColumn = new QVBoxLayout(later);
    laterColumn->setContentsMargins(0, 0, 0, 0);
    laterColumn->setSpacing(10);
    for (const IdEntry &entry : groups.later)
        laterColumn->addWidget(appointmentCard(entry, false, later), 0, Qt::AlignHCenter);
    column->addWidget(collapsibleSection(QStringLiteral("Future Appointments"),
                                         QStringLiteral("futureAppointments"), later, content));
    column->addSpacing(10);

    auto *past = new QWidget;
    auto *pastColumn = new QVBoxLayout(past);
    pastColumn->setContentsMargins(0, 10, 0, 30);
    pastColumn->setSpacing(20);
    for (const IdEntry &entry : groups.past)
        pastColumn->addWidget(appointmentCard(entry, true, past), 0, Qt::AlignHCenter);
    column->addWidget(collapsibleSection(QStringLiteral("Past Appointments"),
                                         QStringLiteral("pastAppointments"), past, content));
    column->addSpacing(110);
    column->addStretch(1);
}

// An upcoming or later card has the rows DateTime, Location, Provider, Duration, Session Type; a
// past one has Location, Provider, Session Type, Status and is 20 narrower. The entry's id ends
// the object name, which keeps cards of different entries apart.
QWidget *Appointments::appointmentCard(const IdEntry &entry, bool past, QWidget *parent) {
    const Entry &values = entry.second;
    QFrame *card = medicalCard(
        past ? 330 : 350,
        (past ? QStringLiteral("pastAppointment_") : QStringLiteral("appointment_")) + entry.first,
        parent);
    QList<QStringList> rows;
    if (!past)
        rows.append({QStringLiteral("DateTime"),
                     convertIsoDateToReadable(values.value(QStringLiteral("dateTime")))});
    // Left empty as a placeholder: the cell is filled with a widget once the table exists.
    rows.append({QStringLiteral("Location"), QString()});
    rows.append({QStringLiteral("Provider"), orNotAvailable(values.value("provider"))});
    if (!past) {
        const QString duration = values.value(QStringLiteral("duration"));
        rows.append({QStringLiteral("Duration"), duration.isEmpty()
                                                     ? QStringLiteral("N/A")
                                                     : duration + QStringLiteral(" minutes")});
    }
    rows.append({QStringLiteral("Session Type"), orNotAvailable(values.value("session_type"))});
    if (past)
        rows.append({QStringLiteral("Status"),
                     appointmentStatusDescription(values.value(QStringLiteral("status")))});
    DataTable *table = cardTable(rows, QStringLiteral("appointmentTable"), card);
    // The index is that of the Location row: 1 below DateTime, 0 on a past card, which has no
    // DateTime row. A row added above Location has to change these numbers too.
    setCardCell(table, past ? 0 : 1,
                locationCell(orNotAvailable(values.value(QStringLiteral("location"))), table));
    card->layout()->addWidget(table);
    return card;
}

QWidget *Appointments::locationCell(const QString &location, QWidget *parent) {
    auto *cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("locationCell"));
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(3, 4, 3, 4);
    column->setSpacing(0);
    // A location without a picture gives an empty name here, and the cell then holds the link
    // alone.
    const QString image = imageForLocation(location);
    if (!image.isEmpty()) {
        auto *photo = new QLabel(cell);
        photo->setObjectName(QStringLiteral("locationPhoto"));
        photo->setPixmap(picture(image, QSize(160, 90), devicePixelRatioF()));
        column->addWidget(photo, 0, Qt::AlignLeft);
    }
    QLabel *link =
        addressLink(location, cell, m_webId, m_authData, QStringLiteral("Appointment"), 14);
    link->setWordWrap(true);
    // At most two lines.
    link->setMaximumHeight(2 * link->fontMetrics().lineSpacing() + 2);
    column->addWidget(link);
    return cell;
}

} // namespace plovar
