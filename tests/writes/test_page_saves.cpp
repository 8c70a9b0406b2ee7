// The pages' saves against the real Solid server behind the fault proxy,
// through their widgets, judged by reading the pod: a save whose answer is
// lost and whose read-back fails too says that the record could not be read
// afterwards, and the page reads the record again before it can be saved
// again, so that saving again adds nothing the first save stored; a save
// answered with a redirect says so in the same words on every page; and the
// notice of a server that names no versions, shown while the first run sets
// the pod up, stays over the home page until the patient closes it. A save
// whose write is held past the time limit and reaches the server only after
// the page told the patient says that it was not saved, and is not: the late
// write meets 412; saved again, the pod holds it once.
#include "fault_proxy.h"
#include "road_fixture.h"
#include "survey_fixture.h"

#include "home/avatar_name_widget.h"
#include "home/details_info.h"
#include "home/edit_profile.h"
#include "home/patient_avatar.h"
#include "home/profile_row.h"
#include "medical/medical_screen.h"
#include "medical/medical_tabs.h"
#include "medical/sub_pages/my_health_data.h"
#include "screens/diary/diary_entry.h"
#include "screens/profile/profile_page.h"
#include "screens/survey/edit_survey_form.h"
#include "screens/survey/survey_data_screen.h"
#include "screens/survey/survey_screen.h"
#include "screens/survey/survey_view.h"
#include "utils/theme.h"
#include "widgets/data_table.h"

#include <models/common/rest_api.h>
#include <models/common/version_notice.h>
#include <models/main/namespaces.h>
#include <models/rdf/readers.h>

#include <solid_oidc/http_util.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

// The saves of the pages.
enum class Save { Glucose, Observations, Profile, Diary, Survey, Avatar };

struct SaveInfo {
    Save save;
    const char *name;
    const char *path;   // the resource written, under the pod
    int readsBefore;    // its reads by the save before the write
    int redirectStatus; // the redirect a row answers the write with
};

const SaveInfo saves[] = {
    {Save::Glucose, "glucose", "solid-health/medical/blood-glucose.ttl", 1, 307},
    {Save::Observations, "observations", "solid-health/medical/observations.ttl", 1, 308},
    {Save::Profile, "profile", "solid-health/personal/profile.ttl", 1, 303},
    {Save::Diary, "diary", "solid-health/diary/diary.ttl", 1, 302},
    {Save::Survey, "survey", "survey/survey-prv.ttl", 1, 301},
    {Save::Avatar, "avatar", "profile/patient-avatar.png", 0, 307},
};

const SaveInfo &infoOf(Save save) {
    for (const SaveInfo &info : saves) {
        if (info.save == save)
            return info;
    }
    qFatal("no such save");
}

QString privateSurvey(const QString &tribeIsland) {
    return QStringLiteral("<#me> <%1tribeIsland> \"%2\".")
        .arg(models::ns::surveyPredicates(), tribeIsland);
}

QString publicSurveyAcl(const QString &webId) {
    return QStringLiteral("@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                          "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
                          "<#owner> a acl:Authorization; acl:agent <%1>;\n"
                          "    acl:accessTo <./survey-pub.ttl>;\n"
                          "    acl:mode acl:Read, acl:Write, acl:Control.\n"
                          "<#public> a acl:Authorization; acl:agentClass foaf:Agent;\n"
                          "    acl:accessTo <./survey-pub.ttl>; acl:mode acl:Read.\n")
        .arg(webId);
}

QByteArray pictureOf(int round) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb((round * 40) % 256, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The diary's answer that a round picks.
QString diaryOption(int round) {
    const QStringList options{"1 time per week", "2-3 times per week", "4 times per week"};
    return options.at(round % 3);
}

// The texts of a table's column.
QStringList column(DataTable *table, int index) {
    QStringList texts;
    for (int row = 0; table && row < table->rowCount(); ++row)
        texts.append(table->item(row, index) ? table->item(row, index)->text() : QString());
    return texts;
}

} // namespace

class TestPageSaves : public QObject {
    Q_OBJECT

    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    QTemporaryDir files;
    int round = 0;
    QString m_marker;         // what this round's save writes
    QByteArray m_picture;     // the avatar of this round
    QPointer<QWidget> m_page; // the page route the save started on
    QList<FaultRule> m_rules; // the faults of the save, set once its page has loaded

    FaultProxy &proxy() { return *SolidServer::sharedWithFaults().faults(); }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }
    QString read(const QString &path) const { return readAs(*signedIn.authData, url(path)); }
    QString record(const QString &folder, const char *name) const {
        return decryptDataFile(*signedIn.authData, account.webId, folder, QLatin1String(name),
                               input.key);
    }

    // How often the pod holds what this round's save wrote.
    int held(Save save) {
        switch (save) {
        case Save::Glucose:
            return int(
                record("solid-health/medical", "blood-glucose.ttl").count('"' + m_marker + '"'));
        case Save::Observations:
            return int(models::HealthData(record("solid-health/medical", "observations.ttl"))
                           .getVcardInfo()
                           .value("Weight")
                           .split(',')
                           .count(m_marker));
        case Save::Profile:
            return int(record("solid-health/personal", "profile.ttl").count(m_marker));
        case Save::Diary:
            return int(record("solid-health/diary", "diary.ttl").count(m_marker));
        case Save::Survey:
            return int(read(QLatin1String(models::layout::surveyPrivatePath)).count(m_marker));
        case Save::Avatar: {
            QByteArray body;
            requestAs(signedIn.authData.get(), "GET", url(infoOf(save).path), {}, {}, &body);
            return body == m_picture ? 1 : 0;
        }
        }
        return -1;
    }

    template<typename T>
    T *waitForTopPage(const std::function<bool(T *)> &ready, QWidget *other = nullptr) {
        T *found = nullptr;
        runEventsUntil(
            [&] {
                auto *main = qobject_cast<MainScreen *>(road->navigator()->topPage());
                if (!main || main == other)
                    return false;
                found = qobject_cast<T *>(main->pageScreen());
                if (!found)
                    found = main->findChild<T *>();
                return found && ready(found);
            },
            60000);
        return found;
    }
    MyHealthData *myData(QWidget *other = nullptr) {
        auto *tabs = waitForTopPage<MedicalTabs>(
            [](MedicalTabs *t) {
                return t->currentPage() &&
                       qobject_cast<MyHealthData *>(t->currentPage()->content());
            },
            other);
        return tabs ? qobject_cast<MyHealthData *>(tabs->currentPage()->content()) : nullptr;
    }
    ProfilePage *home(QWidget *other = nullptr) {
        auto *screen = waitForTopPage<SurveyScreen>(
            [](SurveyScreen *s) {
                return s->profilePage() && s->profilePage()->avatar()->pictureLoaded();
            },
            other);
        return screen ? screen->profilePage() : nullptr;
    }
    DiaryEntry *diary(QWidget *other = nullptr) {
        return waitForTopPage<DiaryEntry>([](DiaryEntry *d) { return d->saveButton() != nullptr; },
                                          other);
    }
    SurveyView *surveyView(QWidget *other = nullptr) {
        auto *screen = waitForTopPage<SurveyDataScreen>(
            [](SurveyDataScreen *s) { return s->isLoaded(); }, other);
        return screen ? qobject_cast<SurveyView *>(screen->shownVariant()) : nullptr;
    }
    void openPage(const QString &page) {
        road->navigator()->resetAll(new MainScreen(signedIn.on(page)));
    }
    // The My Data tab of a new medical page, and the home page.
    MyHealthData *openMyData() {
        AppState::instance().setMedicalTabIndex(0);
        openPage("healthdata");
        MyHealthData *data = myData();
        m_page = road->navigator()->topPage();
        return data;
    }
    ProfilePage *openHome() {
        openPage("home");
        ProfilePage *page = home();
        m_page = road->navigator()->topPage();
        return page;
    }
    // The message shown now, besides the notice of a server ("" when none).
    AlertDialog *shownAlert() {
        AlertDialog *alert = nullptr;
        runEventsUntil(
            [&] {
                for (QWidget *route : road->navigator()->routes()) {
                    auto *dialog = qobject_cast<AlertDialog *>(route);
                    if (dialog && dialog->objectName() != QLatin1String("versionNotice"))
                        alert = dialog;
                }
                return alert != nullptr;
            },
            60000);
        return alert;
    }
    int getsOf(const QString &path) {
        return int(
            proxy()
                .seen()
                .filter(QRegularExpression("^GET .*" + QRegularExpression::escape(path) + "( !)?$"))
                .size());
    }

    // Opens the save's page, fills it in and presses its save; `again`, with
    // what the last one entered.
    bool startSave(Save save, bool again = false) {
        if (!again)
            ++round;
        switch (save) {
        case Save::Glucose: {
            MyHealthData *data = openMyData();
            if (!data)
                return false;
            QTest::keyClicks(data->glucoseInput(1), QStringLiteral("7.4%1").arg(round % 10));
            m_marker = data->glucoseInput(1)->text();
            proxy().setRules(m_rules);
            QTest::mouseClick(data->saveButton(), Qt::LeftButton);
            return true;
        }
        case Save::Observations: {
            MyHealthData *data = openMyData();
            if (!data)
                return false;
            QTest::mouseDClick(data->observationsTable()->viewport(), Qt::LeftButton, {},
                               QPoint(20, 20));
            ActionDialog *dialog = data->editDialog();
            if (!dialog)
                return false;
            m_marker = QStringLiteral("8%1.5").arg(round % 10);
            auto *weight = dialog->findChild<QLineEdit *>("weightField");
            weight->clear();
            QTest::keyClicks(weight, m_marker);
            proxy().setRules(m_rules);
            QTest::mouseClick(dialog->findChild<QPushButton *>("updateButton"), Qt::LeftButton);
            return true;
        }
        case Save::Profile: {
            ProfilePage *page = openHome();
            if (!page)
                return false;
            m_marker = QStringLiteral("ava.%1@example.org").arg(round);
            QTest::mouseDClick(page->details()->row("email")->value(), Qt::LeftButton);
            auto *dialog = qobject_cast<ActionDialog *>(road->navigator()->top());
            if (!dialog)
                return false;
            dialog->findChild<QLineEdit *>("editField")->setText(m_marker);
            proxy().setRules(m_rules);
            dialog->actionButton(0)->click();
            return true;
        }
        case Save::Diary: {
            AppState::instance().setLifestyleTabIndex(1);
            openPage("lifestyle");
            DiaryEntry *form = diary();
            if (!form)
                return false;
            m_page = road->navigator()->topPage();
            auto *radio = form->findChild<QRadioButton *>(
                QStringLiteral("frequency_FruitVeg_Taro_meat_%1").arg(round % 3));
            if (!radio)
                return false;
            radio->click();
            m_marker = diaryOption(round);
            proxy().setRules(m_rules);
            form->saveButton()->click();
            return true;
        }
        case Save::Survey: {
            openPage("survey");
            SurveyView *view = surveyView();
            if (!view)
                return false;
            QTest::mouseClick(view->editButton(), Qt::LeftButton);
            auto *editor = qobject_cast<EditSurveyForm *>(road->navigator()->topPage());
            if (!editor)
                return false;
            m_page = editor;
            m_marker = QStringLiteral("Island %1").arg(round);
            editor->findChild<QLineEdit *>("tribeIsland")->setText(m_marker);
            proxy().setRules(m_rules);
            QTest::mouseClick(editor->updateButton(), Qt::LeftButton);
            return true;
        }
        case Save::Avatar: {
            ProfilePage *page = openHome();
            if (!page)
                return false;
            m_picture = pictureOf(round);
            const QString path = files.filePath(QStringLiteral("picture-%1.png").arg(round));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(m_picture) != m_picture.size())
                return false;
            file.close();
            proxy().setRules(m_rules);
            page->avatar()->uploadChosenFile(path);
            return true;
        }
        }
        return false;
    }

    // A row for each save.
    static void addSaveRows() {
        QTest::addColumn<int>("save");
        for (const SaveInfo &info : saves)
            QTest::newRow(info.name) << int(info.save);
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        QVERIFY(files.isValid());
        setAvatarFolder(files.path());
        SolidServer &server = SolidServer::sharedWithFaults();
        QVERIFY(server.isRunning());
        account = server.createAccount("pagesaves");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        AppState::instance().setMissingDataShown(true);
        AppState::instance().setNextAppointAlert(false);
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT",
                           url(QLatin1String(models::layout::surveyPrivatePath)),
                           privateSurvey("Badu").toUtf8()),
                 201);
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT",
                           url(QLatin1String(models::layout::surveyPublicPath)),
                           QByteArray("<#me> <#v> \"1\".")),
                 201);
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT",
                           url(QLatin1String(models::layout::surveyPublicPath) + ".acl"),
                           publicSurveyAcl(account.webId).toUtf8()),
                 201);
    }
    void init() {
        proxy().clearRules();
        // The diary form opens with what the pod holds.
        AppState::instance().setDiaryReadFor({});
    }
    void cleanup() { proxy().clearRules(); }
    void cleanupTestCase() { road.reset(); }

    // A write whose answer was lost and whose read-back failed too: the
    // patient is told that it could not be read afterwards, and the page
    // reads the record again before it offers the save again.
    void aSaveThatCannotBeReadBackIsReadAgain_data() { addSaveRows(); }
    void aSaveThatCannotBeReadBackIsReadAgain() {
        QFETCH(int, save);
        const SaveInfo &info = infoOf(Save(save));
        const QString path = QLatin1String(info.path);
        FaultRule readBack;
        readBack.methods = {"GET"};
        readBack.path = QRegularExpression(QRegularExpression::escape(path) + '$');
        readBack.skip = info.readsBefore;
        readBack.fault = Fault::Status;
        readBack.status = 500;
        m_rules = {
            FaultRule::nthWrite(1, Fault::LoseAnswer, QRegularExpression::escape(path) + '$'),
            readBack};
        QVERIFY(startSave(Save(save)));
        AlertDialog *alert = shownAlert();
        QVERIFY(alert);
        QVERIFY2(alert->message().contains(QLatin1String("could not be read afterwards")),
                 qPrintable(alert->message()));
        QCOMPARE(proxy().faultsApplied(), 2);
        // The write landed, once.
        QCOMPARE(held(Save(save)), 1);
        // The record is read again, and what the page shows now is what the pod holds.
        QTRY_VERIFY_WITH_TIMEOUT(getsOf(path) > info.readsBefore + 1, 30000);
        alert->okButton()->click();
        switch (Save(save)) {
        case Save::Glucose: {
            MyHealthData *data = myData(m_page);
            QVERIFY(data);
            QVERIFY2(column(data->glucoseTable(), 1).at(1).startsWith(m_marker),
                     qPrintable(column(data->glucoseTable(), 1).join('|')));
            // Saving again as the patient would stores nothing more.
            QTest::mouseClick(data->saveButton(), Qt::LeftButton);
            QCOMPARE(road->takeAlert(), QStringLiteral("No blood sugar data to save."));
            break;
        }
        case Save::Observations: {
            MyHealthData *data = myData(m_page);
            QVERIFY(data);
            QVERIFY2(data->observations().value("Weight").split(',').last() == m_marker,
                     qPrintable(data->observations().value("Weight")));
            QCOMPARE(column(data->observationsTable(), 1).at(1), m_marker + " kg");
            break;
        }
        case Save::Profile: {
            ProfilePage *page = home(m_page);
            QVERIFY(page);
            QCOMPARE(page->findChild<QLabel *>("value_email")->text(), m_marker);
            break;
        }
        case Save::Diary: {
            DiaryEntry *form = diary(m_page);
            QVERIFY(form);
            QVERIFY(form->findChild<QRadioButton *>(
                            QStringLiteral("frequency_FruitVeg_Taro_meat_%1").arg(round % 3))
                        ->isChecked());
            break;
        }
        case Save::Survey: {
            SurveyView *view = surveyView(m_page);
            QVERIFY(view);
            QStringList rows;
            for (SurveyTable table : {SurveyTable::PersonalInformation, SurveyTable::SurveyPublic,
                                      SurveyTable::SurveyPrivate})
                rows += rowsOf(view->table(table));
            QVERIFY2(rows.contains("Tribe Island|" + m_marker), qPrintable(rows.join(" / ")));
            break;
        }
        case Save::Avatar: {
            auto *card = qobject_cast<MainScreen *>(m_page.data())->findChild<AvatarNameWidget *>();
            QVERIFY(card);
            QTRY_COMPARE_WITH_TIMEOUT(card->shownImage(), QImage::fromData(m_picture, "PNG"),
                                      30000);
            break;
        }
        }
        QCOMPARE(held(Save(save)), 1);
    }

    // A write answered with a redirect says so, in the words of the request
    // layer, on every page; nothing is stored.
    void aRedirectIsToldAsSuch_data() {
        QTest::addColumn<int>("save");
        for (const SaveInfo &info : saves)
            QTest::addRow("%s, %d", info.name, info.redirectStatus) << int(info.save);
    }
    void aRedirectIsToldAsSuch() {
        QFETCH(int, save);
        const SaveInfo &info = infoOf(Save(save));
        FaultRule redirect = FaultRule::nthWrite(
            1, Fault::Status, QRegularExpression::escape(QLatin1String(info.path)) + '$');
        redirect.status = info.redirectStatus;
        QByteArray before;
        requestAs(signedIn.authData.get(), "GET", url(QLatin1String(info.path)), {}, {}, &before);
        m_rules = {redirect};
        QVERIFY(startSave(Save(save)));
        AlertDialog *alert = shownAlert();
        QVERIFY(alert);
        const QString said = QStringLiteral("localhost answered with a redirect to %1. The app "
                                            "does not follow redirects with your login")
                                 .arg(url(QLatin1String(info.path)));
        QVERIFY2(alert->message().contains(said), qPrintable(alert->message()));
        QCOMPARE(proxy().faultsApplied(), 1);
        alert->okButton()->click();
        QByteArray after;
        requestAs(signedIn.authData.get(), "GET", url(QLatin1String(info.path)), {}, {}, &after);
        QCOMPARE(after, before);
    }

    // A save whose write is held past the time limit, then sent on: the page
    // says that it was not saved and may be saved again, and the late write
    // meets 412; saved again, the pod holds it once.
    void aSaveHeldPastTheLimitIsNotStored_data() { addSaveRows(); }
    void aSaveHeldPastTheLimitIsNotStored() {
        QFETCH(int, save);
        const SaveInfo &info = infoOf(Save(save));
        const QString path = QLatin1String(info.path);
        // A choice of the diary that the pod holds already would change nothing.
        if (Save(save) == Save::Diary &&
            record("solid-health/diary", "diary.ttl").contains(diaryOption(round + 1)))
            ++round;
        m_rules = {
            FaultRule::nthWrite(1, Fault::HoldThenForward, QRegularExpression::escape(path) + '$')};
        // Held past a short limit of its own; the page's reads and the
        // settling's keep the usual one.
        const FaultedRequestLimit shortLimit(m_rules.first(), 2000);
        QVERIFY(startSave(Save(save)));
        AlertDialog *alert = shownAlert();
        QVERIFY(alert);
        QVERIFY2(alert->message().contains(QLatin1String(models::message::writeNotStored)),
                 qPrintable(alert->message()));
        QCOMPARE(proxy().faultsApplied(), 1);
        // Only now the write reaches the server.
        QCOMPARE(proxy().heldCount(), 1);
        const QString late = proxy().forwardHeldAndAwait(30000);
        QVERIFY2(late.endsWith(QLatin1String(" 412")), qPrintable(late));
        QCOMPARE(held(Save(save)), 0);
        alert->okButton()->click();
        // Saved again, as the message invites.
        m_rules = {};
        QVERIFY(startSave(Save(save), true));
        QTRY_COMPARE_WITH_TIMEOUT(held(Save(save)), 1, 30000);
    }

    // The first run on a server that names no versions: the notice shown
    // while the pod is set up stays over the home page, beyond the move, until
    // the patient closes it; only then it counts as told, and it does not
    // come again.
    void theNoVersionsNoticeOfTheSetupStaysUntilClosed() {
        models::VersionNotice::instance().reset();
        FaultRule noVersions;
        noVersions.fault = Fault::NoEtag;
        noVersions.times = -1;
        proxy().setRules({noVersions});
        const Account other = SolidServer::sharedWithFaults().createAccount("noversions");
        const auto notice = [this]() -> AlertDialog * {
            for (QWidget *route : road->navigator()->routes()) {
                if (route && route->objectName() == QLatin1String("versionNotice"))
                    return qobject_cast<AlertDialog *>(route);
            }
            return nullptr;
        };
        InitialSetupDesktop *form = road->filledSetupForm(other, input);
        QVERIFY(form);
        QTest::mouseClick(button(form, "submitButton"), Qt::LeftButton);
        // Told while the pod is set up, over the busy dialog.
        QVERIFY(runEventsUntil([&] { return notice() != nullptr; }, 120000));
        QCOMPARE(pageOf(road->navigator()), QStringLiteral("initialSetup"));
        QVERIFY(runEventsUntil([&] { return pageOf(road->navigator()) == "home"; }, 120000));
        const MainScreenArgs otherSignedIn =
            qobject_cast<MainScreen *>(road->navigator()->topPage())->controller()->args();
        QVERIFY(otherSignedIn.authData);
        QVERIFY(home());
        QTest::qWait(3000);
        QVERIFY(notice());
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->message(), QString::fromLatin1(models::message::noVersions));
        const QString origin =
            QUrl(other.webId).adjusted(QUrl::RemovePath | QUrl::RemoveFragment).toString();
        QVERIFY(!models::VersionNotice::instance().wasTold(origin));

        notice()->okButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!notice(), 30000);
        QVERIFY(models::VersionNotice::instance().wasTold(origin));
        // A later write without a version tells nothing more.
        QCOMPARE(failureOf(editPrivateProfile("email", "other@example.org", otherSignedIn.authData,
                                              other.webId, otherSignedIn.secureKeyObject),
                           30000),
                 QString());
        QTest::qWait(200);
        QVERIFY(!notice());
    }
};

QTEST_MAIN(TestPageSaves)
#include "test_page_saves.moc"
