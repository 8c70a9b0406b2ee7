// What the login-road tests stand on: the app's window with its route stack,
// the test browser as the app's browser, the Secret Service as the key store
// (one in memory on fault paths), a network manager that counts the app's
// requests and refuses the ones a test picks, and helpers that fill the
// first-run form and read the pod as its owner.
#pragma once

#include "faulty_network.h"
#include "login.h"
#include "secret_service.h"
#include "solid_server.h"
#include "test_browser.h"
#include "wait.h"

#include "screens/main/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/main/my_app.h"
#include "screens/profile/initial_setup_desktop.h"
#include "screens/profile/initial_setup_screen.h"
#include "screens/profile/setup_submission.h"
#include "shell/secure_storage.h"
#include "shell/shell_services.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"
#include "widgets/busy_dialog.h"

#include <models/common/enc_files.h>
#include <models/common/first_run_journal.h>
#include <models/common/http_client.h>
#include <models/common/key_files.h>
#include <models/common/key_store.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/providers/app_state.h>
#include <models/rdf/readers.h>
#include <solid_oidc/http_util.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plovar::test {

// A signed-in state whose access token holds for an hour and names the
// WebID; it signs nothing (the record has no key pair).
inline AuthDataPtr tokenOnlyAuth(const QString &webId) {
    const auto part = [](const QJsonObject &json) {
        return QJsonDocument(json)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = QString::fromLatin1(
        part({{"alg", "RS256"}}) + '.' +
        part({{"exp", double(QDateTime::currentSecsSinceEpoch() + 3600)}, {"webid", webId}}) +
        ".c2ln");
    auth->logoutUrl = QStringLiteral("null");
    return auth;
}

// A non-owning handle for objects the test keeps.
template<typename T>
std::shared_ptr<T> borrowed(T *object) {
    return std::shared_ptr<T>(object, [](T *) {});
}

// What the first-run form is filled with.
struct FormInput {
    QString name = QStringLiteral("Ava Nguyen");
    QString gender = QStringLiteral("Female");
    QString language = QStringLiteral("English");
    QString email = QStringLiteral("ava@example.org");
    QString phone = QStringLiteral("0412345678");
    QString key = QStringLiteral("correct horse battery staple");
    QString retyped; // the key when empty
    bool remember = true;
    bool permission = true;
};

inline void fillSetupForm(InitialSetupDesktop *form, const FormInput &input) {
    form->findChild<QLineEdit *>("name")->setText(input.name);
    auto *gender = form->findChild<QComboBox *>("gender");
    gender->setCurrentIndex(gender->findText(input.gender));
    auto *language = form->findChild<QComboBox *>("language");
    language->setCurrentIndex(language->findText(input.language));
    form->findChild<QLineEdit *>("email")->setText(input.email);
    form->findChild<QLineEdit *>("phone")->setText(input.phone);
    form->findChild<QLineEdit *>("password")->setText(input.key);
    form->findChild<QLineEdit *>("repassword")
        ->setText(input.retyped.isEmpty() ? input.key : input.retyped);
    form->findChild<QCheckBox *>("enckeyremember")->setChecked(input.remember);
    form->findChild<QCheckBox *>("providepermission")->setChecked(input.permission);
}

inline QPushButton *button(QWidget *parent, const char *name) {
    return parent->findChild<QPushButton *>(QLatin1String(name));
}

// The top route as a type (null when it is another).
template<typename T>
T *topAs(Navigator *navigator) {
    return qobject_cast<T *>(navigator->top());
}

// The page of the main screen on top of the route stack (dialogs above it aside).
inline QString pageOf(Navigator *navigator) {
    auto *main = qobject_cast<MainScreen *>(navigator->topPage());
    return main ? main->controller()->args().page : QString();
}

// The form of the setup page on top, once its structure check has answered.
inline InitialSetupDesktop *setupForm(Navigator *navigator) {
    auto *main = topAs<MainScreen>(navigator);
    if (!main)
        return nullptr;
    auto *screen = qobject_cast<InitialSetupScreen *>(main->pageScreen());
    return screen ? screen->form() : nullptr;
}

// An authenticated request as the login's owner (or anyone logged in);
// answers the status and fills *body.
inline int requestAs(const solid_oidc::AuthData *authData, const QByteArray &method,
                     const QString &url, const QByteArray &body = {},
                     const QByteArray &contentType = "text/turtle", QByteArray *answer = nullptr) {
    models::HttpHeaders headers;
    if (authData) {
        const models::RsaInfoAccessToken credentials = models::getRsaInfoAccessToken(*authData);
        headers.append({"Authorization", "DPoP " + credentials.accessToken.toLatin1()});
        headers.append({"DPoP", models::makeProof(credentials, url, method).toLatin1()});
    }
    if (!body.isEmpty())
        headers.append({"Content-Type", contentType});
    auto reply =
        models::sendRequest(method, QUrl(url), headers, body,
                            authData ? models::Credentials::Attached : models::Credentials::None);
    if (!waitFor(reply, 30000))
        return -1;
    try {
        if (answer)
            *answer = reply.result().body;
        return reply.result().status;
    } catch (...) {
        return 0;
    }
}

inline QString readAs(const solid_oidc::AuthData &authData, const QString &url) {
    QByteArray body;
    const int status = requestAs(&authData, "GET", url, {}, {}, &body);
    return status == 200 ? QString::fromUtf8(body) : QString();
}

// The plain text of an encrypted data file's text, opened with the key and
// the per-file key file's text as the app does.
inline QString decryptDataText(const QString &indKeys, const QString &file, const QString &name,
                               const QString &key) {
    if (indKeys.isEmpty() || file.isEmpty())
        return QStringLiteral("<unreadable>");
    const auto entries = models::getEncFileContent(indKeys);
    const QString entryName = models::indKeyEntryName(name);
    if (!entries.contains(entryName))
        return QStringLiteral("<no key entry>");
    const auto values = entries.value(entryName);
    const models::IndKeyEntry entry{entryName, values.value("filePath"), values.value("ivz"),
                                    values.value("indKey")};
    const auto envelope = models::getFileContent(file);
    return models::decryptIndKeyFile(
        {envelope.value("ivz").value, envelope.value("encryptVal").value}, entry, key);
}

// The plain text of an encrypted data file, opened with the key as the app does.
inline QString decryptDataFile(const solid_oidc::AuthData &authData, const QString &webId,
                               const QString &folder, const QString &name, const QString &key) {
    return decryptDataText(
        readAs(authData, models::layout::podUrl(webId, models::layout::indKeysPath())),
        readAs(authData, models::layout::podUrl(webId, folder + "/" + name)), name, key);
}

// The names a container lists (folders with their "/").
inline QStringList listing(const solid_oidc::AuthData &authData, const QString &containerUrl) {
    auto list = models::getContainerList(authData, containerUrl);
    if (!waitFor(list, 30000))
        return {QStringLiteral("<no answer>")};
    try {
        QStringList names;
        for (const QString &folder : list.result().folders)
            names.append(folder + QLatin1Char('/'));
        names.append(list.result().files);
        names.sort();
        return names;
    } catch (const std::exception &error) {
        return {QString::fromUtf8(error.what())};
    }
}

} // namespace plovar::test

namespace plovar::test {

// The app's key store in these tests, with immediate reads and writes for the
// test itself. The Secret Service lists no entries, so the store notes the
// names written through it; it removes them when it goes.
class TestKeyStore final : public models::KeyStore {
public:
    explicit TestKeyStore(std::unique_ptr<models::KeyStore> store)
        : m_store(std::move(store)) {}
    ~TestKeyStore() override { removeWritten(); }

    // Removes the entries written through this store (the app keeps a store
    // that a test replaced, so the harness empties it first).
    void removeWritten() {
        for (const QString &name : std::as_const(m_written))
            waitFor(m_store->remove(name), 10000);
        m_written.clear();
    }

    QFuture<std::optional<QString>> read(const QString &name) override {
        return m_store->read(name);
    }
    QFuture<void> write(const QString &name, const QString &value) override {
        if (!m_written.contains(name))
            m_written.append(name);
        return m_store->write(name, value);
    }
    QFuture<void> remove(const QString &name) override { return m_store->remove(name); }

    std::optional<QString> value(const QString &name) const {
        return valueOf(m_store->read(name), 20000);
    }
    void set(const QString &name, const QString &value) {
        if (!failureOf(write(name, value), 20000).isEmpty())
            qFatal("the key store did not take %s", qPrintable(name));
    }
    void erase(const QString &name) {
        if (!failureOf(remove(name), 20000).isEmpty())
            qFatal("the key store did not remove %s", qPrintable(name));
    }
    // The entries written through this store that are there now.
    QStringList names() const {
        QStringList present;
        for (const QString &name : m_written) {
            if (value(name))
                present.append(name);
        }
        return present;
    }

private:
    std::unique_ptr<models::KeyStore> m_store;
    QStringList m_written;
};

// The Secret Service of the test command, under a service name of this test
// process: the test command runs several of these executables at once, and
// the master key's entry has one name for every account. A plain run without
// the Secret Service keeps the entries in memory.
inline std::unique_ptr<models::KeyStore> secretServiceForTests() {
    if (secretServiceRequired())
        return std::make_unique<models::KeychainStore>(
            QStringLiteral("PLOVAR Patient road tests %1").arg(QCoreApplication::applicationPid()));
    qInfo("No Secret Service of the test command: the key store is in memory");
    return std::make_unique<models::MemoryKeyStore>();
}

// The app as a patient meets it: the window on the login screen, the test
// browser playing the browser for one account, and the Secret Service.
class RoadHarness {
public:
    RoadHarness() {
        useStore(secretServiceForTests());
        // The first run's journals of the tests stay out of the user's data folder.
        static QTemporaryDir journals;
        models::setFirstRunJournalFolder(journals.path());
    }
    ~RoadHarness() {
        app.reset();
        shellServices() = defaultShellServices();
        if (store)
            store->removeWritten();
        setSecureStorageForTests(nullptr);
    }

    // For a fault path: a store in memory, whose operations can be made to fail.
    models::MemoryKeyStore *useMemoryStore() {
        auto memory = std::make_unique<models::MemoryKeyStore>();
        models::MemoryKeyStore *faults = memory.get();
        useStore(std::move(memory));
        return faults;
    }

    // Puts in a store of the test's own, not seen through `store`.
    void useOwnStore(std::unique_ptr<models::KeyStore> own) {
        if (store)
            store->removeWritten();
        store = nullptr;
        setSecureStorageForTests(std::move(own));
    }

    Navigator *navigator() const { return app ? app->navigator() : nullptr; }

    // A new app window on the login screen, the browser playing for the account.
    LoginScreen *openApp(const Account &account, TestBrowser::Mode mode = TestBrowser::Mode::Login,
                         int width = 414, int height = 873) {
        app.reset();
        browser = std::make_unique<TestBrowser>(account, mode);
        shellServices().launcher = borrowed<solid_oidc::UrlLauncher>(browser.get());
        app = std::make_unique<MyApp>();
        app->start();
        app->window()->resize(width, height);
        QCoreApplication::processEvents();
        return topAs<LoginScreen>(navigator());
    }

    // Types the text into the server field and taps LOGIN; answers the page
    // the road ended on ("" when it ended elsewhere, "error" on the error dialog).
    QString logIn(const QString &fieldText, int timeoutMs = 90000) {
        LoginScreen *login = topAs<LoginScreen>(navigator());
        if (!login)
            return QStringLiteral("<no login screen>");
        login->serverField()->setText(fieldText);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        std::optional<QString> page;
        runEventsUntil(
            [&] {
                if (topAs<MainScreen>(navigator()))
                    page = pageOf(navigator());
                else if (topAs<AlertDialog>(navigator()))
                    page = QStringLiteral("error");
                return page.has_value();
            },
            timeoutMs);
        return page.value_or(QStringLiteral("<timeout>"));
    }

    // The form of the setup page, once shown.
    InitialSetupDesktop *waitForForm(int timeoutMs = 60000) {
        InitialSetupDesktop *form = nullptr;
        runEventsUntil([&] { return (form = setupForm(navigator())) != nullptr; }, timeoutMs);
        return form;
    }

    // Taps SUBMIT; answers "home" when the home page opened, else the title
    // of the dialog that ended the submission ("ERROR!").
    QString submit(InitialSetupDesktop *form, int timeoutMs = 120000) {
        QPointer<InitialSetupDesktop> alive(form);
        QTest::mouseClick(button(form, "submitButton"), Qt::LeftButton);
        std::optional<QString> outcome;
        runEventsUntil(
            [&] {
                if (pageOf(navigator()) == QLatin1String("home"))
                    outcome = QStringLiteral("home");
                else if (auto *alert = topAs<AlertDialog>(navigator()))
                    outcome = alert->title();
                return outcome.has_value();
            },
            timeoutMs);
        return outcome.value_or(QStringLiteral("<timeout>"));
    }

    // The message of the dialog on top, which is then closed with its button.
    QString takeAlert() {
        auto *alert = topAs<AlertDialog>(navigator());
        if (!alert)
            return QStringLiteral("<no dialog>");
        const QString text = alert->message();
        alert->okButton()->click();
        QCoreApplication::processEvents();
        return text;
    }

    // A new pod's first login through the widgets, up to the setup form
    // filled in (null when the login led elsewhere).
    InitialSetupDesktop *filledSetupForm(const Account &account, const FormInput &input = {}) {
        openApp(account);
        if (logIn(account.webId) != QLatin1String("initialSetup"))
            return nullptr;
        InitialSetupDesktop *form = waitForForm();
        if (form)
            fillSetupForm(form, input);
        return form;
    }

    // A new pod's first login and setup through the widgets; answers the
    // signed-in state of the home page (empty when something failed).
    MainScreenArgs setUpPod(const Account &account, const FormInput &input = {}) {
        InitialSetupDesktop *form = filledSetupForm(account, input);
        if (!form)
            return {};
        if (submit(form) != QLatin1String("home"))
            return {};
        return topAs<MainScreen>(navigator())->controller()->args();
    }

    TestKeyStore *store = nullptr;
    std::unique_ptr<TestBrowser> browser;
    std::unique_ptr<MyApp> app;

private:
    void useStore(std::unique_ptr<models::KeyStore> inner) {
        auto kept = std::make_unique<TestKeyStore>(std::move(inner));
        if (store)
            store->removeWritten();
        store = kept.get();
        setSecureStorageForTests(std::move(kept));
    }
};

} // namespace plovar::test
