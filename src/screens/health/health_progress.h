#pragma once

#include "models/common/ordered_map.h"
#include "models/rdf/medical_data.h"
#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The Charts tab of the medical page: the patient's health charts, drawn from
// the profile details, the clinic's measurement series and the patient's own
// observations.
class HealthProgress : public QWidget {
    Q_OBJECT
public:
    HealthProgress(AuthDataPtr authData, QString webId, models::OrderedMap<QString> profileInfo,
                   models::SeriesMap series, models::OrderedMap<QString> observations,
                   QWidget *parent = nullptr);

private:
    AuthDataPtr m_authData;
    QString m_webId;
    models::OrderedMap<QString> m_profileInfo;
    models::SeriesMap m_series;
    models::OrderedMap<QString> m_observations;
};

} // namespace plovar
