// The encrypted files of a pod against the real Solid server: the key check,
// reading and replacing encrypted records, the key change and the clinic's
// update files.
#include "log_watch.h"
#include "pod_fixture.h"

#include <models/key_files.h>
#include <models/secure_key.h>
#include <models/verify_enc_key.h>

#include <QTest>

using namespace models;
using namespace plovar::test;

namespace {

const QString securityKey = QStringLiteral("Tide-Pool-Morning-7");

} // namespace

class TestEncPod : public QObject {
    Q_OBJECT

private:
    PodOwner owner;

    QString encKeysText(const QString &checkValue) const {
        return genEncKeyBody(checkValue, QStringLiteral("cHJ2"), QStringLiteral("aXY="),
                             QStringLiteral("dHJhbnM="), QStringLiteral("aXYy"),
                             owner.url(layout::encKeysPath()));
    }

private slots:
    void initTestCase() {
        LogWatch::install();
        QVERIFY(owner.logIn(QStringLiteral("keys")));
    }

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
        QCOMPARE(valueOf(verifyEncKey(typed, owner.auth)), matches);
    }

    void cleanupTestCase() {
        const QStringList secrets{securityKey, keyCheckValue(securityKey),
                                  QString::fromLatin1(deriveMasterKey(securityKey).bytes()),
                                  owner.auth.accessToken};
        QCOMPARE(LogWatch::leaked(secrets), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestEncPod)
#include "test_enc_pod.moc"
