/*
 * Picks the first upcoming appointment once, when the card is built, and shows its date, time and
 * place, or a line saying there is none. The transport help and the clinic's phone number follow
 * in both cases. The calendar button starts the one later action: it reads the security key
 * asynchronously and then moves to the health data page.
 */
#include "home/next_appointment.h"

#include "home/home_text.h"
#include "medical/methods/convert_date.h"
#include "shell/moves.h"
#include "utils/audio_explanation.h"
#include "utils/icons.h"
#include "utils/shell_log.h"
#include "widgets/address_link.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/shared_controls.h"

#include <models/providers/app_state.h>
#include <plovar/settings.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <models/common/lasting_context.h>

#include <QPointer>

#include <QLabel>
#include <QToolButton>

namespace plovar {

// Splits the readable form at its first blank and swaps the parts: the time stands before the
// blank and the date is all that follows, so "a b c" gives the date "b c" and the time "a".
// Without a blank, the whole text serves as both.
std::pair<QString, QString> NextAppointment::dateAndTime(const QString &dateTime) {
    const QString readable = convertIsoDateToReadable(dateTime);
    const qsizetype blank = readable.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {readable, readable};
    return {readable.mid(blank + 1), readable.left(blank)};
}

// The log entry reads m_args and not args, which has already been moved from. Members are
// initialised in the order of their declaration, so m_args must be declared before m_audio.
NextAppointment::NextAppointment(models::ApptMedData appointmentData, MainScreenArgs args,
                                 QWidget *parent)
    : HomeCard(QStringLiteral("nextAppointment"), parent)
    , m_args(std::move(args))
    , m_audio(
          new AudioExplanation(QStringLiteral("transport_eligibility.m4a"),
                               AudioLogEntry{m_args.webId, m_args.authData, QStringLiteral("Home"),
                                             QStringLiteral("Transport")},
                               this)) {
    const QList<UpcomingAppointment> upcoming =
        upcomingAppointments(appointmentData.appointments, localNow());
    // With an empty list m_next stays unset, and the layout below takes its other branch.
    if (!upcoming.isEmpty())
        m_next = upcoming.first();

    auto *heading = new QHBoxLayout;
    heading->addWidget(selectableText(QStringLiteral("Reminder!\nNext Appointment Details"), 20,
                                      QFont::Bold, this, QStringLiteral("nextAppointmentTitle")),
                       1);
    auto *calendar = new QToolButton(this);
    calendar->setObjectName(QStringLiteral("appointmentsButton"));
    calendar->setAutoRaise(true);
    calendar->setCursor(Qt::PointingHandCursor);
    calendar->setIcon(tintedIcon(QStringLiteral("calendar_month"), QColor(0xB6, 0x5D, 0x22)));
    calendar->setIconSize(QSize(30, 30));
    calendar->setToolTip(QStringLiteral("Go to Appointments tab."));
    connect(calendar, &QToolButton::clicked, this, &NextAppointment::goToAppointments);
    heading->addWidget(calendar, 0, Qt::AlignTop);
    body()->addLayout(heading);
    body()->addSpacing(10);

    if (!m_next) {
        body()->addWidget(selectableText(QStringLiteral("No upcoming appointment is recorded."), 15,
                                         QFont::Normal, this,
                                         QStringLiteral("noUpcomingAppointment")));
    } else {
        // The date comes first in the pair, although the readable text has the time first.
        const auto [date, time] = dateAndTime(m_next->values.value(QStringLiteral("dateTime")));
        body()->addWidget(labelValue(QStringLiteral("Date: "), date, 15, this,
                                     QStringLiteral("appointmentDate")));
        body()->addSpacing(4);
        body()->addWidget(labelValue(QStringLiteral("Time: "), time, 15, this,
                                     QStringLiteral("appointmentTime")));
        body()->addSpacing(4);
        // The label gets an empty value because the address is a widget of its own that can be
        // followed as a link. It takes the rest of the row and wraps there.
        auto *where = new QHBoxLayout;
        where->setSpacing(0);
        where->addWidget(labelValue(QStringLiteral("Where: "), QString(), 15, this));
        QLabel *place = addressLink(m_next->values.value(QStringLiteral("location")), this,
                                    m_args.webId, m_args.authData, QStringLiteral("Home"), 15);
        place->setObjectName(QStringLiteral("appointmentLocation"));
        place->setWordWrap(true);
        where->addWidget(place, 1);
        body()->addLayout(where);
    }
    body()->addSpacing(4);

    auto *bus = new QHBoxLayout;
    bus->setSpacing(4);
    bus->addWidget(labelValue(QStringLiteral("Clinic Bus: "), QString(), 15, this));
    bus->addWidget(touchFingerOval(
        QStringLiteral("Call the Clinic reception for more\ninformation about transport services."),
        this));
    bus->addStretch(1);
    body()->addLayout(bus);

    auto *help = new QHBoxLayout;
    help->setSpacing(4);
    help->addWidget(
        selectableText(QStringLiteral("Need help with transport?"), 15, QFont::Bold, this));
    // Index 0 is the recording given to the AudioExplanation constructor.
    auto *button = audioButton(m_audio, 0, this);
    button->setObjectName(QStringLiteral("transportAudio"));
    help->addWidget(button);
    help->addStretch(1);
    body()->addLayout(help);

    auto *call = new QHBoxLayout;
    call->setSpacing(6);
    call->addWidget(new CallIconWidget(this), 0, Qt::AlignTop);
    auto *callText = new QLabel(this);
    callText->setObjectName(QStringLiteral("clinicCall"));
    callText->setTextFormat(Qt::RichText);
    callText->setWordWrap(true);
    // The label is rich text for the small italic note, so the phone number is escaped before it
    // is joined to the markup.
    callText->setText(QStringLiteral("Call ") +
                      QString::fromUtf8(settings::clinicPhoneNumber).toHtmlEscaped() +
                      QStringLiteral(" <i><small>(only during office hours)</small></i><br>"
                                     "to change or request transport."));
    call->addWidget(callText, 1);
    body()->addLayout(call);
    body()->addStretch(1);
}

// The move needs the plain key, so it happens only after the key has been read; until then the
// card stays as it is and may even be deleted.
void NextAppointment::goToAppointments() {
    const ShellServices &services = shellServices();
    // Without this service there is no way to get the key, and a click does nothing.
    if (!services.getSecureKeyPlain)
        return;
    // The continuations are bound to a lasting context and not to the card, so they still run
    // after the card is gone. That is why the first one carries a QPointer beside the raw pointer.
    services.getSecureKeyPlain(m_args.secureKeyObject, m_args.webId)
        .then(models::lastingContext(),
              [this, self = QPointer<QObject>(this)](const QString &plainKey) {
                  // Nothing of the card may be used before this test, including m_args. If the
                  // card was deleted during the read, the move is dropped.
                  if (!self)
                      return;
                  // The tab is set in the shared state before the move, so it is in place when the
                  // page opens. A failed read never gets here and leaves the chosen tab unchanged.
                  models::AppState::instance().setMedicalTabIndex(1);
                  Move move;
                  move.args = m_args.on(QStringLiteral("healthdata"));
                  // The key is put into the copy of the arguments made for this move; the card's
                  // own m_args stay as they were.
                  move.args.plainKey = plainKey;
                  performMove(this, move);
              })
        .onFailed(models::lastingContext(), [](const std::exception &error) {
            // A failure is only logged and the patient stays on the home page. The handler uses
            // nothing of the card, so it needs no test for it.
            qCWarning(lcShell) << "the security key could not be read:" << error.what();
        });
}

} // namespace plovar
