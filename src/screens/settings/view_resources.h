#pragma once

#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/rdf/sharing_log.h>

#include <QWidget>

#include <exception>

class QStackedLayout;

namespace plovar {

class AudioExplanation;

// File name -> receiver of a sharing log, in the log's order: the file name
// is the last "/"-separated piece of the resource URL, the receiver the pod
// name of the first WebID (its fourth "/"-separated piece) with its first
// letter in capitals, or the WebID as written when it has no such piece. A
// file name that comes again keeps its first place and takes the later
// receiver.
models::OrderedMap<QString> convertSimpleMap(const QList<models::SharedResource> &resources);
// The same for a log's text; a text that is no sharing log gives an empty map.
models::OrderedMap<QString> sharingTableMap(const QString &logText);

// The Sharing tab of the settings screen: the resources shared by and with the patient.
// It reads both sharing logs once, together, and shows the loading view until
// both reads have ended; when either cannot be read, neither table shows.
class ViewResources : public QWidget {
    Q_OBJECT
public:
    ViewResources(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);

    // Lays out the two logs' texts.
    void loadedScreen(const QString &sharedByMe, const QString &sharedWithMe);
    bool isLoaded() const { return m_loaded; }

signals:
    void loaded();

private:
    void load();
    void showFailure(const std::exception_ptr &failure);

    AuthDataPtr m_authData;
    QString m_webId;
    AudioExplanation *m_audio;
    QStackedLayout *m_stack;
    bool m_loaded = false;
};

} // namespace plovar
