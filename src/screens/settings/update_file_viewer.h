#pragma once

#include "shell/signed_in.h"
#include "widgets/action_dialog.h"

#include <models/rdf/readers.h>

#include <QList>
#include <QString>

class QPushButton;

namespace plovar {

class DataTable;

// The viewer of one clinic update file: "File content", a table of the
// file's statements (predicate name and value, one row each) and the buttons
// DECRYPT and OK. DECRYPT reads the key file and the update file again and
// shows the clinic's plain Turtle in place of the encrypted value (the
// "encryptVal" statement's row, wherever it stands); the button then reads
// ENCRYPT and brings the stored text back without reading anything. A
// DECRYPT that fails (a wrong key, a file that cannot be read) changes
// nothing. OK or a tap outside closes the viewer. Nothing is written.
class UpdateFileViewer : public ActionDialog {
    Q_OBJECT
public:
    UpdateFileViewer(QList<models::FileStatement> entries, QString fileUrl, MainScreenArgs signedIn,
                     QWidget *parent = nullptr);

    const QList<models::FileStatement> &entries() const { return m_entries; }
    // The row whose value DECRYPT replaces (-1 when the file has no encrypted value).
    int valueRow() const { return m_valueRow; }
    bool decrypted() const { return m_decrypted; }
    bool decrypting() const { return m_decrypting; }
    DataTable *table() const { return m_table; }
    QPushButton *toggleButton() const { return actionButton(0); }

    // The height of a row showing the value.
    static int rowHeightFor(const QString &value);

signals:
    // A DECRYPT press has ended, whether it opened the value or not.
    void decryptFinished(bool opened);

private:
    void toggle();
    void showValue(const QString &value, bool decrypted);
    void fitToWindow(const QSize &window);

    QList<models::FileStatement> m_entries;
    QString m_keptValue;
    int m_valueRow = -1;
    QString m_fileUrl;
    MainScreenArgs m_signedIn;
    QWidget *m_frame;
    DataTable *m_table;
    bool m_decrypted = false;
    bool m_decrypting = false;
};

// Opens the viewer on the text of the update file at fileUrl; the future
// finishes when it has closed. Throws models::ReaderError, opening nothing,
// when the text is not Turtle.
QFuture<void> displayFileContent(QWidget *context, const QString &fileText, const QString &fileUrl,
                                 const MainScreenArgs &signedIn);

} // namespace plovar
