#pragma once

#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/rdf/medical_data.h>

#include <QWidget>

namespace plovar {

class DataTable;

// The Metrics tab: the clinic's latest measurements with their typical
// ranges (Metric | Latest | Typical); the no-data notice when the clinic
// record holds none.
class HealthMetrics : public QWidget {
    Q_OBJECT
public:
    HealthMetrics(AuthDataPtr authData, QString webId, models::RecordMap clinicalMeasures,
                  models::OrderedMap<QString> observations, QWidget *parent = nullptr);

    DataTable *table() const { return m_table; }

private:
    DataTable *m_table = nullptr;
};

} // namespace plovar
