/*
 * Turns the first record of the shared medical data list into a card with the doctor's picture and
 * name on the left and the plan and other advice on the right. firstRecord() fetches the record,
 * doctorAdviceContent() settles the defaults without touching a widget, and rebuild() lays out the
 * result. A change of the list runs the same path again from the start.
 */
#include "home/doctor_advice.h"

#include "home/home_text.h"
#include "home/staff_tables.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

namespace {

// A single text is returned as it is; a list is joined with one item on each line, so the items
// "a" and "b" become "a\nb".
QString recordText(const models::RecordMap &record, const char *key) {
    const models::RecordValue value = record.value(QLatin1String(key));
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return std::get<QStringList>(value).join(QLatin1Char('\n'));
}

models::RecordMap firstRecord() {
    const QVariantList &list = models::AppState::instance().medicalDataInfo();
    if (list.isEmpty())
        return {};
    // value() yields an empty map when the entry cannot be converted, and the card then shows the
    // same defaults as for an empty list.
    return list.first().value<models::RecordMap>();
}

} // namespace

QString clinicLineBreaks(const QString &text) {
    QString shown = text;
    // This overload of replace() takes its first argument literally, so the brackets are plain
    // characters and not the character classes of a regular expression.
    return shown.replace(QStringLiteral("[\\, n][\\, n]"), QStringLiteral("\n"));
}

DoctorAdviceContent doctorAdviceContent(const models::RecordMap &record) {
    DoctorAdviceContent content;
    const QString doctor = recordText(record, "commentDoctor");
    // A missing key and the text "N/A" both lead to the generic id, which also decides the picture
    // and leaves the name empty.
    content.staffId =
        !record.contains(QStringLiteral("commentDoctor")) || doctor == QLatin1String("N/A")
            ? QString::fromLatin1(genericDoctorId)
            : doctor;
    content.photo = staffPhoto(content.staffId);
    // An id that staffName() does not know is shown itself in place of a name.
    if (content.staffId != QLatin1String(genericDoctorId))
        content.name = staffName(content.staffId).value_or(content.staffId);
    content.plan = record.contains(QStringLiteral("commentGPMP"))
                       ? clinicLineBreaks(recordText(record, "commentGPMP"))
                       : QStringLiteral("No plan at this time.");
    if (record.contains(QStringLiteral("commentPatAdvice"))) {
        const QString advice = clinicLineBreaks(recordText(record, "commentPatAdvice"));
        // The clinic's phrase for an empty comment counts as no advice: otherAdvice stays unset,
        // and rebuild() then drops the heading along with the text.
        if (advice != QLatin1String("No comments recorded"))
            content.otherAdvice = advice;
    }
    return content;
}

DoctorAdviceCard::DoctorAdviceCard(QWidget *parent)
    : HomeCard(QStringLiteral("doctorAdvice"), parent) {
    connect(&models::AppState::instance(), &models::AppState::medicalDataInfoChanged, this,
            &DoctorAdviceCard::rebuild);
    rebuild();
}

void DoctorAdviceCard::rebuild() {
    m_content = doctorAdviceContent(firstRecord());
    // Deleting the container takes its labels and layouts with it and removes it from body(), so
    // nothing of the previous record stays. On the first call the pointer is null and the delete
    // does nothing.
    delete m_inner;
    m_inner = new QWidget(this);
    auto *row = new QHBoxLayout(m_inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    auto *photo = circlePicture(m_content.photo, 50, m_inner);
    photo->setObjectName(QStringLiteral("doctorPhoto"));
    photo->setProperty("resource", m_content.photo);
    left->addWidget(photo, 0, Qt::AlignHCenter);
    QLabel *name =
        selectableText(m_content.name, 14, QFont::Bold, m_inner, QStringLiteral("doctorName"));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setMaximumWidth(130);
    left->addWidget(name);
    left->addStretch(1);
    row->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(selectableText(QStringLiteral("Reminder!\nHealth Management Plan"), 18,
                                    QFont::Bold, m_inner, QStringLiteral("planHeading")));
    right->addWidget(
        selectableText(m_content.plan, 15, QFont::Normal, m_inner, QStringLiteral("planText")));
    if (m_content.otherAdvice) {
        right->addSpacing(6);
        right->addWidget(selectableText(QStringLiteral("Other Advice"), 18, QFont::Bold, m_inner,
                                        QStringLiteral("otherAdviceHeading")));
        right->addWidget(selectableText(*m_content.otherAdvice, 15, QFont::Normal, m_inner,
                                        QStringLiteral("otherAdviceText")));
    }
    right->addStretch(1);
    row->addLayout(right, 1);
    body()->addWidget(m_inner);
}

} // namespace plovar
