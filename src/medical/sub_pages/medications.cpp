/*
 * Splits the clinic's medications into current and past against the present time and lays both out
 * as titled runs of cards in one scrolling column. The constructor does all the work: it asks for
 * the split, then hands each part to the same section builder, current first. A card is a plain
 * text table built from one entry.
 */
#include "medical/sub_pages/medications.h"

#include "medical/card_table.h"
#include "medical/page_parts.h"
#include "shell/shell_services.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

// The card is parented to the column's content at once, and the table to the card. The entry's id
// ends the object name, so each medication's card can be found by it.
QWidget *medicationCard(const IdEntry &entry, QWidget *parent) {
    const Entry &values = entry.second;
    QFrame *card = medicalCard(330, QStringLiteral("medication_") + entry.first, parent);
    DataTable *table = cardTable(
        {
            {QStringLiteral("Prescription\nNumber"),
             orNotAvailable(values.value("prescriptionNo"))},
            {QStringLiteral("Start Date"), medicationDateText(values.value("startDate"))},
            {QStringLiteral("End Date"), medicationDateText(values.value("endDate"))},
            {QStringLiteral("Medication"), orNotAvailable(values.value("medication"))},
            {QStringLiteral("Medication Type"), orNotAvailable(values.value("medicationType"))},
            {QStringLiteral("Dose"), doseValue(values)},
            {QStringLiteral("Provider"), orNotAvailable(values.value("provider"))},
        },
        QStringLiteral("medicationTable"), card);
    card->layout()->addWidget(table);
    return card;
}

} // namespace

Medications::Medications(AuthDataPtr authData, QString webId, models::EntryMap medications,
                         QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId)) {
    setObjectName(QStringLiteral("medications"));
    QVBoxLayout *column = tabPageColumn(this, m_authData, m_webId, QStringLiteral("Medications"));

    if (medications.isEmpty()) {
        addNoDataNotice(column, QStringLiteral("medication"));
        return;
    }
    // One reading of the clock decides for all entries, so none is judged by a different moment
    // than its neighbour.
    const MedicationSections sections = splitMedications(medications, shellServices().now());
    addSection(column, QStringLiteral("Current Medications"), QStringLiteral("currentTitle"),
               sections.current);
    addSection(column, QStringLiteral("Past Medications"), QStringLiteral("pastTitle"),
               sections.past);
    column->addSpacing(10);
    column->addStretch(1);
}

void Medications::addSection(QVBoxLayout *column, const QString &title, const QString &objectName,
                             const QList<IdEntry> &entries) {
    // An empty part leaves out its title and its gaps as well. If all medications are current, the
    // page therefore shows no "Past Medications" heading.
    if (entries.isEmpty())
        return;
    QWidget *content = column->parentWidget();
    column->addSpacing(10);
    column->addWidget(new PageTitleRow(title, objectName, content));
    column->addSpacing(10);
    for (const IdEntry &entry : entries) {
        column->addWidget(medicationCard(entry, content), 0, Qt::AlignHCenter);
        column->addSpacing(20);
    }
    column->addSpacing(30);
}

} // namespace plovar
