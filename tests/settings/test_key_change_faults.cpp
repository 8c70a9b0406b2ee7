// The security key change under faults, against the real server behind the
// fault proxy: each file of the change meets each fault (an answer lost after
// the server stored the write, an upload cut short, 500, 412, a write that
// hangs, a write held past the time limit that reaches the server after the
// change ended), and the app is killed between writes (a child process of
// this test runs the change). Every case is judged by reading the pod back
// (once a late write reached the server) and opening it with the old key and
// with the new one: exactly one opens everything, and the journal on the
// device and what the patient is told agree with it. Two devices, each with a
// data folder of its own, meet one pod where a change of one is unfinished.
#include "fault_proxy.h"
#include "log_watch.h"
#include "pod_fixture.h"
#include "test_browser.h"

#include "screens/main/key_change_recovery.h"
#include "screens/main/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/main/my_app.h"
#include "screens/settings/key_change_flow.h"
#include "screens/settings/key_submission.h"
#include "shell/moves.h"
#include "shell/secure_storage.h"
#include "shell/shell_services.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"

#include <models/common/first_run.h>
#include <models/common/key_change.h>
#include <models/common/key_change_journal.h>
#include <models/common/key_store.h>
#include <models/common/settled_write.h>
#include <models/common/structure_check.h>
#include <solid_oidc/http_util.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(plovar::test::FaultRule)

using namespace plovar;
using namespace plovar::test;
using models::KeyChangeJournal;

namespace {

const QString oldKey = QStringLiteral("Tide-Pool-Morning-7");
const QString newKey = QStringLiteral("Harbour-Lights-2");
// The key of a change made on another device after one of this device's.
const QString laterKey = QStringLiteral("Quarry-Wind-31");
// The files of the change, as the proxy sees their paths.
const QString keyFiles = QStringLiteral("/(encryption/(enc|ind)-keys|consent_pdf)\\.ttl$");
// Set for the child process that runs a key change: the file with what it needs.
constexpr const char *childVariable = "PLOVAR_KEY_CHANGE_CHILD";

const QStringList everything{"check value",       "private key",  "file-transfer key",
                             "communicare.ttl",   "observations.ttl", "blood-glucose.ttl",
                             "profile.ttl",       "diary.ttl",    "consent"};

FaultProxy &proxy() {
    return *SolidServer::sharedWithFaults().faults();
}

// The child: runs the change with what the parent wrote for it, until it ends
// or is killed.
int runChild() {
    QFile file(qEnvironmentVariable(childVariable));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QJsonObject given = QJsonDocument::fromJson(file.readAll()).object();
    solid_oidc::AuthData auth;
    auth.accessToken = given.value("accessToken").toString();
    auth.rsaInfo.rsa.publicKeyPem = given.value("publicKeyPem").toString().toLatin1();
    auth.rsaInfo.rsa.privateKeyPem =
        pod_crypto::SecureBytes(given.value("privateKeyPem").toString().toLatin1());
    auth.rsaInfo.pubKeyJwk = given.value("pubKeyJwk").toObject();
    models::MemoryKeyStore store;
    models::changeSecurityKey(store, std::make_shared<models::SecureKey>(), oldKey, newKey, auth,
                              given.value("webId").toString())
        .then([](const QString &) { QCoreApplication::exit(0); })
        .onFailed([] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}

} // namespace

class TestKeyChangeFaults : public QObject {
    Q_OBJECT

    QTemporaryDir dataHome; // the app data folder of this run (and of its child)
    PodOwner owner;
    SeededPod pod;
    QHash<QString, QString> originals; // path -> text of the change's files as seeded
    models::MemoryKeyStore *store = nullptr; // the app's key store in these tests

    // Makes what the seeded pod lacks of a set-up pod (public keys, logs,
    // access lists) as the first run makes it, so that a login finds it whole.
    void completeThePod() {
        const models::StructureCheck check = valueOf(models::initialStructureTest(owner.auth));
        const models::FirstRunNeeds needs = models::firstRunNeeds(check.missing);
        QVERIFY(needs.dataFiles.isEmpty() && !needs.newKeyPairs && !needs.newFileKeys);
        const models::MasterKey master(oldKey);
        const std::optional<models::FirstRunKeys> keys =
            valueOf(models::readStoredKeys(owner.auth, owner.webId(), master, needs));
        QVERIFY(keys);
        const models::InitialFileValues values = models::firstRunFileValues(
            owner.webId(), QStringLiteral("Ann Example"), master, {}, *keys, needs);
        QVERIFY(valueOf(models::createFirstRunResources(owner.auth, owner.webId(), check.missing,
                                                        values)));
        QVERIFY(valueOf(models::initialStructureTest(owner.auth)).allExist);
    }

    AuthDataPtr authPtr() const { return std::make_shared<const solid_oidc::AuthData>(owner.auth); }

    // The change's files as seeded, and a device that remembers the old key.
    void resetPodAndDevice() {
        proxy().clearRules();
        for (auto it = originals.cbegin(); it != originals.cend(); ++it)
            QCOMPARE(owner.put(it.key(), it.value()), QStringLiteral("ok"));
        for (const QString &name : store->names())
            store->erase(name);
        store->set(models::secureKeyEntry(owner.webId()), oldKey);
        store->set(models::encKeyCheckboxEntry(owner.webId()), "true");
        models::removeKeyChangeJournal(owner.webId());
    }

    bool journalKept() const { return QFile::exists(models::keyChangeJournalPath(owner.webId())); }

    // The key that opens everything there (a file deleted holds nothing to
    // open); fails the test unless exactly one of the keys does and the
    // others open nothing.
    QString keyInForce(const QStringList &keys = {oldKey, newKey}) {
        const PodTexts texts = readPodTexts(owner);
        QStringList there;
        for (qsizetype i = 0; i < everything.size(); ++i) {
            // The first three are in enc-keys.ttl, the last is the consent
            // document, the data files open with ind-keys.ttl.
            const QString &file = i < 3                        ? texts.encKeys
                                  : i == everything.size() - 1 ? texts.consent
                                                               : texts.indKeys;
            if (!file.isEmpty())
                there.append(everything.at(i));
        }
        QString whole;
        int opening = 0;
        QStringList seen;
        for (const QString &key : keys) {
            const QStringList parts = podPartsOpeningWith(texts, pod, key);
            if (parts == there)
                whole = key;
            if (!parts.isEmpty())
                ++opening;
            seen.append(QStringLiteral("key %1 opens %2")
                            .arg(keys.indexOf(key))
                            .arg(parts.join(QStringLiteral(", "))));
        }
        if (opening == 1 && !whole.isEmpty())
            return whole;
        qWarning().noquote() << seen.join(QStringLiteral("; "));
        return QStringLiteral("<no single key>");
    }

    // Runs the change through its flow as the page does; answers the
    // patient's message ("SUCCESS" when it succeeded).
    QString changeThroughTheFlow(const std::shared_ptr<models::SecureKey> &holder) {
        ShellServices services = defaultShellServices();
        services.writeLogData = [](const QString &, const solid_oidc::AuthData &, const QString &,
                                   const QString &, const QString &) {};
        KeyChangeFlow flow(*store, owner.webId(), authPtr(), holder, services);
        QSignalSpy asked(&flow, &KeyChangeFlow::confirmationNeeded);
        QSignalSpy succeeded(&flow, &KeyChangeFlow::succeeded);
        QSignalSpy failed(&flow, &KeyChangeFlow::failed);
        flow.check(oldKey, newKey, newKey);
        if (!runEventsUntil([&] { return !asked.isEmpty(); }, 30000))
            return QStringLiteral("<no confirmation>");
        flow.confirm();
        if (!runEventsUntil([&] { return !succeeded.isEmpty() || !failed.isEmpty(); }, 60000))
            return QStringLiteral("<no end>");
        return succeeded.isEmpty() ? failed.first().first().toString() : QStringLiteral("SUCCESS");
    }

    // Starts the change in a child process and kills it once the proxy holds
    // the request the rule hangs (or holds whole, to send it on later).
    void killTheChangeAt(const FaultRule &rule) {
        QTemporaryDir dir;
        const QString given = dir.filePath(QStringLiteral("login.json"));
        QFile file(given);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const solid_oidc::RsaKeyPair &pair = owner.auth.rsaInfo.rsa;
        file.write(QJsonDocument(
                       QJsonObject{{"accessToken", owner.auth.accessToken},
                                   {"publicKeyPem", QString::fromLatin1(pair.publicKeyPem)},
                                   {"privateKeyPem", QString::fromLatin1(pair.privateKeyPem.bytes())},
                                   {"pubKeyJwk", owner.auth.rsaInfo.pubKeyJwk},
                                   {"webId", owner.webId()}})
                       .toJson());
        file.close();
        proxy().setRules({rule});
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childVariable), given);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        const bool held = runEventsUntil(
            [&rule] {
                return rule.fault == Fault::HoldThenForward ? proxy().heldCount() > 0
                                                            : proxy().faultsApplied() > 0;
            },
            60000);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        proxy().releaseHangs();
        proxy().clearRules();
        QVERIFY2(held, qPrintable(proxy().seen().join(u'\n')));
    }

    // What the next start of the app and a login through its window showed.
    struct Landed {
        QString atStart; // the notice over the login screen ("" none)
        QString page;    // the page the login opened
        QString notice;  // the notice over it ("" none)
    };
    std::optional<Landed> startAndLogIn() {
        TestBrowser browser(owner.account);
        shellServices().launcher =
            std::shared_ptr<solid_oidc::UrlLauncher>(&browser, [](auto *) {});
        MyApp app;
        app.start();
        Navigator *navigator = app.navigator();
        Landed landed;
        if (auto *atStart = qobject_cast<AlertDialog *>(navigator->top())) {
            landed.atStart = atStart->message();
            atStart->okButton()->click();
        }
        auto *login = qobject_cast<LoginScreen *>(navigator->top());
        if (!login)
            return std::nullopt;
        login->serverField()->setText(owner.webId());
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        MainScreen *page = nullptr;
        runEventsUntil(
            [&] { return (page = qobject_cast<MainScreen *>(navigator->topPage())) != nullptr; },
            90000);
        shellServices() = defaultShellServices();
        if (!page)
            return std::nullopt;
        landed.page = page->controller()->args().page;
        auto *notice = qobject_cast<AlertDialog *>(navigator->top());
        if (notice && notice->title() == QLatin1String(keyChangeNoticeTitle))
            landed.notice = notice->message();
        return landed;
    }

    // A journal of this device written by a change that wrote the files
    // given, and those files written.
    void leaveAnUnfinishedChange(const QStringList &written) {
        models::writeKeyChangeJournal(unfinishedChange(written));
    }
    KeyChangeJournal unfinishedChange(const QStringList &written, const QString &from = oldKey,
                                      const QString &to = newKey) {
        const models::KeyChangePlan plan =
            valueOf(models::prepareKeyChange(from, to, owner.auth, owner.webId()));
        KeyChangeJournal journal{owner.webId(), QDateTime::currentDateTimeUtc(), {}};
        for (const models::KeyChangeFile &file : plan.files()) {
            journal.files.append({file.url, file.original, file.replacement});
            if (written.contains(QUrl(file.url).fileName())) {
                const QString path = QUrl(file.url).path().section(u'/', 2);
                if (owner.put(path, file.replacement) != QLatin1String("ok"))
                    qFatal("a file of the change was not written");
            }
        }
        return journal;
    }

    // What the files of a journal old -> new hold, one letter each in the
    // order of the change: O its text from before, N its new text, T a third
    // text (the new text of a change old -> later, made elsewhere), M nothing
    // (deleted). The journal's own texts and the third are those of plans
    // made on the pod as seeded.
    struct Letters {
        KeyChangeJournal journal;
        KeyChangeJournal third;
    };
    Letters lettersOfAChange() {
        return {unfinishedChange({}), unfinishedChange({}, oldKey, laterKey)};
    }
    static QString pathOf(const models::JournalFile &file) {
        return QUrl(file.url).path().section(u'/', 2);
    }
    // Makes the files hold what the letters say.
    bool lay(const Letters &texts, const QString &letters) {
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const models::JournalFile &file = texts.journal.files.at(i);
            const QString path = pathOf(file);
            bool done = false;
            switch (letters.at(i).toLatin1()) {
            case 'M':
                done = owner.remove(path).isEmpty();
                break;
            case 'O':
                done = owner.put(path, file.original) == QLatin1String("ok");
                break;
            case 'N':
                done = owner.put(path, file.replacement) == QLatin1String("ok");
                break;
            case 'T':
                done = owner.put(path, texts.third.files.at(i).replacement) == QLatin1String("ok");
                break;
            }
            if (!done)
                return false;
        }
        return true;
    }
    // The letters of what the files hold now ("?" a text of none of them).
    QString lettersHeld(const Letters &texts) {
        QString letters;
        for (qsizetype i = 0; i < texts.journal.files.size(); ++i) {
            const models::JournalFile &file = texts.journal.files.at(i);
            const models::HttpReply read = valueOf(models::fetchFresh(owner.auth, file.url));
            const QString text = QString::fromUtf8(read.body);
            letters += read.status == 404                            ? u'M'
                       : read.status != 200                          ? u'!'
                       : text == file.original                       ? u'O'
                       : text == file.replacement                    ? u'N'
                       : text == texts.third.files.at(i).replacement ? u'T'
                                                                     : u'?';
        }
        return letters;
    }

    // "METHOD /path" of the requests the proxy saw after the one it broke,
    // and the broken one first ("" when it broke none).
    static QStringList requestsFromTheFault() {
        const QStringList seen = proxy().seen();
        for (qsizetype i = 0; i < seen.size(); ++i) {
            if (seen.at(i).endsWith(QLatin1String(" !")))
                return seen.mid(i);
        }
        return {};
    }

    // The app's data folder from now on: another device's, or (none) this one's.
    void onDevice(const QTemporaryDir *other = nullptr) {
        qputenv("XDG_DATA_HOME", (other ? other->path() : dataHome.path()).toLocal8Bit());
    }

    // A device that remembers the key logs in on a pod that the key opens
    // only in part: the key input, with the notice that a change made
    // elsewhere has not finished, and the key is kept no longer.
    void logInRemembering(const QString &key) {
        store->set(models::secureKeyEntry(owner.webId()), key);
        const std::optional<Landed> landed = startAndLogIn();
        QVERIFY(landed);
        QCOMPARE(landed->atStart, QString());
        QCOMPARE(landed->page, QStringLiteral("setting"));
        QCOMPARE(landed->notice, QString::fromLatin1(fileKeysClosedNotice));
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
    }

    // The key typed on the key input of such a pod: refused with that
    // notice, and kept nowhere.
    void typedKeyIsRefusedAsOpeningPart(const QString &typed, bool remember) {
        auto holder = std::make_shared<models::SecureKey>();
        KeySubmission submission(authPtr(), owner.webId(), holder, defaultShellServices());
        QSignalSpy refused(&submission, &KeySubmission::refused);
        QSignalSpy checked(&submission, &KeySubmission::checked);
        submission.submit(typed, remember);
        QVERIFY(runEventsUntil([&] { return !refused.isEmpty() || !checked.isEmpty(); }, 30000));
        QCOMPARE(checked.size(), 0);
        QCOMPARE(refused.first().first().toString(), QString::fromLatin1(fileKeysClosedNotice));
        QCOMPARE(holder->secureKeyStr, QString());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
    }
private slots:

    void initTestCase() {
        LogWatch::install();
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        SolidServer::sharedWithFaults();
        QVERIFY(owner.logIn(QStringLiteral("keychange")));
        pod = seedPod(owner, oldKey);
        completeThePod();
        for (const QString &path : {models::layout::encKeysPath(), models::layout::indKeysPath(),
                                    models::layout::consentPath()})
            originals.insert(path, owner.read(path));
        auto memory = std::make_unique<models::MemoryKeyStore>();
        store = memory.get();
        setSecureStorageForTests(std::move(memory));
    }

    // ---- The journal on the device ------------------------------------------------

    void theJournalIsKeptWholeForItsOwnerOnly() {
        const QString webId = QStringLiteral("http://localhost:1/a/profile/card#me");
        const KeyChangeJournal journal{
            webId,
            QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC),
            {{models::layout::podUrl(webId, models::layout::encKeysPath()), "before \"1\"\n",
              "after \\u00e9 ü"},
             {models::layout::podUrl(webId, models::layout::indKeysPath()), "", "x"}}};
        models::writeKeyChangeJournal(journal);
        QCOMPARE(models::readKeyChangeJournal(journal.webId), std::optional(journal));
        QVERIFY(models::anyKeyChangeJournal());
        const QString path = models::keyChangeJournalPath(journal.webId);
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        QVERIFY(!models::readKeyChangeJournal("http://localhost:1/b/profile/card#me"));

        // A damaged record is reported and left where it is.
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\":1,\"webId\":");
        damaged.close();
        bool refused = false;
        try {
            models::readKeyChangeJournal(journal.webId);
        } catch (const models::JournalError &) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(QFile::exists(path));
        models::removeKeyChangeJournal(journal.webId);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!models::anyKeyChangeJournal());
    }

    // ---- Each file of the change x each fault ------------------------------------

    void aFaultAtAnyWriteLeavesThePodWithOneKey_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("changed"); // whether the new key is in force afterwards
        for (const char *file : {"enc-keys", "ind-keys", "consent_pdf"}) {
            // The server stored it; Qt's resend is refused (401): read back, it holds.
            QTest::addRow("%s, answer lost", file) << file << int(Fault::LoseAnswer) << 0 << true;
            QTest::addRow("%s, upload cut", file) << file << int(Fault::CutBody) << 0 << false;
            QTest::addRow("%s, 500", file) << file << int(Fault::Status) << 500 << false;
            QTest::addRow("%s, 412", file) << file << int(Fault::Status) << 412 << false;
            QTest::addRow("%s, hangs", file) << file << int(Fault::Hang) << 0 << false;
            // The write is fenced: when it arrives, it meets 412.
            QTest::addRow("%s, held, then late", file)
                << file << int(Fault::HoldThenForward) << 0 << false;
        }
    }
    void aFaultAtAnyWriteLeavesThePodWithOneKey() {
        QFETCH(QString, file);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(bool, changed);
        resetPodAndDevice();
        FaultRule rule =
            FaultRule::nthWrite(1, Fault(fault), QStringLiteral("/%1\\.ttl$").arg(file));
        rule.status = status;
        rule.cutAfter = 100; // each file is longer
        proxy().setRules({rule});
        // Only the faulted write runs against a short clock.
        const bool late = Fault(fault) == Fault::HoldThenForward;
        std::optional<FaultedRequestLimit> shortLimit;
        if (Fault(fault) == Fault::Hang || late)
            shortLimit.emplace(rule, 1500);
        auto holder = std::make_shared<models::SecureKey>();
        const QString told = changeThroughTheFlow(holder);
        shortLimit.reset();
        const int faults = proxy().faultsApplied();
        proxy().releaseHangs();
        proxy().clearRules();
        QCOMPARE(faults, 1);
        if (late) {
            // Only now the write the change gave up on reaches the server.
            QCOMPARE(proxy().heldCount(), 1);
            const QString lateAnswer = proxy().forwardHeldAndAwait();
            QVERIFY2(lateAnswer.endsWith(QLatin1String(" 412")), qPrintable(lateAnswer));
        }

        QCOMPARE(keyInForce(), changed ? newKey : oldKey);
        QCOMPARE(told, changed ? QStringLiteral("SUCCESS")
                               : QString::fromLatin1(KeyChangeFlow::changeUndone));
        QVERIFY(!journalKept());
        // The device keeps the key in force, as remembered.
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())),
                 std::optional(changed ? newKey : oldKey));
        QCOMPARE(holder->secureKeyStr, QString());
    }

    // A read-back that gets no answer is not taken for the write, nor for its
    // failure: the files are read again, and what they hold decides.
    void aReadBackWithoutAnswerIsReadAgain_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("changed");
        QTest::newRow("enc-keys") << "enc-keys.ttl" << false;
        QTest::newRow("ind-keys") << "ind-keys.ttl" << false;
        // The last write: read again, every file holds its new text.
        QTest::newRow("consent_pdf") << "consent_pdf.ttl" << true;
    }
    void aReadBackWithoutAnswerIsReadAgain() {
        QFETCH(QString, file);
        QFETCH(bool, changed);
        resetPodAndDevice();
        // The read that follows the file's first PUT gets no answer.
        enum Stage { BeforeThePut, AfterThePut, Past };
        auto stage = std::make_shared<Stage>(BeforeThePut);
        const models::HttpTransport readBackLost =
            [file, stage](const QByteArray &method, const QUrl &url,
                          const models::HttpHeaders &headers, const QByteArray &body,
                          models::Credentials credentials) -> QFuture<models::HttpReply> {
            if (url.fileName() == file) {
                if (method == "PUT" && *stage == BeforeThePut) {
                    *stage = AfterThePut;
                } else if (method == "GET" && *stage == AfterThePut) {
                    *stage = Past;
                    return QtFuture::makeExceptionalFuture<models::HttpReply>(
                        std::make_exception_ptr(models::TransportError("connection closed")));
                }
            }
            return models::sendRequest(method, url, headers, body, credentials);
        };
        auto holder = std::make_shared<models::SecureKey>();
        QCOMPARE(valueOf(models::changeSecurityKey(*store, holder, oldKey, newKey, owner.auth,
                                                   owner.webId(), readBackLost)),
                 QString::fromLatin1(changed ? "ok" : "error"));
        QCOMPARE(keyInForce(), changed ? newKey : oldKey);
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())),
                 std::optional(changed ? newKey : oldKey));
    }

    // When a file cannot be put back either, the change says so, keeps its
    // journal, and the next login puts everything back.
    void aFileThatCannotBePutBackIsFinishedAtTheNextLogin() {
        resetPodAndDevice();
        FaultRule ind = FaultRule::nthWrite(1, Fault::Status, "/ind-keys\\.ttl$");
        FaultRule encBack = FaultRule::nthWrite(2, Fault::Status, "/enc-keys\\.ttl$");
        proxy().setRules({ind, encBack});
        const QString told = changeThroughTheFlow(std::make_shared<models::SecureKey>());
        QCOMPARE(proxy().faultsApplied(), 2);
        proxy().clearRules();
        QCOMPARE(told, QString::fromLatin1(models::message::keyChangeUnfinished));
        QVERIFY(journalKept());
        const PodTexts mixed = readPodTexts(owner);
        QVERIFY(podPartsOpeningWith(mixed, pod, oldKey).size() < everything.size());
        QVERIFY(podPartsOpeningWith(mixed, pod, newKey).size() < everything.size());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));

        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeUndoneNotice));
        QVERIFY(!settled.keyInputFirst);
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
    }

    // ---- The app killed between writes -------------------------------------------

    void theNextLoginFinishesAChangeCutShortByAKill_data() {
        QTest::addColumn<FaultRule>("killAt");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("throughTheWindow");
        const auto nthPut = [](int n) {
            return FaultRule{{"PUT"}, QRegularExpression(keyFiles), n - 1, 1, Fault::Hang};
        };
        QTest::newRow("before the first write") << nthPut(1) << false << false;
        QTest::newRow("after enc-keys.ttl") << nthPut(2) << false << true;
        QTest::newRow("after ind-keys.ttl") << nthPut(3) << false << false;
        // The consent document was stored; its read-back hangs.
        QTest::newRow("after every write")
            << FaultRule{{"GET"}, QRegularExpression("/consent_pdf\\.ttl$"), 1, 1, Fault::Hang}
            << true << true;
    }
    void theNextLoginFinishesAChangeCutShortByAKill() {
        QFETCH(FaultRule, killAt);
        QFETCH(bool, changed);
        QFETCH(bool, throughTheWindow);
        resetPodAndDevice();
        killTheChangeAt(killAt);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(journalKept());
        // The device still remembers the old key, as before the change.
        QString notice;
        QString page = QStringLiteral("home");
        if (throughTheWindow) {
            const std::optional<Landed> landed = startAndLogIn();
            QVERIFY(landed);
            QCOMPARE(landed->atStart, QString::fromLatin1(unfinishedAtStartNotice));
            page = landed->page;
            notice = landed->notice;
        } else {
            // The next start says so over the login screen.
            MyApp app;
            app.start();
            auto *atStart = qobject_cast<AlertDialog *>(app.navigator()->top());
            QVERIFY(atStart);
            QCOMPARE(atStart->message(), QString::fromLatin1(unfinishedAtStartNotice));
            const KeyChangeSettlement settled =
                valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
            notice = settled.notice;
            QVERIFY(!settled.keyInputFirst);
        }
        QVERIFY(!journalKept());
        QCOMPARE(keyInForce(), changed ? newKey : oldKey);
        if (changed) {
            // The remembered key opens nothing now: it is gone, and the
            // patient is asked for the new one.
            QCOMPARE(notice, QString::fromLatin1(keyChangeCompletedNotice) +
                                 QString::fromLatin1(enterNewKeyNotice));
            QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
            if (throughTheWindow)
                QCOMPARE(page, QStringLiteral("setting"));
        } else {
            QCOMPARE(notice, QString::fromLatin1(keyChangeUndoneNotice));
            QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
            QCOMPARE(page, QStringLiteral("home"));
        }
    }

    // Killed while its write of ind-keys.ttl is held on the way: the next
    // login finishes the journal (enc-keys.ttl put back), and the write that
    // arrives after that meets 412: the old key still opens everything.
    void aWriteOfAKilledChangeThatArrivesLateMeets412() {
        resetPodAndDevice();
        killTheChangeAt(
            FaultRule{{"PUT"}, QRegularExpression(keyFiles), 1, 1, Fault::HoldThenForward});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(journalKept());
        QCOMPARE(proxy().heldCount(), 1);
        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeUndoneNotice));
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());

        const QString lateAnswer = proxy().forwardHeldAndAwait();
        QVERIFY2(lateAnswer.endsWith(QLatin1String("ind-keys.ttl 412")), qPrintable(lateAnswer));
        QCOMPARE(keyInForce(), oldKey);
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
    }

    void aJournalFoundIsFinishedFirst() {
        // At login, every file written and the new key already remembered:
        // it stays, and opens the data.
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl", "ind-keys.ttl", "consent_pdf.ttl"});
        store->set(models::secureKeyEntry(owner.webId()), newKey);
        KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeCompletedNotice));
        QCOMPARE(keyInForce(), newKey);
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(newKey));
        QVERIFY(!journalKept());

        // A new change while one is unfinished: the earlier one is finished
        // first, the patient told so, and nothing of the new one is written.
        resetPodAndDevice();
        leaveAnUnfinishedChange({"consent_pdf.ttl"});
        QCOMPARE(changeThroughTheFlow(std::make_shared<models::SecureKey>()),
                 QString::fromLatin1(models::message::earlierKeyChangeUndone));
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));

        // One whose files hold texts of neither of its keys now (the pod was
        // changed elsewhere since): it is dropped, and nothing is written.
        resetPodAndDevice();
        KeyChangeJournal overtaken = unfinishedChange({});
        const KeyChangeJournal other = unfinishedChange({});
        for (qsizetype i = 0; i < overtaken.files.size(); ++i)
            overtaken.files[i].original = other.files.at(i).replacement;
        models::writeKeyChangeJournal(overtaken);
        QCOMPARE(changeThroughTheFlow(std::make_shared<models::SecureKey>()),
                 QString::fromLatin1(models::message::keyChangedElsewhere));
        for (auto it = originals.cbegin(); it != originals.cend(); ++it)
            QCOMPARE(owner.read(it.key()), it.value());
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
    }

    // ---- A journal overtaken by a later change, or edited -------------------------

    // Device A keeps the journal of a change old -> new whose writes all
    // landed (killed before the journal went); device B, with a data folder
    // of its own, then changes new -> later. A's next login writes nothing
    // over B's change, tells the patient, and keeps the later key if A held it.
    void aStaleJournalNeverUndoesALaterChange_data() {
        QTest::addColumn<QString>("heldOnA");
        QTest::newRow("A remembers the key of its own change") << newKey;
        QTest::newRow("A remembers the later key") << laterKey;
    }
    void aStaleJournalNeverUndoesALaterChange() {
        QFETCH(QString, heldOnA);
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl", "ind-keys.ttl", "consent_pdf.ttl"});
        QCOMPARE(keyInForce(), newKey);

        QTemporaryDir deviceB;
        qputenv("XDG_DATA_HOME", deviceB.path().toLocal8Bit());
        QVERIFY(!models::readKeyChangeJournal(owner.webId()));
        models::MemoryKeyStore storeB;
        storeB.set(models::secureKeyEntry(owner.webId()), newKey);
        storeB.set(models::encKeyCheckboxEntry(owner.webId()), "true");
        const QString answerB =
            valueOf(models::changeSecurityKey(storeB, std::make_shared<models::SecureKey>(), newKey,
                                              laterKey, owner.auth, owner.webId()));
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QCOMPARE(answerB, QStringLiteral("ok"));
        QCOMPARE(keyInForce({oldKey, newKey, laterKey}), laterKey);
        QVERIFY(journalKept()); // A's, in A's data folder

        store->set(models::secureKeyEntry(owner.webId()), heldOnA);
        const std::optional<Landed> landed = startAndLogIn();
        QVERIFY(landed);
        QCOMPARE(keyInForce({oldKey, newKey, laterKey}), laterKey);
        QVERIFY(!journalKept());
        QCOMPARE(landed->atStart, QString::fromLatin1(unfinishedAtStartNotice));
        if (heldOnA == laterKey) {
            QCOMPARE(landed->notice, QString::fromLatin1(keyChangedElsewhereNotice));
            QCOMPARE(landed->page, QStringLiteral("home"));
            QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(laterKey));
        } else {
            QCOMPARE(landed->notice, QString::fromLatin1(keyChangedElsewhereNotice) +
                                         QString::fromLatin1(enterNewKeyNotice));
            QCOMPARE(landed->page, QStringLiteral("setting"));
            QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
        }
    }

    // A journal edited to name another address is not acted on: the login
    // writes nothing there, nor to the key files, and goes on as without one.
    void aJournalNamingAnotherAddressWritesNothing() {
        resetPodAndDevice();
        const QString planted = QStringLiteral("solid-health/planted.ttl");
        KeyChangeJournal journal = unfinishedChange({});
        journal.files.last().url = owner.url(planted);
        journal.files.last().original = QStringLiteral("<#me> <#v> \"planted\".");
        models::writeKeyChangeJournal(journal);
        QVERIFY(failureAs<models::JournalError>(
            models::recoverKeyChange(*store, nullptr, owner.auth, owner.webId())));

        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString());
        QVERIFY(!settled.podWritten);
        QCOMPARE(valueOf(models::fetchFresh(owner.auth, owner.url(planted))).status, 404);
        for (auto it = originals.cbegin(); it != originals.cend(); ++it)
            QCOMPARE(owner.read(it.key()), it.value());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
    }

    // A stale journal (every write landed, the app killed before the journal
    // went) meets a file of the change deleted since (by the patient, in
    // another app): that is no change made elsewhere. Every file there holds
    // its new text, so the change is complete; nothing is made again or put
    // back, the key in force stays stored, and the patient is told that the
    // new key opens everything there, and which file is gone.
    void aFileGoneSinceTheJournalIsNotMadeAgain() {
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl", "ind-keys.ttl", "consent_pdf.ttl"});
        store->set(models::secureKeyEntry(owner.webId()), newKey);
        const std::optional<KeyChangeJournal> stale = models::readKeyChangeJournal(owner.webId());
        QVERIFY(stale);
        QCOMPARE(owner.remove(models::layout::consentPath()), QString());
        const PodTexts before = readPodTexts(owner);
        QStringList writes;
        const models::HttpTransport noting =
            [&writes](const QByteArray &method, const QUrl &url, const models::HttpHeaders &headers,
                      const QByteArray &body, models::Credentials credentials) {
                if (method != "GET")
                    writes.append(QString::fromLatin1(method) + u' ' + url.fileName());
                return models::sendRequest(method, url, headers, body, credentials);
            };
        const models::KeyChangeRecovery recovery =
            valueOf(models::recoverKeyChange(*store, nullptr, owner.auth, owner.webId(), noting));
        QVERIFY(recovery.found);
        QCOMPARE(recovery.inForce, models::KeyInForce::New);
        QVERIFY(recovery.keyKept);
        QCOMPARE(recovery.missing, QStringList{"consent_pdf.ttl"});
        QCOMPARE(writes, QStringList());
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(newKey));
        const PodTexts after = readPodTexts(owner);
        QCOMPARE(after.encKeys, before.encKeys);
        QCOMPARE(after.indKeys, before.indKeys);
        QCOMPARE(valueOf(models::fetchFresh(owner.auth, owner.url(models::layout::consentPath())))
                     .status,
                 404);

        // The same at login: told that the change is complete, the key kept.
        models::writeKeyChangeJournal(*stale);
        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeCompletedFileGoneNotice) +
                                     QString::fromLatin1(filesGoneNotice).arg("consent_pdf.ttl"));
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(newKey));
        QCOMPARE(valueOf(models::fetchFresh(owner.auth, owner.url(models::layout::consentPath())))
                     .status,
                 404);
        QVERIFY(!journalKept());
    }

    // A journal of another WebID is never acted on, even when it lies where
    // this WebID's journal would.
    void aJournalOfAnotherWebIdIsNotActedOn() {
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl"});
        const QString other = QStringLiteral("http://localhost:1/other/profile/card#me");
        QVERIFY(QFile::copy(models::keyChangeJournalPath(owner.webId()),
                            models::keyChangeJournalPath(other)));
        models::removeKeyChangeJournal(owner.webId());
        const PodTexts before = readPodTexts(owner);
        QVERIFY(failureAs<models::JournalError>(
            models::recoverKeyChange(*store, nullptr, owner.auth, other)));
        const PodTexts after = readPodTexts(owner);
        QCOMPARE(after.encKeys, before.encKeys);
        QCOMPARE(after.indKeys, before.indKeys);
        QCOMPARE(after.consent, before.consent);
        QVERIFY(QFile::exists(models::keyChangeJournalPath(other)));
        QFile::remove(models::keyChangeJournalPath(other));
    }

    // A file whose read gets no answer ends the finishing there: nothing
    // more is asked of a pod that does not answer, nothing is written after
    // it, and the journal stays until a later login finishes it.
    void finishingStopsAtAFileThatGivesNoAnswer_data() {
        QTest::addColumn<int>("readsBefore"); // reads of ind-keys.ttl that pass
        QTest::newRow("its first read") << 0;
        QTest::newRow("the read-back of its put-back") << 1;
    }
    void finishingStopsAtAFileThatGivesNoAnswer() {
        QFETCH(int, readsBefore);
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl", "ind-keys.ttl"});
        proxy().setRules({FaultRule{
            {"GET"}, QRegularExpression("/ind-keys\\.ttl$"), readsBefore, 1, Fault::Status}});
        const QString failure =
            failureOf(models::recoverKeyChange(*store, nullptr, owner.auth, owner.webId()));
        const QStringList fromTheFault = requestsFromTheFault();
        const QStringList seen = proxy().seen();
        proxy().clearRules();
        QCOMPARE(failure, QString::fromLatin1(models::message::keyChangeUnfinished));
        QVERIFY2(fromTheFault.size() == 1, qPrintable(seen.join(u'\n')));
        QVERIFY(journalKept());

        const models::KeyChangeRecovery later =
            valueOf(models::recoverKeyChange(*store, nullptr, owner.auth, owner.webId()));
        QCOMPARE(later.inForce, models::KeyInForce::Old);
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());
    }

    // ---- A journal settled by what the files there hold ----------------------------

    // A journal old -> new meets its files at the next login as the letters
    // say (lettersHeld), in the order enc-keys.ttl, ind-keys.ttl,
    // consent_pdf.ttl, and the device keeps the key given: what they hold
    // afterwards (what was put back), the key that opens every file there,
    // whether the journal stays, the key still kept and what the patient is
    // told. A file deleted since is not a change made elsewhere: it stays
    // deleted, and the rest is finished or undone as for a whole pod. Only a
    // third text is a change made elsewhere, and while no key opens every
    // file there the journal stays.
    void aJournalIsSettledByWhatTheFilesThereHold_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("kept"); // the key stored on the device ("" none)
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("inForce"); // "" when no key opens every file there
        QTest::addColumn<bool>("journalStays");
        QTest::addColumn<QString>("keptAfter");
        QTest::addColumn<QString>("notice");
        const QString undone = QString::fromLatin1(keyChangeUndoneNotice);
        const QString completed = QString::fromLatin1(keyChangeCompletedNotice);
        const QString enterNew = QString::fromLatin1(enterNewKeyNotice);
        const auto gone = [](const char *notice, const char *names) {
            return QString::fromLatin1(notice) + QString::fromLatin1(filesGoneNotice).arg(names);
        };
        const QString undoneGone = gone(keyChangeUndoneFileGoneNotice, "consent_pdf.ttl");
        const QString completedGone = gone(keyChangeCompletedFileGoneNotice, "consent_pdf.ttl");
        const QString elsewhere = QString::fromLatin1(keyChangedElsewhereNotice);
        const QString partly = QString::fromLatin1(fileKeysClosedNotice);
        const QString none;

        QTest::newRow("nothing written")
            << "OOO" << oldKey << "OOO" << oldKey << false << oldKey << undone;
        QTest::newRow("enc-keys written")
            << "NOO" << oldKey << "OOO" << oldKey << false << oldKey << undone;
        QTest::newRow("both key files written, the new key kept")
            << "NNO" << newKey << "OOO" << oldKey << false << none << undone;
        QTest::newRow("every file written, the old key kept")
            << "NNN" << oldKey << "NNN" << newKey << false << none << completed + enterNew;
        QTest::newRow("every file written, the new key kept")
            << "NNN" << newKey << "NNN" << newKey << false << newKey << completed;
        // Deleted since (by the patient, in another app): not a change made elsewhere.
        QTest::newRow("enc-keys written, the consent deleted")
            << "NOM" << oldKey << "OOM" << oldKey << false << oldKey << undoneGone;
        QTest::newRow("nothing written, the consent deleted")
            << "OOM" << oldKey << "OOM" << oldKey << false << oldKey << undoneGone;
        QTest::newRow("every file written, the consent deleted, the old key kept")
            << "NNM" << oldKey << "NNM" << newKey << false << none << completedGone + enterNew;
        QTest::newRow("every file written, the consent deleted, the new key kept")
            << "NNM" << newKey << "NNM" << newKey << false << newKey << completedGone;
        QTest::newRow("enc-keys written, ind-keys deleted")
            << "NMO" << oldKey << "OMO" << oldKey << false << oldKey
            << gone(keyChangeUndoneFileGoneNotice, "ind-keys.ttl");
        // A third text: a change made elsewhere. Nothing is written over it.
        QTest::newRow("a change elsewhere finished, the old key kept")
            << "TTT" << oldKey << "TTT" << laterKey << false << none << elsewhere + enterNew;
        QTest::newRow("a change elsewhere finished, its key kept")
            << "TTT" << laterKey << "TTT" << laterKey << false << laterKey << elsewhere;
        QTest::newRow("a change elsewhere finished, the consent deleted")
            << "TTM" << laterKey << "TTM" << laterKey << false << laterKey << elsewhere;
        // No key opens every file there: the journal stays. The key kept opens
        // some of them, so the key check of the login removes it too.
        QTest::newRow("a change elsewhere wrote enc-keys, nothing kept")
            << "TOO" << none << "TOO" << none << true << none
            << QString::fromLatin1(keyChangeElsewhereUnfinishedNotice);
        QTest::newRow("a change elsewhere wrote enc-keys, the old key kept")
            << "TOO" << oldKey << "TOO" << none << true << none << partly;
        QTest::newRow("a change elsewhere wrote enc-keys over this one's")
            << "TNN" << newKey << "TNN" << none << true << none << partly;
        QTest::newRow("a change elsewhere wrote enc-keys, the consent deleted")
            << "TOM" << oldKey << "TOM" << none << true << none << partly;
    }
    void aJournalIsSettledByWhatTheFilesThereHold() {
        QFETCH(QString, before);
        QFETCH(QString, kept);
        QFETCH(QString, after);
        QFETCH(QString, inForce);
        QFETCH(bool, journalStays);
        QFETCH(QString, keptAfter);
        QFETCH(QString, notice);
        resetPodAndDevice();
        store->erase(models::secureKeyEntry(owner.webId()));
        if (!kept.isEmpty())
            store->set(models::secureKeyEntry(owner.webId()), kept);
        const Letters texts = lettersOfAChange();
        QVERIFY(lay(texts, before));
        QCOMPARE(lettersHeld(texts), before);
        models::writeKeyChangeJournal(texts.journal);

        // As the login road calls it: a pod without a key file is not complete.
        const bool complete = !before.left(2).contains(u'M');
        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), complete));
        QCOMPARE(lettersHeld(texts), after);
        QCOMPARE(keyInForce({oldKey, newKey, laterKey}),
                 inForce.isEmpty() ? QStringLiteral("<no single key>") : inForce);
        QCOMPARE(journalKept(), journalStays);
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())).value_or(QString()),
                 keptAfter);
        QCOMPARE(settled.notice, notice);
        models::removeKeyChangeJournal(owner.webId());
    }

    // On a server that names no versions nothing can be fenced: a journal
    // settles all the same by what the files hold, the login goes on, and
    // the patient is told that a late write cannot be ruled out there.
    void aJournalSettlesOnAServerWithoutVersions_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("throughTheWindow");
        const QString late = QString::fromLatin1(lateWriteNotRuledOutNotice);
        const QString undone = QString::fromLatin1(keyChangeUndoneNotice) + late;
        QTest::newRow("nothing written") << "OOO"
                                         << "OOO" << oldKey << undone << false;
        QTest::newRow("enc-keys written") << "NOO"
                                          << "OOO" << oldKey << undone << false;
        QTest::newRow("enc-keys written, through the window") << "NOO"
                                                              << "OOO" << oldKey << undone << true;
        // The old key kept opens nothing now.
        QTest::newRow("every file written") << "NNN"
                                            << "NNN" << newKey
                                            << QString::fromLatin1(keyChangeCompletedNotice) +
                                                   late + QString::fromLatin1(enterNewKeyNotice)
                                            << false;
    }
    void aJournalSettlesOnAServerWithoutVersions() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, inForce);
        QFETCH(QString, notice);
        QFETCH(bool, throughTheWindow);
        resetPodAndDevice();
        const Letters texts = lettersOfAChange();
        QVERIFY(lay(texts, before));
        models::writeKeyChangeJournal(texts.journal);
        proxy().setRules({FaultRule{{}, QRegularExpression(keyFiles), 0, -1, Fault::NoEtag}});
        const auto rulesOff = qScopeGuard([] { proxy().clearRules(); });
        QString told;
        if (throughTheWindow) {
            const std::optional<Landed> landed = startAndLogIn();
            QVERIFY(landed);
            QCOMPARE(landed->page, QStringLiteral("home"));
            told = landed->notice;
        } else {
            QFuture<KeyChangeSettlement> settling =
                settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true);
            QCOMPARE(failureOf(settling), QString());
            told = settling.result().notice;
        }
        QVERIFY(proxy().faultsApplied() > 0);
        proxy().clearRules();
        QCOMPARE(lettersHeld(texts), after);
        QCOMPARE(keyInForce(), inForce);
        QVERIFY(!journalKept());
        QCOMPARE(told, notice);
    }

    // The change itself on such a server: a write that is refused is put
    // back over files that carry no version; the patient is told that a late
    // write cannot be ruled out, and no journal is left to block the logins.
    void aChangeOnAServerWithoutVersionsIsPutBack() {
        resetPodAndDevice();
        proxy().setRules({FaultRule::nthWrite(1, Fault::Status, "/ind-keys\\.ttl$"),
                          FaultRule{{}, QRegularExpression(keyFiles), 0, -1, Fault::NoEtag}});
        const QString told = changeThroughTheFlow(std::make_shared<models::SecureKey>());
        proxy().clearRules();
        QCOMPARE(told, QString::fromLatin1(models::message::keyChangeUndoneUnversioned));
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
    }

    // ---- A change made elsewhere that did not finish -----------------------------

    void aKeyThatOpensOnlyTheKeyCheckIsToldSo() {
        resetPodAndDevice();
        // Another device wrote enc-keys.ttl for the new key and stopped.
        const models::KeyChangePlan plan =
            valueOf(models::prepareKeyChange(oldKey, newKey, owner.auth, owner.webId()));
        QCOMPARE(owner.put(models::layout::encKeysPath(), plan.encKeys.replacement),
                 QStringLiteral("ok"));
        store->set(models::secureKeyEntry(owner.webId()), newKey);

        // At login: the key input, with the reason, instead of the home page.
        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(fileKeysClosedNotice));
        QVERIFY(settled.keyInputFirst);
        QVERIFY(!settled.storedKeyRefused);
        // The stored key goes: kept, it would pass the menus' key check.
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
        logInRemembering(newKey);
        typedKeyIsRefusedAsOpeningPart(newKey, false);

        // A key that opens everything passes both.
        resetPodAndDevice();
        QCOMPARE(valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true)).notice,
                 QString());
        KeySubmission submission(authPtr(), owner.webId(), std::make_shared<models::SecureKey>(),
                                 defaultShellServices());
        QSignalSpy checked(&submission, &KeySubmission::checked);
        submission.submit(oldKey, false);
        QVERIFY(runEventsUntil([&] { return !checked.isEmpty(); }, 30000));
        QCOMPARE(checked.first().first().toBool(), true);
    }

    // Device A's change stopped after its write of enc-keys.ttl (its journal
    // on A). Device B, with a data folder of its own, checks the right current
    // key for a change of its own: it is told that a change made on another
    // device has not finished, not that the key is wrong (a wrong key still
    // is). Once A finished its journal at its next login, B's check passes.
    void aChangeUnfinishedOnOneDeviceIsToldOnTheOther() {
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl"});
        QTemporaryDir deviceB;
        const auto backOnA = qScopeGuard([this] { onDevice(); });
        ShellServices services = defaultShellServices();
        services.writeLogData = [](const QString &, const solid_oidc::AuthData &, const QString &,
                                   const QString &, const QString &) {
        };
        models::MemoryKeyStore storeB;
        storeB.set(models::secureKeyEntry(owner.webId()), oldKey);
        const auto checkOnB = [&](const QString &current) {
            onDevice(&deviceB);
            KeyChangeFlow flow(storeB, owner.webId(), authPtr(),
                               std::make_shared<models::SecureKey>(), services);
            QSignalSpy refused(&flow, &KeyChangeFlow::refused);
            QSignalSpy asked(&flow, &KeyChangeFlow::confirmationNeeded);
            flow.check(current, laterKey, laterKey);
            if (!runEventsUntil([&] { return !refused.isEmpty() || !asked.isEmpty(); }, 30000))
                return QStringLiteral("<no answer>");
            flow.cancel();
            return refused.isEmpty() ? QStringLiteral("ASKED") : refused.first().first().toString();
        };
        QCOMPARE(checkOnB(oldKey), QString::fromLatin1(fileKeysClosedNotice));
        QCOMPARE(checkOnB(QStringLiteral("Not-Either-Key")),
                 QString::fromLatin1(KeyChangeFlow::verificationFailed));
        QVERIFY(!journalKept());

        onDevice();
        QCOMPARE(valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true)).notice,
                 QString::fromLatin1(keyChangeUndoneNotice));
        QCOMPARE(keyInForce(), oldKey);
        QCOMPARE(checkOnB(oldKey), QStringLiteral("ASKED"));
    }

    // Device A keeps the journal of a change old -> new whose writes all
    // landed; device B's change new -> later then stopped after its write of
    // enc-keys.ttl (its journal on B). A's next login writes nothing, and
    // does not say that B's change stands: it has not finished, and B's next
    // login undoes it. No key opens every file meanwhile, so A keeps its
    // journal, and its login after B's finds its own change complete.
    void aChangeElsewhereThatIsUnfinishedIsNotSaidToStand() {
        resetPodAndDevice();
        leaveAnUnfinishedChange({"enc-keys.ttl", "ind-keys.ttl", "consent_pdf.ttl"});
        QTemporaryDir deviceB;
        const auto backOnA = qScopeGuard([this] { onDevice(); });
        onDevice(&deviceB);
        models::writeKeyChangeJournal(unfinishedChange({"enc-keys.ttl"}, newKey, laterKey));
        onDevice();
        const PodTexts half = readPodTexts(owner);

        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeElsewhereUnfinishedNotice));
        QVERIFY(!settled.podWritten);
        QVERIFY(journalKept());
        const PodTexts after = readPodTexts(owner);
        QCOMPARE(after.encKeys, half.encKeys);
        QCOMPARE(after.indKeys, half.indKeys);
        QCOMPARE(after.consent, half.consent);

        onDevice(&deviceB);
        models::MemoryKeyStore storeB;
        storeB.set(models::secureKeyEntry(owner.webId()), newKey);
        QCOMPARE(valueOf(settleKeyChangeAtLogin(storeB, authPtr(), owner.webId(), true)).notice,
                 QString::fromLatin1(keyChangeUndoneNotice));
        QCOMPARE(keyInForce({oldKey, newKey, laterKey}), newKey);
        QVERIFY(!journalKept());

        // A, whose stored key the login before found opening nothing.
        onDevice();
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::nullopt);
        QCOMPARE(valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true)).notice,
                 QString::fromLatin1(keyChangeCompletedNotice) +
                     QString::fromLatin1(enterNewKeyNotice));
        QCOMPARE(keyInForce({oldKey, newKey, laterKey}), newKey);
        QVERIFY(!journalKept());
    }

    // While this device's change waits for its write of ind-keys.ttl, a
    // change made elsewhere writes enc-keys.ttl anew (its key is not one this
    // device knows), and the write is refused. Nothing is put back over it;
    // no key opens every file, so the patient is told that change has not
    // finished and the journal stays, at this login and the next.
    void aChangeOvertakenMidwayKeepsItsJournalWhileNoKeyOpensEverything() {
        resetPodAndDevice();
        const Letters texts = lettersOfAChange();
        const QString encUrl = texts.journal.files.at(0).url;
        const QString third = texts.third.files.at(0).replacement;
        const solid_oidc::AuthData auth = owner.auth;
        auto overtaken = std::make_shared<bool>(false);
        const models::HttpTransport overtaking =
            [auth, encUrl, third,
             overtaken](const QByteArray &method, const QUrl &url,
                        const models::HttpHeaders &headers, const QByteArray &body,
                        models::Credentials credentials) -> QFuture<models::HttpReply> {
            if (method != "PUT" || url.fileName() != QLatin1String("ind-keys.ttl") || *overtaken)
                return models::sendRequest(method, url, headers, body, credentials);
            *overtaken = true;
            return models::sendIfMatch(auth, "PUT", encUrl, "text/turtle", third, {})
                .then([](const models::HttpReply &) {
                    return models::HttpReply{500, {}, {}};
                });
        };
        QCOMPARE(failureOf(models::changeSecurityKey(*store, std::make_shared<models::SecureKey>(),
                                                     oldKey, newKey, owner.auth, owner.webId(),
                                                     overtaking)),
                 QString::fromLatin1(models::message::keyChangeElsewhereUnfinished));
        QVERIFY(*overtaken);
        QCOMPARE(lettersHeld(texts), QStringLiteral("TOO"));
        QVERIFY(journalKept());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));

        const models::KeyChangeRecovery later =
            valueOf(models::recoverKeyChange(*store, nullptr, owner.auth, owner.webId()));
        QCOMPARE(later.inForce, models::KeyInForce::ElsewhereUnfinished);
        QCOMPARE(lettersHeld(texts), QStringLiteral("TOO"));
        QVERIFY(journalKept());
        models::removeKeyChangeJournal(owner.webId());
    }

    // Which of the key files and the consent document open with a key, as a
    // change leaves them written one after the other: a key is taken only
    // when it opens all of them, and one that opens some is told apart.
    void theKeyCheckCoversEveryFileAChangeRewrites_data() {
        QTest::addColumn<QStringList>("written"); // the files holding their new text
        QTest::addColumn<bool>("consent");        // the pod holds a consent document
        QTest::addColumn<int>("withOld");
        QTest::addColumn<int>("withNew");
        const int opens = int(models::KeyFit::Opens);
        const int none = int(models::KeyFit::NotTheKey);
        const int partly = int(models::KeyFit::PartlyOpens);
        const QString enc = QStringLiteral("enc-keys.ttl");
        const QString ind = QStringLiteral("ind-keys.ttl");
        QTest::newRow("nothing written") << QStringList{} << true << opens << none;
        QTest::newRow("enc-keys.ttl written") << QStringList{enc} << true << partly << partly;
        QTest::newRow("both key files written")
            << QStringList{enc, ind} << true << partly << partly;
        QTest::newRow("every file written")
            << QStringList{enc, ind, "consent_pdf.ttl"} << true << none << opens;
        QTest::newRow("both key files, no consent document")
            << QStringList{enc, ind} << false << none << opens;
    }
    void theKeyCheckCoversEveryFileAChangeRewrites() {
        QFETCH(QStringList, written);
        QFETCH(bool, consent);
        QFETCH(int, withOld);
        QFETCH(int, withNew);
        resetPodAndDevice();
        const models::KeyChangePlan plan =
            valueOf(models::prepareKeyChange(oldKey, newKey, owner.auth, owner.webId()));
        for (const models::KeyChangeFile &file : plan.files()) {
            if (written.contains(QUrl(file.url).fileName()))
                QCOMPARE(owner.put(QUrl(file.url).path().section(u'/', 2), file.replacement),
                         QStringLiteral("ok"));
        }
        if (!consent)
            QCOMPARE(owner.remove(models::layout::consentPath()), QString());
        const auto fit = [&](const QString &key) {
            return int(valueOf(models::checkKeyFit(key, owner.auth, owner.webId())));
        };
        QCOMPARE(fit(oldKey), withOld);
        QCOMPARE(fit(newKey), withNew);
        QCOMPARE(fit(QStringLiteral("Not-Either-Key")), int(models::KeyFit::NotTheKey));
    }

    // Killed after its second write, a change leaves both key files under the
    // new key and the consent document under the old. Another device, which
    // keeps no record of it, neither logs in with the new key nor takes either
    // key typed; it says why and writes nothing. The device that made the
    // change finishes it at its next login.
    void aChangeCutAfterItsSecondWriteIsFoundFromAnotherDevice() {
        resetPodAndDevice();
        killTheChangeAt(FaultRule{{"PUT"}, QRegularExpression(keyFiles), 2, 1, Fault::Hang});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(journalKept());
        const PodTexts cut = readPodTexts(owner);
        QCOMPARE(podPartsOpeningWith(cut, pod, oldKey), QStringList{"consent"});
        QCOMPARE(podPartsOpeningWith(cut, pod, newKey), everything.mid(0, everything.size() - 1));

        QTemporaryDir otherDevice;
        qputenv("XDG_DATA_HOME", otherDevice.path().toLocal8Bit());
        QVERIFY(!journalKept());
        logInRemembering(newKey);
        if (QTest::currentTestFailed())
            return;
        // Nor do the menus take it from this device now.
        QObject context;
        MainScreenArgs signedIn;
        signedIn.authData = authPtr();
        signedIn.webId = owner.webId();
        signedIn.secureKeyObject = std::make_shared<models::SecureKey>();
        QVERIFY(!valueOf(checkSecurityKey(defaultShellServices(), signedIn, &context)).valid);

        for (const QString &typed : {newKey, oldKey})
            typedKeyIsRefusedAsOpeningPart(typed, true);
        const PodTexts after = readPodTexts(owner);
        QCOMPARE(after.encKeys, cut.encKeys);
        QCOMPARE(after.indKeys, cut.indKeys);
        QCOMPARE(after.consent, cut.consent);

        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QVERIFY(journalKept());
        const KeyChangeSettlement settled =
            valueOf(settleKeyChangeAtLogin(*store, authPtr(), owner.webId(), true));
        QCOMPARE(settled.notice, QString::fromLatin1(keyChangeUndoneNotice));
        QCOMPARE(keyInForce(), oldKey);
        QVERIFY(!journalKept());
    }

    // ---- A check whose read hangs ------------------------------------------------

    // The key change's check of the current key and the key input's submit
    // both end at the time-out with what happened; neither changes the
    // device, and both check again once the pod answers.
    void aCheckWhoseReadHangsEndsWithTheTimeOut() {
        resetPodAndDevice();
        const FaultRule hang{{"GET"}, QRegularExpression("/enc-keys\\.ttl$"), 0, -1, Fault::Hang};
        proxy().setRules({hang});
        std::optional<FaultedRequestLimit> shortLimit(std::in_place, hang, 1500);
        const QString timedOut =
            QStringLiteral("Your security key could not be checked against your POD. The pod "
                           "could not be reached: %1 did not answer within 2 s. Please try again.")
                .arg(QUrl(owner.webId()).host());
        ShellServices services = defaultShellServices();
        services.writeLogData = [](const QString &, const solid_oidc::AuthData &, const QString &,
                                   const QString &, const QString &) {};
        auto holder = std::make_shared<models::SecureKey>();

        KeyChangeFlow flow(*store, owner.webId(), authPtr(), holder, services);
        QSignalSpy refused(&flow, &KeyChangeFlow::refused);
        QSignalSpy asked(&flow, &KeyChangeFlow::confirmationNeeded);
        flow.check(oldKey, newKey, newKey);
        QVERIFY(runEventsUntil([&] { return !refused.isEmpty(); }, 20000));
        QCOMPARE(refused.first().first().toString(), timedOut);
        QVERIFY(asked.isEmpty());
        QVERIFY(!flow.running());

        KeySubmission submission(authPtr(), owner.webId(), holder, services);
        QSignalSpy stopped(&submission, &KeySubmission::stopped);
        QSignalSpy checked(&submission, &KeySubmission::checked);
        submission.submit(newKey, true);
        QVERIFY(runEventsUntil([&] { return !stopped.isEmpty(); }, 20000));
        QCOMPARE(stopped.first().first().toString(), timedOut);
        QVERIFY(!submission.running());
        QCOMPARE(store->value(models::secureKeyEntry(owner.webId())), std::optional(oldKey));
        QCOMPARE(holder->secureKeyStr, QString());
        QVERIFY(proxy().faultsApplied() >= 2);

        proxy().releaseHangs();
        proxy().clearRules();
        shortLimit.reset();
        flow.check(oldKey, newKey, newKey);
        QVERIFY(runEventsUntil([&] { return !asked.isEmpty(); }, 30000));
        flow.cancel();
        submission.submit(oldKey, true);
        QVERIFY(runEventsUntil([&] { return !checked.isEmpty(); }, 30000));
        QCOMPARE(checked.first().first().toBool(), true);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(stopped.size(), 1);
    }

    void cleanupTestCase() {
        proxy().releaseHangs();
        proxy().clearRules();
        // The activity-log entries of the last change are still on their way:
        // they end before the test does.
        QTest::qWait(3000);
    }
};

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsSet(childVariable)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QApplication app(argc, argv);
    TestKeyChangeFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_key_change_faults.moc"
