#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The Social tab: a titled card saying that this part is still to come.
class Social : public QWidget {
    Q_OBJECT
public:
    Social(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);
};

} // namespace plovar
