// The encrypted files of a pod against the real Solid server: the key check,
// reading and replacing encrypted records, the key change and the clinic's
// update files.
#include "log_watch.h"
#include "pod_fixture.h"

#include <models/common/enc_client.h>
#include <models/common/enc_requests.h>
#include <models/common/enc_values.h>
#include <models/common/key_change.h>
#include <models/common/key_files.h>
#include <models/common/key_store.h>
#include <models/common/verify_enc_key.h>
#include <models/main/secure_key.h>
#include <models/rdf/readers.h>

#include <rdf_graph/graph.h>

#include <QTest>
#include <QThread>

#include <atomic>

using namespace models;
using namespace plovar::test;

namespace {

// The shared pod and each key-change pod are seeded under the first key. The second has the same
// length and differs in one word, so a check that looked only at length, beginning or ending would
// take it for the right one. The third is what the key changes move to.
const QString securityKey = QStringLiteral("Tide-Pool-Morning-7");
const QString wrongKey = QStringLiteral("Tide-Pool-Evening-7");
const QString newKey = QStringLiteral("Harbour-Lights-2");

// The server's own transport, with a log of the methods sent.
HttpTransport recording(QStringList *methods) {
    // The list is held by pointer and must outlive the requests. An entry such as "GET
    // ind-keys.ttl" is added before the request goes out, so the list shows attempts in their
    // order, failed ones included.
    return [methods](const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                     const QByteArray &body, Credentials credentials) {
        methods->append(QString::fromLatin1(method) + u' ' + url.fileName());
        return sendRequest(method, url, headers, body, credentials);
    };
}

// Whether the stored envelope holds exactly one IV and one value.
bool holdsOneEnvelope(const QString &text) {
    // Predicates are counted by their ending, so the namespace in front of them does not matter. A
    // write that added new values without taking out the old ones would give two of each, and the
    // answer would be false.
    rdf::Graph graph;
    graph.parseTurtle(text.toStdString(), "https://pod.example/file.ttl");
    int ivz = 0;
    int values = 0;
    for (const rdf::Triple &triple : graph.triples()) {
        const QString predicate = QString::fromStdString(std::string(triple.pre.value()));
        ivz += predicate.endsWith(QLatin1String("#ivz")) ? 1 : 0;
        values += predicate.endsWith(QLatin1String("#encryptVal")) ? 1 : 0;
    }
    return ivz == 1 && values == 1;
}

// Refuses the first PUT of the file with the status (0: the request gets no
// answer), and hands every other request to the server.
HttpTransport refusingFirstPut(const QString &fileName, int status, QStringList *methods) {
    // The flag sits behind a shared pointer because the lambda captures by value: copies of the
    // transport then share one flag, and the call can set it although the captures are const. A
    // plain bool could be refused once per copy.
    auto refused = std::make_shared<bool>(false);
    return [=](const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
               const QByteArray &body, Credentials credentials) {
        // Noted before the refusal, so a refused PUT is in the list too. A file that is refused
        // and then written again therefore appears twice.
        methods->append(QString::fromLatin1(method) + u' ' + url.fileName());
        if (method == "PUT" && url.fileName() == fileName && !*refused) {
            *refused = true;
            // The caller sees a dropped connection and cannot tell whether the write was taken.
            // Here it was not, since the request is never handed on.
            if (status == 0)
                return QtFuture::makeExceptionalFuture<HttpReply>(
                    std::make_exception_ptr(TransportError("Connection closed")));
            return QtFuture::makeReadyFuture(HttpReply{status, "refused", {}});
        }
        return sendRequest(method, url, headers, body, credentials);
    };
}

// The consent document's PDF, opened with the security key ("" when it does not open).
QByteArray openConsent(const QString &text, const QString &key) {
    // Both values are read from the document and decoded from Base64, then the value is decrypted
    // under the master key derived from the given key. A missing or malformed value, a failed
    // decryption and a result that is not Base64 all give an empty array.
    const OrderedMap<QString> values = HealthData(text).getFileInfo();
    const auto iv = pod_crypto::base64Decode(values.value("ivz").toLatin1());
    const auto cipher = pod_crypto::base64Decode(values.value("encryptVal").toLatin1());
    if (!iv || !cipher)
        return {};
    const auto plain = pod_crypto::aesCbcDecrypt(deriveMasterKey(key).bytes(), *iv, *cipher);
    if (!plain)
        return {};
    // A wrong key now and then leaves valid padding on garbage; the document's
    // Base64, read strictly, tells it apart.
    const auto document = pod_crypto::base64Decode(plain.value());
    return document ? *document : QByteArray();
}

// The thread that logged a file without a key entry, noted on the way to
// the handler before.
std::atomic<QThread *> noEntryLoggedOn{nullptr};
// Holds the handler that was installed before, which noteNoEntryThread calls without a null check.
// It has to be set while that handler is in place.
QtMessageHandler handlerBefore = nullptr;
// Runs on whichever thread writes the log line, which is why the noted thread is an atomic: a
// worker may store it while the test thread reads it. The line is then passed on, so the earlier
// handler still sees it.
void noteNoEntryThread(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text.contains(QLatin1String("No per-file key entry")))
        noEntryLoggedOn = QThread::currentThread();
    handlerBefore(type, context, text);
}

} // namespace

// The slots run in the order they are declared and build on each other. The first ones need a pod
// without key files, then write small check files of their own; seedThePod replaces these with a
// full set that the reading, editing and update slots share. A slot that changes a record for good
// also changes pod.records, because later slots compare against it. The key-change slots each take
// a fresh pod from newKeyPod, and cleanupTestCase at the end looks through the log for secrets of
// all these pods.
class TestEncPod : public QObject {
    Q_OBJECT

private:
    PodOwner owner;
    SeededPod pod;
    // Holds no security key between slots. A key stored here wins over the one passed to a read,
    // so an entry left behind would make later reads ignore the key they are testing.
    MemoryKeyStore store;
    std::shared_ptr<SecureKey> holder = std::make_shared<SecureKey>();

    // Fetches and opens a data file of the shared pod with the key in a fresh SecureKey, so
    // nothing carries over from an earlier read. A key that does not fit gives an empty text, not
    // a failure.
    QString read(const QString &fileName, const QString &key) {
        return valueOf(readIndEncFile(store, owner.url(SeededPod::pathOf(fileName)), fileName,
                                      owner.auth, owner.webId(), SecureKey{key}));
    }

    // A pod of its own, seeded under the security key, and a key store.
    struct KeyPod {
        PodOwner owner;
        SeededPod pod;
        MemoryKeyStore store;
        std::shared_ptr<SecureKey> holder = std::make_shared<SecureKey>();
    };
    // The pods are held by pointer so that a reference from newKeyPod stays valid when the vector
    // grows. They are kept to the end because cleanupTestCase needs their keys and tokens.
    std::vector<std::unique_ptr<KeyPod>> keyPods;

    // The account name counts up with the pods made so far: keychange1, keychange2 and so on, one
    // for each data row as well. A failure ends the whole run through qFatal, since there would be
    // no pod to return a reference to. The pod joins the list only once it is fully seeded.
    KeyPod &newKeyPod() {
        auto mine = std::make_unique<KeyPod>();
        if (!mine->owner.logIn(QStringLiteral("keychange%1").arg(keyPods.size() + 1)))
            qFatal("no account for a key change");
        mine->pod = seedPod(mine->owner, securityKey);
        keyPods.push_back(std::move(mine));
        return *keyPods.back();
    }

    // The same read for a key-change pod, with that pod's own store. After a change that stored
    // the new key, the entry must be erased first, or each read would use it whatever key is
    // passed.
    static QString read(KeyPod &mine, const QString &fileName, const QString &key) {
        return valueOf(readIndEncFile(mine.store, mine.owner.url(SeededPod::pathOf(fileName)),
                                      fileName, mine.owner.auth, mine.owner.webId(),
                                      SecureKey{key}));
    }

    // Only the check value matters to the tests that use this text. The other four values are
    // filler and open nothing, so the file has to be replaced by seedPod before any record can be
    // read.
    QString encKeysText(const QString &checkValue) const {
        return genEncKeyBody(checkValue, QStringLiteral("cHJ2"), QStringLiteral("aXY="),
                             QStringLiteral("dHJhbnM="), QStringLiteral("aXYy"),
                             owner.url(layout::encKeysPath()));
    }

private slots:
    // The log watch goes in before the log-in, so that what is logged while the access token is
    // fetched also falls under the check in cleanupTestCase.
    void initTestCase() {
        LogWatch::install();
        QVERIFY(owner.logIn(QStringLiteral("keys")));
    }

    // Needs the new account as it is, before any slot has written the key check file. A missing
    // file is a failure with a message, not an answer of false.
    void keyCheckFailsWithoutTheCheckFile() {
        QCOMPARE(failureOf(verifyEncKey(securityKey, owner.auth)),
                 QLatin1String(message::fetchFileFailed));
    }

    void keyCheckFailsWithoutACheckValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no encKey")
            << QStringLiteral("<#me> <http://purl.org/dc/terms/title> \"x\".")
            << QStringLiteral("The key check file holds no key check value.");
        // An empty expected text means that any message will do: the wording for text that cannot
        // be parsed is left open, but there must be a failure.
        QTest::newRow("not Turtle") << QStringLiteral("encKey = 1234") << QString();
    }
    void keyCheckFailsWithoutACheckValue() {
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QCOMPARE(owner.put(layout::encKeysPath(), text), QStringLiteral("ok"));
        const QString message = failureOf(verifyEncKey(securityKey, owner.auth));
        QVERIFY(!message.isEmpty());
        if (!failure.isEmpty())
            QCOMPARE(message, failure);
    }

    // The typed key has to match exactly: neither letter case nor a trailing blank is forgiven. An
    // empty key is compared like any other and gives false.
    void keyCheckComparesTheCheckValue_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the key") << securityKey << true;
        QTest::newRow("letter case") << securityKey.toUpper() << false;
        QTest::newRow("trailing blank") << securityKey + u' ' << false;
        QTest::newRow("another key") << QStringLiteral("Tide-Pool-Evening-7") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void keyCheckComparesTheCheckValue() {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(owner.put(layout::encKeysPath(), encKeysText(keyCheckValue(securityKey))),
                 QStringLiteral("ok"));
        // A key that does not match is an ordinary answer of false. Failures are kept for a check
        // file that cannot be fetched or read, so a caller can tell a mistyped key from a pod
        // problem.
        QCOMPARE(valueOf(verifyEncKey(typed, owner.auth)), matches);
    }

    // Uses the check file left by the last row of the slot before, which was made from the
    // security key. The wrong key comes first, while the key store is still empty, so that an
    // entry saved by mistake would show.
    void encryptionClientReadsThroughTheRequestLayer() {
        MemoryKeyStore keys;
        EncryptClient client(std::make_shared<const solid_oidc::AuthData>(owner.auth),
                             owner.webId(), keys);
        QVERIFY(!valueOf(client.verifyEncKey(wrongKey, true)));
        QCOMPARE(keys.names(), QStringList());
        QVERIFY(valueOf(client.verifyEncKey(securityKey, true)));
        // What is kept is the derived master key, not the key as typed. The entry is waited for,
        // up to 30 seconds, because it may arrive after the answer of the check.
        QTRY_COMPARE_WITH_TIMEOUT(
            keys.value(QLatin1String(encKeyEntry)),
            std::optional<QString>(QString::fromLatin1(deriveMasterKey(securityKey).bytes())),
            30000);
        QCOMPARE(failureOf(client.fetchFile(QStringLiteral("solid-health/absent.ttl"))),
                 QLatin1String(message::fetchFileFailed));
    }

    // ---- Reading the encrypted files ---------------------------------------

    void seedThePod() { pod = seedPod(owner, securityKey); }

    void everyDataFileOpensWithItsKey() {
        for (const QString &fileName : layout::encryptedDataFiles())
            QCOMPARE(read(fileName, securityKey), pod.records.value(fileName));
    }

    void aWrongKeyOpensNothing() {
        for (const QString &fileName : layout::encryptedDataFiles())
            QCOMPARE(read(fileName, wrongKey), QString());
        // The stored key is the key in force, before the holder's.
        store.set(secureKeyEntry(owner.webId()), wrongKey);
        // The right key is passed in, yet nothing opens, because the wrong one in the store is
        // used first. There is no second try with the passed key.
        QCOMPARE(read(QStringLiteral("profile.ttl"), securityKey), QString());
        store.set(secureKeyEntry(owner.webId()), securityKey);
        // The other way round: the stored key opens the record although the passed one is empty.
        QCOMPARE(read(QStringLiteral("profile.ttl"), QString()),
                 pod.records.value(QStringLiteral("profile.ttl")));
        // Without this the later slots would read with the stored key, and those that pass a wrong
        // key would find the records open.
        store.erase(secureKeyEntry(owner.webId()));
    }

    void aMissingFileOrKeyEntryReadsAsNothing() {
        QCOMPARE(valueOf(readIndEncFile(store, owner.url("solid-health/medical/absent.ttl"),
                                        QStringLiteral("communicare.ttl"), owner.auth,
                                        owner.webId(), SecureKey{securityKey})),
                 QString());
        // The file exists, but the key is looked up under the name of another file. A per-file key
        // opens only its own file, so the result is an empty text here as well.
        const QString fileName = QStringLiteral("diary.ttl");
        QCOMPARE(valueOf(readIndEncFile(store, owner.url(SeededPod::pathOf(fileName)),
                                        QStringLiteral("profile.ttl"), owner.auth, owner.webId(),
                                        SecureKey{securityKey})),
                 QString());
    }

    // A record (megabytes for years of readings) is opened on a worker, and
    // its answer comes back on the event-loop thread, where pages go on.
    void aRecordIsOpenedOffTheEventLoopThread() {
        // No key entry is named nothing.ttl, so opening the record logs the message that the
        // handler waits for, and the thread that logs it is the thread that did the work. The
        // handler has to be in place before the read starts.
        noEntryLoggedOn = nullptr;
        handlerBefore = qInstallMessageHandler(noteNoEntryThread);
        QThread *answeredOn = nullptr;
        const QFuture<QString> opened =
            readIndEncFile(store, owner.url(SeededPod::pathOf("diary.ttl")), "nothing.ttl",
                           owner.auth, owner.webId(), SecureKey{securityKey})
                .then([&answeredOn](const QString &text) {
                    // The continuation names no context, so it runs on the thread that completes
                    // the future, which is what the test wants to know. It writes to a local
                    // variable by reference; this holds because valueOf waits for the result
                    // before the function goes on.
                    answeredOn = QThread::currentThread();
                    return text;
                });
        const QString text = valueOf(opened);
        // Put back before the first comparison: a failing QCOMPARE returns at once and would leave
        // the handler installed for the slots that follow.
        qInstallMessageHandler(handlerBefore);
        QCOMPARE(text, QString());
        // Makes sure the message was seen at all. Without it the next line would pass on a null
        // pointer, which also differs from the current thread.
        QVERIFY(noEntryLoggedOn.load());
        QVERIFY(noEntryLoggedOn.load() != QThread::currentThread());
        QCOMPARE(answeredOn, QThread::currentThread());
    }

    // Works on the two file texts alone, without requests. A wrong key, or a key entry that
    // belongs to another file, gives an empty text, while a data file that is not Turtle throws,
    // so damage is not mistaken for a wrong key.
    void theTextFormOpensTheRecordOrNothing() {
        const QString data = owner.read(SeededPod::pathOf("observations.ttl"));
        const QString keys = owner.read(layout::indKeysPath());
        QCOMPARE(decryptIndKeyFile(data, keys, "observations.ttl", securityKey),
                 pod.records.value("observations.ttl"));
        QCOMPARE(decryptIndKeyFile(data, keys, "observations.ttl", wrongKey), QString());
        QCOMPARE(decryptIndKeyFile(data, keys, "profile.ttl", securityKey), QString());
        QVERIFY_THROWS_EXCEPTION(
            ReaderError, decryptIndKeyFile("not turtle", keys, "observations.ttl", securityKey));
    }

    // ---- Replacing a record --------------------------------------------------

    void anEditReplacesTheValueAndKeepsTheIv() {
        const QString fileName = QStringLiteral("blood-glucose.ttl");
        const QString path = SeededPod::pathOf(fileName);
        const EncEnvelope before = readEnvelope(owner.read(path));
        // The added statement makes the text differ from the stored record. An equal text would
        // send no write, as the next slot shows, and the envelope could not change.
        const QString body =
            pod.records.value(fileName) + QStringLiteral("\nsh-data:BGO-1 sh-onto:value \"5.4\".");
        QCOMPARE(valueOf(updatePrivateEncFile(store, body, owner.auth, owner.webId(),
                                              owner.url(path), fileName, SecureKey{securityKey})),
                 QStringLiteral("ok"));
        const EncEnvelope after = readEnvelope(owner.read(path));
        QCOMPARE(after.ivz, before.ivz);
        QVERIFY(after.encryptVal != before.encryptVal);
        QCOMPARE(read(fileName, securityKey), body);
        // The next slot writes this same text again and expects it to count as unchanged, so the
        // expected record has to follow the pod.
        pod.records.insert(fileName, body);
    }

    void anUnchangedRecordSendsNothing() {
        const QString fileName = QStringLiteral("blood-glucose.ttl");
        QStringList methods;
        QCOMPARE(
            valueOf(updatePrivateEncFile(store, pod.records.value(fileName), owner.auth,
                                         owner.webId(), owner.url(SeededPod::pathOf(fileName)),
                                         fileName, SecureKey{securityKey}, recording(&methods))),
            QStringLiteral("ok"));
        // The stored record has to be opened before it can be compared with the new text, which
        // takes the file and its key entry. Finding them equal ends the work: no PATCH follows,
        // and the answer is still ok.
        QCOMPARE(methods, (QStringList{"GET blood-glucose.ttl", "GET ind-keys.ttl"}));
    }

    // The file's own key is wrapped under the master key, so with a wrong security key there is
    // nothing to encrypt with. That has to stop the edit before a PATCH goes out; otherwise the
    // record could be replaced by one that the owner cannot open.
    void aRecordThatCannotBeEncryptedIsNotWritten() {
        const QString fileName = QStringLiteral("diary.ttl");
        QStringList methods;
        const QString message = failureOf(updatePrivateEncFile(
            store, "changed", owner.auth, owner.webId(), owner.url(SeededPod::pathOf(fileName)),
            fileName, SecureKey{wrongKey}, recording(&methods)));
        QVERIFY(message.contains("nothing was written"));
        QCOMPARE(methods.filter("PATCH"), QStringList());
        QCOMPARE(read(fileName, securityKey), pod.records.value(fileName));
    }

    // A 500 leaves open whether the server took it, and so does a 409 (the
    // answer to a copy run again once the first was taken): read back and
    // not there, its version is made stale, so it is not stored and can no
    // longer be.
    void aRefusedWriteIsAFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("400") << 400 << QString::fromLatin1(message::writeFailed);
        QTest::newRow("403") << 403 << QString::fromLatin1(message::writeFailed);
        QTest::newRow("409") << 409 << QString::fromLatin1(message::writeNotStored);
        QTest::newRow("500") << 500 << QString::fromLatin1(message::writeNotStored);
    }
    // The transport answers each PATCH itself and lets other requests through, so the reading back
    // after a 409 or 500 meets the real server. The edit never gets there and the record stays as
    // it was, which lets all four rows use the same file.
    void aRefusedWriteIsAFailure() {
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString fileName = QStringLiteral("diary.ttl");
        QCOMPARE(failureOf(updatePrivateEncFile(store, "changed", owner.auth, owner.webId(),
                                                owner.url(SeededPod::pathOf(fileName)), fileName,
                                                SecureKey{securityKey}, refusingPatches(status))),
                 message);
        QCOMPARE(read(fileName, securityKey), pod.records.value(fileName));
    }

    void twoEditsFromOneReadConflict() {
        const QString fileName = QStringLiteral("observations.ttl");
        const QString path = SeededPod::pathOf(fileName);
        // One state serves both writes below. It carries the version that was read, and the first
        // write makes that version out of date. Without an ETag the server could not tell the
        // second write from a timely one.
        const EncFileState state =
            valueOf(readEncFileState(owner.auth, owner.webId(), owner.url(path), fileName));
        QVERIFY(!state.etag.isEmpty());
        const QString first = pod.records.value(fileName) + QStringLiteral("\n# first");
        const QString second = pod.records.value(fileName) + QStringLiteral("\n# second");
        QCOMPARE(valueOf(writeEncFile(state, first, securityKey, owner.auth)),
                 QStringLiteral("ok"));
        const std::optional<WriteConflict> conflict =
            failureAs<WriteConflict>(writeEncFile(state, second, securityKey, owner.auth));
        QVERIFY(conflict);
        QCOMPARE(conflict->message(), QLatin1String(message::writeConflict));
        // The conflict brings the text now in the pod, already decrypted, so a caller can show or
        // merge it without another read. Here that is the first edit. The added lines are Turtle
        // comments: they change the text but none of the statements.
        QCOMPARE(conflict->latestText(), first);
        // One IV and one value: the first edit, whole.
        const QString stored = owner.read(path);
        QVERIFY(holdsOneEnvelope(stored));
        QCOMPARE(read(fileName, securityKey), first);
        pod.records.insert(fileName, first);
    }

    void aFileWithoutValueGetsItsIvWritten() {
        const QString fileName = QStringLiteral("profile.ttl");
        const QString path = SeededPod::pathOf(fileName);
        // This body has no encrypted value, so the read gives an empty text. The edit then has no
        // IV to keep and must write one together with the value.
        QCOMPARE(owner.put(path, genEncPrivateProfileFileBody("keys")), QStringLiteral("ok"));
        QCOMPARE(read(fileName, securityKey), QString());
        const QString body = pod.records.value(fileName);
        QCOMPARE(valueOf(updatePrivateEncFile(store, body, owner.auth, owner.webId(),
                                              owner.url(path), fileName, SecureKey{securityKey})),
                 QStringLiteral("ok"));
        const QString stored = owner.read(path);
        // An IV of 16 bytes takes 24 characters in Base64: six groups of four, the last one
        // padded.
        QCOMPARE(readEnvelope(stored).ivz.size(), 24);
        QVERIFY(holdsOneEnvelope(stored));
        QCOMPARE(read(fileName, securityKey), body);
    }

    // ---- A clinic update applied ---------------------------------------------

    void applyingAnUpdateReplacesIvAndValue() {
        const QString fileName = QStringLiteral("communicare.ttl");
        const QString path = SeededPod::pathOf(fileName);
        const EncEnvelope before = readEnvelope(owner.read(path));
        const QString update =
            QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                           "sh-data:AppointmentEntry-2 sh-data:location \"Shore \\\"annexe\\\"\".");
        // The update is encrypted here with the file's own key and a fresh IV. The first entry of
        // the material is taken as the one for communicare.ttl, so this depends on the order in
        // which createIndKeys lists the files; with another file first, the read below would not
        // give the update.
        const QByteArray iv = pod_crypto::randomBytes(16);
        const QByteArray cipher =
            pod_crypto::aesCbcEncrypt(pod.material.first().fileKey.bytes(), iv, update.toUtf8())
                .value();
        // No security key is passed: the two values go into the file as they come, without being
        // opened.
        QCOMPARE(valueOf(updateMedicalData(owner.auth, owner.url(path),
                                           QString::fromLatin1(cipher.toBase64()),
                                           QString::fromLatin1(iv.toBase64()))),
                 QStringLiteral("ok"));
        const QString stored = owner.read(path);
        const EncEnvelope after = readEnvelope(stored);
        QVERIFY(after.ivz != before.ivz && after.encryptVal != before.encryptVal);
        // Unlike an edit by the owner, an update brings its own IV. It must replace the old one
        // together with the value, because CBC with another IV garbles the first 16 bytes of the
        // text.
        QCOMPARE(after.ivz, QString::fromLatin1(iv.toBase64()));
        QVERIFY(holdsOneEnvelope(stored));
        QCOMPARE(read(fileName, securityKey), update);
        pod.records.insert(fileName, update);
    }

    void anUpdateAppliedAfterAnotherWriteConflicts() {
        const QString fileName = QStringLiteral("communicare.ttl");
        const QString path = SeededPod::pathOf(fileName);
        const QString other = owner.read(path);
        // Someone else rewrites the file between the read and the update.
        const PodOwner *writer = &owner;
        // Requests other than PATCH pass through, so the update first reads the current version.
        // When its PATCH is due, the file is rewritten and only then is the PATCH sent, naming a
        // version that no longer exists. The rewrite uses the ordinary transport and so does not
        // come back through this one.
        const HttpTransport overtaken = [writer, path,
                                         other](const QByteArray &method, const QUrl &url,
                                                const HttpHeaders &headers, const QByteArray &body,
                                                Credentials credentials) {
            if (method != "PATCH")
                return sendRequest(method, url, headers, body, credentials);
            return writer->overwrite(path, other + "\n")
                .then([=](const QString &) {
                    return sendRequest(method, url, headers, body, credentials);
                })
                .unwrap();
        };
        const QByteArray iv = pod_crypto::randomBytes(16);
        QVERIFY(failureAs<WriteConflict>(updateMedicalData(
            owner.auth, owner.url(path), "AAAA", QString::fromLatin1(iv.toBase64()), overtaken)));
        // The extra line break gives the file a new version but leaves its statements alone. The
        // text shows that the PATCH was not applied, and the record still opens as before.
        QCOMPARE(owner.read(path), other + "\n");
        QCOMPARE(read(fileName, securityKey), pod.records.value(fileName));
    }

    void anUpdateWithBadValuesSendsNothing_data() {
        // In each row one value is bad and the other well formed, so the failure can be put down
        // to that value. Sixteen Base64 characters make 12 bytes, too few for an IV. The 22
        // characters without padding would make 16 bytes, but are refused because the closing "=="
        // is missing.
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("iv");
        QTest::newRow("IV not Base64") << "AAAA"
                                       << "not base64!";
        QTest::newRow("IV of 12 bytes") << "AAAA"
                                        << "AAAAAAAAAAAAAAAA";
        QTest::newRow("IV without padding") << "AAAA"
                                            << "AAAAAAAAAAAAAAAAAAAAAA";
        QTest::newRow("value not Base64") << "AA\"A"
                                          << "AAAAAAAAAAAAAAAAAAAAAA==";
        QTest::newRow("empty value") << ""
                                     << "AAAAAAAAAAAAAAAAAAAAAA==";
    }
    void anUpdateWithBadValuesSendsNothing() {
        QFETCH(QString, cipher);
        QFETCH(QString, iv);
        QStringList methods;
        QVERIFY(!failureOf(updateMedicalData(owner.auth,
                                             owner.url(SeededPod::pathOf("communicare.ttl")),
                                             cipher, iv, recording(&methods)))
                     .isEmpty());
        // Not even a GET: the values are checked before the first request.
        QCOMPARE(methods, QStringList());
    }

    // Both values are well formed, so the check on them passes and the file is read. It holds no
    // value to replace, and the update ends there without a PATCH. The file is an extra one, so
    // the seeded records are not touched.
    void anUpdateOfAFileWithoutValueFails() {
        const QString path = QStringLiteral("solid-health/personal/empty.ttl");
        QCOMPARE(owner.put(path, genEncPrivateProfileFileBody("keys")), QStringLiteral("ok"));
        QStringList methods;
        QCOMPARE(failureOf(updateMedicalData(owner.auth, owner.url(path), "AAAA",
                                             "AAAAAAAAAAAAAAAAAAAAAA==", recording(&methods))),
                 QLatin1String(message::writeFailed));
        QCOMPARE(methods, QStringList{"GET empty.ttl"});
    }

    // ---- The key change -------------------------------------------------------
    // Each case changes the keys of a pod of its own, so that a fault in one
    // leaves the pods of the others as they were.

    void keyChangeOfAWrongKeyWritesNothing() {
        KeyPod &mine = newKeyPod();
        QStringList methods;
        QVERIFY(failureAs<KeyError>(changeSecurityKey(mine.store, mine.holder, wrongKey, newKey,
                                                      mine.owner.auth, mine.owner.webId(),
                                                      recording(&methods))));
        // All three files are read before the key is found to be wrong, and no PUT follows. The
        // new key must not reach the store either, or later reads would use a key that opens
        // nothing.
        QCOMPARE(methods,
                 (QStringList{"GET enc-keys.ttl", "GET ind-keys.ttl", "GET consent_pdf.ttl"}));
        QVERIFY(mine.store.names().isEmpty());
    }

    void keyChangeWithARefusedWritePutsTheFilesBack_data() {
        QTest::addColumn<QString>("refusedFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("puts");
        const QString enc = "PUT enc-keys.ttl", ind = "PUT ind-keys.ttl",
                      consent = "PUT consent_pdf.ttl";
        // A write whose answer leaves it open (500, none) is fenced by a
        // rewrite of the file as read before anything is put back.
        QTest::newRow("first write, 412") << "enc-keys.ttl" << 412 << QStringList{enc};
        // Traced: enc-keys.ttl is written, ind-keys.ttl gets the 500, ind-keys.ttl is rewritten as
        // it was read, and enc-keys.ttl is put back. With the 403 in the next row the refusal is
        // certain, so the rewrite of ind-keys.ttl drops out and three PUTs remain.
        QTest::newRow("second write, 500")
            << "ind-keys.ttl" << 500 << QStringList{enc, ind, ind, enc};
        QTest::newRow("second write, 403") << "ind-keys.ttl" << 403 << QStringList{enc, ind, enc};
        QTest::newRow("second write, no answer")
            << "ind-keys.ttl" << 0 << QStringList{enc, ind, ind, enc};
        // The longest way back: the consent document is fenced first, then the two key files are
        // restored in the reverse of the order they were written.
        QTest::newRow("consent, 500")
            << "consent_pdf.ttl" << 500 << QStringList{enc, ind, consent, consent, ind, enc};
    }
    void keyChangeWithARefusedWritePutsTheFilesBack() {
        QFETCH(QString, refusedFile);
        QFETCH(int, status);
        QFETCH(QStringList, puts);
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        const QString before = owner.read(layout::encKeysPath());
        QStringList methods;
        // A change that was undone answers "error" as a value and does not throw. Only the first
        // PUT of the named file is refused, so the writes that restore the pod reach the server.
        QCOMPARE(valueOf(changeSecurityKey(mine.store, mine.holder, securityKey, newKey, owner.auth,
                                           owner.webId(),
                                           refusingFirstPut(refusedFile, status, &methods))),
                 QStringLiteral("error"));
        QCOMPARE(methods.filter("PUT"), puts);
        // The pod opens with the old key only, and the store is as it was.
        QVERIFY(mine.store.names().isEmpty());
        QVERIFY(valueOf(verifyEncKey(securityKey, owner.auth)));
        QCOMPARE(owner.read(layout::encKeysPath()), before);
        for (const QString &fileName : layout::encryptedDataFiles()) {
            QCOMPARE(read(mine, fileName, securityKey), mine.pod.records.value(fileName));
            QCOMPARE(read(mine, fileName, newKey), QString());
        }
        QCOMPARE(openConsent(owner.read(layout::consentPath()), securityKey),
                 mine.pod.consentDocument);
    }

    void keyChangeOpensEverythingWithTheNewKeyOnly() {
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        // The envelopes are kept from before the change, to show that the data files stay as they
        // are. The change wraps the per-file keys anew, while the keys themselves, and so the
        // records encrypted with them, remain the same.
        QHash<QString, QString> envelopes;
        for (const QString &fileName : layout::encryptedDataFiles())
            envelopes.insert(fileName, owner.read(SeededPod::pathOf(fileName)));
        QStringList methods;
        // With this flag at "true" the new key is expected in the store after the change.
        mine.store.set(encKeyCheckboxEntry(owner.webId()), "true");
        QCOMPARE(valueOf(changeSecurityKey(mine.store, mine.holder, securityKey, newKey, owner.auth,
                                           owner.webId(), recording(&methods))),
                 QStringLiteral("ok"));
        QCOMPARE(methods.filter("PUT"),
                 (QStringList{"PUT enc-keys.ttl", "PUT ind-keys.ttl", "PUT consent_pdf.ttl"}));
        QCOMPARE(mine.store.value(secureKeyEntry(owner.webId())), std::optional<QString>(newKey));
        // From here each read opens with the key it is given.
        mine.store.erase(secureKeyEntry(owner.webId()));
        mine.store.erase(encKeyCheckboxEntry(owner.webId()));

        QVERIFY(valueOf(verifyEncKey(newKey, owner.auth)));
        QVERIFY(!valueOf(verifyEncKey(securityKey, owner.auth)));
        for (const QString &fileName : layout::encryptedDataFiles()) {
            // The data files are not rewritten; their keys open with the new key only.
            QCOMPARE(owner.read(SeededPod::pathOf(fileName)), envelopes.value(fileName));
            QCOMPARE(read(mine, fileName, newKey), mine.pod.records.value(fileName));
            QCOMPARE(read(mine, fileName, securityKey), QString());
        }
        const QString consent = owner.read(layout::consentPath());
        QCOMPARE(openConsent(consent, newKey), mine.pod.consentDocument);
        QCOMPARE(openConsent(consent, securityKey), QByteArray());
        // The consent document keeps its own form; only its two values changed.
        QVERIFY(consent.startsWith("@prefix : <#>.\n@prefix medical: <"));
    }

    void keyChangeWithoutAConsentDocument() {
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        // An empty text means the removal succeeded. The consent document is optional: the change
        // has to go through without it and must not create one, so only the two key files are
        // written.
        QCOMPARE(owner.remove(layout::consentPath()), QString());
        QStringList methods;
        QCOMPARE(valueOf(changeSecurityKey(mine.store, mine.holder, securityKey, newKey, owner.auth,
                                           owner.webId(), recording(&methods))),
                 QStringLiteral("ok"));
        QCOMPARE(methods.filter("PUT"), (QStringList{"PUT enc-keys.ttl", "PUT ind-keys.ttl"}));
        for (const QString &fileName : layout::encryptedDataFiles())
            QCOMPARE(read(mine, fileName, newKey), mine.pod.records.value(fileName));
    }

    void keyChangeKeepsTheNewKeyWhereTheRememberFlagSays() {
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        const QString flag = encKeyCheckboxEntry(owner.webId());
        const QString stored = secureKeyEntry(owner.webId());
        // Not remembered: the new key is held in memory, and a key stored
        // before (the old one by now) goes.
        mine.store.set(flag, "false");
        mine.store.set(stored, securityKey);
        mine.holder->secureKeyStr = securityKey;
        QCOMPARE(valueOf(changeSecurityKey(mine.store, mine.holder, securityKey, newKey, owner.auth,
                                           owner.webId())),
                 QStringLiteral("ok"));
        QCOMPARE(mine.store.value(stored), std::nullopt);
        QCOMPARE(mine.holder->secureKeyStr, newKey);
        // With the stored entry gone, the key in force is the one held in memory. Had the old
        // entry stayed, it would win over the holder and open nothing.
        QCOMPARE(valueOf(getSecureKeyPlain(mine.store, *mine.holder, owner.webId())), newKey);
        QCOMPARE(mine.store.value(flag), std::optional<QString>("false"));

        // Remembered: kept in the store, and the holder keeps nothing.
        mine.store.set(flag, "true");
        // The pod is under the new key by now, so this second change starts from that one and goes
        // back to the first.
        QCOMPARE(valueOf(changeSecurityKey(mine.store, mine.holder, newKey, securityKey, owner.auth,
                                           owner.webId())),
                 QStringLiteral("ok"));
        QCOMPARE(mine.store.value(stored), std::optional<QString>(securityKey));
        QCOMPARE(mine.holder->secureKeyStr, QString());
    }

    void keyChangeWithAFailingStoreKeepsThePodWritten() {
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        // Remembered, so the new key goes to the store, which refuses it.
        mine.store.set(encKeyCheckboxEntry(owner.webId()), "true");
        // Set after the flag has been stored, since from here on a write to this store fails.
        // Reads still work, so the change can look up the flag.
        mine.store.setFault(MemoryKeyStore::Operation::Write,
                            KeyStoreError(KeyStoreError::Kind::Denied, "denied"));
        // The store's failure reaches the caller although the pod is already under the new key.
        // The key files are not put back: the new key opens them from now on, and the caller has
        // to be told that only the keeping of it failed.
        QVERIFY(failureAs<KeyStoreError>(changeSecurityKey(mine.store, mine.holder, securityKey,
                                                           newKey, owner.auth, owner.webId())));
        QVERIFY(valueOf(verifyEncKey(newKey, owner.auth)));
        QCOMPARE(read(mine, QStringLiteral("diary.ttl"), newKey),
                 mine.pod.records.value("diary.ttl"));
    }

    void keyFileWritesNameTheVersionTheyWereBuiltOn() {
        KeyPod &mine = newKeyPod();
        const PodOwner &owner = mine.owner;
        // The plan holds the new texts along with the versions they were built on. Its two writes
        // are sent one by one here, without the undoing that changeSecurityKey adds.
        const KeyChangePlan plan =
            valueOf(prepareKeyChange(securityKey, newKey, owner.auth, owner.webId()));
        QVERIFY(!plan.encKeys.etag.isEmpty() && !plan.indKeys.etag.isEmpty());
        QVERIFY(plan.consent);
        QCOMPARE(valueOf(updateEncKeyFile(plan, owner.auth)), QStringLiteral("ok"));
        QCOMPARE(valueOf(updateIndKeyFile(plan, owner.auth)), QStringLiteral("ok"));
        QVERIFY(valueOf(verifyEncKey(newKey, owner.auth)));
        QCOMPARE(read(mine, QStringLiteral("profile.ttl"), newKey),
                 mine.pod.records.value("profile.ttl"));
        // The files changed since the plan was read: its writes are refused.
        QCOMPARE(valueOf(updateEncKeyFile(plan, owner.auth)), QStringLiteral("error"));
        QCOMPARE(valueOf(updateIndKeyFile(plan, owner.auth)), QStringLiteral("error"));
    }

    // Runs after the other slots, so the log of the whole run is searched. The list covers keys as
    // typed and as derived, tokens, and pieces of the records and the consent document. "PRIVATE
    // KEY" would catch a logged PEM text whatever key it holds.
    void cleanupTestCase() {
        QStringList secrets{"PRIVATE KEY",
                            securityKey,
                            wrongKey,
                            keyCheckValue(securityKey),
                            QString::fromLatin1(deriveMasterKey(securityKey).bytes()),
                            owner.auth.accessToken,
                            "Ann Example",
                            "Main clinic",
                            "Shore",
                            QString::fromLatin1(pod.consentDocument.toBase64())};
        // The shared pod and the key-change pods made their own file keys and transfer keys, so
        // these are gathered pod by pod.
        QList<const SeededPod *> pods{&pod};
        for (const auto &mine : keyPods) {
            pods.append(&mine->pod);
            secrets << mine->owner.auth.accessToken;
        }
        for (const SeededPod *seeded : pods) {
            for (const IndKeyMaterial &m : seeded->material)
                secrets << QString::fromLatin1(m.fileKey.bytes().toBase64());
            // The PEM opening line takes 27 characters and its line break one more, so position 28
            // is where the Base64 of the key begins. Forty characters stay within its first line,
            // so no line break gets into the text searched for.
            if (seeded->transferKey)
                secrets << QString::fromLatin1(
                    seeded->transferKey->toPkcs8Pem().bytes().mid(28, 40));
        }
        // Compared with an empty list instead of tested for emptiness, so that a failure shows
        // what was found.
        QCOMPARE(LogWatch::leaked(secrets), QStringList());
    }
};

// A core application is enough: the requests and their continuations need an event loop, but no
// window system.
QTEST_GUILESS_MAIN(TestEncPod)
#include "test_enc_pod.moc"
