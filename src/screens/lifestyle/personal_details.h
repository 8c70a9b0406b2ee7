#pragma once

#include "shell/signed_in.h"

#include <models/common/ordered_map.h>

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

namespace plovar {

class DataTable;

// The Personal tab: four values of the patient's profile map (filled by the
// home page) in a table. Nothing is read from the pod here.
class PersonalDetails : public QWidget {
    Q_OBJECT
public:
    PersonalDetails(AuthDataPtr authData, QString webId, models::OrderedMap<QString> profData,
                    QWidget *parent = nullptr);

    DataTable *table() const { return m_table; }

    // The rows as shown: label and value.
    static QList<QStringList> profileRows(const models::OrderedMap<QString> &profData);
    // The heading's font size for a window width: 1.3% of it above 1200, 2%
    // above 600, else 3.5%.
    static double headingFontSize(double windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DataTable *m_table;
    QHBoxLayout *m_row = nullptr;
};

} // namespace plovar
