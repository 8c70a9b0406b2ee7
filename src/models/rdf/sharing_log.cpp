/*
 * Lists the resources of a sharing log in the order of the text. readSharingLog() first has
 * QJsonDocument check the syntax and the object-of-objects shape, then walks the same text again
 * with OrderedJsonReader, since QJsonObject does not keep the order of keys. The reader moves one
 * position, m_pos, forward through the text and never back, so each step relies on the one before
 * having stopped exactly behind what it read. Resources left without a WebID are removed at the
 * end.
 */
#include "models/rdf/sharing_log.h"

#include "models/common/pod_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace models {

namespace {

// Walks a text that QJsonDocument has already found to be valid JSON.
class OrderedJsonReader {
public:
    // Only a reference to the text is kept, so the string must outlive the reader.
    // readSharingLog() uses the reader within one expression on its own parameter.
    explicit OrderedJsonReader(const QString &text)
        : m_text(text) {}

    // The members of the object at the reading point, each with the first
    // key of its own object value (or "" when that object is empty).
    QList<SharedResource> topLevelMembers() {
        QList<SharedResource> members;
        expect(u'{');
        if (peek() == u'}')
            return members;
        while (true) {
            SharedResource member;
            member.resourceUrl = readString();
            expect(u':');
            // A repeated key keeps one value in QJsonObject, so the shape check can miss an
            // earlier value that is not an object. This expect() catches it, and repeated
            // resources each get their own entry.
            expect(u'{');
            if (peek() != u'}') {
                // Only the first key is kept. For {"r": {"a": 1, "b": 2}} webId becomes "a", and
                // the loop below merely moves past "b" and its value.
                member.webId = readString();
                expect(u':');
                skipValue();
                while (peek() == u',') {
                    ++m_pos;
                    skipValue(); // key
                    expect(u':');
                    skipValue();
                }
            }
            expect(u'}');
            members.append(member);
            if (peek() != u',')
                break;
            ++m_pos;
        }
        expect(u'}');
        return members;
    }

private:
    void skipBlanks() {
        while (m_pos < m_text.size() && (m_text.at(m_pos) == u' ' || m_text.at(m_pos) == u'\t' ||
                                         m_text.at(m_pos) == u'\n' || m_text.at(m_pos) == u'\r'))
            ++m_pos;
    }
    // Blanks are skipped before looking, so callers may stand anywhere between tokens. At the end
    // of the text the null character comes back; it equals no expected character, so expect()
    // throws instead of reading past the end.
    QChar peek() {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }
    void expect(QChar c) {
        if (peek() != c)
            throw ReaderError(QStringLiteral("The sharing log is not an object of objects."));
        ++m_pos;
    }

    // Blanks may precede the opening quote, but inside the string each character is read directly
    // from m_text, because peek() would swallow blanks that belong to the value.
    QString readString() {
        expect(u'"');
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return value;
            if (c != u'\\') {
                value.append(c);
                continue;
            }
            const QChar escaped = m_pos < m_text.size() ? m_text.at(m_pos++) : QChar();
            switch (escaped.unicode()) {
            case 'b':
                value.append(u'\b');
                break;
            case 'f':
                value.append(u'\f');
                break;
            case 'n':
                value.append(u'\n');
                break;
            case 'r':
                value.append(u'\r');
                break;
            case 't':
                value.append(u'\t');
                break;
            case 'u': {
                // A surrogate pair comes as two escapes, each one UTF-16 unit.
                bool ok = false;
                const ushort unit = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                m_pos += 4;
                value.append(QChar(unit));
                break;
            }
            default: // '"', '\\' and '/'
                value.append(escaped);
                break;
            }
        }
        throw ReaderError(QStringLiteral("The sharing log ends inside a string."));
    }

    // Any value: strings as above, containers by their depth, and the
    // scalars (numbers, true, false, null) up to the next separator.
    void skipValue() {
        const QChar first = peek();
        if (first == u'"') {
            readString();
            return;
        }
        if (first != u'{' && first != u'[') {
            // The separator itself is left unread, because the caller still has to see the "," or
            // "}" that decides how it goes on.
            while (m_pos < m_text.size() && !QStringView(u",:}] \t\r\n").contains(m_text.at(m_pos)))
                ++m_pos;
            return;
        }
        // The opening bracket has only been peeked at, so the loop counts it and depth goes from 0
        // to 1. In {"a":[1]} it rises to 2, falls to 1 at "]" and reaches 0 at the last "}", where
        // the value ends.
        int depth = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // Strings are read whole so that a bracket inside one, as in {"a":"}"}, does not
            // change the depth.
            if (c == u'"') {
                readString();
                continue;
            }
            ++m_pos;
            if (c == u'{' || c == u'[')
                ++depth;
            else if ((c == u'}' || c == u']') && --depth == 0)
                return;
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QList<SharedResource> readSharingLog(const QString &jsonText) {
    // Text of nothing but blanks counts as an empty log too; QJsonDocument would report it as an
    // error.
    if (jsonText.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ReaderError(QStringLiteral("The sharing log is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw ReaderError(QStringLiteral("The sharing log is not an object of objects."));
    const QJsonObject resources = document.object();
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        if (!it.value().isObject())
            throw ReaderError(QStringLiteral("The sharing log is not an object of objects."));
    }
    QList<SharedResource> members = OrderedJsonReader(jsonText).topLevelMembers();
    // An empty webId means an empty inner object or a first key that is itself "". In the second
    // case the resource is dropped even if other WebIDs follow.
    members.removeIf([](const SharedResource &member) { return member.webId.isEmpty(); });
    return members;
}

} // namespace models
