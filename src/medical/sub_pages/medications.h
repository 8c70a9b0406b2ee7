#pragma once

#include "medical/medical_records.h"
#include "shell/signed_in.h"

#include <models/rdf/medical_data.h>

#include <QWidget>

class QVBoxLayout;

namespace plovar {

// The Medications tab: the clinic's medications still running ("Current
// Medications") and those that have ended ("Past Medications"), latest start
// first, one card each; the no-data notice when there are none.
class Medications : public QWidget {
    Q_OBJECT
public:
    Medications(AuthDataPtr authData, QString webId, models::EntryMap medications,
                QWidget *parent = nullptr);

private:
    void addSection(QVBoxLayout *column, const QString &title, const QString &objectName,
                    const QList<IdEntry> &entries);

    AuthDataPtr m_authData;
    QString m_webId;
};

} // namespace plovar
