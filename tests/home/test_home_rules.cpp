// The home page's rules as tables: the profile map, the appointment times and
// the reminder's day count, the doctor's advice, the edit patterns, the
// number formatters and the avatar's local file.
#include "home/appointment_time.h"
#include "home/doctor_advice.h"
#include "home/field_rules.h"
#include "home/next_appointment.h"
#include "home/numbers_info.h"
#include "home/patient_avatar.h"
#include "home/staff_tables.h"
#include "screens/survey/home_loader.h"
#include "utils/format_medicare_number.h"
#include "utils/format_phone_number.h"

#include <plovar/settings.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace plovar;
using models::OrderedMap;

namespace {

const QString webId = QStringLiteral("http://localhost:3000/ava/profile/card#me");

// Builds a small Turtle profile with the given statements placed between the type and the name of
// "<#me>". The subject is still open at that point, so each statement passed in has to end with a
// semicolon; an empty string is fine, because the type line already ends with one.
QString webIdProfile(const QString &values) {
    return QStringLiteral("@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
                          "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
                          "<#me> a foaf:Person;\n") +
           values + QStringLiteral("\n    foaf:name \"Ava\".\n");
}

// Brisbane keeps UTC+10 all year.
QDateTime brisbane(const QString &text) {
    // The text carries no zone, so it is first read as the machine's local time. Setting the zone
    // afterwards keeps the clock reading and changes only the zone, whereas converting with
    // toTimeZone would shift the hours. That way the tests give the same result on a machine in
    // any zone.
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    at.setTimeZone(QTimeZone("Australia/Brisbane"));
    return at;
}

// Makes appointment records whose ids count from 1 in the order the times are passed, not in order
// of date. A test can therefore tell from the id which of its times was picked: the second time
// passed is always "AppointmentEntry-2".
models::EntryMap appointmentsAt(const QStringList &times) {
    models::EntryMap map;
    int n = 0;
    for (const QString &time : times)
        map.insert(QStringLiteral("AppointmentEntry-%1").arg(++n),
                   {{"dateTime", time}, {"location", "Room " + QString::number(n)}});
    return map;
}

} // namespace

// Columns of test data are stored by metatype, so a type outside Qt's own set has to be declared
// before addColumn and QFETCH use it. The macro works only at global scope, which is why these
// lines stand outside the unnamed namespace and ahead of the class.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(models::OrderedMap<QString>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestHomeRules : public QObject {
    Q_OBJECT

private slots:
    // ---- The profile map --------------------------------------------------------------------

    void profileMap_data() {
        // Qt Test calls the function ending in "_data" first and then runs profileMap() once for
        // each row. A row gives the public profile document, the privately stored values, one key
        // of the resulting map and the text expected under it.
        QTest::addColumn<QString>("document");
        QTest::addColumn<OrderedMap<QString>>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString region =
            "    vcard:country-name \"Australia\";\n    vcard:region \"Queensland\";";
        QTest::newRow("country and region")
            << webIdProfile(region) << OrderedMap<QString>() << "loc"
            << "Australia, Queensland";
        // The separator belongs to the region: with an empty region the result is "Australia",
        // without a trailing comma and blank.
        QTest::newRow("empty region") << webIdProfile("    vcard:country-name \"Australia\";\n"
                                                      "    vcard:region \"\";")
                                      << OrderedMap<QString>() << "loc"
                                      << "Australia";
        // The separator depends on the region alone, so it stays in front even when there is no
        // country before it.
        QTest::newRow("region alone")
            << webIdProfile("    vcard:region \"Queensland\";") << OrderedMap<QString>() << "loc"
            << ", Queensland";
        QTest::newRow("organisation")
            << webIdProfile("    vcard:organization-name \"Haverly Clinic\";")
            << OrderedMap<QString>() << "org"
            << "Haverly Clinic";
        // An empty document must not make the map fail. Public values fall back to an empty text
        // or the default picture, and the many rows below that pass QString() rely on this to look
        // at stored values alone.
        QTest::newRow("unreadable profile document") << QString() << OrderedMap<QString>() << "org"
                                                     << "";
        QTest::newRow("picture") << webIdProfile("    vcard:hasPhoto <https://pics.example/a.png>;")
                                 << OrderedMap<QString>() << "picUrl"
                                 << "https://pics.example/a.png";
        // A relative link is resolved against the address of the profile document,
        // "/ava/profile/card", so "../a.png" climbs from "/ava/profile/" to "/ava/".
        QTest::newRow("picture inside the pod")
            << webIdProfile("    vcard:hasPhoto <../a.png>;") << OrderedMap<QString>() << "picUrl"
            << "http://localhost:3000/ava/a.png";
        // A link that can be parsed but does not lead to a web address is treated like a missing
        // picture, so the page gets something it can load.
        QTest::newRow("picture that is no web address")
            << webIdProfile("    vcard:hasPhoto <urn:uuid:1>;") << OrderedMap<QString>() << "picUrl"
            << settings::defaultPictureUrl;
        QTest::newRow("no picture")
            << webIdProfile("") << OrderedMap<QString>() << "picUrl" << settings::defaultPictureUrl;
        QTest::newRow("gender of two words")
            << QString() << OrderedMap<QString>{{"Gender", "gender-Female"}} << "gender"
            << "Female";
        // What follows the last hyphen is kept: "a-b-Other" gives "Other", not "b-Other". A value
        // without a hyphen, as in the next row, is kept whole.
        QTest::newRow("gender with two hyphens")
            << QString() << OrderedMap<QString>{{"Gender", "a-b-Other"}} << "gender"
            << "Other";
        QTest::newRow("gender of one word")
            << QString() << OrderedMap<QString>{{"Gender", "Male"}} << "gender"
            << "Male";
        // A missing stored value shows as "N/A", whereas a missing organisation or location from
        // the public profile shows as an empty text.
        QTest::newRow("missing private value") << QString() << OrderedMap<QString>() << "medicare"
                                               << "N/A";
        QTest::newRow("private value")
            << QString() << OrderedMap<QString>{{"PensionExpire", "2026-01-31"}} << "pensionExpire"
            << "2026-01-31";
        // The name comes from the stored "fn" and keeps its hyphen, unlike the gender, which is
        // cut at it.
        QTest::newRow("name") << QString() << OrderedMap<QString>{{"fn", "ava-nguyen"}} << "name"
                              << "ava-nguyen";
        QTest::newRow("patient ID of a name in the table")
            << QString() << OrderedMap<QString>{{"fn", "ava-nguyen"}} << "patientID"
            << "p10001";
        // The lookup of the patient ID matches the name exactly. Neither letter case nor a
        // trailing blank, tried in the next row, is evened out, and a name that is not found gives
        // the invitation text instead of an ID.
        QTest::newRow("name differing in case")
            << QString() << OrderedMap<QString>{{"fn", "Ava-Nguyen"}} << "patientID"
            << "Tap here to partiticapte in the trial";
        QTest::newRow("name with a blank")
            << QString() << OrderedMap<QString>{{"fn", "ava-nguyen "}} << "patientID"
            << "Tap here to partiticapte in the trial";
        QTest::newRow("no name") << QString() << OrderedMap<QString>() << "patientID"
                                 << "Tap here to partiticapte in the trial";
        // What others add to the profile inside blank nodes is not the patient's own.
        const QString others =
            "    vcard:hasAddress [ a vcard:Home; vcard:country-name \"Nowhere\";\n"
            "        vcard:region \"Elsewhere\" ];\n"
            "    foaf:knows [ foaf:img <https://pics.example/friend.png>;\n"
            "        vcard:organization-name \"Friend's work\" ], ( <#a> <#b> );\n";
        // The blank nodes come first in the text, so a reader that simply took the first country
        // it met would answer "Nowhere". Only statements made directly about the patient may
        // count.
        QTest::newRow("location beside blank nodes")
            << webIdProfile(others + region) << OrderedMap<QString>() << "loc"
            << "Australia, Queensland";
        QTest::newRow("location only inside a blank node")
            << webIdProfile(others) << OrderedMap<QString>() << "loc"
            << "";
        QTest::newRow("picture beside blank nodes")
            << webIdProfile(others + "    vcard:hasPhoto <https://pics.example/a.png>;")
            << OrderedMap<QString>() << "picUrl"
            << "https://pics.example/a.png";
        // The friend's foaf:img sits inside the foaf:knows node, so the patient still has no
        // picture and the default one is expected.
        QTest::newRow("picture only inside a blank node")
            << webIdProfile(others) << OrderedMap<QString>() << "picUrl"
            << settings::defaultPictureUrl;
        QTest::newRow("organisation only inside a blank node")
            << webIdProfile(others) << OrderedMap<QString>() << "org"
            << "";
    }
    void profileMap() {
        QFETCH(QString, document);
        QFETCH(OrderedMap<QString>, stored);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The fallback "<absent>" keeps a missing key apart from a key with an empty value.
        // Without it, the rows that expect an empty text would also pass when the key is not in
        // the map at all.
        QCOMPARE(buildProfData(document, stored, webId).value(key, "<absent>"), expected);
    }

    // Passes stored values that have no place of their own in the result, next to one that has.
    // "State", "PatientID" and "Permission" must not turn up as keys, while "Address" must arrive
    // under "address". The key "patientID" is there regardless, since it is worked out from the
    // name.
    void theProfileMapHasItsKeysInOrderAndLeavesOutTheStoredExtras() {
        const OrderedMap<QString> map = buildProfData(QString(),
                                                      {{"State", "QLD"},
                                                       {"PatientID", "p1"},
                                                       {"Permission", "Yes"},
                                                       {"Address", "1 Shore Rd"}},
                                                      webId);
        // Comparing the whole list checks the order as well as the set of keys, so adding,
        // removing or moving a key in the map means changing this list too. The extra parentheses
        // keep the preprocessor from splitting the list at its commas.
        QCOMPARE(map.keys(), (QStringList{"name",
                                          "picUrl",
                                          "dob",
                                          "occupation",
                                          "org",
                                          "loc",
                                          "gender",
                                          "bestContactPhone",
                                          "alternativeContactPhone",
                                          "aboriginalIdentify",
                                          "email",
                                          "language",
                                          "education",
                                          "maritalStatus",
                                          "address",
                                          "medicare",
                                          "pension",
                                          "healthcare",
                                          "healthcareExpire",
                                          "medicareExpire",
                                          "pensionExpire",
                                          "registeredCTG",
                                          "patientID"}));
        QCOMPARE(map.value("address"), QStringLiteral("1 Shore Rd"));
    }

    // The defaults are written into the map passed in. Only an absent key is filled: "email" is
    // present but empty and must stay empty, or a value the user has cleared would come back as
    // "N/A".
    void theProfilePageAddsMissingKeysAndKeepsEmptyOnes() {
        OrderedMap<QString> map{{"name", "ava"}, {"email", ""}};
        ensureProfileDefaults(map);
        QCOMPARE(map.value("registeredCTG"), QStringLiteral("N/A"));
        QCOMPARE(map.value("email"), QString());
        QCOMPARE(map.value("name"), QStringLiteral("ava"));
        // Not every key of the profile map gets a default here, so code that runs after this call
        // must still expect some of them to be absent.
        QVERIFY(!map.contains("gender"));
    }

    void podName() {
        // The result has two forms: the bare folder name for the pod on localhost, and the full
        // address up to the pod's folder for the pod on the other host. Callers cannot assume that
        // it is a plain name.
        QCOMPARE(homePodName(webId), QStringLiteral("ava"));
        QCOMPARE(homePodName("https://pod.example/ava/profile/card#me"),
                 QStringLiteral("https://pod.example/ava"));
    }

    // ---- Appointments and the reminder ------------------------------------------------------

    void reminderDayCount_data() {
        // Each row gives the stored times, the day count expected for the next appointment and
        // whether that count calls for a reminder. No count at all, held as an empty optional, is
        // a different result from a count of 0.
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<std::optional<int>>("days");
        QTest::addColumn<bool>("due");
        // Now is 10:00 in Brisbane; stored times are read as UTC to find the
        // next one, and as local clock time to count the days.
        QTest::newRow("one day") << QStringList{"2024-03-11T10:00:00"} << std::optional<int>(1)
                                 << true;
        // Whole days are counted and the remainder is dropped: from 10:00 on the 10th to 15:00 on
        // the 17th is 7 days and 5 hours, which counts as 7. That is the largest count here that
        // is still due, as the next row with 8 is not.
        QTest::newRow("seven days and five hours")
            << QStringList{"2024-03-17T15:00:00"} << std::optional<int>(7) << true;
        QTest::newRow("eight days")
            << QStringList{"2024-03-18T10:00:00"} << std::optional<int>(8) << false;
        // From 10:00 on the 10th to 09:00 on the 12th is 47 hours, so the count is 1, although the
        // calendar dates lie two apart.
        QTest::newRow("one day and 23 hours")
            << QStringList{"2024-03-12T09:00:00"} << std::optional<int>(1) << true;
        // The later time is passed first, so the result shows that the times are ordered by date
        // and not taken in the order of the records.
        QTest::newRow("only the earliest counts")
            << QStringList{"2024-03-17T10:00:00", "2024-03-11T10:00:00"} << std::optional<int>(1)
            << true;
        QTest::newRow("all in the past")
            << QStringList{"2024-03-01T10:00:00", "2023-12-24T09:00:00"} << std::optional<int>()
            << false;
        QTest::newRow("none") << QStringList{} << std::optional<int>() << false;
        // Midnight UTC is 10:00 in Brisbane, the very moment used as now. An appointment has to
        // lie strictly later to count as upcoming.
        QTest::newRow("exactly now is not ahead")
            << QStringList{"2024-03-10T00:00:00"} << std::optional<int>() << false;
        // Ahead as UTC, five hours past as clock time: truncated toward zero.
        QTest::newRow("east of UTC the earliest can count 0")
            << QStringList{"2024-03-10T05:00:00", "2024-03-11T10:00:00"} << std::optional<int>(0)
            << false;
        // Text that cannot be read as a date is skipped without spoiling the count for the other
        // records.
        QTest::newRow("a time that is no date is left out")
            << QStringList{"soon", "2024-03-11T10:00:00"} << std::optional<int>(1) << true;
    }
    void reminderDayCount() {
        QFETCH(QStringList, times);
        QFETCH(std::optional<int>, days);
        QFETCH(bool, due);
        const QDateTime now = brisbane("2024-03-10T10:00:00");
        QCOMPARE(nextAppointmentDayCount(appointmentsAt(times), now), days);
        // Uses the row's own count rather than the computed one, so the reminder's range is tested
        // by itself: of the counts here 1 and 7 are due, while 0, 8 and no count are not.
        QCOMPARE(reminderDue(days), due);
    }

    // Follows one stored time through both of its readings. Now is 08:00 in Brisbane, or 22:00 UTC
    // on the 4th, so both appointments lie ahead, and the one passed second comes first in the
    // result.
    void theNextAppointmentIsComparedAsUtcAndShownAsWritten() {
        const QDateTime now = brisbane("2024-03-05T08:00:00");
        const QList<UpcomingAppointment> upcoming = upcomingAppointments(
            appointmentsAt({"2024-03-06T09:00:00", "2024-03-05T09:00:00"}), now);
        // Has to come before the calls to first(), which must not be made on an empty list. A
        // failed QCOMPARE leaves the test function at once.
        QCOMPARE(upcoming.size(), 2);
        QCOMPARE(upcoming.first().id, QStringLiteral("AppointmentEntry-2"));
        // The stored "09:00" is taken as UTC, and 09:00 plus 10 hours is 19:00 in Brisbane.
        QCOMPARE(upcoming.first().at.time(), QTime(19, 0));
        // The display text is made from the stored string, not from the converted time, so the
        // patient reads 9am and not 7pm.
        QCOMPARE(NextAppointment::dateAndTime(upcoming.first().values.value("dateTime")),
                 (std::pair<QString, QString>("Tue 05 Mar 2024", "9am")));
        QCOMPARE(reminderText(1), QStringLiteral("Next appointment is in 1 days time."));
    }

    // ---- Doctor's advice --------------------------------------------------------------------

    void doctorAdvice_data() {
        // Each row feeds one record through doctorAdviceContent() and lists the four parts of its
        // result. The optional last column is empty when there is no further advice to show.
        QTest::addColumn<models::RecordMap>("record");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<std::optional<QString>>("other");
        const QString generic = ":/assets/images/staff/DOCTOR.svg";
        QTest::newRow("empty record") << models::RecordMap() << generic << ""
                                      << "No plan at this time." << std::optional<QString>();
        // "N/A" counts as no doctor at all: the name stays empty and the general picture is used,
        // just as for an empty record.
        QTest::newRow("no doctor") << models::RecordMap{{"commentDoctor", QString("N/A")},
                                                        {"commentGPMP", QString("Walk daily")}}
                                   << generic << ""
                                   << "Walk daily" << std::optional<QString>();
        // The doctor's id leads to both a picture and a full name. An id found in neither table,
        // as in the next row, is shown as the name itself beside the general picture.
        QTest::newRow("a doctor of both tables")
            << models::RecordMap{{"commentDoctor", QString("KTAYLOR")}}
            << ":/assets/images/staff/KTAYLOR.svg"
            << "Dr Kira Taylor"
            << "No plan at this time." << std::optional<QString>();
        QTest::newRow("a doctor of neither table")
            << models::RecordMap{{"commentDoctor", QString("ZZ9")}} << generic << "ZZ9"
            << "No plan at this time." << std::optional<QString>();
        QTest::newRow("no comments recorded")
            << models::RecordMap{{"commentPatAdvice", QString("No comments recorded")}} << generic
            << ""
            << "No plan at this time." << std::optional<QString>();
        // The placeholder is hidden only when it matches letter for letter, so the same words in
        // lower case are shown as real advice.
        QTest::newRow("no comments recorded in another case")
            << models::RecordMap{{"commentPatAdvice", QString("no comments recorded")}} << generic
            << ""
            << "No plan at this time." << std::optional<QString>("no comments recorded");
        // Two markers in a row become one line break, and a single marker is left as it is.
        // "Walk", two markers, "Swim" and two more markers give "Walk\nSwim\n", while the lone
        // marker between "Rest" and "well" stays in the text.
        QTest::newRow("line breaks")
            << models::RecordMap{{"commentGPMP", QString("Walk[\\, n][\\, n]Swim[\\, n][\\, n]")},
                                 {"commentPatAdvice", QString("Rest[\\, n]well")}}
            << generic << ""
            << "Walk\nSwim\n"
            << std::optional<QString>("Rest[\\, n]well");
        // The pair of markers turns into a line break where the placeholder has a blank. The
        // result therefore does not equal the placeholder and is shown.
        QTest::newRow("line breaks make the hidden text")
            << models::RecordMap{{"commentPatAdvice", QString("No comments[\\, n][\\, n]recorded")}}
            << generic << ""
            << "No plan at this time." << std::optional<QString>("No comments\nrecorded");
    }
    void doctorAdvice() {
        QFETCH(models::RecordMap, record);
        QFETCH(QString, photo);
        QFETCH(QString, name);
        QFETCH(QString, plan);
        QFETCH(std::optional<QString>, other);
        const DoctorAdviceContent content = doctorAdviceContent(record);
        QCOMPARE(content.photo, photo);
        // A path ending in ".svg" passes by its ending, so the check does not depend on an image
        // plugin that can read SVG.
        QVERIFY(QImage(content.photo).isNull() == false || content.photo.endsWith(".svg"));
        QCOMPARE(content.name, name);
        QCOMPARE(content.plan, plan);
        QCOMPARE(content.otherAdvice, other);
    }

    void everyStaffMemberHasAPicture() {
        // The number is fixed on purpose of the table's size: whoever adds or removes a staff
        // member has to change it here. The loop then compares whole paths, so an id that ends up
        // with another picture fails.
        QCOMPARE(staffIds().size(), 9);
        for (const QString &id : staffIds())
            QCOMPARE(staffPhoto(id), ":/assets/images/staff/" + id + ".svg");
    }

    // ---- Edit patterns ----------------------------------------------------------------------

    void patterns_data() {
        // The last column says whether the text may be saved under the key. Near misses stand
        // beside accepted values to mark the limits, such as "12 Ma" with five characters, which
        // passes, and "12 M" with four, which does not.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Plain C strings keep the table compact. The text is decoded as UTF-8 further down, which
        // the row with non-ASCII digits needs. Rows ending in a line break are there because "$"
        // in a regular expression also matches just before a final line break. Date rows such as
        // "1990-13-45" pass because only the shape is checked, not the calendar.
        const struct {
            const char *key;
            const char *text;
            bool valid;
        } rows[] = {
            {"address", "12 Main Street, Springfield", true},
            {"address", "12 Main St.", false},
            {"address", "12 Main-Street", false},
            {"address", "1/2 Main Street", false},
            {"address", "12 Ma", true},
            {"address", "12 M", false},
            {"bestContactPhone", "0412345678", true},
            {"bestContactPhone", "+90412345678", true},
            {"bestContactPhone", "090412345678", true},
            {"bestContactPhone", "+61412345678", false},
            {"bestContactPhone", "0412 345 678", false},
            {"bestContactPhone", "0412345678\n", false},
            {"alternativeContactPhone", "0412345678", true},
            {"alternativeContactPhone", "041234567", false},
            {"email", "ann.lee@example.org", true},
            {"email", "ann_lee-1@mail.example.org", true},
            {"email", "ann@example", false},
            {"email", "ann..lee@example.org", false},
            {"email", "ann@example.org\n", false},
            {"dob", "1990-13-45", true},
            {"dob", "1990-1-5", false},
            {"dob", "1990-01-01\n", false},
            {"dob", "\u0661\u0669\u0669\u0660-01-01", false}, // \d is 0 to 9 only
            {"medicare", "12345678901", true},
            {"medicare", "1234567890", false},
            {"medicare", "123456789012", false},
            {"medicare", "1234 5678 901", false},
            {"medicare", "12345678901\n", false},
            {"healthcare", "1234567890123456", true},
            {"healthcare", "123456789012345", false},
            {"pension", "123456789", true},
            {"pension", "12345678a", false},
            {"medicareExpire", "2027-02-30", true},
            {"healthcareExpire", "2027-2-3", false},
            {"pensionExpire", "2027-02-03", true},
            {"gender", "Female", false},
        };
        // The row name is built from key and text so that a failure points to its case. Line
        // breaks are written out as "\n" to keep each name on one line. The temporary byte array
        // lives until the end of the whole statement, so the pointer from constData() is still
        // valid when the name is formatted.
        for (const auto &row : rows)
            QTest::addRow("%s %s", row.key, QByteArray(row.text).replace('\n', "\\n").constData())
                << row.key << QString::fromUtf8(row.text) << row.valid;
    }
    void patterns() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The text comes first and the key second. Both are strings, so the compiler would not
        // notice if they were swapped.
        QCOMPARE(isValidField(text, key), valid);
    }

    void dialogTexts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("address") << "address"
                                 << "Edit address"
                                 << "Edit address";
        QTest::newRow("phone") << "bestContactPhone"
                               << "Edit bestContactPhone"
                               << "+61XXXXXXXXX";
        // The domain is taken from the settings, so the expected hint follows a change made there.
        QTest::newRow("email") << "email"
                               << "Edit email"
                               << QStringLiteral("yourname@") + settings::clientMailDomain;
        QTest::newRow("dob") << "dob"
                             << "Edit dob"
                             << "YYYY-MM-DD";
        QTest::newRow("medicare") << "medicare"
                                  << "Edit medicare"
                                  << "Edit medicare (11 digits)";
        QTest::newRow("healthcare") << "healthcare"
                                    << "Edit healthcare"
                                    << "Edit healthcare (16 digits)";
        QTest::newRow("pension") << "pension"
                                 << "Edit pension"
                                 << "Edit pension (9 digits)";
        // Both expiry rows share one title, so the hint has to say which card the date belongs to.
        QTest::newRow("medicare expiry") << "medicareExpire"
                                         << "Edit Expire Date"
                                         << "medicare (YYYY-MM-DD)";
        QTest::newRow("pension expiry") << "pensionExpire"
                                        << "Edit Expire Date"
                                        << "pension (YYYY-MM-DD)";
    }
    void dialogTexts() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        const FieldRule *rule = fieldRule(key);
        // The rule comes back as a pointer. A key without a rule has to stop the test here, before
        // the pointer is used.
        QVERIFY(rule);
        QCOMPARE(rule->title, title);
        QCOMPARE(rule->hint, hint);
        // Of the keys in this table only the phone number is marked numeric. The card numbers are
        // not, although they consist of digits.
        QCOMPARE(rule->numeric, key.endsWith("ContactPhone"));
        QCOMPARE(invalidFieldTitle("dob"), QStringLiteral("Invalid dob"));
        QCOMPARE(invalidFieldMessage("dob"), QStringLiteral("Please enter a valid dob format."));
    }

    // ---- Formatters -------------------------------------------------------------------------

    void phoneNumbers_data() {
        // An empty "shown" is a signal to the test function rather than an expected text: it marks
        // a number that has to be refused. That is free to use, since an empty stored number is
        // shown as "N/A" and never as nothing.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // "" when it has no display form
        // The leading 0 gives way to the country code and the rest is grouped 1-4-4: "0412345678"
        // becomes "412345678" and then "+61 4 1234 5678". The same number stored with "+61" ends
        // in the same form.
        QTest::newRow("mobile") << "0412345678"
                                << "+61 4 1234 5678";
        QTest::newRow("international") << "+61412345678"
                                       << "+61 4 1234 5678";
        QTest::newRow("empty") << ""
                               << "N/A";
        QTest::newRow("N/A") << "N/A"
                             << "N/A";
        QTest::newRow("landline") << "0712345678"
                                  << "";
        QTest::newRow("with blanks") << "0412 345 678"
                                     << "";
        QTest::newRow("one digit short") << "+6141234567"
                                         << "";
        QTest::newRow("line break") << "+61412345678\n"
                                    << "";
    }
    void phoneNumbers() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The two functions treat a number they cannot format differently: formatPhoneNumber()
        // throws, while phoneNumberForDisplay() hands the stored text back unchanged so that a
        // page still has something to show.
        if (shown.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(PhoneFormatError, formatPhoneNumber(stored));
            QCOMPARE(phoneNumberForDisplay(stored), stored);
            // The macro above checks only the type of the exception, so the call is repeated to
            // read its message. That macro has also made sure that the call throws, or else the
            // comparison in the handler could be passed over silently.
            try {
                formatPhoneNumber(stored);
            } catch (const PhoneFormatError &error) {
                QCOMPARE(QByteArray(error.what()), QByteArray("Invalid phone number format"));
            }
        } else {
            QCOMPARE(formatPhoneNumber(stored), shown);
        }
    }

    void cardNumbers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The digits are grouped 4-5-1, and what is left follows a blank: "12345678901" splits
        // into "1234", "56789", "0" and "1".
        QTest::newRow("medicare") << "medicare"
                                  << "12345678901"
                                  << "1234-56789-0 1";
        // The blank before the last group is written even when no digit is left for it, so the
        // result ends in a blank. With nine digits, as in the next row, the first three groups
        // cannot be filled and the number stays as stored.
        QTest::newRow("medicare of 10") << "medicare"
                                        << "1234567890"
                                        << "1234-56789-0 ";
        QTest::newRow("medicare too short") << "medicare"
                                            << "123456789"
                                            << "123456789";
        QTest::newRow("medicare N/A") << "medicare"
                                      << "N/A"
                                      << "N/A";
        QTest::newRow("healthcare") << "healthcare"
                                    << "1234567890123456"
                                    << "1234 5678 9012 3456";
        QTest::newRow("healthcare of 12") << "healthcare"
                                          << "123456789012"
                                          << "1234 5678 9012 ";
        QTest::newRow("healthcare empty") << "healthcare"
                                          << ""
                                          << "N/A";
        QTest::newRow("pension") << "pension"
                                 << "123456789"
                                 << "123-456-789 ";
        // Six digits fill two groups and leave the third empty, which gives "123-456-" and the
        // closing blank. Five digits are too few and come back unchanged.
        QTest::newRow("pension of 6") << "pension"
                                      << "123456"
                                      << "123-456- ";
        QTest::newRow("pension too short") << "pension"
                                           << "12345"
                                           << "12345";
        QTest::newRow("expiry") << "medicareExpire"
                                << "2027-01-31"
                                << "2027-01-31";
        // An empty expiry date asks for input, while an empty card number reads "N/A". A stored
        // "N/A" is kept in both cases.
        QTest::newRow("empty expiry") << "pensionExpire"
                                      << ""
                                      << "Enter Expire Date";
        QTest::newRow("N/A expiry") << "healthcareExpire"
                                    << "N/A"
                                    << "N/A";
    }
    void cardNumbers() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(NumbersInfo::shownValue(key, stored), shown);
    }

    void aMissingExpiryAsksForOne() {
        // A value that was never stored has to read the same as one stored empty.
        QCOMPARE(NumbersInfo::shownValue("medicareExpire", std::nullopt),
                 QStringLiteral("Enter Expire Date"));
    }

    // ---- The avatar's local copy ------------------------------------------------------------

    void avatarFileName_data() {
        // The expected names are written out in full, so any change to how a name is formed shows
        // up here. Each has a readable part made from the host, the port and the pod's folder,
        // followed by twelve hexadecimal characters.
        QTest::addColumn<QString>("webId");
        QTest::addColumn<QString>("name");
        QTest::newRow("pod in a folder") << "http://localhost:3000/ava/profile/card#me"
                                         << "avatar-localhost-3000-ava-14dec8570248.png";
        QTest::newRow("pod on its own host") << "https://ava.pods.example/profile/card#me"
                                             << "avatar-ava.pods.example-0958eef4aa79.png";
        // Windows reserves "con" as a device name. With the "avatar-" prefix and the added
        // characters the file name is never that bare word.
        QTest::newRow("a device name as host") << "https://con/profile/card#me"
                                               << "avatar-con-9ece2564ce5e.png";
    }
    void avatarFileName() {
        QFETCH(QString, webId);
        QFETCH(QString, name);
        // The namespace has to be written out, because inside the class the plain name finds this
        // test function instead of the function under test.
        QCOMPARE(plovar::avatarFileName(webId), name);
    }

    // Pods that once shared a name, or whose names reduce alike, keep copies apart.
    void avatarFileNamesDifferPerPod() {
        // The addresses are chosen to collide if names were merely cleaned or cut: "al%20ice" and
        // "al_ice" can reduce to the same text, "..", "." and an empty folder have no usable name,
        // and the two long ones differ only after 300 equal characters.
        const QStringList webIds{
            "https://a.example/profile/card#me",
            "https://b.example/profile/card#me",
            "https://pod.example/al%20ice/profile/card#me",
            "https://pod.example/al_ice/profile/card#me",
            "https://pod.example/../profile/card#me",
            "https://pod.example/./profile/card#me",
            "https://pod.example//profile/card#me",
            QString::fromUtf8("https://pod.example/zoë/profile/card#me"),
            "https://pod.example/" + QString(300, u'x') + "/profile/card#me",
            "https://pod.example/" + QString(300, u'x') + "y/profile/card#me",
        };
        // Only ASCII letters, digits, dots, underscores and hyphens may appear, so a name can hold
        // no path separator and cannot lead out of the folder it is stored in.
        static const QRegularExpression fileName(QStringLiteral("^avatar-[A-Za-z0-9._-]+\\.png$"));
        QSet<QString> names;
        for (const QString &webId : webIds) {
            const QString name = plovar::avatarFileName(webId);
            QVERIFY2(fileName.match(name).hasMatch(), qPrintable(name));
            QVERIFY2(name.size() <= 72, qPrintable(name));
            names.insert(name);
        }
        // Equal names collapse into one entry of the set, so the two sizes match only when no two
        // addresses share a name.
        QCOMPARE(names.size(), webIds.size());
    }

    // Takes a picture file through the conversion and then tries files that must be refused. The
    // files lie in a temporary folder that is deleted together with its contents when the test
    // ends.
    void aChosenPictureIsSentAsPng() {
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x99, 0xCC));
        const QString jpeg = dir.filePath("photo.jpg");
        QVERIFY(picture.save(jpeg, "JPEG"));
        const QByteArray png = avatarPngFromFile(jpeg);
        // Looks at the eight bytes that open every PNG file, so a JPEG passed through unchanged
        // would fail. The next check decodes the result and shows that the size in pixels is kept.
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(64, 48));

        // Turns a failure into its message so that each refused file takes one line to check. An
        // empty string means that the picture was accepted, and an exception of another type is
        // not caught here.
        auto failureOf = [](const QString &path) {
            try {
                avatarPngFromFile(path);
            } catch (const AvatarError &error) {
                return QString::fromUtf8(error.what());
            }
            return QString();
        };
        QFile empty(dir.filePath("empty.png"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(failureOf(empty.fileName()), QStringLiteral("Empty or invalid image data."));
        // The file is named like a PNG but holds plain text, so it is the content that decides,
        // not the ending. Closing it first makes sure that the text is on disk before it is read.
        QFile text(dir.filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        QCOMPARE(failureOf(text.fileName()), QStringLiteral("Empty or invalid image data."));
        QFile big(dir.filePath("big.png"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing sets the
        // length without preparing a real picture, and the message has to speak of the size, not
        // of invalid image data.
        QVERIFY(big.resize(maxAvatarBytes + 1));
        big.close();
        QVERIFY(failureOf(big.fileName()).contains("10 MB"));
        // Only some message is required for a missing file; its wording is left open.
        QVERIFY(!failureOf(dir.filePath("missing.png")).isEmpty());
    }
};

// Supplies main() and runs the private slots of the class. The moc include below has to stay,
// because a class with Q_OBJECT that is defined in a source file needs its generated code compiled
// into that same file.
QTEST_MAIN(TestHomeRules)
#include "test_home_rules.moc"
