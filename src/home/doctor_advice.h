#pragma once

#include "home/home_card.h"

#include <models/rdf/medical_data.h>

#include <QString>

#include <optional>

namespace plovar {

// What the doctor's advice card shows of the clinic's record.
struct DoctorAdviceContent {
    QString staffId;                    // "DOCTOR" when the record names no doctor
    QString photo;                      // resource path of the picture
    QString name;                       // "" for the generic doctor
    QString plan;                       // the health management plan
    std::optional<QString> otherAdvice; // shown only when there is some
};

// The clinic writes line breaks in its comments as "[\, n][\, n]"; each
// becomes one line break.
QString clinicLineBreaks(const QString &text);

// The card's content from the clinic record's values (the first map of the
// medical data list; empty while the list is empty).
DoctorAdviceContent doctorAdviceContent(const models::RecordMap &record);

// The doctor's advice card: the doctor's picture and name beside the plan and
// the other advice. It follows the medical data list: when the list is
// replaced, it shows the new record.
class DoctorAdviceCard : public HomeCard {
    Q_OBJECT
public:
    explicit DoctorAdviceCard(QWidget *parent = nullptr);

    const DoctorAdviceContent &content() const { return m_content; }

private:
    void rebuild();

    DoctorAdviceContent m_content;
    QWidget *m_inner = nullptr;
};

} // namespace plovar
