// The first run on the test server started with access control by policies
// (ACP) instead of access-control lists: the structure check looks for each
// access-control document where the server names it, and the setup stops
// before it writes anything, saying why.
#include "road_fixture.h"

#include <models/common/access_control.h>
#include <models/common/first_run_journal.h>
#include <models/common/structure_check.h>

using namespace plovar;
using namespace plovar::test;

class TestFirstRunAcp : public QObject {
    Q_OBJECT

    FaultyNetwork network;

    static SolidServer &server() {
        return SolidServer::sharedWithConfig(QStringLiteral("file-acp"));
    }

private slots:
    void initTestCase() {
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(server().isRunning());
    }

    void setupStopsBeforeWritingAnything() {
        const Account account = server().createAccount("policies");
        QVERIFY(!account.webId.isEmpty());
        RoadHarness road;
        road.openApp(account);
        QCOMPARE(road.logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road.waitForForm();
        QVERIFY(form);

        // Each access-control document is looked for where the server names it.
        const auto authData = topAs<MainScreen>(road.navigator())->controller()->args().authData;
        auto check = models::initialStructureTest(*authData);
        QVERIFY(waitFor(check));
        const models::MissingResources missing = check.result().missing;
        QCOMPARE(missing.files.size(), 21);
        for (qsizetype i = 0; i < missing.files.size(); ++i) {
            const QString name = missing.fileNames.at(i);
            if (!name.endsWith(".acl"))
                continue;
            const QString resource =
                name == ".acl" ? models::layout::podUrl(account.webId, "solid-health/shared/")
                               : missing.files.at(i - 1);
            QCOMPARE(missing.files.at(i), resource + ".acr");
        }

        fillSetupForm(form, {});
        network.seen.clear();
        QCOMPARE(road.submit(form), QStringLiteral("ERROR!"));
        QCOMPARE(road.takeAlert(), QString::fromLatin1(models::accessControlNotSupported));
        for (const QString &request : std::as_const(network.seen))
            QVERIFY2(request.startsWith("GET"), qPrintable(request));
        // Nothing the setup would make is there, nor kept on this device.
        QCOMPARE(requestAs(authData.get(), "GET",
                           models::layout::podUrl(account.webId, "solid-health/")),
                 404);
        QVERIFY(!models::hasFirstRunJournal(account.webId));
        QCOMPARE(road.store->value(account.webId), std::nullopt);
        QCOMPARE(road.store->value(account.webId + "-checkbox"), std::nullopt);
        QCOMPARE(pageOf(road.navigator()), QStringLiteral("initialSetup"));
    }
};

QTEST_MAIN(TestFirstRunAcp)
#include "test_first_run_acp.moc"
