/*
 * Hands Turtle text to the graph readers and copies the values asked for into plain structs. The
 * data, key and update readers go through valueOf, the per-file key readers through entryOf, and
 * both look values up by name without checking them. Nothing is decrypted here, so a caller has to
 * test for empty fields before using one as a key, an IV or a ciphertext.
 */
#include "models/common/enc_values.h"

#include "models/rdf/readers.h"

#include "common/key_crypto.h"

namespace models {

namespace {

QString valueOf(const OrderedMap<SubjectValue> &values, const char *localName) {
    return values.value(QLatin1String(localName)).value;
}

IndKeyEntry entryOf(const QString &name, const OrderedMap<QString> &values) {
    return {name, values.value(QStringLiteral("filePath")), values.value(QStringLiteral("ivz")),
            values.value(QStringLiteral("indKey"))};
}

} // namespace

EncEnvelope readEnvelope(const QString &dataText) {
    const OrderedMap<SubjectValue> values = getFileContent(dataText);
    return {valueOf(values, "ivz"), valueOf(values, "encryptVal")};
}

EncEnvelope readEnvelopeOfUtf8(const QByteArray &data) {
    const OrderedMap<SubjectValue> values = getFileContentOfUtf8(data);
    return {valueOf(values, "ivz"), valueOf(values, "encryptVal")};
}

QList<IndKeyEntry> readIndKeyEntries(const QString &keysText) {
    QList<IndKeyEntry> entries;
    for (const auto &[name, values] : getEncFileContent(keysText)) {
        // The prefix may stand anywhere in the subject name, and the entry keeps the whole name. A
        // caller that wants the bare file name has to cut it after the prefix.
        if (name.contains(detail::fileKeyEntryPrefix))
            entries.append(entryOf(name, values));
    }
    return entries;
}

std::optional<IndKeyEntry> readIndKeyEntry(const QString &keysText, const QString &fileName) {
    const QString name = indKeyEntryName(fileName);
    const OrderedMap<OrderedMap<QString>> subjects = getEncFileContent(keysText);
    // Here the name must match exactly. A subject that is there but lacks values still comes back,
    // with those fields empty.
    if (!subjects.contains(name))
        return std::nullopt;
    return entryOf(name, subjects.value(name));
}

EncKeysValues readEncKeysValues(const QString &encKeysText) {
    const OrderedMap<SubjectValue> values = getFileContent(encKeysText);
    return {valueOf(values, "encKey"), valueOf(values, "ivz"), valueOf(values, "prvKey"),
            valueOf(values, "fileTransIvz"), valueOf(values, "fileTransPrvKey")};
}

UpdateFileValues readUpdateFileValues(const QString &updateText) {
    const OrderedMap<SubjectValue> values = getFileContent(updateText, WrittenBy::Others);
    return {valueOf(values, "encryptSessionKey"), valueOf(values, "ivz"),
            valueOf(values, "encryptVal")};
}

} // namespace models
