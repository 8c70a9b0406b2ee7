// The settings pages on a real pod, through the widgets: a returning patient
// whose key is not kept on the device enters it on the key input; the key
// change re-wraps every key of the pod for the new key, or, when a write is
// refused, leaves the pod opening with the old key; the consent page shows
// the patient's document, or says that there is none. Ends with pictures of
// every tab at 414 and 1200 wide.
#include "pod_fixture.h"
#include "wait.h"
#include "readable_texts.h"
#include "road_fixture.h"
#include "screenshots.h"

#include "screens/settings/consent.h"
#include "screens/settings/enc_key_input.h"
#include "screens/settings/key_change_flow.h"
#include "screens/settings/setting_screen.h"
#include "screens/settings/settings.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"

#include <models/common/consent_document.h>
#include <models/common/enc_values.h>
#include <models/common/key_files.h>
#include <models/common/verify_enc_key.h>
#include <models/main/secure_key.h>

#include <QApplication>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);

// A consent form of two pages, made in memory.
QByteArray consentPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Consent form"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(18);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                     QStringLiteral("Consent to take part in the PLOVAR health record trial"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, writer.height() / 4, writer.width(), writer.height() / 2),
                     Qt::TextWordWrap,
                     QStringLiteral("I agree that my health information is kept in my own Solid "
                                    "pod and shared with the clinic as I choose."));
    writer.newPage();
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignLeft,
                     QStringLiteral("Signed: Ava Nguyen"));
    painter.end();
    return bytes;
}

} // namespace

class TestSettingsOnPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    QString key; // the pod's security key now

    Navigator *navigator() const { return road->navigator(); }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }

    // The settings screen on top, once a move has made a new one.
    SettingScreen *settingScreen() const {
        auto *main = qobject_cast<MainScreen *>(navigator()->topPage());
        return main ? qobject_cast<SettingScreen *>(main->pageScreen()) : nullptr;
    }
    template<typename Page>
    Page *page() const {
        SettingScreen *screen = settingScreen();
        return screen ? qobject_cast<Page *>(screen->currentPage()) : nullptr;
    }

    // A settings screen on the tab, alone on the route stack.
    SettingScreen *openSettings(int tab, std::optional<bool> keyValid = true) {
        models::AppState::instance().setSettingTabIndex(tab);
        MainScreenArgs args = signedIn.on(QStringLiteral("setting"));
        args.keyValid = keyValid;
        navigator()->resetAll(new MainScreen(args));
        QCoreApplication::processEvents();
        return settingScreen();
    }

    // Waits until the top page is a main screen other than `from`; its arguments.
    MainScreenArgs movedFrom(QPointer<QWidget> from, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            auto *top = qobject_cast<MainScreen *>(navigator()->topPage());
            if (top && top != from.data())
                return top->controller()->args();
        }
        return {};
    }

    // Types the key on the key input on top and presses Submit; the page it moved to.
    MainScreenArgs submitKey(const QString &typed, bool remember) {
        auto *input = page<EncryptionKeyInput>();
        if (!input)
            return {};
        QPointer<QWidget> from = navigator()->topPage();
        input->keyField()->setText(typed);
        input->rememberBox()->setChecked(remember);
        QTest::mouseClick(input->findChild<QPushButton *>("submitKeyButton"), Qt::LeftButton);
        return movedFrom(from);
    }

    // The dialog on top once one opens (a dialog route), or null.
    template<typename Dialog>
    Dialog *waitForDialog(int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (auto *dialog = topAs<Dialog>(navigator()))
                return dialog;
            plovar::test::waitForEvents(20);
        }
        return nullptr;
    }

    // Fills the key change page on top and presses "Change key".
    void changeKey(const QString &current, const QString &next, const QString &repeated) {
        auto *settings = page<Settings>();
        QVERIFY(settings);
        settings->findChild<QLineEdit *>("currentKeyField")->setText(current);
        settings->findChild<QLineEdit *>("newKeyField")->setText(next);
        settings->findChild<QLineEdit *>("repeatKeyField")->setText(repeated);
        QTest::mouseClick(settings->findChild<QPushButton *>("changeKeyButton"), Qt::LeftButton);
    }

    // The confirmation on top, once the key change asks for it (null when it does not).
    ActionDialog *confirmation(int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            auto *dialog = topAs<ActionDialog>(navigator());
            if (dialog && dialog->objectName() == QLatin1String("confirmKeyChange"))
                return dialog;
            if (deadline.hasExpired())
                return nullptr;
            plovar::test::waitForEvents(20);
        }
    }

    // Confirms the key change once asked; answers the result dialog's title and text.
    QString confirmAndWait() {
        ActionDialog *confirm = confirmation();
        if (!confirm)
            return QStringLiteral("<no confirmation>");
        confirm->actionButton(0)->click();
        AlertDialog *result = waitForDialog<AlertDialog>(60000);
        return result ? result->title() + u'|' + result->message() : QStringLiteral("<none>");
    }

    QString readPod(const QString &path) const { return readAs(*signedIn.authData, url(path)); }

    void putConsent(const QByteArray &pdf, const QString &underKey) {
        const models::WrappedValue wrapped =
            models::wrapValue(pdf.toBase64(), models::deriveMasterKey(underKey));
        const int status =
            requestAs(signedIn.authData.get(), "PUT", url(models::layout::consentPath()),
                      consentText(wrapped).toUtf8());
        QVERIFY2(status == 201 || status == 205, qPrintable(QString::number(status)));
    }

    // Whether every key of the pod opens with the key: the key check value,
    // both private keys, each data file's record and the consent document.
    QStringList opensWith(const QString &candidate) {
        QStringList open;
        const models::EncKeysValues values =
            models::readEncKeysValues(readPod(models::layout::encKeysPath()));
        if (values.encKey == models::keyCheckValue(candidate))
            open.append("check value");
        if (opensToPem(values.prvKey, values.ivz, candidate))
            open.append("private key");
        if (opensToPem(values.fileTransPrvKey, values.fileTransIvz, candidate))
            open.append("file-transfer key");
        for (const QString file : {"medical/communicare.ttl", "medical/observations.ttl",
                                   "medical/blood-glucose.ttl", "personal/profile.ttl"}) {
            const QString folder = "solid-health/" + file.section('/', 0, 0);
            const QString plain = decryptDataFile(*signedIn.authData, account.webId, folder,
                                                  file.section('/', 1), candidate);
            if (!plain.isEmpty() && !plain.startsWith('<'))
                open.append(file.section('/', 1));
        }
        try {
            if (!models::openConsentDocument(readPod(models::layout::consentPath()), candidate)
                     .isEmpty())
                open.append("consent");
        } catch (const std::exception &) {
        }
        return open;
    }

    const QStringList everything{"check value",     "private key",      "file-transfer key",
                                 "communicare.ttl", "observations.ttl", "blood-glucose.ttl",
                                 "profile.ttl",     "consent"};

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("settings");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        input.remember = false;
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        key = input.key;
        // Not remembered: the device keeps no key for the WebID.
        QVERIFY(!road->store->value(account.webId));
    }
    void init() { network.refuse = nullptr; }
    void cleanupTestCase() { road.reset(); }

    void returningPatientEntersTheKeyOnTheKeyInput() {
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("setting"));
        SettingScreen *screen = settingScreen();
        QVERIFY(screen);
        QCOMPARE(screen->tabs().tabs.size(), 1);
        QCOMPARE(screen->tabButton(0)->text(), QStringLiteral("App"));
        QVERIFY(page<EncryptionKeyInput>());
        QVERIFY(!page<EncryptionKeyInput>()->rememberBox()->isChecked());
        signedIn = topAs<MainScreen>(navigator())->controller()->args();

        // A wrong key: the key input alone again, saying that this key did not
        // open the pod, its box as the patient left it.
        MainScreenArgs moved = submitKey(QStringLiteral("not the key"), false);
        QCOMPARE(moved.page, QStringLiteral("setting"));
        QCOMPARE(moved.keyValid, std::optional<bool>(false));
        QCOMPARE(settingScreen()->tabs().tabs.size(), 1);
        QCOMPARE(page<EncryptionKeyInput>()->statusLine()->text(),
                 QStringLiteral("That security key did not open your pod. Please check it and "
                                "try again."));
        QVERIFY(!page<EncryptionKeyInput>()->rememberBox()->isChecked());
        QVERIFY(!road->store->value(account.webId));

        // The right key, remembered: home, and the key is kept on this device.
        moved = submitKey(key, true);
        QCOMPARE(moved.page, QStringLiteral("home"));
        QCOMPARE(moved.keyValid, std::optional<bool>(true));
        QCOMPARE(moved.plainKey, std::optional<QString>(key));
        QCOMPARE(road->store->value(account.webId), std::optional<QString>(key));
        QCOMPARE(road->store->value(models::encKeyCheckboxEntry(account.webId)),
                 std::optional<QString>("true"));
        QVERIFY(moved.secureKeyObject->secureKeyStr.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(readPod(models::layout::activityLogPath())
                                     .contains("Encrypt;Encryption-key-save;edit-data"),
                                 30000);

        // The next login goes straight home.
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("home"));
    }

    void aKeyNotRememberedStaysInMemoryOnly() {
        road->store->erase(account.webId);
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("setting"));
        // Last time the key was remembered: the box starts ticked.
        QVERIFY(page<EncryptionKeyInput>()->rememberBox()->isChecked());
        const MainScreenArgs moved = submitKey(key, false);
        QCOMPARE(moved.page, QStringLiteral("home"));
        QVERIFY(!road->store->value(account.webId));
        QCOMPARE(road->store->value(models::encKeyCheckboxEntry(account.webId)),
                 std::optional<QString>("false"));
        QCOMPARE(moved.secureKeyObject->secureKeyStr, key);
        signedIn = moved;
    }

    // A key the pod refused is kept nowhere, even with the box ticked, so the
    // next login asks for the key again instead of opening home with it; a
    // key kept from before that no longer opens the pod (changed elsewhere)
    // leads to the key input, which says so, and is not kept either.
    void aRefusedKeyIsNeverRemembered() {
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("setting"));
        MainScreenArgs moved = submitKey(QStringLiteral("not the key"), true);
        QCOMPARE(moved.page, QStringLiteral("setting"));
        QCOMPARE(moved.keyValid, std::optional<bool>(false));
        QVERIFY(!road->store->value(account.webId));
        QCOMPARE(road->store->value(models::encKeyCheckboxEntry(account.webId)),
                 std::optional<QString>("true"));
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("setting"));

        road->store->set(account.webId, QStringLiteral("an earlier key"));
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("setting"));
        QVERIFY(page<EncryptionKeyInput>());
        QCOMPARE(page<EncryptionKeyInput>()->statusLine()->text(),
                 QStringLiteral("That security key did not open your pod. Please check it and "
                                "try again."));
        QVERIFY(page<EncryptionKeyInput>()->rememberBox()->isChecked());
        QVERIFY(!road->store->value(account.webId));
        road->store->set(models::encKeyCheckboxEntry(account.webId), "false");
    }

    void consentShowsTheDocumentOpenedWithTheKeyInForce() {
        putConsent(consentPdf(), key);
        QVERIFY(openSettings(0));
        auto *consent = page<Consent>();
        QVERIFY(consent);
        QCOMPARE(consent->state(), Consent::State::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(consent->state(), Consent::State::Shown, 30000);
        QCOMPARE(consent->document()->pageCount(), 2);
        QCOMPARE(consent->viewer()->document(), consent->document());
        // The clinic's details show whatever the document does.
        QVERIFY(consent->findChild<QLabel *>("consentPhone")->isVisibleTo(consent));
    }

    void consentWithoutADocumentItCanOpenSaysSo_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("holderKey");
        QTest::addColumn<QString>("storedKey");
        QTest::newRow("a wrong key in the holder") << true << "Evening-Tide-9"
                                                   << "";
        // The stored key is the one in force, whatever the holder holds.
        QTest::newRow("a wrong key stored") << true << input.key << "Evening-Tide-9";
        QTest::newRow("no document (404)") << false << input.key << "";
    }
    void consentWithoutADocumentItCanOpenSaysSo() {
        QFETCH(bool, present);
        QFETCH(QString, holderKey);
        QFETCH(QString, storedKey);
        if (!present) {
            QCOMPARE(
                requestAs(signedIn.authData.get(), "DELETE", url(models::layout::consentPath())),
                205);
            QTest::ignoreMessage(QtWarningMsg, "Failed to load PDF. Status code: 404");
        }
        signedIn.secureKeyObject->secureKeyStr = holderKey;
        if (!storedKey.isEmpty())
            road->store->set(account.webId, storedKey);
        QVERIFY(openSettings(0));
        auto *consent = page<Consent>();
        QTRY_COMPARE_WITH_TIMEOUT(consent->state(), Consent::State::Failed, 30000);
        auto *notice = consent->findChild<QWidget *>("noConsentForm");
        QVERIFY(notice && notice->isVisibleTo(consent));
        QCOMPARE(notice->findChild<QLabel *>("dataUnavailableText")->text(),
                 QStringLiteral("No Consent Form on Record"));
        QVERIFY(!consent->document());
        road->store->erase(account.webId);
        signedIn.secureKeyObject->secureKeyStr = key;
    }

    void keyChangeRefusesWhatItCannotDo_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::newRow("current key missing") << ""
                                             << "Harbour-Lights-2"
                                             << "Harbour-Lights-2" << KeyChangeFlow::fieldsMissing;
        QTest::newRow("repeat differs by a trailing blank")
            << input.key << "Harbour-Lights-2"
            << "Harbour-Lights-2 " << KeyChangeFlow::keysDiffer;
        QTest::newRow("wrong current key")
            << "Evening-Tide-9"
            << "Harbour-Lights-2"
            << "Harbour-Lights-2" << KeyChangeFlow::verificationFailed;
    }
    void keyChangeRefusesWhatItCannotDo() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        QVERIFY(openSettings(3));
        network.seen.clear();
        changeKey(current, next, repeated);
        AlertDialog *alert = waitForDialog<AlertDialog>();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        QCOMPARE(alert->message(), message);
        // No confirmation was asked for and nothing was written.
        QVERIFY(!confirmation(0));
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("PUT") && !request.startsWith("PATCH"),
                     qPrintable(request));
    }

    void cancellingTheConfirmationChangesNothing() {
        QVERIFY(openSettings(3));
        network.seen.clear();
        changeKey(key, "Harbour-Lights-2", "Harbour-Lights-2");
        ActionDialog *confirm = confirmation();
        QVERIFY(confirm);
        auto *question = confirm->findChild<QLabel *>("confirmQuestion");
        QCOMPARE(question->text(),
                 QStringLiteral("Are you sure you want to change the security key?"));
        confirm->actionButton(1)->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 1, 30000);
        QTest::qWait(200);
        QCOMPARE(navigator()->depth(), 1);
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(!request.startsWith("PUT"), qPrintable(request));
    }

    void aRefusedWriteLeavesThePodWithTheOldKey() {
        putConsent(consentPdf(), key);
        road->store->set(account.webId, key);
        const auto storedBefore = road->store->names();
        // The server refuses the write of the second key file (the fence that
        // follows it passes); the first is put back.
        auto refused = std::make_shared<bool>(false);
        network.refuse = [refused](const QByteArray &method, const QNetworkRequest &request) {
            if (*refused || method != "PUT" || !request.url().path().endsWith("ind-keys.ttl"))
                return false;
            *refused = true;
            return true;
        };
        QVERIFY(openSettings(3));
        changeKey(key, "Harbour-Lights-2", "Harbour-Lights-2");
        QCOMPARE(confirmAndWait(), QStringLiteral("ERROR!|") + KeyChangeFlow::changeUndone);
        network.refuse = nullptr;
        QCOMPARE(opensWith(key), everything);
        QCOMPARE(opensWith("Harbour-Lights-2"), QStringList());
        QCOMPARE(road->store->value(account.webId), std::optional<QString>(key));
        QCOMPARE(road->store->names(), storedBefore);
        // The page stays.
        QVERIFY(page<Settings>());
    }

    void keyChangeRewrapsEveryKeyForTheNewKey() {
        road->store->set(account.webId, key);
        road->store->set(models::encKeyCheckboxEntry(account.webId), "true");
        QVERIFY(openSettings(3));
        const QString newKey = QStringLiteral("Harbour-Lights-2");
        QPointer<QWidget> from = navigator()->topPage();
        changeKey(key, newKey, newKey);
        QCOMPARE(confirmAndWait(), QStringLiteral("SUCCESS!|") + KeyChangeFlow::changed);
        QCOMPARE(opensWith(newKey), everything);
        QCOMPARE(opensWith(key), QStringList());
        QCOMPARE(road->store->value(account.webId), std::optional<QString>(newKey));
        QTRY_VERIFY_WITH_TIMEOUT(readPod(models::layout::activityLogPath())
                                     .contains("Settings;Encryption-key-change;edit-data"),
                                 30000);
        // OK leads to a new settings screen with every tab.
        road->takeAlert();
        const MainScreenArgs moved = movedFrom(from);
        QCOMPARE(moved.page, QStringLiteral("setting"));
        QCOMPARE(moved.keyValid, std::optional<bool>(true));
        QCOMPARE(settingScreen()->tabs().tabs.size(), 6);
        QCOMPARE(settingScreen()->currentIndex(), 3);
        key = newKey;
    }

    void aKeyChangeKeepsAKeyNotRememberedInMemoryOnly() {
        road->store->erase(account.webId);
        road->store->set(models::encKeyCheckboxEntry(account.webId), "false");
        signedIn.secureKeyObject->secureKeyStr = key;
        QVERIFY(openSettings(3));
        const QString newKey = QStringLiteral("Quiet-Reef-5");
        changeKey(key, newKey, newKey);
        QCOMPARE(confirmAndWait(), QStringLiteral("SUCCESS!|") + KeyChangeFlow::changed);
        QCOMPARE(opensWith(newKey), everything);
        QCOMPARE(signedIn.secureKeyObject->secureKeyStr, newKey);
        QCOMPARE(road->store->value(models::encKeyCheckboxEntry(account.webId)),
                 std::optional<QString>("false"));
        key = newKey;
        QVERIFY(!road->store->value(account.webId));
        road->store->erase(account.webId);
    }

    void logoutFromTheKeyInputLeavesForTheLoginScreen() {
        road->store->set(account.webId, key);
        road->store->set(models::encKeyCheckboxEntry(account.webId), "true");
        QVERIFY(openSettings(2));
        QTest::mouseClick(page<EncryptionKeyInput>()->findChild<QToolButton *>("logoutButton"),
                          Qt::LeftButton);
        // The logout page goes to the browser; the app waits 4 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(navigator()), 30000);
        QVERIFY(!road->store->value(account.webId));
        QCOMPARE(road->store->value(models::encKeyCheckboxEntry(account.webId)),
                 std::optional<QString>("true"));
        QCOMPARE(models::AppState::instance().settingTabIndex(), 0);
    }

    void screenshotsOfEveryTab_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void screenshotsOfEveryTab() {
        QFETCH(int, width);
        // The pod's key is in force again, and there is a consent form to show.
        road->openApp(account, TestBrowser::Mode::Login, width);
        road->store->set(account.webId, key);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("home"));
        signedIn = topAs<MainScreen>(navigator())->controller()->args();
        putConsent(consentPdf(), key);
        QVERIFY(QTest::qWaitForWindowExposed(road->app->window()));
        const QStringList names{"consent", "updates", "secure", "settings", "sharing", "log"};
        for (int tab = 0; tab < names.size(); ++tab) {
            SettingScreen *screen = openSettings(tab);
            QVERIFY(screen);
            if (auto *consent = page<Consent>())
                QTRY_COMPARE_WITH_TIMEOUT(consent->state(), Consent::State::Shown, 30000);
            QTest::qWait(200);
            const QImage image = road->app->window()->grab().toImage();
            // The Updates, Sharing and Log pages are not part of this build yet.
            if (tab == 0 || tab == 2 || tab == 3)
                verifyNotBlank(image);
            saveScreenshot(image, outputDir,
                           QStringLiteral("settings-%1-%2.png").arg(names.at(tab)).arg(width));
            if (tab == 0 || tab == 2 || tab == 3)
                PLOVAR_VERIFY_READABLE(road->app->window());
        }
        // The key input alone, as a returning patient meets it.
        openSettings(0, false);
        QTest::qWait(200);
        saveScreenshot(road->app->window()->grab().toImage(), outputDir,
                       QStringLiteral("settings-app-%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(road->app->window());
    }
};

QTEST_MAIN(TestSettingsOnPod)
#include "test_settings_on_pod.moc"
