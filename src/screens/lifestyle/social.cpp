/*
 * Lays out a placeholder page: a locked title row, a "Coming soon!" card and free space below.
 * Building the page also writes one activity log entry, so each new instance made with sign-in
 * data logs again.
 */
#include "screens/lifestyle/social.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/lifestyle/page_title.h"
#include "shell/shell_services.h"
#include "widgets/err_card.h"

#include <QVBoxLayout>

namespace plovar {

Social::Social(AuthDataPtr authData, QString webId, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("social"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(
        lockedTitleRow(QStringLiteral("Social Data"), QStringLiteral("socialTitle"), this));
    column->addWidget(buildErrCard(this, QStringLiteral("update"), colour(argb::green),
                                   QStringLiteral("Coming soon!"),
                                   QStringLiteral("Stay tuned for more updates.")));
    // Takes up the spare height, so that title and card stay at the top.
    column->addStretch(1);
    if (authData)
        shellServices().writeLogData(webId, *authData, QStringLiteral("Lifestyle"),
                                     QStringLiteral("Social"), userActivityList().at(0));
}

} // namespace plovar
