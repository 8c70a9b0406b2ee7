#pragma once

#include "home/patient_avatar.h"
#include "shell/signed_in.h"

#include <QImage>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QLabel;

namespace plovar {

class CirclePicture;

// The bell of new clinic updates, with a red badge counting the update files.
class UpdatesBell : public QToolButton {
    Q_OBJECT
public:
    explicit UpdatesBell(QWidget *parent = nullptr);
    // The number on the badge; nothing hides the badge.
    void setBadge(std::optional<int> count);
    std::optional<int> badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_badge;
};

// The first card of the profile page: the patient's picture, name and
// patient ID, and the bell of new clinic updates.
//
// The picture is read from the pod when the card is made; until then a
// placeholder shows, and when the pod has none, the default picture. A tap on
// the picture opens the image chooser; the chosen picture is shown at once
// and uploaded as PNG, and when the pod refuses it the patient is told and
// the previous picture comes back.
// The confirmation of an upload that the pod took.
inline constexpr const char *avatarSavedText = "Your new picture is saved in your pod.";

class AvatarNameWidget : public QWidget {
    Q_OBJECT
public:
    AvatarNameWidget(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                     QWidget *parent = nullptr);

    // Whether the read of the picture has answered.
    bool pictureLoaded() const { return m_loaded; }
    // The picture shown (the default one when the pod had none).
    QImage shownImage() const;
    bool showsDefaultPicture() const { return m_avatar.isNull(); }
    UpdatesBell *bell() const { return m_bell; }

    // Sizes for a window of that width.
    void fitToWindow(double windowWidth);

public slots:
    // The image chooser's answer: checks the file, shows it and uploads it.
    // When the pod could not tell whether it took the upload, the picture is
    // read from the pod again before another upload is taken.
    void uploadChosenFile(const QString &path);

signals:
    // An upload ended: ok, or the message the patient was shown.
    void uploadFinished(bool ok, const QString &message);

private:
    void chooseImage();
    void showPicture();
    // Shows the pod's picture (previous when none could be read); then the
    // upload ends with the message.
    void readPictureAgain(const QImage &previous, const QString &message);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    QImage m_avatar; // the pod's picture or the chosen one (null: the default)
    bool m_loaded = false;
    bool m_uploading = false;
    // The pod's picture's version as last read, which an upload replaces
    // (nothing once an upload took it: the answer names none).
    std::optional<AvatarVersion> m_version;
    QWidget *m_placeholder;
    CirclePicture *m_picture;
    QLabel *m_name;
    UpdatesBell *m_bell = nullptr;
    double m_windowWidth = 414;
};

} // namespace plovar
