#include "screens/health/health_progress.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

HealthProgress::HealthProgress(AuthDataPtr authData, QString webId,
                               models::OrderedMap<QString> profileInfo, models::SeriesMap series,
                               models::OrderedMap<QString> observations, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_profileInfo(std::move(profileInfo))
    , m_series(std::move(series))
    , m_observations(std::move(observations)) {
    setObjectName(QStringLiteral("healthProgress"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Health charts are not part of this build yet."), this));
}

} // namespace plovar
