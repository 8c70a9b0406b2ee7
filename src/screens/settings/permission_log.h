#pragma once

#include "shell/signed_in.h"

#include <models/rdf/permission_log.h>

#include <QWidget>

class QLineEdit;
class QStackedLayout;

namespace plovar {

class AudioExplanation;
class PermissionLogTable;
class ShareLogButton;

// The Log tab of the settings screen: who was given access to what, by date.
// It reads the permission log once, shows the loading view until the read
// has ended, then the log's records by day with a search that tints the days
// naming a file, owner or receiver, the "Save Log" export and a spoken
// explanation. A log that cannot be read counts as empty.
class PermissionLog : public QWidget {
    Q_OBJECT
public:
    PermissionLog(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                  QWidget *parent = nullptr);

    // Lays out the log text (a text that is no Turtle counts as empty).
    void loadedScreen(const QString &logText);
    bool isLoaded() const { return m_loaded; }

    const models::PermissionLogByDate &entriesByDate() const { return m_entriesByDate; }
    const models::PermissionLogByDate &matchesByDate() const { return m_matchesByDate; }
    QLineEdit *searchField() const { return m_search; }
    PermissionLogTable *logTable() const { return m_table; }
    ShareLogButton *saveButton() const { return m_saveButton; }

signals:
    void loaded();

private:
    void search(const QString &query);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    AudioExplanation *m_audio;
    QStackedLayout *m_stack;
    QWidget *m_noData = nullptr;
    QLineEdit *m_search = nullptr;
    PermissionLogTable *m_table = nullptr;
    ShareLogButton *m_saveButton = nullptr;
    models::PermissionLogByDate m_entriesByDate;
    models::PermissionLogByDate m_matchesByDate;
    bool m_loaded = false;
};

} // namespace plovar
