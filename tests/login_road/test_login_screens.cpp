// The login, login-again and first-run screens without a server: the form's
// checks and messages, what the form lists, the layouts by window size, the
// version footer, GET A POD, "Login Again", and what the first run needs of
// the key material for each kind of partly made pod.
#include "road_fixture.h"
#include "wait.h"
#include "wheel.h"

#include "constants/app_texts.h"
#include "screens/main/login_again_screen.h"
#include "utils/theme.h"
#include "widgets/resource_creation_text.h"

#include <models/common/first_run.h>
#include <models/main/secure_key.h>
#include <models/providers/app_state.h>

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <plovar/settings.h>

using namespace plovar;
using namespace plovar::test;
using plovar::setup::SetupFormValues;

namespace {

const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// A form that passes the checks as it stands. A test spoils one value of it and can then put the
// failure down to that value. The key and its retyped copy have to stay identical here.
SetupFormValues validValues() {
    SetupFormValues values;
    values.name = "Alice Ng";
    values.gender = "Female";
    values.language = "English";
    values.email = "alice@example.org";
    values.phone = "0412345678";
    values.password = "secret key";
    values.repassword = "secret key";
    values.providepermission = true;
    return values;
}

// The state of a pod where nothing has been made yet. The address lists and the name lists run in
// parallel, one entry for each item in the same order. A folder's name is its whole layout path, a
// file's name only its last part, so "sharing/public-key.ttl" shows in the address but
// "public-key.ttl" in fileNames.
models::MissingResources everythingMissing() {
    models::MissingResources missing;
    for (const QString &folder : models::layout::folders()) {
        missing.folders.append(models::layout::podUrl(webId, folder));
        missing.folderNames.append(folder);
    }
    for (const models::layout::LayoutFile &file : models::layout::files()) {
        missing.files.append(models::layout::podUrl(webId, file.path()));
        missing.fileNames.append(file.name);
    }
    return missing;
}

} // namespace

// The tests share process-wide state: the shell services, the secure storage and AppState. Only
// the shell services are put back after each test; a test that changes the storage or AppState
// restores them itself at its end. Tests that need a window start their own MyApp on the stack, so
// no window is carried over to the next one.
class TestLoginScreens : public QObject {
    Q_OBJECT

private slots:
    // The theme goes on once, before any window is built, because the layout tests measure
    // distances in pixels.
    void initTestCase() { applyAppTheme(*qApp); }
    // Runs after each test, also after a failed one. A test may install an openUrl that holds a
    // reference to one of its local lists, and that function must not stay installed once the list
    // is gone.
    void cleanup() { shellServices() = defaultShellServices(); }

    // ---- The form's checks ----------------------------------------------------

    void formChecks_data() {
        // An empty field name matches no branch in formChecks, so the "valid" row tests the
        // untouched values.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // "" when the form is valid
        using namespace setup::message;
        QTest::newRow("valid") << ""
                               << ""
                               << "";
        QTest::newRow("name empty") << "name"
                                    << "" << required;
        QTest::newRow("name of blanks") << "name"
                                        << "   " << required;
        QTest::newRow("gender none") << "gender"
                                     << "<none>" << required;
        QTest::newRow("language none") << "language"
                                       << "<none>" << required;
        QTest::newRow("email empty") << "email"
                                     << "" << required;
        QTest::newRow("email no domain") << "email"
                                         << "alice@" << email;
        QTest::newRow("email no at") << "email"
                                     << "alice.example.org" << email;
        // Capitals are accepted on both sides of the at sign.
        QTest::newRow("email capitals") << "email"
                                        << "Alice@Example.ORG"
                                        << "";
        // The address reads "a\";b"@example.org once the C++ escapes are resolved: inside a quoted
        // local part an escaped quote and a semicolon are allowed. The next row shows that a blank
        // outside quotes is not.
        QTest::newRow("email quoted") << "email"
                                      << "\"a\\\";b\"@example.org"
                                      << "";
        QTest::newRow("email blank") << "email"
                                     << "al ice@example.org" << email;
        QTest::newRow("phone empty") << "phone"
                                     << "" << required;
        QTest::newRow("mobile") << "phone"
                                << "0412345678"
                                << "";
        // Blanks between the groups of digits are no part of the number.
        QTest::newRow("mobile with blanks") << "phone"
                                            << "0412 345 678"
                                            << "";
        QTest::newRow("another mobile with blanks") << "phone"
                                                    << "0400 111 222"
                                                    << "";
        QTest::newRow("as the app shows it") << "phone"
                                             << "+61 4 9876 5432"
                                             << "";
        // With its blanks taken away nothing is left, so the number counts as empty and gets the
        // "required" message, not the one about digits.
        QTest::newRow("blanks only") << "phone"
                                     << "   " << required;
        // Taking the blanks out leaves 041234a678. The letter is reported by the message about
        // digits, before the shape of the number matters.
        QTest::newRow("letters between blanks") << "phone"
                                                << "0412 34a 678" << numeric;
        // After +61 come nine digits that start with 4, not 0.
        QTest::newRow("+61 and 1-9") << "phone"
                                     << "+61412345678"
                                     << "";
        // The same length of prefix, but the digit after +61 is 0 and what follows is no mobile
        // number, so the shape is refused.
        QTest::newRow("+61 and 0") << "phone"
                                   << "+610212345678" << phone;
        // Here the part after +61 is 0412345678, which is 04 and eight digits, and that is enough
        // to pass although a 0 follows +61.
        QTest::newRow("+61, 0 and a mobile") << "phone"
                                             << "+610412345678"
                                             << "";
        // Digits in front of a mobile number do not spoil it: 9999 is followed by 04 and the eight
        // digits 12345678.
        QTest::newRow("digits then 04 and eight") << "phone"
                                                  << "99990412345678"
                                                  << "";
        QTest::newRow("letters") << "phone"
                                 << "04123abc78" << numeric;
        // A decimal point does not bring the message about digits; 12.5 gets past that check and
        // fails on the shape of the number.
        QTest::newRow("decimal") << "phone"
                                 << "12.5" << phone;
        QTest::newRow("landline") << "phone"
                                  << "0298765432" << phone;
        QTest::newRow("key empty") << "password"
                                   << "" << required;
        QTest::newRow("retyped empty") << "repassword"
                                       << "" << required;
        // Keys are compared exactly as typed. Unlike the phone number, the retyped key does not
        // lose its blanks, so one extra blank at the end is a mismatch.
        QTest::newRow("retyped with a trailing blank") << "repassword"
                                                       << "secret key " << mismatch;
        QTest::newRow("retyped otherwise") << "repassword"
                                           << "Secret key" << mismatch;
        // The value is only a label in this row: formChecks clears the permission whatever the
        // text says.
        QTest::newRow("no permission") << "providepermission"
                                       << "false" << permission;
    }

    void formChecks() {
        // Starts from the valid form and replaces the one value the row names, so a failure can
        // only come from that value or from one compared with it.
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        SetupFormValues values = validValues();
        // Only gender and language use this optional form; the other fields take the text itself.
        const std::optional<QString> choice =
            value == "<none>" ? std::nullopt : std::optional<QString>(value);
        if (field == "name")
            values.name = value;
        else if (field == "gender")
            values.gender = choice;
        else if (field == "language")
            values.language = choice;
        else if (field == "email")
            values.email = value;
        else if (field == "phone")
            values.phone = value;
        else if (field == "password")
            values.password = value;
        else if (field == "repassword")
            values.repassword = value;
        else if (field == "providepermission")
            values.providepermission = false;
        const auto failures = setup::validateSetupForm(values);
        if (message.isEmpty()) {
            QCOMPARE(failures.size(), 0);
            return;
        }
        // Looks at the first failure only. The row with an empty key leaves "secret key" in the
        // retyped field, so a second failure behind the expected one would be no error here.
        QCOMPARE(failures.keys().first(), field);
        QCOMPARE(failures.value(field), message);
    }

    void emptyFormFailsEveryFieldInOrder() {
        // A default form has no text, no choice and no permission, so each checked field fails.
        const auto failures = setup::validateSetupForm({});
        // The keys come in the order of the form, not of the alphabet: name stands before gender.
        // The form relies on this order to focus the first failing field.
        QCOMPARE(failures.keys(), (QStringList{"name", "gender", "language", "email", "phone",
                                               "password", "repassword", "providepermission"}));
        // A missing permission has its own message instead of "required".
        QCOMPARE(failures.value("providepermission"),
                 QString::fromLatin1(setup::message::permission));
    }

    void profileValuesOfTheForm() {
        // These are the values meant for the profile, so the key, its retyped copy and the choice
        // to remember the key are left out.
        const auto profile = validValues().profileValues();
        QCOMPARE(profile.keys(), (QStringList{"name", "gender", "language", "email", "phone",
                                              "providepermission"}));
        // The values are texts, so the ticked box becomes "true".
        QCOMPARE(profile.value("providepermission"), QStringLiteral("true"));
        QVERIFY(!profile.contains("password"));
        // The number is kept without the blanks it was typed with.
        SetupFormValues spaced = validValues();
        spaced.phone = QStringLiteral("+61 4 9876 5432");
        QCOMPARE(spaced.profileValues().value("phone"), QStringLiteral("+61498765432"));
    }

    // ---- What the form lists ---------------------------------------------------

    void resourceList() {
        // Folders and files are passed on together for the prefix, since the sentence names one
        // place that contains them all.
        const models::MissingResources missing = everythingMissing();
        const QString prefix = "http://localhost:3000/alice/solid-health";
        QCOMPARE(setup::resourceListPrefix(missing.folders + missing.files), prefix);
        const QList<setup::ResourceLine> lines = setup::resourceLines(missing);
        // Folder lines come first, at 0 to 7, so the first file stands at 8 and the last line is
        // the 21st file. Each line shows the address with the common prefix and its slash cut off.
        QCOMPARE(lines.size(), 8 + 21); // solid-health itself gets no line
        QCOMPARE(lines.first().text, QStringLiteral("updates"));
        QVERIFY(lines.first().folder);
        QCOMPARE(lines.at(8).text, QStringLiteral("sharing/public-key.ttl"));
        QVERIFY(!lines.at(8).folder);
        QCOMPARE(lines.last().text, QStringLiteral("diary/diary.ttl.acl"));

        ResourceCreationTextWidget sentence(missing.folders + missing.files);
        QCOMPARE(sentence.getResourceCreationMessage(),
                 "Resources that will be created within " + prefix);
        // An empty list has no common place to name, so a fixed sentence takes its place.
        QCOMPARE(ResourceCreationTextWidget({}).getResourceCreationMessage(),
                 QStringLiteral("No resources specified"));
        // A single address outside the pod layout is its own prefix and appears whole.
        QCOMPARE(ResourceCreationTextWidget({"http://host/a"}).getResourceCreationMessage(),
                 QStringLiteral("Resources that will be created within http://host/a"));
    }

    void resourceListWithOnlyFilesMissing() {
        models::MissingResources missing;
        // One file deep in the tree. Its own folder would be solid-health/shared, but the prefix
        // stops at solid-health, so the line still tells which folder the file belongs to:
        // "shared/.acl" and not just ".acl".
        missing.files = {models::layout::podUrl(webId, "solid-health/shared/.acl")};
        missing.fileNames = {".acl"};
        const QList<setup::ResourceLine> lines = setup::resourceLines(missing);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text, QStringLiteral("shared/.acl"));
        QCOMPARE(setup::resourceListPrefix(missing.files),
                 QStringLiteral("http://localhost:3000/alice/solid-health"));
    }

    // ---- The form through its widgets -------------------------------------------

    // The structure check cannot be made (here the login record holds no key
    // pair to sign with): the page shows "Could not check your pod", and its
    // LOGOUT logs out as the form's does.
    void podCheckFailureCardLogsOut() {
        const QString ownerId = QStringLiteral("http://127.0.0.1:9/ann/profile/card#me");
        const AuthDataPtr auth = tokenOnlyAuth(ownerId);
        auto store = std::make_unique<models::MemoryKeyStore>();
        // The key lies under the WebID itself and the choice to remember it under the WebID with
        // "-checkbox". Both are filled so that the test can tell which of them a logout removes.
        store->set(ownerId, "kept key");
        store->set(ownerId + "-checkbox", "true");
        // The store is handed over below, so this plain pointer is the only way left to look into
        // it. It may be used only until the storage is replaced at the end of the test.
        models::MemoryKeyStore *memory = store.get();
        setSecureStorageForTests(std::move(store));
        // Any index but 0 would do: it makes the reset by the logout visible.
        models::AppState::instance().setSettingTabIndex(2);

        MyApp app;
        app.start();
        auto *screen = new InitialSetupScreen(auth, ownerId, std::make_shared<SecureKey>());
        app.navigator()->push(screen);
        // The check runs on the event loop, so its failure is waited for and not expected straight
        // after the push.
        QTRY_VERIFY_WITH_TIMEOUT(screen->checkFailed(), 30000);
        auto *card = screen->findChild<QWidget *>("setupCheckFailed");
        // isVisibleTo asks whether the card would show once the screen does, so the answer does
        // not depend on the window being on the display yet.
        QVERIFY(card && card->isVisibleTo(screen));
        auto *logout = card->findChild<QPushButton *>("logoutButton");
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        // A new login screen in place of the page.
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(app.navigator()), 30000);
        // Compares pointers only. The screen may be gone by now and must not be used through this
        // pointer any more.
        QVERIFY(!app.navigator()->routes().contains(screen));
        // The logout removes the key and returns to the first settings tab, but keeps the choice
        // to remember the key for the next login.
        QVERIFY(!memory->value(ownerId));
        QCOMPARE(memory->value(ownerId + "-checkbox"), std::optional<QString>("true"));
        QCOMPARE(models::AppState::instance().settingTabIndex(), 0);
        setSecureStorageForTests(nullptr);
    }

    // The wheel over a closed drop-down scrolls the form and leaves the choice,
    // with the focus on the drop-down or elsewhere; a choice is made by a pick.
    void theWheelNeverChangesAChoice() {
        MyApp app;
        app.start();
        // The form is built without a login record because this test submits nothing.
        auto *form = new InitialSetupDesktop(everythingMissing(), nullptr, webId, nullptr);
        app.navigator()->push(form);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        app.window()->activateWindow();
        // hasFocus is true only in the active window, so the focus checks below would fail before
        // the window is activated.
        QTRY_VERIFY_WITH_TIMEOUT(app.window()->isActiveWindow(), 30000);
        auto *scroll = form->findChild<QScrollArea *>("setupScroll");
        QScrollBar *bar = scroll->verticalScrollBar();
        for (const char *name : {"gender", "language"}) {
            auto *box = form->findChild<QComboBox *>(name);
            QVERIFY(box);
            // The unfocused turn has to come first, since the focus set in the second turn stays
            // on the box.
            for (const bool focused : {false, true}) {
                // The margin of 300 brings more than the box itself into view. The next check
                // makes sure that the form can still scroll down; at the end of its range a
                // swallowed wheel turn and a passed-on one would look the same.
                scroll->ensureWidgetVisible(box, 0, 300);
                QVERIFY(bar->value() < bar->maximum());
                if (focused) // as a click on it leaves it
                    box->setFocus(Qt::MouseFocusReason);
                QCOMPARE(box->hasFocus(), focused);
                QSignalSpy activated(box, &QComboBox::activated);
                const int before = bar->value();
                turnWheelOver(box);
                // An index of -1 means that nothing is chosen. The missing activated signal shows
                // as well that the box did not take the turn for a pick.
                QCOMPARE(box->currentIndex(), -1);
                QCOMPARE(activated.size(), 0);
                // The turn reached the scroll area behind the box and moved the form down.
                QVERIFY(bar->value() > before);
                QCOMPARE(box->hasFocus(), focused);
            }
            // Holds in both rounds: in the first nothing has touched the language yet, in the
            // second its pick comes only below.
            QVERIFY(!form->values().language);
            // A deliberate choice still goes through.
            box->setFocus(Qt::TabFocusReason);
            // Down moves the closed box from -1 to its first entry, which is why the values at the
            // end are "Male" and "English".
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE(box->currentIndex(), 0);
        }
        QCOMPARE(form->values().gender, std::optional<QString>("Male"));
        QCOMPARE(form->values().language, std::optional<QString>("English"));
    }

    void formShowsEachFailingFieldAndFocusesTheFirst() {
        Navigator *navigator = nullptr;
        MyApp app;
        app.start();
        navigator = app.navigator();
        auto *form = new InitialSetupDesktop(everythingMissing(), nullptr, webId, nullptr);
        navigator->push(form);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));

        // Defaults: remember checked, permission not, both key fields hidden.
        QVERIFY(form->values().enckeyremember);
        QVERIFY(!form->values().providepermission);
        auto *key = form->findChild<QLineEdit *>("password");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(form->findChild<QLineEdit *>("repassword")->echoMode(), QLineEdit::Password);

        FormInput input;
        // Two fields are spoiled, the phone by a letter and the retyped key by a blank at its end.
        // The phone comes first in the form, so it must get the focus afterwards.
        input.phone = "0412 34a 678";
        input.retyped = input.key + " ";
        fillSetupForm(form, input);
        QTest::mouseClick(button(form, "submitButton"), Qt::LeftButton);
        auto *alert = topAs<AlertDialog>(navigator);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        QCOMPARE(alert->message(), QString::fromLatin1(SetupSubmission::validationFailed));
        QCOMPARE(form->fieldMessage("phone"), QString::fromLatin1(setup::message::numeric));
        QCOMPARE(form->fieldMessage("repassword"), QString::fromLatin1(setup::message::mismatch));
        // A field that passed shows no message, even though the submission as a whole was refused.
        QCOMPARE(form->fieldMessage("name"), QString());
        // The dialog closes only by its button: a tap outside and Escape leave it.
        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(alert, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(topAs<AlertDialog>(navigator), alert);
        alert->okButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->top(), form, 30000);
        // A refused form leaves no submission running, so the form can be sent again.
        QVERIFY(!form->submission()->running());
        // The first failing field has the focus once the dialog is closed.
        QCOMPARE(form->window()->focusWidget(), form->findChild<QLineEdit *>("phone"));

        // The eye shows the key and hides it again.
        auto *toggle = key->findChild<QAction *>("passwordToggle");
        QVERIFY(toggle);
        toggle->trigger();
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(key->echoMode(), QLineEdit::Password);

        // The drop-downs' clear buttons, then RESET.
        QTest::mouseClick(form->findChild<QToolButton *>("languageClear"), Qt::LeftButton);
        QVERIFY(!form->values().language);
        // Unticked first, because the box starts ticked and RESET could not be seen to bring that
        // default back otherwise.
        form->findChild<QCheckBox *>("enckeyremember")->setChecked(false);
        QTest::mouseClick(button(form, "resetButton"), Qt::LeftButton);
        const SetupFormValues reset = form->values();
        QVERIFY(reset.name.isEmpty() && reset.password.isEmpty() && !reset.gender);
        QVERIFY(reset.enckeyremember);
        QVERIFY(!reset.providepermission);
        // RESET takes away the messages of the failed check together with the values.
        QCOMPARE(form->fieldMessage("phone"), QString());
    }

    // ---- What a partly made pod needs --------------------------------------------

    void firstRunNeeds_data() {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>(
            "needs"); // pairs, public keys, file keys, data files, test, stored
        // Nothing exists, so all key material is made new and nothing has to be read back. There
        // is also nothing yet that a typed key could be tested against.
        QTest::newRow("new pod") << models::layout::encryptedDataFiles() +
                                        QStringList{"enc-keys.ttl", "ind-keys.ttl",
                                                    "public-key.ttl",
                                                    "file-transfer-public-key.ttl"}
                                 << "new pairs|main,transfer|new file keys|5|no test|none";
        // Access lists hold no key material and are not encrypted, so neither keys nor a typed key
        // test are needed.
        QTest::newRow("access lists only")
            << QStringList{".acl", "profile.ttl.acl"} << "-|-|-|0|no test|none";
        // The public key has to match the pair already in the pod, so the stored pair is used. The
        // typed key must be tested first, because that pair is read with it.
        QTest::newRow("public key only")
            << QStringList{"public-key.ttl"} << "-|main|-|0|test|pairs";
        // The new file must be encrypted under a per-file key that the pod already holds, so the
        // stored file keys are needed and no new ones are made.
        QTest::newRow("a data file only") << QStringList{"diary.ttl"} << "-|-|-|1|test|file keys";
        // The file with the check value for the typed key is the one that is missing, so the typed
        // key cannot be tested. The pairs are made new while the per-file keys stay as stored.
        QTest::newRow("key check file only")
            << QStringList{"enc-keys.ttl"} << "new pairs|-|-|0|no test|file keys";
        // The per-file keys are made new, and the typed key is tested because the check value is
        // still in the pod.
        QTest::newRow("per-file key file only")
            << QStringList{"ind-keys.ttl"} << "-|-|new file keys|0|test|none";
    }

    void firstRunNeeds() {
        QFETCH(QStringList, missing);
        QFETCH(QString, needs);
        models::MissingResources resources;
        // Only the names are filled in: the needs are worked out from them, without the addresses.
        resources.fileNames = missing;
        const models::FirstRunNeeds found = models::firstRunNeeds(resources);
        QStringList publicKeys;
        if (found.mainPublicKey)
            publicKeys << "main";
        if (found.fileTransferPublicKey)
            publicKeys << "transfer";
        QStringList stored;
        if (found.storedKeyPairs())
            stored << "pairs";
        if (found.storedFileKeys())
            stored << "file keys";
        // Puts the answer into one text of six parts so that a row can be compared at once. A data
        // file alone gives "-|-|-|1|test|file keys".
        const QString text = QStringList{found.newKeyPairs ? "new pairs" : "-",
                                         publicKeys.isEmpty() ? "-" : publicKeys.join(','),
                                         found.newFileKeys ? "new file keys" : "-",
                                         QString::number(found.dataFiles.size()),
                                         found.verifyTypedKey() ? "test" : "no test",
                                         stored.isEmpty() ? "none" : stored.join(',')}
                                 .join('|');
        QCOMPARE(text, needs);
    }

    void formKeysAreMadeOnceOnAWorkerThread() {
        auto keys = std::make_shared<models::FirstRunKeys>();
        models::MissingResources resources;
        resources.fileNames = {"enc-keys.ttl", "ind-keys.ttl"};
        const models::FirstRunNeeds needs = models::firstRunNeeds(resources);
        // The worker fills the shared object, which the test also holds, so the keys can be read
        // here once the future has finished.
        auto made = models::makeFormKeys(keys, needs);
        // The event loop keeps running while the pairs are made.
        int ticks = 0;
        while (!made.isFinished()) {
            plovar::test::waitForEvents(5);
            ++ticks;
        }
        // If the pairs were made in the call itself, the future would be finished at once and the
        // count would stay at 0.
        QVERIFY(ticks > 1);
        QVERIFY(!keys->mainKey.isNull() && !keys->fileTransferKey.isNull());
        QCOMPARE(keys->mainKey.bits(), 2048);
        // One key for each encrypted data file, although none of those files is missing here: a
        // new ind-keys.ttl has to cover them all.
        QCOMPARE(keys->fileKeys.size(), 5);
        const QByteArray first = keys->mainKey.toPkcs1Pem().bytes();
        const QByteArray fileKey = keys->fileKeys.value("diary.ttl").bytes();
        // The second call gets the object that is already filled and must leave it as it is. The
        // comparisons below would show a new pair or a new file key by its different bytes.
        QVERIFY(waitFor(models::makeFormKeys(keys, needs)));
        QCOMPARE(keys->mainKey.toPkcs1Pem().bytes(), first);
        QCOMPARE(keys->fileKeys.value("diary.ttl").bytes(), fileKey);
    }

    void keyPairsBeingMadeAreNotMadeAgain() {
        // A second request while the first pairs are still being made waits for
        // them: new pairs would replace ones a submission may already have used.
        SetupSubmission submission(nullptr, webId, nullptr, ShellServices{});
        models::MissingResources resources;
        resources.fileNames = {"enc-keys.ttl"};
        submission.prepareKeys(resources);
        // Called straight after the first request, with no event loop in between, so the first
        // pairs cannot have been delivered yet.
        submission.prepareKeys(resources);
        // A set keeps equal keys once. However often the same pair is seen it counts as one, and a
        // replaced pair would raise the size to 2.
        QSet<QByteArray> mainKeys;
        QSet<QByteArray> transferKeys;
        // Lets events run for a moment, then records whatever pairs the submission holds. A pair
        // that is not there yet is null and is skipped.
        const auto note = [&] {
            plovar::test::waitForEvents(5);
            const models::FirstRunKeys &keys = submission.formKeys();
            if (!keys.mainKey.isNull())
                mainKeys.insert(keys.mainKey.toPkcs1Pem().bytes());
            if (!keys.fileTransferKey.isNull())
                transferKeys.insert(keys.fileTransferKey.toPkcs1Pem().bytes());
        };
        // Making pairs takes a varying time, so the wait is generous but bounded; the check after
        // the loop tells a timeout from success.
        QDeadlineTimer made(60000);
        while (transferKeys.isEmpty() && !made.hasExpired())
            note();
        QVERIFY(!transferKeys.isEmpty());
        // Long enough for pairs made a second time to arrive.
        QDeadlineTimer settled(2000);
        while (!settled.hasExpired())
            note();
        QCOMPARE(mainKeys.size(), 1);
        QCOMPARE(transferKeys.size(), 1);
    }

    void fileValuesUseTheKeysGiven() {
        auto keys = std::make_shared<models::FirstRunKeys>();
        const models::FirstRunNeeds needs = models::firstRunNeeds(everythingMissing());
        QVERIFY(waitFor(models::makeFormKeys(keys, needs)));
        // Only one of the data files gets a body. The others are still produced, which the count
        // of 5 below shows.
        const QHash<QString, QString> bodies{{"profile.ttl", "profile body"}};
        const models::InitialFileValues values = models::firstRunFileValues(
            webId, "Alice", models::MasterKey("the key"), bodies, *keys, needs);
        // The key check file carries a value derived from the typed key, which is what a later
        // login can compare with.
        QCOMPARE(models::EncProfile(values.encKeysBody).getEncKeyHash(),
                 models::keyCheckValue("the key"));
        QCOMPARE(values.publicKey,
                 models::dividePubKeyStr(QString::fromLatin1(keys->mainKey.publicKeyPem())));
        QCOMPARE(values.dataFiles.size(), 5);
        QVERIFY(!values.indKeysBody.isEmpty());
        // Each data file opens under its own per-file key.
        const auto body = values.dataFiles.value("profile.ttl");
        // Decrypting with the key of this one file shows that the content was encrypted under it
        // and not under another file's key or the typed key.
        const auto plain =
            models::decryptEncValue({body.iv, body.cipher}, keys->fileKeys.value("profile.ttl"));
        QVERIFY(plain);
        QCOMPARE(plain.value(), QStringLiteral("profile body"));
        // A needed key that is missing is refused.
        models::FirstRunKeys none;
        QVERIFY_THROWS_EXCEPTION(models::KeyError, models::firstRunFileValues(
                                                       webId, "Alice", models::MasterKey("the key"),
                                                       bodies, none, needs));
    }

    // ---- The login screen ------------------------------------------------------

    void loginScreenLayout_data() {
        // The rows stand on both sides of each limit. The margins grow at a width of 750, the
        // picture appears at 1175 and brings the small margin back, and the gap grows from 10 to
        // 20 between the heights 720 and 721.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("picturePanel");
        QTest::addColumn<double>("margin"); // share of the width each side of the card
        QTest::addColumn<int>("fieldGap");
        QTest::newRow("414 x 873") << 414 << 873 << false << 0.05 << 20;
        QTest::newRow("749 x 700") << 749 << 700 << false << 0.05 << 10;
        QTest::newRow("750 x 873") << 750 << 873 << false << 0.25 << 20;
        QTest::newRow("1174 x 721") << 1174 << 721 << false << 0.25 << 20;
        QTest::newRow("1175 x 720") << 1175 << 720 << true << 0.05 << 10;
        QTest::newRow("1200 x 873") << 1200 << 873 << true << 0.05 << 20;
    }

    void loginScreenLayout() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, picturePanel);
        QFETCH(double, margin);
        QFETCH(int, fieldGap);
        MyApp app;
        app.start();
        app.window()->resize(width, height);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto *login = topAs<LoginScreen>(app.navigator());
        QVERIFY(login);
        // The resize reaches the layout through events, so the picture and the card are waited
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(login->findChild<QWidget *>("loginPicture")->isVisible(),
                                  picturePanel, 30000);
        auto *card = login->findChild<QWidget *>("loginCard");
        auto *column = login->findChild<QWidget *>("loginColumn");
        // At a width of 750 this is int(187.5), so 187 pixels; at 1175 it is int(58.75), so 58.
        const int expected = int(width * margin);
        // The place is measured inside the column, so the picture panel beside it does not count.
        // A few pixels of difference are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(card->mapTo(column, QPoint(0, 0)).x() - expected) <= 12,
                                 30000);
        // The top of the button less the bottom of the field, both measured from the card so that
        // they share one origin.
        const int gap =
            login->getPodButton()->mapTo(card, QPoint(0, 0)).y() -
            (login->serverField()->mapTo(card, QPoint(0, 0)).y() + login->serverField()->height());
        QCOMPARE(gap, fieldGap);
        // Both buttons are as wide as each other.
        QVERIFY(qAbs(login->getPodButton()->width() - login->loginButton()->width()) <= 1);
        QCOMPARE(login->loginButton()->objectName(), QStringLiteral("loginButton"));
    }

    void footerShowsTheVersionOnOneLine() {
        MyApp app;
        app.start();
        auto *login = topAs<LoginScreen>(app.navigator());
        // The version text may arrive after the screen is up, so it is waited for. The footer
        // joins with " -- " the two parts that applicationVersion separates by a line break.
        QTRY_COMPARE_WITH_TIMEOUT(
            login->footerText(),
            QStringLiteral("Version %1 -- PRE-RELEASE PILOT").arg(settings::appVersion), 30000);
        QCOMPARE(applicationVersion(),
                 QStringLiteral("Version %1\nPRE-RELEASE PILOT").arg(settings::appVersion));
        QCOMPARE(login->findChild<QLabel *>("loginFooter")->text(), login->footerText());
    }

    void getAPodOpensTheRegistrationPage() {
        QList<QUrl> opened;
        // Records the address instead of starting a browser, and answers true as if the page had
        // opened.
        shellServices().openUrl = [&opened](const QUrl &url) {
            opened.append(url);
            return true;
        };
        MyApp app;
        app.start();
        auto *login = topAs<LoginScreen>(app.navigator());
        login->serverField()->setText("https://pods.example.org/");
        QTest::mouseClick(login->getPodButton(), Qt::LeftButton);
        // The click only starts the search for the issuer; the page opens once that has an answer.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 30000);
        QCOMPARE(opened.first(),
                 QUrl("https://pods.example.org/.account/login/password/register/"));
        // No issuer: nothing happens, nothing is shown.
        login->serverField()->setText("nothing here");
        QTest::mouseClick(login->getPodButton(), Qt::LeftButton);
        // A thing that must not happen cannot be waited for, so the event loop gets a short while
        // in which a second page or a dialog could still appear.
        QTest::qWait(50);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // ---- The login-again screen -----------------------------------------------------

    void loginAgainLeadsToANewLoginScreenAndClearsNothing() {
        models::AppState &state = models::AppState::instance();
        // Values unlike the defaults, so that anything cleared on the way to the login screen
        // would show. LOGOUT sets this index back to 0; "Login Again" must not.
        state.setSettingTabIndex(2);
        state.setUpdateFiles({{}, {"clinic_20240101T101010.ttl"}});
        auto store = std::make_unique<models::MemoryKeyStore>();
        store->set(webId, "kept");
        store->set(webId + "-checkbox", "true");
        // Ownership moves to the app in the next line; the pointer serves for the checks until the
        // storage is replaced at the end.
        models::MemoryKeyStore *memory = store.get();
        setSecureStorageForTests(std::move(store));

        MyApp app;
        app.start();
        // Wide enough for the header, which a narrow window does not show.
        app.window()->resize(1200, 873);
        auto *screen = new LoginAgainScreen(nullptr, webId);
        app.navigator()->push(screen);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY_WITH_TIMEOUT(screen->header()->isVisible(), 30000);
        QCOMPARE(screen->findChild<QLabel *>("loginAgainTitle")->text(),
                 QStringLiteral("Login Timeout!"));
        QTest::mouseClick(screen->loginAgainButton(), Qt::LeftButton);
        auto *login = topAs<LoginScreen>(app.navigator());
        QVERIFY(login);
        // The start screen and the new login screen: the login-again screen was replaced, not
        // covered.
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(login->serverField()->text(), QString::fromUtf8(settings::defaultSolidServer));
        QCOMPARE(state.settingTabIndex(), 2);
        QCOMPARE(state.updateFiles().files, QStringList{"clinic_20240101T101010.ttl"});
        QCOMPARE(memory->value(webId), std::optional<QString>("kept"));
        QCOMPARE(memory->value(webId + "-checkbox"), std::optional<QString>("true"));
        // The storage, the update files and the tab index outlive this test, and cleanup does not
        // reset them.
        setSecureStorageForTests(nullptr);
        state.setUpdateFiles({});
        state.setSettingTabIndex(0);
    }

    // The counterpart of the wide window above: the window keeps its starting size, the header is
    // hidden, and the button stays reachable with its width of 170.
    void loginAgainHasNoHeaderOnNarrowWindows() {
        MyApp app;
        app.start();
        auto *screen = new LoginAgainScreen(nullptr, webId);
        app.navigator()->push(screen);
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->header()->isVisible(), 30000);
        QVERIFY(screen->loginAgainButton()->isVisible());
        QCOMPARE(screen->loginAgainButton()->width(), 170);
    }
};

// Creates the QApplication that initTestCase needs for the theme. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestLoginScreens)
#include "test_login_screens.moc"
