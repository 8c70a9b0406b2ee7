// The first-run setup against the test server behind the fault proxy: a write
// whose answer is lost, or whose upload is cut, at any point of the setup
// still ends in a whole pod (read by the test); files that an unfinished
// setup left broken are moved aside and made again, and nothing else is
// touched; a create held past the time limit that reaches the server after
// the setup made the file meets 412, and leaves no second copy. The
// submission runs without its window, on one login and one form,
// whose key material is made once; the pod is emptied between the cases.
#include "pod_checks.h"
#include "road_fixture.h"

#include "capture_server.h"
#include "fault_proxy.h"
#include "screens/main/login_road.h"

#include <models/common/first_run_journal.h>
#include <models/common/first_run_repair.h>
#include <models/common/link_header.h>

#include <solid_oidc/http_util.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(QList<plovar::test::FaultRule>)

using namespace plovar;
using namespace plovar::test;

namespace {

SolidServer &server() {
    return SolidServer::sharedWithFaults();
}

FaultProxy &proxy() {
    return *server().faults();
}

setup::SetupFormValues formValues(const FormInput &input) {
    setup::SetupFormValues values;
    values.name = input.name;
    values.gender = input.gender;
    values.language = input.language;
    values.email = input.email;
    values.phone = input.phone;
    values.password = input.key;
    values.repassword = input.key;
    values.enckeyremember = input.remember;
    values.providepermission = input.permission;
    return values;
}

// Every write (PUT, PATCH, DELETE) whose path ends in the pattern gets
// the fault, after the first `skip` of them; `times` of them (-1: all).
FaultRule writesTo(const QString &pathEnd, Fault fault, int times = -1, qint64 cutAfter = 100) {
    FaultRule rule = FaultRule::nthWrite(1, fault, QRegularExpression::escape(pathEnd) + "$");
    rule.times = times;
    rule.cutAfter = cutAfter;
    return rule;
}

// The first upload of each file is cut, each PUT where the file goes. (The
// proxy takes a moment over each cut; the folders, made without a body, are
// left alone.)
QList<FaultRule> everyFirstUploadCut() {
    QList<FaultRule> rules;
    for (const models::layout::LayoutFile &file : models::layout::files())
        rules.append(writesTo(file.path(), Fault::CutBody, 1));
    return rules;
}

// The first create of each folder and file is refused on its precondition
// while the resource is not there: a folder's PUT answered 409 (as a server
// answers one for a folder that is there), a file's 412.
QList<FaultRule> everyFirstCreateRefused() {
    QList<FaultRule> rules;
    for (const QString &folder : models::layout::folders()) {
        FaultRule rule = writesTo(folder + "/", Fault::Status, 1);
        rule.status = 409;
        rules.append(rule);
    }
    for (const models::layout::LayoutFile &file : models::layout::files()) {
        FaultRule rule = writesTo(file.path(), Fault::Status, 1);
        rule.status = 412;
        rules.append(rule);
    }
    return rules;
}

} // namespace

class TestFirstRunFaults : public QObject {
    Q_OBJECT

    Account account;
    AuthDataPtr auth;
    QTemporaryDir journals;
    FormInput input;
    // One form for the cases, as a patient who submits again: its key
    // material is made once.
    std::unique_ptr<SetupSubmission> form;
    bool podWhole = false; // the pod is as a SUBMIT that passed left it

    // The pod as new: what the setup makes goes, on the server's disk.

    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }

    // The pod as new: what the setup makes goes, on the server's disk.
    void emptyPod() {
        proxy().clearRules();
        QVERIFY(
            QDir(server().dataDir() + "/" + account.podName + "/solid-health").removeRecursively());
        models::removeFirstRunJournal(account.webId);
        podWhole = false;
        QCOMPARE(requestAs(auth.get(), "GET", url("solid-health/")), 404);
    }

    // SUBMIT; answers "done", "wrong key" or the failure's message.
    QString submit(SetupSubmission &submission) {
        std::optional<QString> outcome;
        QObject context;
        connect(&submission, &SetupSubmission::succeeded, &context, [&] { outcome = "done"; });
        connect(&submission, &SetupSubmission::wrongKey, &context, [&] { outcome = "wrong key"; });
        connect(&submission, &SetupSubmission::failed, &context,
                [&](const QString &message) { outcome = message; });
        submission.submit(formValues(input));
        runEventsUntil([&] { return outcome.has_value(); }, 180000);
        return outcome.value_or(QStringLiteral("<timeout>"));
    }

    std::unique_ptr<SetupSubmission> newForm() {
        return std::make_unique<SetupSubmission>(auth, account.webId, nullptr, ShellServices{});
    }

    QStringList writesSeen() const {
        QStringList writes;
        for (const QString &request : proxy().seen()) {
            if (!request.startsWith("GET") && !request.startsWith("HEAD"))
                writes.append(request);
        }
        return writes;
    }

    // The login's verdict on the pod: the page it opens.
    QString pageAtLogin() {
        TestBrowser browser(account);
        ShellServices services = defaultShellServices();
        services.launcher = borrowed<solid_oidc::UrlLauncher>(&browser);
        LoginRoad road(services);
        std::optional<QString> page;
        connect(&road, &LoginRoad::finished, this,
                [&](const Move &move) { page = move.args.page; });
        connect(&road, &LoginRoad::failed, this, [&](const QString &text) { page = text; });
        road.start(account.webId);
        runEventsUntil([&] { return page.has_value(); }, 90000);
        return page.value_or(QStringLiteral("<timeout>"));
    }

private slots:
    void initTestCase() {
        QVERIFY(journals.isValid());
        models::setFirstRunJournalFolder(journals.path());
        setSecureStorageForTests(std::make_unique<models::MemoryKeyStore>());
        account = server().createAccount("faults");
        QVERIFY(!account.webId.isEmpty());
        QString error;
        auth = std::make_shared<const solid_oidc::AuthData>(login(server(), account, &error));
        QVERIFY2(!auth->accessToken.isEmpty(), qPrintable(error));
        form = newForm();
    }

    void cleanupTestCase() {
        form.reset();
        setSecureStorageForTests(nullptr);
        models::setFirstRunJournalFolder({});
    }

    void everyWriteSurvivesALostAnswerOrACut_data() {
        QTest::addColumn<QList<FaultRule>>("rules");
        QTest::addColumn<int>("faults"); // at least
        // Each of the 30 writes is stored and its answer lost; so is the answer
        // to the HTTP stack's second sending (refused for its used proof).
        QTest::newRow("every answer lost")
            << QList<FaultRule>{writesTo("", Fault::LoseAnswer)} << 30;
        // Each of the 21 files first reaches the server cut after 100 bytes.
        QTest::newRow("every upload cut") << everyFirstUploadCut() << 21;
        // Each of the 9 folders and 21 files is refused once on its
        // precondition while it is not there.
        QTest::newRow("every create refused once") << everyFirstCreateRefused() << 30;
    }

    // The setup reads each write back: a write stored whose answer was lost
    // counts as made, a cut file is written again, and a create refused on
    // its precondition while its resource is not there is sent again, all in
    // the same SUBMIT.
    void everyWriteSurvivesALostAnswerOrACut() {
        QFETCH(QList<FaultRule>, rules);
        QFETCH(int, faults);
        emptyPod();
        proxy().setRules(rules);
        QCOMPARE(submit(*form), QStringLiteral("done"));
        QVERIFY2(proxy().faultsApplied() >= faults, qPrintable(proxy().seen().join('\n')));
        proxy().clearRules();
        QVERIFY(!models::hasFirstRunJournal(account.webId));
        verifyWholePod(*auth, account.webId, input);
        podWhole = !QTest::currentTestFailed();
    }

    // The create of enc-keys.ttl is held past the time limit: the setup makes
    // the file by sending the create again, and the held one, reaching the
    // server after that, meets 412. The pod is whole, with one key file at
    // its own address.
    void aCreateThatArrivesLateMakesNoSecondCopy() {
        emptyPod();
        const FaultRule held = writesTo(models::layout::encKeysPath(), Fault::HoldThenForward, 1);
        proxy().setRules({held});
        const FaultedRequestLimit shortLimit(held, 2000);
        QCOMPARE(submit(*form), QStringLiteral("done"));
        QCOMPARE(proxy().faultsApplied(), 1);
        QCOMPARE(proxy().heldCount(), 1);
        const QString late = proxy().forwardHeldAndAwait();
        QVERIFY2(late.endsWith(QLatin1String("enc-keys.ttl 412")), qPrintable(late));
        proxy().clearRules();
        QVERIFY(!models::hasFirstRunJournal(account.webId));
        verifyWholePod(*auth, account.webId, input);
        podWhole = !QTest::currentTestFailed();
    }

    // Only a journal's own broken copies move: a file of another text stays as
    // it is, whole or not.
    void filesNotLeftBrokenByThisDeviceAreNotTouched() {
        if (!podWhole) {
            emptyPod();
            QCOMPARE(submit(*form), QStringLiteral("done"));
        }
        const QString indKeys = url(models::layout::indKeysPath());
        const QString encKeys = url(models::layout::encKeysPath());
        const QString keysBefore = readAs(*auth, indKeys);
        const QString checkBefore = readAs(*auth, encKeys);
        const QString diary = url("solid-health/diary/diary.ttl");
        const auto noAsides = [&] {
            for (const char *folder : {"solid-health/encryption/", "solid-health/diary/"}) {
                if (!listing(*auth, url(folder)).filter(asideMarker).isEmpty())
                    return false;
            }
            return true;
        };

        // This device once began a setup of the pod, which was finished
        // elsewhere: its key files hold other texts. A data file is missing,
        // so the setup opens the per-file keys.
        const models::FirstRunJournal stale{
            account.webId, {{encKeys, "<#a> <#b> \"other\"."}, {indKeys, "<#c> <#d> \"more\"."}}};
        QVERIFY(models::writeFirstRunJournal(stale));
        QCOMPARE(requestAs(auth.get(), "DELETE", diary) / 100, 2);
        QCOMPARE(submit(*newForm()), QStringLiteral("done"));
        verifyWholePod(*auth, account.webId, input);
        QCOMPARE(readAs(*auth, indKeys), keysBefore);
        QCOMPARE(readAs(*auth, encKeys), checkBefore);
        QVERIFY(noAsides());

        // Then the per-file key file was damaged there (a key change cut it),
        // while this device still has its old journal: the file is not its
        // own to repair. The setup says so and writes nothing.
        const QString half = keysBefore.left(keysBefore.size() / 2);
        QVERIFY(!isTurtle(half));
        QCOMPARE(requestAs(auth.get(), "PUT", indKeys, half.toUtf8()) / 100, 2);
        QCOMPARE(requestAs(auth.get(), "DELETE", diary) / 100, 2);
        QVERIFY(models::writeFirstRunJournal(stale));
        proxy().clearRules();
        QCOMPARE(submit(*newForm()), models::unreadableKeyFileMessage("ind-keys.ttl"));
        QVERIFY2(writesSeen().isEmpty(), qPrintable(writesSeen().join(", ")));
        QCOMPARE(readAs(*auth, indKeys), half);
        QVERIFY(noAsides());

        // Turtle that the key reader cannot take: its own words stay in the log.
        const QByteArray strange = "<entry> <http://example.org/terms#indKey> \"x\".";
        QCOMPARE(requestAs(auth.get(), "PUT", indKeys, strange) / 100, 2);
        proxy().clearRules();
        QCOMPARE(submit(*newForm()), QString::fromLatin1(SetupSubmission::unreadableFile));
        QVERIFY(writesSeen().isEmpty());
        QCOMPARE(readAs(*auth, indKeys).toUtf8(), strange);
    }

    // A server whose answer for a folder names its access list on another
    // server: the setup would read it there with the login and PUT the list
    // there. It sends nothing there, says why, and writes nothing.
    void anAccessListNamedOnAnotherServerIsRefused() {
        emptyPod();
        CaptureServer elsewhere; // answers 404: a list that is missing, to be made
        const QString named = QString::fromUtf8(elsewhere.url("/shared.acl"));
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression("/solid-health/shared/$");
        rule.times = -1;
        rule.fault = Fault::RewriteAnswerHead;
        rule.answerHead = [link = "Link: <" + named.toUtf8() +
                                  ">; rel=\"acl\"\r\n"](const QByteArray &head) {
            const qsizetype statusLineEnd = head.indexOf("\r\n") + 2;
            return head.left(statusLineEnd) + link + head.mid(statusLineEnd);
        };
        proxy().setRules({rule});
        QCOMPARE(submit(*newForm()),
                 models::aclElsewhereMessage(url("solid-health/shared/"), named));
        QVERIFY(proxy().faultsApplied() >= 1);
        QCOMPARE(elsewhere.requests().size(), 0);
        QVERIFY2(writesSeen().isEmpty(), qPrintable(writesSeen().join(", ")));
        proxy().clearRules();
        QCOMPARE(requestAs(auth.get(), "GET", url("solid-health/")), 404);
        QVERIFY(!models::hasFirstRunJournal(account.webId));
    }

    void brokenFilesOfAnUnfinishedSetupAreMadeAgain_data() {
        QTest::addColumn<QList<FaultRule>>("rules");
        QTest::addColumn<QStringList>("broken"); // what the first SUBMIT leaves broken
        QTest::addColumn<bool>("allThere");      // and nothing is missing
        const auto cutAlways = [](const QString &path, qint64 cutAfter = 100) {
            return writesTo(path, Fault::CutBody, -1, cutAfter);
        };
        const QString encKeys = models::layout::encKeysPath();
        const QString indKeys = models::layout::indKeysPath();
        // Both key files: what depends on them is not tried.
        QTest::newRow("key files") << QList<FaultRule>{cutAlways(encKeys), cutAlways(indKeys)}
                                   << QStringList{encKeys, indKeys} << false;
        // A data file cut mid-way, and a log cut after its prefixes: what is left
        // of it still reads as Turtle, only less of it.
        const QString data = QStringLiteral("solid-health/medical/communicare.ttl");
        const QString log = models::layout::permissionsLogPath();
        const QString logBody = models::initialFileBody(log.section('/', -1), url(log), {});
        const qint64 afterPrefixes = logBody.indexOf(":me");
        QVERIFY(afterPrefixes > 0 && isTurtle(logBody.left(afterPrefixes)));
        QTest::newRow("data file, log cut after its prefixes")
            << QList<FaultRule>{cutAlways(data), cutAlways(log, afterPrefixes)}
            << QStringList{data, log} << true;
    }

    // Every upload of the files is cut, also the setup's second try: the
    // SUBMIT fails and leaves them broken. The next SUBMIT, on a new form,
    // moves them aside and makes them again.
    void brokenFilesOfAnUnfinishedSetupAreMadeAgain() {
        QFETCH(QList<FaultRule>, rules);
        QFETCH(QStringList, broken);
        QFETCH(bool, allThere);
        emptyPod();
        proxy().setRules(rules);
        QCOMPARE(submit(*form), QString::fromLatin1(SetupSubmission::creationFailed));
        proxy().clearRules();
        // The server may still be storing what reached it of a cut upload
        // when the app has given up on it: a broken file is read until two
        // reads agree.
        const auto settledText = [&](const QString &path) {
            QString before;
            QString text = readAs(*auth, url(path));
            const QDeadlineTimer deadline(10000);
            while ((text.isEmpty() || text != before) && !deadline.hasExpired()) {
                waitForEvents(100);
                before = std::exchange(text, readAs(*auth, url(path)));
            }
            return text;
        };
        QHash<QString, QString> brokenTexts;
        for (const QString &path : broken) {
            const QString text = settledText(path);
            QVERIFY2(!text.isEmpty(), qPrintable(path));
            QVERIFY2(isTurtle(text) == path.endsWith("permissions-log.ttl"), qPrintable(path));
            brokenTexts.insert(path, text);
        }
        QVERIFY(models::hasFirstRunJournal(account.webId));
        QCOMPARE(structureOf(*auth).allExist, allThere);
        // A pod with a broken file does not count as complete.
        if (allThere)
            QCOMPARE(pageAtLogin(), QStringLiteral("initialSetup"));

        auto again = newForm();
        QCOMPARE(submit(*again), QStringLiteral("done"));
        QVERIFY(!models::hasFirstRunJournal(account.webId));
        QStringList asides;
        verifyWholePod(*auth, account.webId, input, &asides);
        // Renamed, never deleted: each broken text is kept beside the new file.
        QCOMPARE(asides.size(), broken.size());
        for (const QString &path : broken) {
            const QStringList kept = asides.filter(path + asideMarker);
            QCOMPARE(kept.size(), 1);
            QByteArray text;
            QCOMPARE(requestAs(auth.get(), "GET", url(kept.first()), {}, {}, &text), 200);
            QCOMPARE(QString::fromUtf8(text), brokenTexts.value(path));
        }
    }
};

QTEST_MAIN(TestFirstRunFaults)
#include "test_first_run_faults.moc"
