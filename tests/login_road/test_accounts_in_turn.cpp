// Two accounts logged in in turn in one app, against the test server: after
// the first logs out, the app holds nothing of it (every app state value is
// back to its start, no read of its pod is kept, its avatar's local copy is
// gone), and the second account's home and Updates tab show only its own pod.
#include "clinic_update.h"
#include "manual_clock.h"
#include "road_fixture.h"

#include "home/avatar_name_widget.h"
#include "home/patient_avatar.h"
#include "screens/main/login_again_screen.h"
#include "screens/profile/profile_page.h"
#include "screens/settings/data_update.h"
#include "screens/settings/data_update_screen.h"
#include "screens/survey/survey_screen.h"
#include "shell/road_reads.h"
#include "utils/theme.h"
#include "widgets/err_card.h"

#include <models/common/enc_values.h>
#include <models/common/key_store.h>
#include <models/common/update_decryption.h>

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

template<typename T>
QString shown(const T &value) {
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

template<typename Map>
QString shownMap(const Map &map) {
    QStringList entries;
    for (const auto &[key, value] : map) {
        if constexpr (requires { value.begin()->first; })
            entries << key + '=' + shownMap(value);
        else
            entries << key + '=' + shown(value);
    }
    return '{' + entries.join(", ") + '}';
}

// Every value of an app state, one line each.
QStringList valuesOf(const AppState &state) {
    return {"settingTabIndex " + shown(state.settingTabIndex()),
            "medicalTabIndex " + shown(state.medicalTabIndex()),
            "lifestyleTabIndex " + shown(state.lifestyleTabIndex()),
            "updateFilesListed " + shown(state.updateFilesListed()),
            "updateFiles " + shown(state.updateFiles().folders) + shown(state.updateFiles().files),
            "medicalDataInfo " + shown(state.medicalDataInfo()),
            "selectedFrequency " + shownMap(state.selectedFrequency()),
            "bushMedOption " + shownMap(state.bushMedOption()),
            "bushMedOther " + state.bushMedOther(),
            "fruitVegOther " + state.fruitVegOther(),
            "seaFoodOther " + state.seaFoodOther(),
            "mainlandOther " + state.mainlandOther(),
            "bushMedTypes " + shownMap(state.bushMedTypes()),
            "fruitVegTypes " + shownMap(state.fruitVegTypes()),
            "seafoodTypes " + shownMap(state.seafoodTypes()),
            "mainlandMeats " + shownMap(state.mainlandMeats()),
            "diaryReadFor " + state.diaryReadFor(),
            "missingDataShown " + shown(state.missingDataShown()),
            "nextAppointAlert " + shown(state.nextAppointAlert()),
            "showHbA1cPercent " + shown(state.showHbA1cPercent()),
            "profData " + shownMap(state.profData())};
}

QByteArray pngPicture() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// The app's browser, played by the test browser of the account logging in:
// the login screen keeps the browser it was made with.
struct ForwardingBrowser final : solid_oidc::UrlLauncher {
    solid_oidc::UrlLauncher *to = nullptr;
    bool openUrl(const QUrl &url) override { return to && to->openUrl(url); }
};

} // namespace

class TestAccountsInTurn : public QObject {
    Q_OBJECT

    std::unique_ptr<RoadHarness> road;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir documents;
    ForwardingBrowser browser;
    std::vector<std::unique_ptr<TestBrowser>> browsers;
    Account first;
    Account second;
    Account third;

    // The home page on top once its picture has loaded.
    ProfilePage *waitForHome() {
        ProfilePage *page = nullptr;
        runEventsUntil(
            [&] {
                auto *main = qobject_cast<MainScreen *>(road->navigator()->topPage());
                auto *home = main ? qobject_cast<SurveyScreen *>(main->pageScreen()) : nullptr;
                page = home ? home->profilePage() : nullptr;
                return page && page->avatar()->pictureLoaded();
            },
            60000);
        return page;
    }
    // LOGOUT on the home page, through the 4 seconds' wait, to the login screen.
    bool logOutFrom(ProfilePage *page) {
        const int waits = clock->pendingDelays();
        QTest::mouseClick(page->logoutButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return clock->pendingDelays() > waits; }, 30000))
            return false;
        clock->advance(std::chrono::seconds(4));
        return QTest::qWaitFor([&] { return topAs<LoginScreen>(road->navigator()) != nullptr; },
                               30000);
    }
    // The browser plays for this account from now on, in the same app.
    void browseAs(const Account &account) {
        browsers.push_back(std::make_unique<TestBrowser>(account));
        browser.to = browsers.back().get();
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        QVERIFY(documents.isValid());
        setAvatarFolder(documents.path());
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        first = SolidServer::shared().createAccount("firstinturn");
        second = SolidServer::shared().createAccount("secondinturn");
        third = SolidServer::shared().createAccount("thirdinturn");
        QVERIFY(!first.webId.isEmpty() && !second.webId.isEmpty() && !third.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
    }
    void cleanupTestCase() {
        road.reset();
        setAvatarFolder({});
    }

    void theSecondAccountFindsNothingOfTheFirst() {
        // The first account: set up, with one clinic update waiting and a picture.
        FormInput mine;
        const MainScreenArgs setUp = road->setUpPod(first, mine);
        QVERIFY(setUp.authData);
        shellServices().clock = clock;
        browser.to = road->browser.get();
        shellServices().launcher = borrowed<solid_oidc::UrlLauncher>(&browser);
        const auto put = [&](const QString &path, const QByteArray &body, const QByteArray &type) {
            return requestAs(setUp.authData.get(), "PUT", models::layout::podUrl(first.webId, path),
                             body, type);
        };
        const auto keys = models::readEncKeysValues(readAs(
            *setUp.authData, models::layout::podUrl(first.webId, models::layout::encKeysPath())));
        const QString update = clinicUpdateFileText(
            models::openFileTransferKey(keys, mine.key).publicKey(), "sixteen-byte-key",
            "@prefix med: <https://clinic.example/medical#>.\n"
            "<https://clinic.example/data#AppointmentEntry-3> med:location \"Room 3\".\n");
        QCOMPARE(
            put("solid-health/updates/medical_20240302T101500.ttl", update.toUtf8(), "text/turtle"),
            201);
        QCOMPARE(put(QLatin1String(models::layout::avatarPath), pngPicture(), "image/png"), 201);

        // Logged out and in again, its home shows the update and its picture,
        // and the patient moves about the app.
        ProfilePage *home = waitForHome();
        QVERIFY(home);
        QVERIFY(logOutFrom(home));
        // The key typed again and kept, as the key input does.
        road->store->set(first.webId, mine.key);
        QCOMPARE(road->logIn(first.webId), QStringLiteral("home"));
        home = waitForHome();
        QVERIFY(home);
        QVERIFY(home->avatar()->bell());
        QCOMPARE(home->avatar()->bell()->badge(), std::optional<int>(1));
        QVERIFY(!home->avatar()->showsDefaultPicture());
        const QString copy = QDir(documents.path()).filePath(avatarFileName(first.webId));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(AppState::instance().profData().value("name"), mine.name);
        AppState &state = AppState::instance();
        state.setSettingTabIndex(5);
        state.setMedicalTabIndex(3);
        state.setLifestyleTabIndex(2);
        state.setShowHbA1cPercent(true);
        state.setSeaFoodOther(QStringLiteral("Mud crab"));
        models::OrderedMap<bool> seafood = state.seafoodTypes();
        seafood.insert(QStringLiteral("Turtle"), true);
        state.setSeafoodTypes(seafood);
        state.setDiaryReadFor(first.webId);
        state.appendMedicalDataInfo(QVariantMap{{"HbA1c", "48"}});
        // Reads of a login road that no home page took.
        keepRoadReads({first.webId, QStringLiteral("<#me> <#p> \"o\"."), std::nullopt, {}});

        const QStringList start = valuesOf(AppState());
        QVERIFY(valuesOf(state) != start);
        QVERIFY(logOutFrom(home));

        // Nothing of the first account is left.
        QCOMPARE(valuesOf(state), start);
        QVERIFY(!takeRoadReads(first.webId));
        QVERIFY(!QFile::exists(copy));

        // The second account, a new pod: its home has no bell to ring and its
        // own name and picture.
        browseAs(second);
        FormInput theirs;
        theirs.name = QStringLiteral("Kim Tran");
        theirs.email = QStringLiteral("kim@example.org");
        theirs.key = QStringLiteral("another key for another pod");
        QCOMPARE(road->logIn(second.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, theirs);
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        home = waitForHome();
        QVERIFY(home);
        QCOMPARE(AppState::instance().profData().value("name"), theirs.name);
        QVERIFY(!home->avatar()->bell() || !home->avatar()->bell()->badge());
        QVERIFY(home->avatar()->showsDefaultPicture());

        // Its Updates tab lists its own folder: nothing.
        auto *main = qobject_cast<MainScreen *>(road->navigator()->topPage());
        QVERIFY(main);
        const MainScreenArgs theirState = main->controller()->args();
        auto *updates =
            new DataUpdateScreen(theirState.authData, second.webId, theirState.secureKeyObject);
        QSignalSpy loaded(updates, &DataUpdateScreen::loaded);
        road->navigator()->resetAll(updates);
        QVERIFY(loaded.wait(30000));
        QVERIFY(updates->page());
        QVERIFY(!updates->page()->table());
        QVERIFY(updates->page()->findChild<ErrCard *>());
        // The tab's entry in its own activity log, written last.
        QTRY_VERIFY_WITH_TIMEOUT(
            readAs(*theirState.authData,
                   models::layout::podUrl(second.webId, models::layout::activityLogPath()))
                .contains(";Privacy;Updates;goto-new-page"),
            30000);
    }

    // The login expires and the patient logs in again without a logout: as
    // the same account everything is kept; as another, nothing of the first
    // is left, nor its master key in the key store's shared entry. Runs after
    // the test above, in the second account's session.
    void aLoginAsAnotherAccountAfterExpiryFindsNothingOfTheFirst() {
        AppState &state = AppState::instance();
        const QStringList start = valuesOf(AppState());
        const auto expire = [&] {
            auto *again = new LoginAgainScreen(nullptr, second.webId);
            road->navigator()->resetAll(again);
            QTest::mouseClick(again->loginAgainButton(), Qt::LeftButton);
            return QTest::qWaitFor([&] { return topAs<LoginScreen>(road->navigator()) != nullptr; },
                                   30000);
        };

        // The same account again: its values stay.
        const QString masterKey = QStringLiteral("0a1b2c3d");
        road->store->set(QLatin1String(models::encKeyEntry), masterKey);
        state.setMedicalTabIndex(3);
        state.setSeaFoodOther(QStringLiteral("Mud crab"));
        QVERIFY(expire());
        browseAs(second);
        QVERIFY(road->logIn(second.webId) != QLatin1String("<timeout>"));
        QVERIFY(road->store->value(QLatin1String(models::encKeyEntry)).has_value());
        QCOMPARE(state.medicalTabIndex(), 3);
        QCOMPARE(state.seaFoodOther(), QStringLiteral("Mud crab"));
        QCOMPARE(state.profData().value("name"), QStringLiteral("Kim Tran"));

        // Another account: nothing of the second is left.
        keepRoadReads({second.webId, QStringLiteral("<#me> <#p> \"o\"."), std::nullopt, {}});
        QVERIFY(expire());
        browseAs(third);
        QCOMPARE(road->logIn(third.webId), QStringLiteral("initialSetup"));
        QCOMPARE(valuesOf(state), start);
        QVERIFY(!takeRoadReads(second.webId));
        QCOMPARE(state.accountWebId(), third.webId);
        QCOMPARE(road->store->value(QLatin1String(models::encKeyEntry)), std::nullopt);
    }

    // The app is started anew after a session of the second account that
    // kept its key, so the key store's shared entry holds its master key: the
    // first login of another account removes it, and the second account's
    // own entries stay; a login of the account whose master key it is keeps
    // it. Runs after the tests above (the second account's pod is set up).
    void aNewStartThenAnotherAccountRemovesThePreviousMasterKey() {
        const QString secondKey = QStringLiteral("another key for another pod");
        const QString masterHex = models::MasterKey(secondKey).hex();
        const QString entry = QLatin1String(models::encKeyEntry);
        const auto startAnew = [&](const Account &account) {
            AppState::instance().clearAccountValues();
            shellServices() = defaultShellServices();
            return road->openApp(account) != nullptr;
        };
        road->store->set(second.webId, secondKey);
        road->store->set(entry, masterHex);

        QVERIFY(startAnew(third));
        QCOMPARE(road->logIn(third.webId), QStringLiteral("initialSetup"));
        QCOMPARE(road->store->value(entry), std::nullopt);
        QCOMPARE(road->store->value(second.webId), std::optional(secondKey));

        road->store->set(entry, masterHex);
        QVERIFY(startAnew(second));
        QCOMPARE(road->logIn(second.webId), QStringLiteral("home"));
        QCOMPARE(road->store->value(entry), std::optional(masterHex));
    }
};

QTEST_MAIN(TestAccountsInTurn)
#include "test_accounts_in_turn.moc"
