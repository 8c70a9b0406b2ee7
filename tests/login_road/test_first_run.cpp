// The first run against the test server, driven through the widgets: a new
// account logs in, fills the form and submits it; the pod then holds every
// folder and file with its access list, each data file opens with the typed
// key, and a partly made pod is completed without duplicates or new keys.
#include "manual_clock.h"
#include "pod_checks.h"
#include "road_fixture.h"

#include "utils/theme.h"

#include <models/common/structure_check.h>
#include <models/main/ontology.h>
#include <models/main/secure_key.h>
#include <pod_crypto/pod_crypto.h>
#include <rdf_graph/graph.h>

#include <QApplication>
#include <QSignalSpy>

using namespace plovar;
using namespace plovar::test;

namespace {

SolidServer &server() {
    return SolidServer::shared();
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    std::unique_ptr<RoadHarness> road;

    // The pod set up by the first test, which the access tests look at.
    Account owner;
    MainScreenArgs ownerState;
    FormInput ownerInput;

    // An account whose pod is never set up, shared by the cases that end
    // before anything is made; the one that sets it up comes last.
    Account blank;
    const Account &blankAccount() {
        if (blank.webId.isEmpty())
            blank = newAccount("blank");
        return blank;
    }

    Account newAccount(const QString &name) {
        Account account = server().createAccount(name);
        if (account.webId.isEmpty())
            qFatal("cannot create the account %s", qPrintable(name));
        return account;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(server().isRunning() || server().start());
    }
    void init() {
        network.refuse = nullptr;
        network.refused = 0;
        road = std::make_unique<RoadHarness>();
    }
    void cleanup() { road.reset(); }

    void newAccountIsSetUpThroughTheForm() {
        owner = newAccount("firstrun");
        ownerInput.remember = false;
        // Texts with the characters a Turtle literal must escape.
        ownerInput.name = QStringLiteral("Ann \"Rosie\" O'Neil;\nJr \\ the 2nd");
        ownerInput.email = QStringLiteral("\"ann\\\";x\"@example.org");
        road->openApp(owner);
        QCOMPARE(road->logIn(owner.webId), QStringLiteral("initialSetup"));
        Navigator *navigator = road->navigator();
        // The setup page replaced the busy dialog; the login screen stays beneath it.
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(qobject_cast<LoginScreen *>(navigator->routes().first()));
        const MainScreenArgs loginState = topAs<MainScreen>(navigator)->controller()->args();
        QCOMPARE(loginState.plainKey, std::optional<QString>(QString()));
        QVERIFY(loginState.secureKeyObject && loginState.secureKeyObject->secureKeyStr.isEmpty());

        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        // Everything is listed as missing: eight folder lines (solid-health itself has
        // none) and 21 file lines under the listing prefix.
        const QString prefix = owner.podRoot.toString() + "solid-health";
        auto *sentence = form->findChild<QLabel *>("resourceCreationText");
        QCOMPARE(sentence->text(), "Resources that will be created within " + prefix);
        QCOMPARE(form->findChildren<QWidget *>("resourceFolder").size(), 8);
        QCOMPARE(form->findChildren<QWidget *>("resourceFile").size(), 21);
        QCOMPARE(form->findChildren<QWidget *>("resourceFolder")
                     .first()
                     ->findChild<QLabel *>("resourceText")
                     ->text(),
                 QStringLiteral("updates"));
        QCOMPARE(form->findChildren<QWidget *>("resourceFile")
                     .first()
                     ->findChild<QLabel *>("resourceText")
                     ->text(),
                 QStringLiteral("sharing/public-key.ttl"));

        fillSetupForm(form, ownerInput);
        QSignalSpy creating(form->submission(), &SetupSubmission::creating);
        const int before = network.requests;
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        QCOMPARE(creating.count(), 1);
        qInfo("first run: %d requests", network.requests - before);
        // Each folder and file is made at its own address, none by POST.
        QVERIFY2(network.seen.filter(QRegularExpression("^POST .*/solid-health/")).isEmpty(),
                 qPrintable(network.seen.join(", ")));
        // Home stands alone on the stack.
        QCOMPARE(navigator->depth(), 1);
        ownerState = topAs<MainScreen>(navigator)->controller()->args();
        QCOMPARE(ownerState.webId, owner.webId);
        QVERIFY(!ownerState.plainKey);

        verifyWholePod(*ownerState.authData, owner.webId, ownerInput);
        // Not remembered: the key lives in the holder only.
        QVERIFY(!road->store->value(owner.webId));
        QCOMPARE(road->store->value(owner.webId + "-checkbox"), std::optional<QString>("false"));
        QCOMPARE(ownerState.secureKeyObject->secureKeyStr, ownerInput.key);
        for (const QString &name : road->store->names())
            QVERIFY2(road->store->value(name) != ownerInput.key, qPrintable(name));
    }

    void loggingInAgainOpensHomeOrTheKeyInput() {
        QVERIFY(!owner.webId.isEmpty());
        // The clinic has left an update file; the login lists it for the app.
        const QString updateName = QStringLiteral("clinic_20240301T093000.ttl");
        QCOMPARE(
            requestAs(ownerState.authData.get(), "PUT",
                      models::layout::podUrl(owner.webId, "solid-health/updates/" + updateName),
                      "<#u> <http://purl.org/dc/terms/title> \"An update\"."),
            201);
        models::AppState::instance().setUpdateFiles({});

        // No key kept on this device: the key input, the login screen beneath.
        road->store->set(owner.webId + "-checkbox", "false");
        road->openApp(owner);
        QCOMPARE(road->logIn(owner.webId), QStringLiteral("setting"));
        const MainScreenArgs setting = topAs<MainScreen>(road->navigator())->controller()->args();
        QCOMPARE(setting.keyValid, std::optional<bool>(false));
        QCOMPARE(setting.rememberKey, std::optional<bool>(false));
        QVERIFY(!setting.plainKey);
        QCOMPARE(road->navigator()->depth(), 2);
        QVERIFY(qobject_cast<LoginScreen *>(road->navigator()->routes().first()));
        QCOMPARE(models::AppState::instance().updateFiles().files, QStringList{updateName});

        // After a logout the key is gone and the flag stays "true": the key
        // input is told that the patient keeps the key on this device.
        road->store->set(owner.webId + "-checkbox", "true");
        road->openApp(owner);
        QCOMPARE(road->logIn(owner.webId), QStringLiteral("setting"));
        QCOMPARE(topAs<MainScreen>(road->navigator())->controller()->args().rememberKey,
                 std::optional<bool>(true));

        // The key kept: home alone on the stack, with the stored key.
        road->store->set(owner.webId, ownerInput.key);
        road->store->set(owner.webId + "-checkbox", "true");
        road->openApp(owner);
        QCOMPARE(road->logIn(owner.webId), QStringLiteral("home"));
        const MainScreenArgs home = topAs<MainScreen>(road->navigator())->controller()->args();
        QCOMPARE(home.plainKey, std::optional<QString>(ownerInput.key));
        QVERIFY(!home.keyValid && !home.rememberKey);
        QVERIFY(home.secureKeyObject && home.secureKeyObject->secureKeyStr.isEmpty());
        QCOMPARE(road->navigator()->depth(), 1);

        // A stored key that does not open the pod: the key input, which says
        // so, and the key is kept no longer.
        road->store->set(owner.webId, "not the key");
        road->openApp(owner);
        QCOMPARE(road->logIn(owner.webId), QStringLiteral("setting"));
        const MainScreenArgs refused = topAs<MainScreen>(road->navigator())->controller()->args();
        QVERIFY(refused.keyAttemptFailed);
        QCOMPARE(refused.keyValid, std::optional<bool>(false));
        QVERIFY(!road->store->value(owner.webId));

        // Each login of a complete pod wrote its "login" entry.
        const QString log = readAs(
            *home.authData, models::layout::podUrl(owner.webId, models::layout::activityLogPath()));
        QVERIFY(log.count("LoginScreen;loginButton;login") >= 2);
    }

    void accessListsAsTheServerEnforcesThem_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("anonymousRead");
        QTest::addColumn<int>("strangerRead");
        QTest::addColumn<bool>("othersAppend"); // anyone may add to it
        const auto closed = [](const char *path) {
            QTest::newRow(path) << path << 401 << 403 << false;
        };
        QTest::newRow("public key") << "solid-health/sharing/public-key.ttl" << 200 << 200 << false;
        QTest::newRow("file-transfer public key")
            << "solid-health/sharing/file-transfer-public-key.ttl" << 200 << 200 << false;
        QTest::newRow("permission log")
            << "solid-health/logs/permissions-log.ttl" << 401 << 403 << true;
        QTest::newRow("shared folder") << "solid-health/shared/" << 200 << 200 << true;
        for (const char *path :
             {"solid-health/medical/communicare.ttl", "solid-health/medical/observations.ttl",
              "solid-health/medical/blood-glucose.ttl", "solid-health/personal/profile.ttl",
              "solid-health/diary/diary.ttl", "solid-health/logs/activity-log.ttl",
              "solid-health/encryption/enc-keys.ttl", "solid-health/encryption/ind-keys.ttl",
              "solid-health/", "solid-health/updates/", "solid-health/medical/",
              "solid-health/encryption/", "solid-health/sharing/public-key.ttl.acl",
              "solid-health/shared/.acl", "solid-health/personal/profile.ttl.acl"})
            closed(path);
    }

    void accessListsAsTheServerEnforcesThem() {
        QFETCH(QString, path);
        QFETCH(int, anonymousRead);
        QFETCH(int, strangerRead);
        QFETCH(bool, othersAppend);
        QVERIFY(ownerState.authData);
        static solid_oidc::AuthData stranger;
        if (stranger.accessToken.isEmpty()) {
            QString error;
            stranger = login(server(), newAccount("stranger"), &error);
            QVERIFY2(!stranger.accessToken.isEmpty(), qPrintable(error));
        }
        const QString url = models::layout::podUrl(owner.webId, path);
        QCOMPARE(requestAs(ownerState.authData.get(), "GET", url), 200);
        QCOMPARE(requestAs(nullptr, "GET", url), anonymousRead);
        QCOMPARE(requestAs(&stranger, "GET", url), strangerRead);

        // Adding to it: an entry to the permission log, a new file in the shared folder.
        const bool folder = path.endsWith('/');
        static int notes = 0;
        const QString target = folder ? url + QStringLiteral("note-%1.ttl").arg(++notes) : url;
        const QByteArray method = folder ? "PUT" : "PATCH";
        const QByteArray body = folder ? QByteArray("<#a> <#b> \"c\".")
                                       : QByteArray("INSERT DATA { <#entry> <#says> \"hello\". }");
        const QByteArray type = folder ? "text/turtle" : "application/sparql-update";
        const int anonymous = requestAs(nullptr, method, target, body, type);
        const int byStranger =
            requestAs(&stranger, method, folder ? target + "2" : target, body, type);
        if (othersAppend) {
            QVERIFY2(anonymous >= 200 && anonymous < 300, qPrintable(QString::number(anonymous)));
            QVERIFY2(byStranger >= 200 && byStranger < 300,
                     qPrintable(QString::number(byStranger)));
        } else {
            QCOMPARE(anonymous, 401);
            QCOMPARE(byStranger, 403);
        }
    }

    // The owner's pod was set up with texts that Turtle escapes: they read back as typed.
    void typedValuesAreStoredAndReadBackUnchanged() {
        QVERIFY(ownerState.authData);
        const solid_oidc::AuthData &auth = *ownerState.authData;
        const QString profile = decryptDataFile(auth, owner.webId, "solid-health/personal",
                                                "profile.ttl", ownerInput.key);
        const auto values = models::getFileContent(profile);
        QCOMPARE(values.value("fn").value, ownerInput.name);
        QCOMPARE(objectsOf(profile, foafName), QStringList{ownerInput.name});
        QCOMPARE(values.value("Email").value, ownerInput.email);
        for (auto it = dataFolders().cbegin(); it != dataFolders().cend(); ++it) {
            const QString envelope =
                readAs(auth, models::layout::podUrl(owner.webId, it.value() + "/" + it.key()));
            QCOMPARE(objectsOf(envelope, foafName), QStringList{ownerInput.name});
        }
    }

    void refusedWriteLeavesNothingHalfMade_data() {
        QTest::addColumn<QString>("refusedPath"); // the resource whose every write is refused
        QTest::addColumn<QStringList>("missingAfter");
        QTest::addColumn<bool>("newForm"); // the second SUBMIT after logging in again
        // A refused key file: what depends on its keys is not made either, so that
        // a new login, which makes new keys, still sets up a consistent pod.
        QTest::newRow("per-file key file")
            << "solid-health/encryption/ind-keys.ttl"
            << QStringList{"communicare.ttl",   "communicare.ttl.acl",
                           "observations.ttl",  "observations.ttl.acl",
                           "blood-glucose.ttl", "blood-glucose.ttl.acl",
                           "ind-keys.ttl",      "profile.ttl",
                           "profile.ttl.acl",   "diary.ttl",
                           "diary.ttl.acl"}
            << true;
        QTest::newRow("key check file")
            << "solid-health/encryption/enc-keys.ttl"
            << QStringList{"public-key.ttl", "public-key.ttl.acl", "file-transfer-public-key.ttl",
                           "file-transfer-public-key.ttl.acl", "enc-keys.ttl"}
            << true;
        QTest::newRow("a data file")
            << "solid-health/medical/communicare.ttl" << QStringList{"communicare.ttl"} << false;
        QTest::newRow("an access list")
            << "solid-health/personal/profile.ttl.acl" << QStringList{"profile.ttl.acl"} << false;
        // The server makes the missing folder on the way when a file inside it is
        // PUT, so nothing is missing after all; the SUBMIT still told of the
        // refusal.
        QTest::newRow("a folder") << "solid-health/medical/" << QStringList{} << false;
    }

    void refusedWriteLeavesNothingHalfMade() {
        QFETCH(QString, refusedPath);
        QFETCH(QStringList, missingAfter);
        QFETCH(bool, newForm);
        static int count = 0;
        const Account account = newAccount(QStringLiteral("retry%1").arg(++count));
        const QString refusedUrl = models::layout::podUrl(account.webId, refusedPath);
        // The server refuses every write of the resource, each a PUT at its
        // own address.
        network.refuse = [=](const QByteArray &m, const QNetworkRequest &request) {
            return m != "GET" && m != "HEAD" && request.url().toString() == refusedUrl;
        };

        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        FormInput input;
        fillSetupForm(form, input);
        QCOMPARE(road->submit(form), QStringLiteral("ERROR!"));
        QVERIFY(network.refused >= 1);
        QCOMPARE(road->takeAlert(), QString::fromLatin1(SetupSubmission::creationFailed));
        // The busy dialog is gone and the form keeps its values.
        for (QWidget *route : road->navigator()->routes())
            QVERIFY(!qobject_cast<BusyDialog *>(route));
        QCOMPARE(pageOf(road->navigator()), QStringLiteral("initialSetup"));
        QCOMPARE(form->values().name, input.name);
        QCOMPARE(form->values().password, input.key);
        const QByteArray mainKeyPem = form->submission()->formKeys().mainKey.toPkcs1Pem().bytes();
        QVERIFY(!mainKeyPem.isEmpty());

        // Only the refused resource (and what lies in a refused folder or depends on
        // a refused key file) is missing.
        const solid_oidc::AuthData auth =
            *topAs<MainScreen>(road->navigator())->controller()->args().authData;
        const models::StructureCheck check = structureOf(auth);
        QCOMPARE(check.missing.folderNames + check.missing.fileNames, missingAfter);

        // The second SUBMIT makes only what is missing: on the same form with the
        // key material of the first, or on a new form after logging in again.
        network.refuse = nullptr;
        if (newForm) {
            road->openApp(account);
            QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
            form = road->waitForForm();
            QVERIFY(form);
            QVERIFY(form->submission()->formKeys().mainKey.isNull() ||
                    form->submission()->formKeys().mainKey.toPkcs1Pem().bytes() != mainKeyPem);
            fillSetupForm(form, input);
        }
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        QStringList writes;
        for (const QString &request : std::as_const(network.seen)) {
            if (request.startsWith("POST") || request.startsWith("PUT"))
                writes.append(request);
        }
        QCOMPARE(writes.size(), missingAfter.size());
        const MainScreenArgs home = topAs<MainScreen>(road->navigator())->controller()->args();
        verifyWholePod(*home.authData, account.webId, input);
    }

    void unansweredRecheckEndsTheSubmission_data() {
        QTest::addColumn<QString>("refusedPath"); // "" for every probe
        // The token ran out while the form was open.
        QTest::newRow("every probe") << "";
        // A resource the server would not show.
        QTest::newRow("one probe") << "solid-health/logs/activity-log.ttl";
    }

    void unansweredRecheckEndsTheSubmission() {
        QFETCH(QString, refusedPath);
        const Account &account = blankAccount();
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        FormInput input;
        fillSetupForm(form, input);
        const QString podRoot = account.podRoot.toString();
        const QString refusedUrl = models::layout::podUrl(account.webId, refusedPath);
        network.refuse = [=](const QByteArray &m, const QNetworkRequest &request) {
            const QString url = request.url().toString();
            return m == "GET" &&
                   (refusedPath.isEmpty() ? url.startsWith(podRoot) : url == refusedUrl);
        };
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("ERROR!"));
        QVERIFY(network.refused >= 1);
        const QString message = road->takeAlert();
        QVERIFY2(message.startsWith("Could not check your pod: "), qPrintable(message));
        QVERIFY2(message.contains(refusedPath.isEmpty() ? podRoot : refusedUrl),
                 qPrintable(message));
        network.refuse = nullptr;

        // Nothing stored, nothing made, the form as typed.
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("POST") && !request.startsWith("PUT"),
                     qPrintable(request));
        for (const QString &name : road->store->names())
            QVERIFY2(!name.startsWith(account.webId), qPrintable(name));
        QCOMPARE(pageOf(road->navigator()), QStringLiteral("initialSetup"));
        QCOMPARE(setupForm(road->navigator()), form);
        QCOMPARE(form->values().name, input.name);
        QCOMPARE(form->values().password, input.key);
        const solid_oidc::AuthData auth =
            *topAs<MainScreen>(road->navigator())->controller()->args().authData;
        const models::StructureCheck check = structureOf(auth);
        QCOMPARE(check.missing.folders.size(), 9);
        QCOMPARE(check.missing.files.size(), 21);
    }

    void podLeftPartlyMadeByAnEarlierSession() {
        const Account account = newAccount("partial");
        FormInput input;
        const MainScreenArgs done = road->setUpPod(account, input);
        QVERIFY(done.authData);
        const solid_oidc::AuthData auth = *done.authData;
        const QString encKeysBefore =
            readAs(auth, models::layout::podUrl(account.webId, models::layout::encKeysPath()));
        const QString indKeysBefore =
            readAs(auth, models::layout::podUrl(account.webId, models::layout::indKeysPath()));
        for (const char *path :
             {"solid-health/sharing/public-key.ttl", "solid-health/diary/diary.ttl"})
            QCOMPARE(requestAs(&auth, "DELETE", models::layout::podUrl(account.webId, path)), 205);

        // A wrong key: nothing is made, the form stays.
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        FormInput wrong = input;
        wrong.key = "not the key";
        fillSetupForm(form, wrong);
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("ERROR!"));
        QCOMPARE(road->takeAlert(), QString::fromLatin1(SetupSubmission::wrongKeyMessage));
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("POST") && !request.startsWith("PUT"),
                     qPrintable(request));
        QVERIFY(form->submission()->formKeys().mainKey.isNull());
        // (A file's access list goes with the file.)
        QCOMPARE(
            structureOf(auth).missing.fileNames,
            (QStringList{"public-key.ttl", "public-key.ttl.acl", "diary.ttl", "diary.ttl.acl"}));

        // The right key: the stored private key's public half is published and the
        // diary is sealed under its stored per-file key; the key files stay as they were.
        // Not remembered, so the master key is not kept either.
        input.remember = false;
        fillSetupForm(form, input);
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        QCOMPARE(road->store->value(models::encKeyEntry), std::nullopt);
        verifyWholePod(auth, account.webId, input);
        QCOMPARE(readAs(auth, models::layout::podUrl(account.webId, models::layout::encKeysPath())),
                 encKeysBefore);
        QCOMPARE(readAs(auth, models::layout::podUrl(account.webId, models::layout::indKeysPath())),
                 indKeysBefore);

        // Only an access list missing: no key material and no key test; the key is
        // kept as typed.
        QCOMPARE(requestAs(&auth, "DELETE",
                           models::layout::podUrl(account.webId,
                                                  "solid-health/personal/profile.ttl.acl")),
                 205);
        road->store->erase(account.webId);
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, wrong);
        bool noMaterial = false;
        connect(form->submission(), &SetupSubmission::creating, this, [&] {
            noMaterial = form->submission()->formKeys().mainKey.isNull() &&
                         form->submission()->formKeys().fileKeys.isEmpty();
        });
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        QVERIFY(noMaterial);
        // The key check file is probed by the structure check, and not read to test the key.
        QCOMPARE(network.seen.filter("enc-keys.ttl").size(), 1);
        QCOMPARE(road->store->value(account.webId), std::optional<QString>(wrong.key));
        QVERIFY(structureOf(auth).allExist);
    }

    void perFileKeyFileWithoutKeysProvesNoKey() {
        // The key check file is gone and the per-file key file holds nothing: no
        // typed key can be shown to be the pod's, so none is taken.
        const Account account = newAccount("emptykeys");
        FormInput input;
        const MainScreenArgs done = road->setUpPod(account, input);
        QVERIFY(done.authData);
        const solid_oidc::AuthData auth = *done.authData;
        const QString indKeysUrl =
            models::layout::podUrl(account.webId, models::layout::indKeysPath());
        QCOMPARE(requestAs(&auth, "DELETE",
                           models::layout::podUrl(account.webId, models::layout::encKeysPath())),
                 205);
        QCOMPARE(requestAs(&auth, "PUT", indKeysUrl, "@prefix dc: <http://purl.org/dc/terms/>.\n"),
                 205);

        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, input);
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("ERROR!"));
        QCOMPARE(
            road->takeAlert(),
            QStringLiteral(
                "The per-file key file holds no keys, so the security key cannot be checked."));
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("POST") && !request.startsWith("PUT"),
                     qPrintable(request));
        QCOMPARE(structureOf(auth).missing.fileNames, QStringList{"enc-keys.ttl"});
    }

    void keyStoreFailureEndsTheSubmissionWithItsMessage() {
        road->useMemoryStore()->setFault(
            models::MemoryKeyStore::Operation::Write,
            models::KeyStoreError(models::KeyStoreError::Kind::Denied, "denied"));
        const Account &account = blankAccount();
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, {});
        network.seen.clear();
        QCOMPARE(road->submit(form), QStringLiteral("ERROR!"));
        QCOMPARE(road->takeAlert(), QString::fromLatin1(SetupSubmission::creationFailed));
        for (QWidget *route : road->navigator()->routes())
            QVERIFY(!qobject_cast<BusyDialog *>(route));
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("POST"), qPrintable(request));
    }

    void logoutLeavesTheAppForANewLoginScreen() {
        const Account &account = blankAccount();
        auto clock = std::make_shared<ManualClock>();
        road->openApp(account);
        shellServices().clock = clock;
        road->store->set(account.webId, "kept key");
        road->store->set(account.webId + "-checkbox", "true");
        road->store->set(models::encKeyEntry, "0123456789abcdef0123456789abcdef");
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        models::AppState::instance().setSettingTabIndex(3);
        QTest::mouseClick(form->findChild<QToolButton *>("logoutButton"), Qt::LeftButton);
        // The logout address goes to the browser; the app waits 4 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(clock->pendingDelays() == 1, 30000);
        QVERIFY(road->browser->openedUrls().last().path().contains("/session/end"));
        QVERIFY(!road->store->value(account.webId));
        QVERIFY(!road->store->value(models::encKeyEntry));
        QCOMPARE(road->store->value(account.webId + "-checkbox"), std::optional<QString>("true"));
        // Meanwhile the page stays, under a busy dialog that says the logout is working.
        QVERIFY(qobject_cast<MainScreen *>(road->navigator()->topPage()));
        auto *busy = topAs<BusyDialog>(road->navigator());
        QVERIFY(busy);
        QCOMPARE(busy->findChild<QLabel *>("busyMessage")->text(),
                 QStringLiteral("Logging out..."));
        clock->advance(std::chrono::seconds(4));
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(road->navigator()), 30000);
        QCOMPARE(models::AppState::instance().settingTabIndex(), 0);
        QVERIFY(models::AppState::instance().medicalDataInfo().isEmpty());
    }

    // Sets up the shared blank pod: the last case on it.
    void keyStoreWithoutSecretServiceKeepsTheKeyAndSaysSo() {
        auto service = std::make_unique<models::MemoryKeyStore>();
        const models::KeyStoreError none(models::KeyStoreError::Kind::Unavailable,
                                         "no secret service");
        for (auto op :
             {models::MemoryKeyStore::Operation::Read, models::MemoryKeyStore::Operation::Write,
              models::MemoryKeyStore::Operation::Remove})
            service->setFault(op, none);
        auto *session = new models::SessionKeyStore(std::move(service));
        road->useOwnStore(std::unique_ptr<models::KeyStore>(session));

        const Account &account = blankAccount();
        FormInput input;
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, input);
        QCOMPARE(road->submit(form), QStringLiteral("home"));
        QVERIFY(session->isInMemory());
        // The patient is told, over the home page.
        QTRY_VERIFY_WITH_TIMEOUT(topAs<AlertDialog>(road->navigator()), 30000);
        QCOMPARE(topAs<AlertDialog>(road->navigator())->title(), QStringLiteral("Security key"));
        auto key = session->read(account.webId);
        QVERIFY(waitFor(key));
        QCOMPARE(key.result(), std::optional<QString>(input.key));
    }
};

QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
