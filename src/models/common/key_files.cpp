/*
 * Builds the Turtle texts of the two key files and moves the keys in them from one security key to
 * another. A security key gives a master key, the master key wraps the private keys and the
 * per-file keys, and each per-file key encrypts one data file. New keys go from createIndKeys
 * through genIndKeyFileBody to updateIndKeyFileBody. For a key change, reencryptEncKeys answers a
 * finished text and reencryptIndKeys the entries that updateIndKeyFileBody takes. Damaged or
 * unfitting input throws KeyError before a text is answered, except in indKeysOpenWith, which
 * answers false.
 */
#include "models/common/key_files.h"

#include "models/common/pod_layout.h"
#include "models/main/namespaces.h"

#include "common/key_crypto.h"
#include "rdf/turtle_access.h"

namespace models {

using pod_crypto::SecureBytes;

namespace {

using detail::fileKeyLength;

QString terms(const char *local) {
    return ns::termsPredicates() + QLatin1String(local);
}

// "    <predicate> "value"" and its end mark.
QString valueLine(const QString &predicate, const QString &value, const char *end) {
    return QStringLiteral("    ") + detail::iriRef(predicate) + u' ' + detail::quoted(value) +
           QLatin1String(end);
}

// This line opens the one statement of enc-keys.ttl: it names the subject, and each valueLine
// after it adds a predicate, ended by a semicolon, or by a full stop on the last.
QString titleLine(const QString &fileUrl) {
    return detail::iriRef(fileUrl) + u' ' +
           detail::iriRef(QLatin1String(ns::dcterms) + QStringLiteral("title")) +
           QStringLiteral(" \"Encryption keys\";");
}

// A file URL that can stand in angle brackets as it is (Turtle IRIREF).
void checkIri(const QString &iri) {
    // Controls, the space and the listed characters would end or break the address between its
    // angle brackets, so the text is refused, not escaped.
    for (const QChar c : iri) {
        if (c.unicode() <= 0x20 || QStringLiteral("<>\"{}|^`\\").contains(c))
            throw KeyError(QStringLiteral("The key file's address is not a plain IRI"));
    }
}

// A local name that can follow "sh-data:" as it is.
bool isPlainLocalName(const QString &name) {
    // A full stop at the end would be read as the end of the statement. Inside the name it is
    // allowed: "indEncFile-a.ttl" passes, "a." does not.
    if (name.isEmpty() || name.endsWith(u'.') || name.startsWith(u'.') || name.startsWith(u'-'))
        return false;
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

// Bad Base64, a bad IV and a wrong key all give the same KeyError; the cause that decryptBase64
// reports is not passed on.
SecureBytes openValue(const QString &value, const QString &ivz, const SecureBytes &masterKey) {
    auto plain = detail::decryptBase64(value, ivz, masterKey.bytes());
    if (!plain)
        throw KeyError(QStringLiteral("The security key does not open the stored keys"));
    return std::move(plain).value();
}

// An opened private key: it must be a PEM text.
void checkPem(const SecureBytes &pem) {
    // CBC carries no authentication tag, so a wrong key can by chance leave valid padding. The PEM
    // opening shows that what came out is a key text before it is wrapped anew.
    if (!pem.bytes().startsWith("-----BEGIN"))
        throw KeyError(QStringLiteral("A stored private key is damaged"));
}

// An opened per-file key: the Base64 text of 32 bytes.
void checkFileKey(const SecureBytes &keyText) {
    std::optional<QByteArray> key = pod_crypto::base64Decode(keyText.bytes());
    // The length is judged before the decoded key is moved into the SecureBytes below, since
    // afterwards the moved-from array says nothing about it. The throw comes last, so a key of the
    // wrong length goes through that SecureBytes too.
    const bool sound = key && key->size() == fileKeyLength;
    if (key) {
        const SecureBytes wiped(std::move(*key));
    }
    if (!sound)
        throw KeyError(QStringLiteral("A stored per-file key is damaged"));
}

} // namespace

// ---- Predicates -------------------------------------------------------------------

QString ivzPred() {
    return ns::medicalPredicates() + QStringLiteral("ivz");
}
QString encKeyPred() {
    return terms("encKey");
}
QString prvKeyPred() {
    return terms("prvKey");
}
QString transferpPvKeyIvPred() {
    return terms("fileTransIvz");
}
QString transferpPvKeyPred() {
    return terms("fileTransPrvKey");
}
QString pubKeyPred() {
    return terms("pubKey");
}
QString transferPubKeyPred() {
    return terms("fileTransPubKey");
}

// ---- enc-keys.ttl ------------------------------------------------------------------

QString genEncKeyBody(const QString &checkValue, const QString &encPrvKey, const QString &prvKeyIv,
                      const QString &encFileTransPrvKey, const QString &fileTransIv,
                      const QString &fileUrl) {
    // Only the address is checked here. Unlike updateEncKeyBody, this always writes both
    // file-transfer lines, even for empty values, and puts the IV before the check value.
    checkIri(fileUrl);
    return QStringList{
        titleLine(fileUrl),
        valueLine(ivzPred(), prvKeyIv, ";"),
        valueLine(encKeyPred(), checkValue, ";"),
        valueLine(prvKeyPred(), encPrvKey, ";"),
        valueLine(transferpPvKeyIvPred(), fileTransIv, ";"),
        valueLine(transferpPvKeyPred(), encFileTransPrvKey, "."),
    }
        .join(u'\n');
}

QString updateEncKeyBody(const QString &checkValue, const QString &encPrvKey,
                         const QString &prvKeyIv, const QString &encFileTransPrvKey,
                         const QString &fileTransIv, const QString &fileUrl) {
    checkIri(fileUrl);
    // The private key line closes the statement when there is no file-transfer key, so its end
    // mark depends on this: "." for an empty encFileTransPrvKey, ";" when two more lines follow.
    const bool withTransfer = !encFileTransPrvKey.isEmpty();
    QStringList lines{
        titleLine(fileUrl),
        valueLine(encKeyPred(), checkValue, ";"),
        valueLine(ivzPred(), prvKeyIv, ";"),
        valueLine(prvKeyPred(), encPrvKey, withTransfer ? ";" : "."),
    };
    if (withTransfer) {
        lines << valueLine(transferpPvKeyIvPred(), fileTransIv, ";")
              << valueLine(transferpPvKeyPred(), encFileTransPrvKey, ".");
    }
    return lines.join(u'\n');
}

EncProfile::EncProfile(QString text)
    : m_text(std::move(text)) {}

// Reads line by line, without a Turtle parser, so the layout counts: the predicate must be the
// first word of its line and the value the second, with one space between them. No encKey line
// gives an empty string, and of several the last one counts.
QString EncProfile::getEncKeyHash() const {
    // A text with @prefix lines writes the predicate in its short form, while the bodies built
    // above write the full IRI in angle brackets.
    const QString needle =
        m_text.contains(QLatin1String("@prefix")) ? QStringLiteral("sh-data:encKey") : encKeyPred();
    QString found;
    for (const QString &line : m_text.split(u'\n')) {
        if (!line.contains(needle))
            continue;
        const QStringList words = line.trimmed().split(u' ');
        if (words.size() < 2)
            throw KeyError(QStringLiteral("The key check file has a malformed encKey line"));
        // For the word "abc"; with its quotes, the split gives an empty part, abc and the
        // semicolon, so the value is part 1. A word without quotes gives a single part and throws.
        const QStringList quoted = words.at(1).trimmed().split(u'"');
        if (quoted.size() < 2)
            throw KeyError(QStringLiteral("The key check file has a malformed encKey line"));
        found = quoted.at(1);
    }
    return found;
}

// ---- ind-keys.ttl ------------------------------------------------------------------

QString indKeyEntryName(const QString &fileName) {
    return detail::fileKeyEntryPrefix + fileName;
}

// With no file keys handed in, every data file gets a new random key.
QList<IndKeyMaterial> createIndKeys(const QString &securityKey,
                                    const QHash<QString, QString> &initialBodies) {
    return createIndKeys(securityKey, initialBodies, {});
}

QList<IndKeyMaterial> createIndKeys(const QString &securityKey,
                                    const QHash<QString, QString> &initialBodies,
                                    const QHash<QString, SecureBytes> &fileKeys) {
    return createIndKeys(MasterKey(securityKey), initialBodies, fileKeys);
}

QList<IndKeyMaterial> createIndKeys(const MasterKey &master,
                                    const QHash<QString, QString> &initialBodies,
                                    const QHash<QString, SecureBytes> &fileKeys) {
    const SecureBytes &masterKey = master.bytes();
    QList<IndKeyMaterial> result;
    // The layout's list decides which files get a key and in what order; a body or key under a
    // name outside that list is ignored.
    for (const QString &name : layout::encryptedDataFiles()) {
        // A name without a key gives an empty SecureBytes. That, like a key of any length other
        // than 32 bytes, is replaced by a random key, so a caller who must keep a key has to hand
        // it in at full length.
        SecureBytes fileKey = fileKeys.value(name);
        if (fileKey.size() != fileKeyLength)
            fileKey = SecureBytes(pod_crypto::randomBytes(fileKeyLength));
        // The data is encrypted under the per-file key, not the master key, which is why a key
        // change can leave the data files alone. A file without an initial body gets a single
        // space.
        const WrappedValue data = detail::encryptFresh(
            initialBodies.value(name, QStringLiteral(" ")).toUtf8(), fileKey.bytes());
        // The master key wraps the Base64 text of the key (44 characters for 32 bytes), not the
        // raw bytes; checkFileKey expects that form when the entry is opened again.
        const SecureBytes keyText(pod_crypto::base64Encode(fileKey.bytes()));
        const WrappedValue wrapped = detail::encryptFresh(keyText.bytes(), masterKey.bytes());
        result.append({name, std::move(fileKey), data.value, data.ivz, wrapped.value, wrapped.ivz});
    }
    return result;
}

QString genIndKeyFileBody(const QList<IndKeyMaterial> &indKeys) {
    QList<IndKeyEntry> entries;
    for (const IndKeyMaterial &material : indKeys) {
        entries.append({indKeyEntryName(material.fileName), layout::dataFilePath(material.fileName),
                        material.indKeyIvz, material.indKey});
    }
    return updateIndKeyFileBody(entries);
}

// Goes over the entries twice: first to list their names under :me, then to write a block for each
// with its path, IV and wrapped key. An entry that fails a check throws, so no partial text is
// answered.
QString updateIndKeyFileBody(const QList<IndKeyEntry> &entries) {
    QString text = detail::healthPrefixLines() +
                   QStringLiteral("\n:me\n"
                                  "    a foaf:PersonalProfileDocument;\n"
                                  "    terms:title \"Haverly Encryption Keys\";\n"
                                  "    sh-onto:hasIndEncFile");
    // Counts from 1 so that it equals size() on the last entry: of two entries the first ends in a
    // comma and the second in a full stop.
    qsizetype counter = 1;
    for (const IndKeyEntry &entry : entries) {
        // The name goes into the text unquoted, here and again in the second loop, so this one
        // check covers both places.
        if (!isPlainLocalName(entry.name))
            throw KeyError(QStringLiteral("A key entry has a malformed name"));
        text += QStringLiteral("\n       sh-data:") + entry.name +
                (counter == entries.size() ? QStringLiteral(" .\n") : QStringLiteral(" ,"));
        ++counter;
    }
    for (const IndKeyEntry &entry : entries) {
        if (!detail::isPlainLiteral(entry.filePath) || !detail::isPlainLiteral(entry.ivz) ||
            !detail::isPlainLiteral(entry.indKey))
            throw KeyError(QStringLiteral("A key entry has a malformed value"));
        // All four values go into one arg() call, which fills the places in a single pass; with
        // chained calls a "%2" inside a value would itself be replaced.
        text += QStringLiteral("\nsh-data:%1\n"
                               "    sh-onto:filePath %2;\n"
                               "    sh-onto:ivz %3;\n"
                               "    sh-onto:indKey %4.\n")
                    .arg(entry.name, detail::quoted(entry.filePath), detail::quoted(entry.ivz),
                         detail::quoted(entry.indKey));
    }
    return text;
}

// ---- Public keys -------------------------------------------------------------------

QString dividePubKeyStr(const QString &pem) {
    // Takes off the armour lines of either PEM form and joins the rest, so that no line break is
    // left. Lines "MIIB" and "IDAQ" between the armour become "MIIBIDAQ", and the empty line after
    // a final line break adds nothing.
    QStringList lines = pem.split(u'\n');
    for (const char *armour : {"-----BEGIN RSA PUBLIC KEY-----", "-----END RSA PUBLIC KEY-----",
                               "-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----"})
        lines.removeOne(QLatin1String(armour));
    return lines.join(QString());
}

// ---- Key change ----------------------------------------------------------------------

WrappedValue wrapValue(const QByteArray &plain, const SecureBytes &masterKey) {
    return detail::encryptFresh(plain, masterKey.bytes());
}

// Moves one value to the new master key under a fresh IV. What it holds is not checked, unlike in
// reencryptEncKeys and reencryptIndKeys, which know the form of what they open.
WrappedValue rewrapValue(const WrappedValue &stored, const SecureBytes &oldMasterKey,
                         const SecureBytes &newMasterKey) {
    const SecureBytes plain = openValue(stored.value, stored.ivz, oldMasterKey);
    return detail::encryptFresh(plain.bytes(), newMasterKey.bytes());
}

QString reencryptEncKeys(const EncKeysValues &stored, const QString &oldKey, const QString &newKey,
                         const QString &fileUrl) {
    // Refused before any key is derived: without the private key there is nothing to show that the
    // old key is the right one.
    if (stored.prvKey.isEmpty() || stored.ivz.isEmpty())
        throw KeyError(QStringLiteral("The key file holds no private key"));
    const SecureBytes oldMaster = deriveMasterKey(oldKey);
    const SecureBytes newMaster = deriveMasterKey(newKey);

    // Opens, checks and wraps in this order, so that damaged text is never wrapped under the new
    // key, where it would look like a sound entry.
    const auto rewrapPem = [&](const QString &value, const QString &ivz) {
        const SecureBytes pem = openValue(value, ivz, oldMaster);
        checkPem(pem);
        return detail::encryptFresh(pem.bytes(), newMaster.bytes());
    };
    const WrappedValue prvKey = rewrapPem(stored.prvKey, stored.ivz);
    WrappedValue fileTrans;
    // A key file may lack the file-transfer key. fileTrans then stays empty, and updateEncKeyBody
    // leaves both of its lines out. A key without its IV cannot be opened, so that case throws.
    if (!stored.fileTransPrvKey.isEmpty()) {
        if (stored.fileTransIvz.isEmpty())
            throw KeyError(QStringLiteral("The key file's file-transfer key has no IV"));
        fileTrans = rewrapPem(stored.fileTransPrvKey, stored.fileTransIvz);
    }
    // The check value is made from the new key, in the same text as the private keys wrapped under
    // it, so a single write changes them together.
    return updateEncKeyBody(keyCheckValue(newKey), prvKey.value, prvKey.ivz, fileTrans.value,
                            fileTrans.ivz, fileUrl);
}

QList<IndKeyEntry> reencryptIndKeys(const QList<IndKeyEntry> &stored, const QString &oldKey,
                                    const QString &newKey) {
    const SecureBytes oldMaster = deriveMasterKey(oldKey);
    const SecureBytes newMaster = deriveMasterKey(newKey);
    QList<IndKeyEntry> result;
    for (const IndKeyEntry &entry : stored) {
        // An entry without the prefix anywhere in its name is not a per-file key; it is left out
        // of the result and not carried over.
        if (!entry.name.contains(detail::fileKeyEntryPrefix))
            continue;
        // One entry that does not open or is damaged ends the whole call, so the result never
        // mixes entries under the old and the new key.
        const SecureBytes keyText = openValue(entry.indKey, entry.ivz, oldMaster);
        checkFileKey(keyText);
        const WrappedValue wrapped = detail::encryptFresh(keyText.bytes(), newMaster.bytes());
        result.append({entry.name, entry.filePath, wrapped.ivz, wrapped.value});
    }
    // Nothing to wrap is an error here, while indKeysOpenWith answers true for the same list,
    // because no entry speaks against the key.
    if (result.isEmpty())
        throw KeyError(QStringLiteral("The key file holds no per-file keys"));
    return result;
}

bool indKeysOpenWith(const QList<IndKeyEntry> &stored, const QString &key) {
    const SecureBytes master = deriveMasterKey(key);
    for (const IndKeyEntry &entry : stored) {
        if (!entry.name.contains(detail::fileKeyEntryPrefix))
            continue;
        // The checks are those of reencryptIndKeys, so true means that it could open each of these
        // entries with this key. The first entry that fails, through a wrong key or damage,
        // settles the answer.
        try {
            checkFileKey(openValue(entry.indKey, entry.ivz, master));
        } catch (const KeyError &) {
            return false;
        }
    }
    return true;
}

} // namespace models
