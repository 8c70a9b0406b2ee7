#pragma once

#include "medical/medical_records.h"
#include "shell/signed_in.h"

#include <models/rdf/medical_data.h>

#include <QWidget>

namespace plovar {

// The Appointments tab: the appointments of the next 60 days as cards, the
// later ones in "Future Appointments" and the past ones in "Past
// Appointments", newest first; the no-data notice when there are none.
class Appointments : public QWidget {
    Q_OBJECT
public:
    Appointments(AuthDataPtr authData, QString webId, models::EntryMap appointments,
                 QWidget *parent = nullptr);

private:
    QWidget *appointmentCard(const IdEntry &entry, bool past, QWidget *parent);
    QWidget *locationCell(const QString &location, QWidget *parent);

    AuthDataPtr m_authData;
    QString m_webId;
};

} // namespace plovar
