#include "pod_crypto/pod_crypto.h"

#include <array>

// Base64 as RFC 4648 sections 4 and 5 define it. Decoding is strict: every
// character must be of the alphabet, fill appears only where the length needs
// it, and the unused bits of the last character are zero, so every text has
// exactly one reading.

namespace pod_crypto {

namespace {

constexpr char standardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

QByteArray encode(const QByteArray &data, const char *alphabet, bool fill) {
    QByteArray text;
    text.reserve((data.size() + 2) / 3 * 4);
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    qsizetype i = 0;
    for (; i + 2 < size; i += 3) {
        const unsigned triple = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        text.append(alphabet[(triple >> 18) & 63]);
        text.append(alphabet[(triple >> 12) & 63]);
        text.append(alphabet[(triple >> 6) & 63]);
        text.append(alphabet[triple & 63]);
    }
    const qsizetype rest = size - i;
    if (rest > 0) {
        const unsigned triple = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        text.append(alphabet[(triple >> 18) & 63]);
        text.append(alphabet[(triple >> 12) & 63]);
        if (rest == 2)
            text.append(alphabet[(triple >> 6) & 63]);
        if (fill)
            text.append(rest == 2 ? "=" : "==");
    }
    return text;
}

using Table = std::array<signed char, 256>;

constexpr Table makeTable(const char *alphabet) {
    Table table{};
    for (auto &entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr Table standardTable = makeTable(standardAlphabet);
constexpr Table urlTable = makeTable(urlAlphabet);

// Decodes characters of the alphabet only (fill already removed).
std::optional<QByteArray> decodeDigits(const char *text, qsizetype size, const Table &table) {
    if (size % 4 == 1)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(size / 4 * 3 + 2);
    unsigned bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const int value = table[static_cast<unsigned char>(text[i])];
        if (value < 0) {
            SecureBytes wiped(std::move(bytes)); // what was decoded may be a secret
            return std::nullopt;
        }
        bits = (bits << 6) | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.append(char((bits >> count) & 0xff));
        }
    }
    // The bits left over after the last whole byte must be zero.
    if ((bits & ((1u << count) - 1)) != 0) {
        SecureBytes wiped(std::move(bytes));
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QByteArray base64Encode(const QByteArray &data) {
    return encode(data, standardAlphabet, true);
}

std::optional<QByteArray> base64Decode(const QByteArray &text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype digits = text.size();
    if (digits > 0 && text[digits - 1] == '=')
        --digits;
    if (digits > 0 && text[digits - 1] == '=' && digits % 4 == 3)
        --digits;
    return decodeDigits(text.constData(), digits, standardTable);
}

QByteArray base64UrlEncode(const QByteArray &data) {
    return encode(data, urlAlphabet, false);
}

std::optional<QByteArray> base64UrlDecode(const QByteArray &text) {
    return decodeDigits(text.constData(), text.size(), urlTable);
}

} // namespace pod_crypto
