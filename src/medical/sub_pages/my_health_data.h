#pragma once

#include "medical/medical_records.h"
#include "shell/moves.h"
#include "shell/signed_in.h"
#include "widgets/action_dialog.h"

#include <models/common/ordered_map.h>
#include <models/rdf/medical_data.h>

#include <QPointer>
#include <QWidget>

class QDialog;
class QLineEdit;
class QPushButton;

namespace plovar {

class DataTable;

// The blood-glucose readings as the tab gets them: by kind, and the
// decrypted text of the file.
struct BloodGlucoseData {
    models::BloodGlucoseMap readings;
    QString text;
};

// The My Data tab: the patient's blood-glucose readings by meal with a field
// for a new one each and Save, and their observations (height, weight,
// waist, smoking status), which a double tap opens for editing.
class MyHealthData : public QWidget {
    Q_OBJECT
public:
    // The confirmation of a blood-glucose save that the pod took.
    static constexpr const char *glucoseSavedText = "Your blood sugar readings are saved.";

    MyHealthData(AuthDataPtr authData, QString webId, models::OrderedMap<QString> profileInfo,
                 models::RecordMap clinicalMeasures, BloodGlucoseData bloodGlucoseData,
                 models::OrderedMap<QString> observations, SecureKeyHolder secureKeyObject,
                 QWidget *parent = nullptr);

    const models::OrderedMap<QString> &observations() const { return m_observations; }
    DataTable *glucoseTable() const { return m_glucoseTable; }
    DataTable *observationsTable() const { return m_observationsTable; }
    QLineEdit *glucoseInput(int row) const { return m_inputs.value(row); }
    QPushButton *saveButton() const { return m_save; }
    // The edit dialog while it is open.
    ActionDialog *editDialog() const {
        return m_editDialog && m_editDialog->isVisible() ? m_editDialog.data() : nullptr;
    }

    // What the dialog's fields hold; they stay when it closes.
    QString heightText() const { return m_height; }
    QString weightText() const { return m_weight; }
    QString waistText() const { return m_waist; }
    QString smokingStatus() const { return m_smokingStatus; }

public slots:
    // Saves the typed readings (Save).
    void saveReadings();
    // Opens the edit dialog (a double tap on the observations table).
    void showEditDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *infoCard(QWidget *parent);
    QWidget *glucoseTableBox(QWidget *parent);
    QWidget *observationsTableBox(QWidget *parent);
    void fillObservationRows();
    void updateObservations();
    void closeBusyDialog();
    // The move to a new medical page, which reads every record again.
    Move reloadMove() const;

    AuthDataPtr m_authData;
    QString m_webId;
    models::OrderedMap<QString> m_profileInfo;
    models::RecordMap m_clinicalMeasures;
    BloodGlucoseData m_bloodGlucose;
    models::OrderedMap<QString> m_observations;
    SecureKeyHolder m_holder;

    QString m_height;
    QString m_weight;
    QString m_waist;
    QString m_smokingStatus;

    DataTable *m_glucoseTable = nullptr;
    DataTable *m_observationsTable = nullptr;
    QList<QLineEdit *> m_inputs;
    QPushButton *m_save = nullptr;
    QPointer<ActionDialog> m_editDialog;
    QPointer<QDialog> m_busy;
    bool m_saving = false;
};

// Keeps a line edit to the blood-glucose input rules as the patient types.
void attachGlucoseFormatter(QLineEdit *field);

} // namespace plovar
