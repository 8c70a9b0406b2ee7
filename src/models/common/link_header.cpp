/*
 * Turns the text of a Link header into resolved addresses and picks a resource's access-control
 * document from them. linkTargets drives a LinkReader, which walks the bytes once with a single
 * cursor and fills one Link per call; aclAddress and namesAcpAccessControl both ask through
 * linkTargets. An address on another origin ends in an exception, so a caller of aclAddress never
 * receives it.
 */
#include "models/common/link_header.h"

#include "common/models_logging.h"
#include "models/common/pod_error.h"
#include "models/common/pod_layout.h"

#include <solid_oidc/http_util.h>

#include <cstring>

namespace models {

namespace {

// Compared as a whole with the resolved target, case included, unlike the relation names.
constexpr const char *acpAccessControlResource =
    "http://www.w3.org/ns/solid/acp#AccessControlResource";

struct Link {
    QString target;
    QStringList relations; // lower case
};

class LinkReader {
public:
    explicit LinkReader(const QByteArray &text)
        : m_text(text) {}

    // The next link-value; false at the end or at text that is no link.
    bool next(Link &link) {
        skip(" \t,");
        if (atEnd() || peek() != '<')
            return false;
        // The search runs straight to ">", so a comma or semicolon inside the target does not
        // split the link.
        const qsizetype close = m_text.indexOf('>', m_at);
        if (close < 0)
            return false;
        link.target = QString::fromUtf8(m_text.mid(m_at + 1, close - m_at - 1)).trimmed();
        // Callers reuse one Link, so relations of the link before must not stay in it.
        link.relations.clear();
        m_at = close + 1;
        for (;;) {
            skip(" \t");
            // The comma is left in place; the next call skips it.
            if (atEnd() || peek() == ',')
                return true;
            if (peek() != ';')
                return false;
            ++m_at;
            skip(" \t");
            const QByteArray name = token().toLower();
            if (name.isEmpty())
                return false;
            skip(" \t");
            QByteArray value;
            if (!atEnd() && peek() == '=') {
                ++m_at;
                skip(" \t");
                if (!atEnd() && peek() == '"') {
                    if (!quoted(value))
                        return false;
                } else {
                    // An unquoted value, as in rel=acl, ends at the next delimiter.
                    value = token();
                }
            }
            if (name == "rel" && link.relations.isEmpty()) { // only the first rel counts
                // A value such as "type  ACL" gives "type" and "acl". Splitting an empty value
                // yields one empty piece, which is dropped.
                for (const QByteArray &relation : value.simplified().split(' '))
                    if (!relation.isEmpty())
                        link.relations.append(QString::fromUtf8(relation).toLower());
            }
        }
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Needs an atEnd() check first: at() must not be given an index past the last byte.
    char peek() const { return m_text.at(m_at); }
    void skip(const char *characters) {
        while (!atEnd() && std::strchr(characters, peek()))
            ++m_at;
    }
    // Stops on the delimiter without consuming it, so the caller can tell "=" from ";"; the result
    // may be empty.
    QByteArray token() {
        const qsizetype from = m_at;
        while (!atEnd() && !std::strchr(" \t;,=\"", peek()))
            ++m_at;
        return m_text.mid(from, m_at - from);
    }
    // Leaves the cursor after the closing quote. A backslash is dropped and the byte after it
    // kept, so a\"b becomes a"b; text that ends before the closing quote fails.
    bool quoted(QByteArray &value) {
        ++m_at; // the opening quote
        while (!atEnd()) {
            const char c = m_text.at(m_at++);
            if (c == '"')
                return true;
            if (c == '\\') {
                if (atEnd())
                    return false;
                value.append(m_text.at(m_at++));
            } else {
                value.append(c);
            }
        }
        return false;
    }

    QByteArray m_text;
    qsizetype m_at = 0;
};

} // namespace

QStringList linkTargets(const QByteArray &header, const QString &relation, const QUrl &base) {
    QStringList targets;
    LinkReader reader(header);
    Link link;
    const QString wanted = relation.toLower();
    while (reader.next(link)) {
        // A relative target takes its missing parts from the base: "b.acl" against the path "/a/b"
        // becomes "/a/b.acl".
        if (link.relations.contains(wanted))
            targets.append(base.resolved(QUrl(link.target)).toString());
    }
    return targets;
}

QString aclAddress(const QByteArray &linkHeader, const QString &resourceUrl) {
    const QStringList named = linkTargets(linkHeader, QStringLiteral("acl"), QUrl(resourceUrl));
    if (named.isEmpty())
        return resourceUrl + QLatin1String(layout::file::aclSuffix);
    // The targets are already absolute here, so a relative link passes as the resource's own
    // origin.
    if (!solid_oidc::sameOrigin(QUrl(named.first()), QUrl(resourceUrl))) {
        qCWarning(lcModels).noquote()
            << "access-control document of" << solid_oidc::logUrl(QUrl(resourceUrl)) << "named at"
            << solid_oidc::logUrl(QUrl(named.first())) << "refused";
        throw PodError(aclElsewhereMessage(resourceUrl, named.first()));
    }
    return named.first();
}

QString aclElsewhereMessage(const QString &resourceUrl, const QString &aclUrl) {
    // Both addresses go in through one arg() call: with two chained calls, a "%2" inside the first
    // address would be taken for a place marker.
    return QStringLiteral("The pod names the access-control document of %1 on another server "
                          "(%2). The app sends your login to your pod's own server only, so it "
                          "stopped here.")
        .arg(solid_oidc::logUrl(QUrl(resourceUrl)), solid_oidc::logUrl(QUrl(aclUrl)));
}

bool namesAcpAccessControl(const QByteArray &linkHeader, const QUrl &base) {
    return linkTargets(linkHeader, QStringLiteral("type"), base)
        .contains(QLatin1String(acpAccessControlResource));
}

} // namespace models
