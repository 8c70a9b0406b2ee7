#pragma once

#include "screens/settings/permission_log_search.h"
#include "screens/settings/permission_log_table.h"
#include "shell/signed_in.h"

#include <models/rdf/permission_log.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace plovar {

class AudioExplanation;
class ShareLogButton;

// A permission log made ready to show: its records by day, the table's rows,
// the names the search compares, and whether older entries were left out
// (the text was only the log's newest part, or it held more records than
// are shown).
struct PreparedPermissionLog {
    models::PermissionLogByDate entriesByDate;
    QList<PermissionLogRow> rows;
    PermissionSearchNames searchNames;
    bool onlyNewestText = false;
    bool onlyNewestRecords = false;
};

// Reads, groups and lays out the rows of a log text (UTF-8, as read). It
// takes long for a large log and touches no widget: it runs off the window's
// thread. Raises models::ReaderError for a text that is not Turtle.
PreparedPermissionLog preparePermissionLog(const QByteArray &logText, bool onlyNewestText);
// The same for the log's "log" values (models::permissionLogValues).
PreparedPermissionLog preparePermissionLog(QStringList values, bool onlyNewestText);

// The Log tab of the settings screen: who was given access to what, by date.
// It reads the permission log once, shows the loading view while the log is
// read and made ready (off the window's thread), then the log's records by
// day with a search that tints the days naming a file, owner or receiver,
// the "Save Log" export and a spoken explanation. A log with nothing in it
// shows the no-data notice; one that cannot be read or is not Turtle says
// so, with a way to read it again; of one too large to read whole the newest
// entries show, with a notice that older ones are not shown.
class PermissionLog : public QWidget {
    Q_OBJECT
public:
    PermissionLog(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                  QWidget *parent = nullptr);
    // A long log's records are freed on a worker, not on the window's thread.
    ~PermissionLog() override;

    // Lays out the log text at once (on this thread), as a read would.
    void loadedScreen(const QString &logText, bool onlyNewestText = false);
    // Lays out a log made ready.
    void showPrepared(PreparedPermissionLog log);
    // Says that the log cannot be shown, and why.
    void showUnreadable(const QString &reason);
    bool isLoaded() const { return m_loaded; }

    const models::PermissionLogByDate &entriesByDate() const { return m_entriesByDate; }
    const models::PermissionLogByDate &matchesByDate() const { return m_matchesByDate; }
    QLineEdit *searchField() const { return m_search; }
    PermissionLogTable *logTable() const { return m_table; }
    ShareLogButton *saveButton() const { return m_saveButton; }

    static QString notTurtleReason();

signals:
    // The log is shown, or the reason it cannot be.
    void loaded();

private:
    void read();
    void search(const QString &query);
    QWidget *newPage(QWidget *&content, QVBoxLayout *&column);
    void showPage(QWidget *page);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    AudioExplanation *m_audio;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QLineEdit *m_search = nullptr;
    PermissionLogTable *m_table = nullptr;
    ShareLogButton *m_saveButton = nullptr;
    models::PermissionLogByDate m_entriesByDate;
    models::PermissionLogByDate m_matchesByDate;
    PermissionSearchNames m_searchNames;
    bool m_loaded = false;
};

} // namespace plovar
