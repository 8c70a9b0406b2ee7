#pragma once

#include "models/common/ordered_map.h"

#include <QString>
#include <QStringList>

// Readers of the Turtle texts the app gets from the pod, and small text
// helpers. All are synchronous; malformed input raises models::ReaderError.
namespace models {

// ---- Graph readers ---------------------------------------------------------
// Both parse the whole text as Turtle and walk its triples in order. A text
// that is not Turtle (the empty text included) raises ReaderError with the
// parser's message.

// Who wrote the text a graph reader reads. The app's own files never hold
// blank nodes or collections, and one that does is refused; in files that
// others write (the clinic's update files and record, like the WebID profile,
// listings and logs) the statements about them are left out and the rest is read.
enum class WrittenBy { App, Others };

struct SubjectValue {
    QString subject; // the subject IRI as written
    QString value;   // the object's value: IRI text or literal form
    bool operator==(const SubjectValue &other) const = default;
};

// Predicate local name -> [subject, value] of every triple whose predicate
// IRI holds a "#"; the last triple with a local name wins.
OrderedMap<SubjectValue> getFileContent(const QString &text, WrittenBy writer = WrittenBy::App);
// The same of a text as its UTF-8 bytes, read without a copy in UTF-16: what
// getFileContent(QString::fromUtf8(utf8)) answers.
OrderedMap<SubjectValue> getFileContentOfUtf8(const QByteArray &utf8,
                                              WrittenBy writer = WrittenBy::App);
// Subject local name -> predicate local name -> value, skipping "type" and
// predicates without "#"; subjects in the order first met. A subject of such
// a triple without "#" raises ReaderError.
OrderedMap<OrderedMap<QString>> getEncFileContent(const QString &text);

// One statement of a file as the update file viewer lists it.
struct FileStatement {
    QString subject; // the subject IRI as written
    QString name;    // the predicate's local name
    QString value;   // the object's value: IRI text or literal form
    bool operator==(const FileStatement &other) const = default;
};
// Every triple whose predicate IRI holds a "#", in triple order, except
// those whose local name is "type".
QList<FileStatement> getFileStatements(const QString &text, WrittenBy writer = WrittenBy::App);

// ---- Line readers ----------------------------------------------------------
// These cut the text into lines and find values by prefix labels and quoted
// strings, for the small regular files the app and its partners write.
// The line list: the text split at "\n", each line holding ";" further split
// at every ";" outside a quoted string. Quoted values have their Turtle
// escapes decoded.

struct PrefixedLines {
    QStringList lines;
    OrderedMap<QString> prefixes; // label (with ":") -> the IRI token as written
};

struct LabelledLines {
    QStringList lines;
    QString vcardLabel; // e.g. "vcard:", "" when not declared
    QString foafLabel;
};

struct SurveyLines {
    QStringList lines;
    QString vcardLabel;
    QString foafLabel;
    QString termsLabel;
    QString medicalLabel;
    QString analyticLabel;
};

// A WebID profile document, a decrypted private profile or a listing.
class PodProfile {
public:
    // baseUrl, when given, is the document's own URL: a relative picture
    // address is resolved against it.
    explicit PodProfile(QString rdfText, QString baseUrl = {});

    const QString &rdfText() const { return m_rdfText; }

    PrefixedLines dividePrvRdfData() const;
    static LabelledLines divideRdfData(const QString &text);

    QString getProfName() const;
    QString getPersonalInfo(const QString &key) const;
    QString getProfPicture() const;

private:
    QString lastQuotedValue(const QString &needle) const;

    QString m_rdfText;
    QString m_baseUrl;
};

// A decrypted data file or the consent document.
class HealthData {
public:
    explicit HealthData(QString rdfText);

    const QString &rdfText() const { return m_rdfText; }

    static SurveyLines divideSurveyRdfData(const QString &text);
    // vCard local name -> value, and "name" for the FOAF name.
    OrderedMap<QString> getVcardInfo() const;
    // Local name -> value in the client's medical namespace (prefixed form)
    // or its plain predicate namespace (full IRIs), blanks removed.
    OrderedMap<QString> getFileInfo() const;

private:
    QString m_rdfText;
};

// The line list of both line readers.
QStringList splitRdfLines(const QString &text);

// A text that others write (the WebID profile, the survey files) as the line
// readers take it: the statements about blank nodes and collections blanked
// out, so that an address, a trusted app or a friend's name inside [ ... ] is
// not read as the patient's own value. A text that is not Turtle stays as it is.
QString withoutBlankNodes(const QString &text);

// ---- Text helpers ----------------------------------------------------------

// "yyyyMMddTHHmmss" as "05 March 2023" ("date"), "14:15:02" ("time") or
// "05 March 2023 at 14:15:02" ("datetime"). Another kind raises
// ReaderError("wrong type given."); a stamp that is too short or names no
// month raises ReaderError too.
QString divideDateTime(const QString &timeStamp, const QString &kind);
// The pod's account name: the WebID without "/profile/card#me", its last
// "/"-separated piece.
QString getProfileName(const QString &webId);
// The last "/"-separated piece ("" when the text ends in "/").
QString getFileName(const QString &path);
// "Yes" for exactly "true", otherwise "No".
QString getBoolVal(const QString &text);

} // namespace models
