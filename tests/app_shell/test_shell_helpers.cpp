// Width classes, text helpers, token expiry, the health categories and the
// message-box sizing rules.
#include "shell_fixture.h"

#include "components/side_menu_controller.h"
#include "constants/app_texts.h"
#include "constants/health_categories.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/text_helpers.h"
#include "utils/token_expiry.h"
#include "widgets/msg_box.h"
#include "widgets/shadow_backdrop.h"
#include "widgets/shared_controls.h"

#include <plovar/settings.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace plovar;

// Checks the app shell's pure helpers (text, dates, web ids, tokens, health bands, sizing rules)
// and a few drawing and layout pieces against fixed expected values. Qt Test runs the private
// slots in turn; a slot whose name ends in _data first fills a table, and the slot of the same
// name then runs once per row, reading the columns by name with QFETCH. Most tables place rows on
// both sides of a limit, so a limit moved by one step fails a named row. The drawing tests paint
// into images in memory and read pixels back, at single and double pixel density. No state passes
// from one test to another, so their order does not matter.
class TestShellHelpers : public QObject {
    Q_OBJECT
private slots:
    // The classes overlap: a small mobile is also a mobile, and a large desktop is also a desktop.
    // The limits 500, 1030 and 1200 belong to the wider side, so 1029.9 is still mobile while 1030
    // is desktop.
    void widthClasses_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("smallMobile");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("largeDesktop");
        QTest::newRow("414") << 414.0 << true << true << false << false;
        QTest::newRow("499.9") << 499.9 << true << true << false << false;
        QTest::newRow("500") << 500.0 << false << true << false << false;
        QTest::newRow("1029.9") << 1029.9 << false << true << false << false;
        QTest::newRow("1030") << 1030.0 << false << false << true << false;
        QTest::newRow("1199.9") << 1199.9 << false << false << true << false;
        QTest::newRow("1200") << 1200.0 << false << false << true << true;
    }
    void widthClasses() {
        QFETCH(double, width);
        QFETCH(bool, smallMobile);
        QFETCH(bool, mobile);
        QFETCH(bool, desktop);
        QFETCH(bool, largeDesktop);
        QCOMPARE(Responsive::isSmallMobile(width), smallMobile);
        QCOMPARE(Responsive::isMobile(width), mobile);
        QCOMPARE(Responsive::isDesktop(width), desktop);
        QCOMPARE(Responsive::isLargeDesktop(width), largeDesktop);
    }

    void responsiveSwitchFollowsItsOwnWidth() {
        auto *narrow = new QWidget;
        auto *wide = new QWidget;
        Responsive layout(narrow, wide);
        // 1029 is one pixel below the desktop limit. The height stays at 300 in both sizes, so
        // only the width can cause the switch.
        layout.resize(1029, 300);
        layout.show();
        // A child widget reports itself visible only once its window is shown, so the checks below
        // would fail on a layout that was never shown.
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        QCOMPARE(layout.current(), narrow);
        QVERIFY(narrow->isVisible() && !wide->isVisible());
        layout.resize(1030, 300);
        // The resize may take effect only when events are processed, so this polls for up to 30
        // seconds. The narrow widget is then checked without waiting: both must have changed by
        // the time the wide one shows.
        QTRY_VERIFY_WITH_TIMEOUT(wide->isVisible(), 30000);
        QVERIFY(!narrow->isVisible());
    }

    // Only a text with exactly one dash is changed: the dash becomes a blank and the first letter
    // of each part is raised. Without a dash, or with two, the input comes back as it was. An
    // empty part stays empty but keeps the blank, so "-smith" gives " Smith".
    void modifyName_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("two parts") << "anna-smith"
                                   << "Anna Smith";
        QTest::newRow("no dash") << "anna"
                                 << "anna";
        QTest::newRow("two dashes") << "anna-maria-smith"
                                    << "anna-maria-smith";
        QTest::newRow("leading dash") << "-smith"
                                      << " Smith";
        QTest::newRow("trailing dash") << "anna-"
                                       << "Anna ";
        // Letters after the first keep their case: "mcDonald" becomes "McDonald", not "Mcdonald".
        QTest::newRow("rest unchanged") << "mcDonald-o'NEIL"
                                        << "McDonald O'NEIL";
        QTest::newRow("empty") << ""
                               << "";
    }
    void modifyName() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(plovar::modifyName(input), output);
    }

    void capitalizeFirstLetter() {
        // An empty text has no first letter to raise and must come back empty rather than be
        // indexed.
        QCOMPARE(plovar::capitalizeFirstLetter(QString()), QString());
        QCOMPARE(plovar::capitalizeFirstLetter(QStringLiteral("john")), QStringLiteral("John"));
        // The first letter may lie outside ASCII, so raising it needs Unicode case rules; the
        // second word stays in lower case.
        QCOMPARE(plovar::capitalizeFirstLetter(QStringLiteral("éva smith")),
                 QStringLiteral("Éva smith"));
    }

    // Whatever form is accepted, the output is always a date, a blank and a time to the second.
    // Parts of the time that the input leaves out become zeros.
    void convertToDateTime_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("plain") << "2023-04-12 09:30:15"
                               << "2023-04-12 09:30:15";
        QTest::newRow("T") << "2023-04-12T09:30:15"
                           << "2023-04-12 09:30:15";
        QTest::newRow("compact") << "20230412T093015"
                                 << "2023-04-12 09:30:15";
        QTest::newRow("date only") << "2023-04-12"
                                   << "2023-04-12 00:00:00";
        QTest::newRow("minutes only") << "2023-04-12T09:30"
                                      << "2023-04-12 09:30:00";
        // The fraction is cut, not rounded: rounding 15.678 would give second 16.
        QTest::newRow("fraction") << "2023-04-12T09:30:15.678"
                                  << "2023-04-12 09:30:15";
        // A zone or offset is read and dropped without shifting the clock. Converting 23:30:15Z to
        // a local time east of Greenwich could move it to the next day.
        QTest::newRow("UTC keeps its clock") << "2023-04-12T23:30:15Z"
                                             << "2023-04-12 23:30:15";
        QTest::newRow("offset keeps its clock") << "2023-04-12T09:30:15+09:30"
                                                << "2023-04-12 09:30:15";
        QTest::newRow("lower-case t") << "2023-04-12t09:30:15"
                                      << "2023-04-12 09:30:15";
        // Years below 1000 keep their leading zero, as do single-digit months, days and hours.
        QTest::newRow("early year, single digits") << "0999-01-02T03:04:05"
                                                   << "0999-01-02 03:04:05";
        // A year above 9999 is written with a plus sign in the input; the sign is dropped in the
        // output and all five digits stay.
        QTest::newRow("five-digit year") << "+10000-01-02T03:04:05"
                                         << "10000-01-02 03:04:05";
        QTest::newRow("compact, lower-case t") << "20230412t093015"
                                               << "2023-04-12 09:30:15";
        QTest::newRow("compact with a blank") << "20230412 093015"
                                              << "2023-04-12 09:30:15";
        QTest::newRow("lower-case z") << "2023-04-12T23:30:15z"
                                      << "2023-04-12 23:30:15";
        QTest::newRow("blank and Z") << "2023-04-12 09:30:15Z"
                                     << "2023-04-12 09:30:15";
        QTest::newRow("blank before the zone") << "2023-04-12T09:30:15 Z"
                                               << "2023-04-12 09:30:15";
    }
    void convertToDateTime() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(plovar::convertToDateTime(input), output);
    }

    void convertToDateTimeRejectsOtherTexts_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2023-13-01";
        // The day is checked against its month, not merely against 31.
        QTest::newRow("day 30 of February") << "2023-02-30T10:00:00";
        QTest::newRow("trailing text") << "2023-04-12T09:30:15 please";
        // ISO 8601 has known hour 24 as the end of a day, but here it is refused instead of being
        // turned into midnight of the next day.
        QTest::newRow("hour 24") << "2023-04-12T24:00:00";
        // The compact form goes through the same range checks as the form with dashes and colons.
        QTest::newRow("compact, hour 25") << "20230412T253015";
        QTest::newRow("compact, day 32") << "20230432T093015";
        QTest::newRow("minute 60") << "2023-04-12T09:60:00";
        QTest::newRow("year 0") << "0000-04-12T09:30:15";
        QTest::newRow("other separator") << "2023-04-12_09:30:15";
        // U+0665 counts as a decimal digit in Unicode, so a test such as QChar::isDigit() would
        // let it pass. Only the digits 0 to 9 are accepted.
        QTest::newRow("Arabic-Indic digit")
            << QStringLiteral("2023-04-12T09:30:1") + QChar(0x0665);
    }
    void convertToDateTimeRejectsOtherTexts() {
        QFETCH(QString, input);
        // The type matters as well as the throw: an exception that is not a std::invalid_argument
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, plovar::convertToDateTime(input));
    }

    // The addresses are built from the configured default server, so the rows still hold when that
    // setting changes. A profile card gives the user's name, another resource gives its last path
    // segment, and an address on a different server gives an empty text.
    void getNameFromWebId_data() {
        const QString server = QString::fromUtf8(settings::defaultSolidServer);
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("webid") << server + "alice/profile/card#me"
                               << "alice";
        QTest::newRow("resource") << server + "alice/solid-health/logs/x.ttl"
                                  << "x.ttl";
        QTest::newRow("other server") << "https://pod.example/bob/profile/card#me"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void getNameFromWebId() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(plovar::getNameFromWebId(input), output);
    }

    // The words are checked by position, so their order is part of the contract: a word inserted
    // before the sixth would shift index 5 and fail here.
    void activityWordsByPosition() {
        const QStringList &words = userActivityList();
        QCOMPARE(words.size(), 10);
        QCOMPARE(words.first(), QStringLiteral("goto-new-page"));
        QCOMPARE(words[5], QStringLiteral("audio-listen"));
        QCOMPARE(words.last(), QStringLiteral("login"));
    }

    void versionTextAndSideMenuFooter() {
        const QString version = versionText(QStringLiteral("1.2.3"));
        QCOMPARE(version, QStringLiteral("Version 1.2.3\nPRE-RELEASE PILOT"));
        // The footer adds two lines to the version text: the server's address with its closing
        // slash, then the user name taken from the web id.
        QCOMPARE(SideMenuController::footerText(version, test::testWebId),
                 version + QStringLiteral("\nhttp://localhost:3000/\nalice"));
        // A user name that also occurs in the server's address leaves the address whole.
        QCOMPARE(SideMenuController::footerText(
                     version, QStringLiteral("https://alice.example/alice/profile/card#me")),
                 version + QStringLiteral("\nhttps://alice.example/\nalice"));
    }

    void tokenExpiry() {
        // The time is read once and handed to each check, so a slow run cannot change the outcome.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime expiry = now.addSecs(300);
        const QString token = test::makeToken(expiry);
        // The comparison is in whole seconds because the current time carries milliseconds that
        // the token's expiry need not keep.
        QCOMPARE(plovar::tokenExpiry(token)->toSecsSinceEpoch(), expiry.toSecsSinceEpoch());
        QVERIFY(!isTokenExpired(token, now));
        // The moment of expiry already counts as expired; a token is usable only strictly before
        // it.
        QVERIFY(isTokenExpired(token, expiry));
        QVERIFY(isTokenExpired(token, expiry.addSecs(1)));
        // A token that cannot be read cannot be used.
        QVERIFY(isTokenExpired(QString(), now));
        QVERIFY(isTokenExpired(QStringLiteral("not.a-token.!!"), now));
        QVERIFY(isTokenExpired(QStringLiteral("e30.e30.e30"), now)); // {} payload: no "exp"
        // An "exp" beyond any date is no expiry at all.
        for (const char *payload : {"{\"exp\":1e300}", "{\"exp\":-1e300}", "{\"exp\":\"1\"}"}) {
            // The payload is the middle of three parts joined by dots, in the URL form of Base64
            // without padding, as in a JSON Web Token. The third payload has a text where a number
            // belongs, which gives no expiry either.
            const QString huge =
                QStringLiteral("e30.") +
                QString::fromLatin1(QByteArray(payload).toBase64(QByteArray::Base64UrlEncoding |
                                                                 QByteArray::OmitTrailingEquals)) +
                QStringLiteral(".e30");
            QVERIFY2(!plovar::tokenExpiry(huge), payload);
            // A missing expiry means the token is expired, not that it lasts for ever.
            QVERIFY(isTokenExpired(huge, now));
        }
    }

    // The side a limit belongs to differs by measure. For BMI the upper limit is included, so 18.5
    // is "Underweight" and 18.51 is "Normal". For the others a band starts at its lower limit, so
    // an eGFR of 15 is already "Stage 4" and a cholesterol of 5.2 is "Borderline high".
    void categories_data() {
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("category");
        const struct {
            const char *measure, *value, *category;
        } rows[] = {
            {"bmi", "18.5", "Underweight"},
            {"bmi", "18.51", "Normal"},
            {"bmi", "25", "Normal"},
            {"bmi", "30", "Overweight"},
            {"bmi", "35", "Obese"},
            {"bmi", "35.01", "Extremely Obese"},
            {"bmi", " 22 ", "Normal"},
            {"male", "0.3499", "Thin"},
            {"male", "0.35", "Slim"},
            {"male", "0.4299", "Slim"},
            {"male", "0.43", "Healthy"},
            {"male", "0.53", "Overweight"},
            {"male", "0.63", "Obese"},
            {"female", "0.42", "Healthy"},
            {"female", "0.49", "Overweight"},
            {"female", "0.5799", "Overweight"},
            {"female", "0.58", "Obese"},
            {"egfr", "14.99", "Stage 5"},
            {"egfr", "15", "Stage 4"},
            {"egfr", "30", "Stage 3b"},
            {"egfr", "45", "Stage 3a"},
            {"egfr", "60", "Stage 2"},
            {"egfr", "89.9", "Stage 2"},
            {"egfr", "90", "Stage 1"},
            // Clinical order: the normal range is the lowest band.
            {"acr", "2.49", "Normal buminuria"},
            {"acr", "2.5", "Microal buminuria"},
            {"acr", "24.9", "Microal buminuria"},
            {"acr", "25", "Macroal buminuria"},
            {"acr", "0", "No record"},
            {"cholesterol", "5.19", "Desirable"},
            {"cholesterol", "5.2", "Borderline high"},
            {"cholesterol", "6.1", "High"},
            {"cholesterol", "7", "Very High"},
        };
        for (const auto &row : rows) {
            QTest::addRow("%s %s", row.measure, row.value)
                << row.measure << row.value << row.category;
        }
        for (const char *measure : {"bmi", "male", "female", "egfr", "acr", "cholesterol"}) {
            for (const char *value : {"", "abc", "-3", "0", "nan", "inf"})
                QTest::addRow("%s '%s'", measure, value) << measure << value << "No record";
        }
    }
    void categories() {
        QFETCH(QString, measure);
        QFETCH(QString, value);
        QFETCH(QString, category);
        // A measure without an entry would give a null function pointer, and the call below would
        // crash, so a measure added to the table needs an entry here too.
        const QHash<QString, QString (*)(const QString &)> functions = {
            {"bmi", bmiCategory},
            {"male", waistToHeightRatioMaleCategory},
            {"female", waistToHeightRatioFemaleCategory},
            {"egfr", eGFRCategory},
            {"acr", acrCategory},
            {"cholesterol", cholesterolCategory}};
        QCOMPARE(functions.value(measure)(value), category);
    }

    void hba1cConversionAndAxes() {
        QCOMPARE(equationA1CToPercent({}), QList<double>());
        // The results keep the order of the input and have two decimals.
        QCOMPARE(equationA1CToPercent({48, 20}), (QList<double>{6.54, 3.98}));
        // 0.125 is exact in binary, so this is a true tie. Ties go away from zero on both sides;
        // rounding to the even digit would give 0.12.
        QCOMPARE(roundDouble(0.125), 0.13);
        QCOMPARE(roundDouble(-0.125), -0.13);
        // Thirteen values from 20 to 140 leave room for one every 10, both ends included. The
        // percent axis below has twelve from 4 to 15, one for each whole percent.
        QCOMPARE(HbA1cYAxisRange().size(), 13);
        QCOMPARE(HbA1cYAxisRange().first(), 20.0);
        QCOMPARE(HbA1cYAxisRange().last(), 140.0);
        QCOMPARE(HbA1cPercentYAxisRange().size(), 12);
        QCOMPARE(HbA1cPercentYAxisRange().first(), 4.0);
        QCOMPARE(HbA1cPercentYAxisRange().last(), 15.0);
        QCOMPARE(hba1cChartPercentYLabels(), (QList<double>{15.0, 6.5, 5.7}));
        QCOMPARE(bmiUnit(), QStringLiteral("kg/m²"));
        QVERIFY(doubleBloodPressureExplain().startsWith("Systolic and diastolic"));
        QCOMPARE(chartHeightCombinedRow(1000.0), 260.0);
        // The share of the width changes at the desktop limit, so the chart gets lower as the
        // window passes it: 493.92 at width 1029, but 473.8 at 1030.
        QCOMPARE(chartHeightSingleRow(1029.0), 0.48 * 1029);
        QCOMPARE(chartHeightSingleRow(1030.0), 0.46 * 1030);
        // The text uses the plural, so the argument "Female" appears as "Females".
        QCOMPARE(touchFingerHintString(QStringLiteral("Female")),
                 QStringLiteral("The classification used here is that commonly suggested for "
                                "Females\n(") +
                     QString::fromUtf8(settings::healthReferencePage) + QStringLiteral(")."));
    }

    // Colours are written as alpha, red, green, blue, and FF makes them opaque. The u suffix
    // matters: Qt Test checks each value's type against its column, which is uint. Unknown kinds
    // share one fallback colour and icon, and since the match is case-sensitive, "Failure" gets
    // the fallback too.
    void messageKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("failure") << "failure" << 0xFFC72C41u << "close";
        QTest::newRow("success") << "success" << 0xFF2D6A4Fu << "check";
        QTest::newRow("warning") << "warning" << 0xFFB95D03u << "info";
        QTest::newRow("help") << "help" << 0xFF307CB0u << "question_mark";
        QTest::newRow("acknowledge") << "acknowledge" << 0xFF297CB4u << "handshake";
        QTest::newRow("other") << "welcome" << 0xFFCC4D04u << "info";
        QTest::newRow("case matters") << "Failure" << 0xFFCC4D04u << "info";
    }
    void messageKinds() {
        QFETCH(QString, kind);
        QFETCH(uint, colour);
        QFETCH(QString, icon);
        QCOMPARE(getContentColour(kind).rgba(), QRgb(colour));
        QCOMPARE(msgIcon(kind), icon);
    }

    void darkerTintLowersLightness() {
        const QColor base = getContentColour(QStringLiteral("help"));
        // QColor stores its parts as 16-bit integers, so the drop of 0.1 is exact only within a
        // small tolerance.
        QVERIFY(qAbs(darkerTint(base).lightnessF() - (base.lightnessF() - 0.1)) < 0.001);
        // Black has no lightness left to lose, so the result stops at 0 instead of going negative.
        QCOMPARE(darkerTint(QColor(Qt::black)).lightnessF(), 0.0);
    }

    // The message box has its own width limits, 730 and 1050, each included in the smaller class;
    // they are not those of Responsive. The length factor steps up at 200, 400 and 600 characters
    // and then stays at 0.3 however long the text is. The screen class travels as an int so that
    // the enum need not be registered as a meta type.
    void messageBoxSizing_data() {
        using Class = MsgBoxGeometry::ScreenClass;
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("screenClass");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("perWidth");
        QTest::newRow("730 mobile") << 730.0 << 10 << int(Class::Mobile) << 0.125 << 0.01 << 650.0;
        QTest::newRow("731 tablet") << 731.0 << 10 << int(Class::Tablet) << 0.125 << 0.03 << 1000.0;
        QTest::newRow("1050 tablet")
            << 1050.0 << 10 << int(Class::Tablet) << 0.125 << 0.03 << 1000.0;
        QTest::newRow("1051 desktop")
            << 1051.0 << 10 << int(Class::Desktop) << 0.125 << 0.04 << 1500.0;
        QTest::newRow("199 chars") << 414.0 << 199 << int(Class::Mobile) << 0.125 << 0.01 << 650.0;
        QTest::newRow("200 chars") << 414.0 << 200 << int(Class::Mobile) << 0.19 << 0.01 << 650.0;
        QTest::newRow("399 chars") << 414.0 << 399 << int(Class::Mobile) << 0.19 << 0.01 << 650.0;
        QTest::newRow("400 chars") << 414.0 << 400 << int(Class::Mobile) << 0.25 << 0.01 << 650.0;
        QTest::newRow("599 chars") << 414.0 << 599 << int(Class::Mobile) << 0.25 << 0.01 << 650.0;
        QTest::newRow("600 chars") << 414.0 << 600 << int(Class::Mobile) << 0.3 << 0.01 << 650.0;
        QTest::newRow("5000 chars") << 414.0 << 5000 << int(Class::Mobile) << 0.3 << 0.01 << 650.0;
    }
    void messageBoxSizing() {
        QFETCH(double, width);
        QFETCH(int, length);
        QFETCH(int, screenClass);
        QFETCH(double, factor);
        QFETCH(double, margin);
        QFETCH(double, perWidth);
        // The height is the same in all rows, so differences come from the width and the text
        // length alone.
        const double height = 873;
        const MsgBoxGeometry g = msgBoxGeometry(width, height, length);
        QCOMPARE(int(g.screenClass), screenClass);
        QCOMPARE(g.lengthFactor, factor);
        QCOMPARE(g.box.left(), margin * width);
        QCOMPARE(g.box.width(), width - 2 * margin * width);
        // The box grows taller as the screen gets narrower. At width 414 with 10 characters it is
        // 873 * (650 / 414) * 0.125, about 171.3 high.
        QCOMPARE(g.box.height(), height * (perWidth / width) * factor);
        // The badge stands 0.02 h above the box, its icon 0.015 h below the badge's top.
        QCOMPARE(g.box.top() - g.badge.top(), 0.02 * height);
        QCOMPARE(g.badge.height(), 0.06 * height);
        QCOMPARE(g.badgeIcon.top() - g.badge.top(), 0.015 * height);
        const bool mobile = screenClass == int(MsgBoxGeometry::ScreenClass::Mobile);
        // Together these two place the badge inside the box's left edge: 0.12 - 0.075 = 0.045 of
        // the width on mobile, 0.05 - 0.035 = 0.015 otherwise.
        QCOMPARE(g.title.left() - g.box.left(), (mobile ? 0.12 : 0.05) * width);
        QCOMPARE(g.title.left() - g.badge.left(), (mobile ? 0.075 : 0.035) * width);
        QCOMPARE(g.titleSize, (mobile ? 0.025 : 0.03) * height);
        QCOMPARE(g.messageSize, 0.016 * height);
        QCOMPARE(g.bubbles.bottomLeft(), g.box.bottomLeft());
    }

    // A picture red in its left half, blue in its right, or red on top and
    // blue below, covers each area exactly; where it is cut, it is cut evenly.
    void coverPictureFillsAndCutsEvenly_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("redAt");  // logical pixels
        QTest::addColumn<QPoint>("blueAt"); // logical pixels
        const QString wide =
            QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                           R"(<rect width="100" height="100" fill="red"/>)"
                           R"(<rect x="100" width="100" height="100" fill="blue"/></svg>)");
        const QString tall =
            QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="200">)"
                           R"(<rect width="100" height="100" fill="red"/>)"
                           R"(<rect y="100" width="100" height="100" fill="blue"/></svg>)");
        // 200x100 scaled to 100x50 would leave a gap: to 200x100, cut 50 each side.
        QTest::newRow("wide into a square")
            << wide << QSize(100, 100) << 1.0 << QPoint(2, 50) << QPoint(97, 50);
        // The height already fits at scale 1, so 80 of the 200 columns are cut on each side.
        // Columns 80 to 119 remain, and the colours meet at x = 20 of the area.
        QTest::newRow("wide into a tall area")
            << wide << QSize(40, 100) << 1.0 << QPoint(1, 50) << QPoint(38, 50);
        // The same cut turned round: the width fits at scale 1, and 80 of the 200 rows go at the
        // top and at the bottom.
        QTest::newRow("tall into a wide area")
            << tall << QSize(100, 40) << 1.0 << QPoint(50, 1) << QPoint(50, 38);
        // Area and sample points stay in logical pixels; only the number of device pixels behind
        // them doubles.
        QTest::newRow("at twice the density")
            << wide << QSize(100, 100) << 2.0 << QPoint(2, 50) << QPoint(97, 50);
    }
    void coverPictureFillsAndCutsEvenly() {
        QFETCH(QString, svg);
        QFETCH(QSize, area);
        QFETCH(qreal, ratio);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("picture.svg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg.toUtf8());
        // Closing writes out the buffered text, so the renderer below reads a complete file.
        file.close();

        // Drawn into a larger page at an offset: nothing of it falls outside
        // the area.
        QSvgRenderer renderer(file.fileName());
        const QPoint offset(7, 5);
        // The image is sized in device pixels, and the ratio set afterwards lets the painter work
        // in logical ones. With 20 extra each way and the offset of (7, 5), a margin is left on
        // all four sides to show any overflow.
        QImage image((area + QSize(20, 20)) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(ratio);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            drawCover(painter, renderer, QRect(offset, area));
        }
        // The sample points lie one or two pixels inside the edges, so an uneven cut that pushed
        // one colour out of the area would show. pixelColor() takes device pixels, hence the
        // ratio.
        QCOMPARE(image.pixelColor((offset + redAt) * ratio), QColor(Qt::red));
        QCOMPARE(image.pixelColor((offset + blueAt) * ratio), QColor(Qt::blue));
        // The whole area is covered, and nothing beside it.
        const QRect pixels(offset * ratio, area * ratio);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Inside, every pixel must be fully opaque; a half-transparent seam along an edge
                // fails as much as a gap or a spill does.
                if (image.pixelColor(x, y).alpha() != (pixels.contains(x, y) ? 255 : 0))
                    QFAIL(qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // The shadow is as dark as its colour under the rectangle, fades out over
    // the blur radius, and is clear at the picture's corners.
    void roundedShadowFadesOverItsRadius() {
        const QPixmap shadow = roundedShadow(QSize(100, 60), 12, 18, QColor(0, 0, 0, 80), 2.0);
        // The blur adds its radius on each side: 100 + 2 * 18 = 136 and 60 + 2 * 18 = 96, in
        // logical pixels.
        QCOMPARE(shadow.deviceIndependentSize(), QSizeF(136, 96));
        const QImage image = shadow.toImage();
        // Takes logical coordinates and doubles them, because the shadow was made at a ratio of 2.
        const auto alphaAt = [&](int x, int y) {
            return image.pixelColor(x * 2, y * 2).alpha();
        };
        // (68, 48) is the centre of the picture, where the full alpha of 80 is expected; the slack
        // of 2 allows for rounding in the blur.
        QVERIFY2(qAbs(alphaAt(68, 48) - 80) <= 2, qPrintable(QString::number(alphaAt(68, 48))));
        QCOMPARE(alphaAt(0, 0), 0);
        QCOMPARE(alphaAt(135, 95), 0);
        // Across the left edge of the rectangle (x = 18) the shadow fades.
        QVERIFY(alphaAt(10, 48) < alphaAt(18, 48));
        QVERIFY(alphaAt(18, 48) < alphaAt(32, 48));
        // Eight pixels outside the rectangle the shadow has faded but must not have vanished.
        QVERIFY(alphaAt(10, 48) > 0);
    }

    // The tile stretched along its middle lines gives the larger rectangle's
    // own shadow, pixel for pixel; a rectangle smaller than the tile's is
    // left to the shadow of its own size.
    void roundedShadowFromTile_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("drawn");
        const qreal corner = 12;
        const int blur = 18;
        for (const qreal ratio : {1.0, 2.0}) {
            // The smallest rectangle the tile can serve is taken from the tile itself: its picture
            // less the blur on both sides. The rows therefore move with the tile if its size
            // changes.
            const QSize tile = roundedShadowTile(corner, blur, Qt::black, ratio)
                                   .deviceIndependentSize()
                                   .toSize() -
                               QSize(2 * blur, 2 * blur);
            // The ratio becomes part of the row name, so the rows of the two passes can be told
            // apart.
            const QByteArray at = "@" + QByteArray::number(ratio);
            QTest::newRow("the tile's own size" + at) << tile << ratio << true;
            QTest::newRow("one more each way" + at) << tile + QSize(1, 1) << ratio << true;
            QTest::newRow("the login card" + at) << QSize(374, 630) << ratio << true;
            QTest::newRow("wide and low" + at) << QSize(500, tile.height() + 3) << ratio << true;
            // One pixel short in a single direction is enough to be refused.
            QTest::newRow("too narrow" + at) << QSize(tile.width() - 1, 300) << ratio << false;
            QTest::newRow("too low" + at) << QSize(300, tile.height() - 1) << ratio << false;
        }
    }

    void roundedShadowFromTile() {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(bool, drawn);
        // Corner and blur must equal those in the data function, since the tile size worked out
        // there decides which rows expect a drawing.
        const qreal corner = 12;
        const int blur = 18;
        const QColor colour(0, 0, 0, 80);
        // Both offsets exceed the blur of 18, so the shadow is not clipped at the page's left or
        // top edge.
        const QRect body(QPoint(25, 31), size);
        // Gives each drawing an identical white page, so that two results can be compared as whole
        // images.
        const auto canvas = [&](auto draw) {
            QImage image((size + QSize(100, 100)) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            draw(painter);
            return image;
        };
        // Set inside the drawing function through its capture, so it holds the answer only after
        // canvas() has returned.
        bool tileDrawn = false;
        const QImage fromTile = canvas([&](QPainter &painter) {
            tileDrawn = drawRoundedShadow(painter, body,
                                          roundedShadowTile(corner, blur, colour, ratio), blur);
        });
        QCOMPARE(tileDrawn, drawn);
        if (!drawn) {
            // A refusal must leave the page untouched, so that the caller can still draw a shadow
            // of the rectangle's own size there.
            QCOMPARE(fromTile, canvas([](QPainter &) {}));
            return;
        }
        const QImage whole = canvas([&](QPainter &painter) {
            // The picture includes the blur margin, so it starts one blur radius up and left of
            // the body.
            painter.drawPixmap(body.topLeft() - QPoint(blur, blur),
                               roundedShadow(size, corner, blur, colour, ratio));
        });
        QCOMPARE(fromTile, whole);
        // Not a blank page on both sides: the shadow shows beside the body.
        QVERIFY(whole.pixelColor(QPoint(body.left() - 4, body.center().y()) * ratio) !=
                QColor(Qt::white));
    }

    void tooltipDuration() {
        // The limit is inclusive: 200 characters still get 4 seconds, and one more doubles the
        // time.
        QCOMPARE(TouchFingerOval::tooltipDurationMs(QString(200, QLatin1Char('a'))), 4000);
        QCOMPARE(TouchFingerOval::tooltipDurationMs(QString(201, QLatin1Char('a'))), 8000);
    }
};

// The test class is declared in a source file, not a header, so the moc output has to be included
// below; without it the members that Q_OBJECT declares would have no definition and linking would
// fail.
QTEST_MAIN(TestShellHelpers)
#include "test_shell_helpers.moc"
