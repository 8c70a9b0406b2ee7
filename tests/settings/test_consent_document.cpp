// The consent document's text opened with a security key: the PDF bytes, or
// a KeyError for every way the document cannot be opened, never part of it.
#include "pod_fixture.h"

#include <models/common/consent_document.h>
#include <models/common/key_files.h>
#include <models/main/secure_key.h>

#include <QTest>

using namespace models;
using namespace plovar::test;

namespace {

const QString key = QStringLiteral("Tide-Pool-Morning-7");
const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n");

QString wrapped(const QByteArray &plain, const QString &underKey = key) {
    return consentText(wrapValue(plain, deriveMasterKey(underKey)));
}

} // namespace

class TestConsentDocument : public QObject {
    Q_OBJECT

private slots:
    void opensToThePdfWithItsKey() {
        QCOMPARE(openConsentDocument(wrapped(pdf.toBase64()), key), pdf);
        // The clinic's Base64 may end its text with a line break.
        QCOMPARE(openConsentDocument(wrapped(pdf.toBase64() + "\n"), key), pdf);
    }

    void refusesWhatItCannotOpen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("securityKey");
        const WrappedValue good = wrapValue(pdf.toBase64(), deriveMasterKey(key));
        QTest::newRow("another key") << wrapped(pdf.toBase64()) << "Tide-Pool-Evening-7";
        QTest::newRow("a plain text that is not Base64") << wrapped("%PDF not base64!") << key;
        QTest::newRow("an empty plain text") << wrapped("") << key;
        QTest::newRow("no IV") << consentText({good.value, ""}) << key;
        QTest::newRow("no value") << consentText({"", good.ivz}) << key;
        QTest::newRow("a value that is not Base64") << consentText({"not*base64", good.ivz}) << key;
        QTest::newRow("an IV of the wrong length") << consentText({good.value, "AAAA"}) << key;
        QTest::newRow("no document at all") << "" << key;
    }
    void refusesWhatItCannotOpen() {
        QFETCH(QString, text);
        QFETCH(QString, securityKey);
        QVERIFY_THROWS_EXCEPTION(KeyError, openConsentDocument(text, securityKey));
    }
};

QTEST_GUILESS_MAIN(TestConsentDocument)
#include "test_consent_document.moc"
