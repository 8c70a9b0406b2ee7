#pragma once

// The expression definition of Turtle: the productions of RDF 1.1 Turtle (W3C
// Recommendation, 25 February 2014, section 6.5) as PEGTL rules, under their names
// there. `start` is the entry, `NumericalLiteral` is NumericLiteral and `STRING`
// is String. White space and comments may stand between any two tokens (`skip`).
// Rules that actions or error messages attach to have names of their own; the
// reading of the values is in actions.h, the messages in errors.h.
//
// The text handed to these rules has been checked to be UTF-8, so byte runs let
// every non-ASCII byte through.

#include "../src/byte_words.h"
#include "../src/iri_chars.h"

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/analyze_traits.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace rdf::turtle {

using namespace tao::pegtl;

// One or more bytes that Set::accept() lets through. A Set with mayHold(word),
// true for every word of eight bytes that holds a byte it refuses, is passed
// over a word at a time.
template<typename Set>
struct byte_run {
    using rule_t = byte_run;
    using subs_t = empty_list;

    template<typename ParseInput>
    static bool match(ParseInput &in) {
        const char *begin = in.current();
        const char *end = in.end();
        const char *p = begin;
        if constexpr (requires { Set::mayHold(std::uint64_t()); }) {
            for (;;) {
                p = detail::words::skipWords<Set>(p, end);
                const char *word = p + std::min<std::size_t>(8, std::size_t(end - p));
                while (p != word && Set::accept(static_cast<unsigned char>(*p)))
                    ++p;
                if (p != word || p == end)
                    break;
            }
        } else {
            while (p != end && Set::accept(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (p == begin)
            return false;
        in.bump(std::size_t(p - begin));
        return true;
    }
};

// White space (WS) and comments, which Turtle allows between any two tokens.
struct skip {
    using rule_t = skip;
    using subs_t = empty_list;

    template<typename ParseInput>
    static bool match(ParseInput &in) {
        const char *begin = in.current();
        const char *end = in.end();
        const char *p = begin;
        while (p != end) {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++p;
            } else if (c == '#') {
                while (p != end && *p != '\n' && *p != '\r')
                    ++p;
            } else {
                break;
            }
        }
        in.bump(std::size_t(p - begin));
        return true;
    }
};

// The bytes of a string up to its closing quote, an escape or (single-line
// strings) a line break.
template<char Quote, bool SingleLine>
struct string_chars {
    static constexpr bool accept(unsigned char c) {
        return c != Quote && c != '\\' && !(SingleLine && (c == '\n' || c == '\r'));
    }
    static constexpr std::uint64_t mayHold(std::uint64_t word) {
        using namespace detail::words;
        const std::uint64_t stops = byteIs(word, Quote) | byteIs(word, '\\');
        return SingleLine ? stops | byteIs(word, '\n') | byteIs(word, '\r') : stops;
    }
};
using quote_chars = string_chars<'"', true>;
using single_quote_chars = string_chars<'\'', true>;
using long_quote_chars = string_chars<'"', false>;
using long_single_quote_chars = string_chars<'\'', false>;
// [^#x00-#x20<>"{}|^`\]
struct iri_chars {
    static constexpr bool accept(unsigned char c) { return !rdf::detail::isOutsideIri(c); }
};

// Markers that raise<> names; their messages are in errors.h.
struct invalid_escape {};
struct line_break_in_string {};
struct unterminated_string {};
struct unterminated_iri {};
struct invalid_iri_character {};

// clang-format off
struct HEX : xdigit {};
struct UCHAR : seq<one<'\\'>, sor<seq<one<'u'>, rep<4, HEX>>, seq<one<'U'>, rep<8, HEX>>>> {};
struct ECHAR : seq<one<'\\'>, one<'t', 'b', 'n', 'r', 'f', '"', '\'', '\\'>> {};
struct WS : one<' ', '\t', '\r', '\n'> {};

struct PN_CHARS_BASE : sor<ranges<'A', 'Z', 'a', 'z'>,
                           utf8::ranges<0xC0, 0xD6, 0xD8, 0xF6, 0xF8, 0x2FF, 0x370, 0x37D,
                                        0x37F, 0x1FFF, 0x200C, 0x200D, 0x2070, 0x218F,
                                        0x2C00, 0x2FEF, 0x3001, 0xD7FF, 0xF900, 0xFDCF,
                                        0xFDF0, 0xFFFD, 0x10000, 0xEFFFF>> {};
struct PN_CHARS_U : sor<PN_CHARS_BASE, one<'_'>> {};
struct PN_CHARS : sor<PN_CHARS_U, one<'-'>, digit, utf8::one<0xB7>,
                      utf8::ranges<0x300, 0x36F, 0x203F, 0x2040>> {};
// (PN_CHARS | '.')* PN_CHARS: dots only where a name character follows.
struct PN_PREFIX : seq<PN_CHARS_BASE, star<sor<PN_CHARS, seq<plus<one<'.'>>, PN_CHARS>>>> {};
struct PERCENT : seq<one<'%'>, HEX, HEX> {};
struct PN_LOCAL_ESC : seq<one<'\\'>, one<'_', '~', '.', '-', '!', '$', '&', '\'', '(', ')', '*',
                                         '+', ',', ';', '=', '/', '?', '#', '@', '%'>> {};
struct PLX : sor<PERCENT, PN_LOCAL_ESC> {};
struct PN_LOCAL_CHAR : sor<PN_CHARS, one<':'>, PLX> {};
struct PN_LOCAL : seq<sor<PN_CHARS_U, one<':'>, digit, PLX>,
                      star<sor<PN_LOCAL_CHAR, seq<plus<one<'.'>>, PN_LOCAL_CHAR>>>> {};

struct PNAME_NS : seq<opt<PN_PREFIX>, one<':'>> {};
struct PNAME_LN : seq<PNAME_NS, PN_LOCAL> {};
struct BLANK_NODE_LABEL : seq<one<'_'>, one<':'>, sor<PN_CHARS_U, digit>,
                              star<sor<PN_CHARS, seq<plus<one<'.'>>, PN_CHARS>>>> {};
struct language_subtag : plus<alnum> {};
struct language : plus<alpha> {};
struct LANGTAG : seq<one<'@'>, must<language>, star<one<'-'>, must<language_subtag>>> {};

struct sign : one<'+', '-'> {};
struct EXPONENT : seq<one<'e', 'E'>, opt<sign>, plus<digit>> {};
struct INTEGER : seq<opt<sign>, plus<digit>> {};
struct DECIMAL : seq<opt<sign>, star<digit>, one<'.'>, plus<digit>> {};
struct DOUBLE : seq<opt<sign>, sor<seq<plus<digit>, one<'.'>, star<digit>, EXPONENT>,
                                   seq<one<'.'>, plus<digit>, EXPONENT>,
                                   seq<plus<digit>, EXPONENT>>> {};

template<char Q>
struct string_end : sor<one<Q>,
                        seq<at<one<'\\'>>, raise<invalid_escape>>,
                        seq<at<one<'\n', '\r'>>, raise<line_break_in_string>>,
                        raise<unterminated_string>> {};
template<char Q>
struct long_string_end : sor<three<Q>,
                             seq<rep_max<2, one<Q>>, at<one<'\\'>>, raise<invalid_escape>>,
                             raise<unterminated_string>> {};

struct STRING_LITERAL_QUOTE
    : seq<one<'"'>, star<sor<byte_run<quote_chars>, ECHAR, UCHAR>>,
          string_end<'"'>> {};
struct STRING_LITERAL_SINGLE_QUOTE
    : seq<one<'\''>, star<sor<byte_run<single_quote_chars>, ECHAR, UCHAR>>,
          string_end<'\''>> {};
// (("'" | "''")? ([^'\] | ECHAR | UCHAR))*
struct STRING_LITERAL_LONG_SINGLE_QUOTE
    : seq<three<'\''>,
          star<sor<byte_run<long_single_quote_chars>, ECHAR, UCHAR,
                   seq<sor<two<'\''>, one<'\''>>,
                       sor<byte_run<long_single_quote_chars>, ECHAR, UCHAR>>>>,
          long_string_end<'\''>> {};
struct STRING_LITERAL_LONG_QUOTE
    : seq<three<'"'>,
          star<sor<byte_run<long_quote_chars>, ECHAR, UCHAR,
                   seq<sor<two<'"'>, one<'"'>>,
                       sor<byte_run<long_quote_chars>, ECHAR, UCHAR>>>>,
          long_string_end<'"'>> {};

struct iri_end : sor<one<'>'>,
                     seq<at<one<'\\'>>, raise<invalid_escape>>,
                     seq<at<eof>, raise<unterminated_iri>>,
                     raise<invalid_iri_character>> {};
struct IRIREF : seq<one<'<'>, star<sor<byte_run<iri_chars>, UCHAR>>, iri_end> {};

struct ANON : seq<one<'['>, skip, one<']'>> {};
struct BlankNode : sor<BLANK_NODE_LABEL, ANON> {};
struct PrefixedName : sor<PNAME_LN, PNAME_NS> {};
struct iri : sor<IRIREF, PrefixedName> {};

// Longer quote forms first, so that """ is not read as an empty string.
struct STRING : sor<STRING_LITERAL_LONG_SINGLE_QUOTE, STRING_LITERAL_LONG_QUOTE,
                    STRING_LITERAL_QUOTE, STRING_LITERAL_SINGLE_QUOTE> {};
struct datatype : seq<two<'^'>, must<iri>> {};
struct RDFLiteral : seq<STRING, opt<sor<LANGTAG, datatype>>> {};
struct NumericalLiteral : sor<DOUBLE, DECIMAL, INTEGER> {};
struct BooleanLiteral : sor<TAO_PEGTL_STRING("true"), TAO_PEGTL_STRING("false")> {};
struct literal : sor<RDFLiteral, NumericalLiteral, BooleanLiteral> {};

struct object;
struct predicateObjectList;

struct collection_open : one<'('> {};
struct collection_close : one<')'> {};
struct collection : seq<collection_open, skip, star<object, skip>, must<collection_close>> {};
struct property_list_open : one<'['> {};
struct property_list_close : one<']'> {};
struct blankNodePropertyList
    : seq<property_list_open, skip, must<predicateObjectList>, skip, must<property_list_close>> {};

struct object : sor<iri, BlankNode, collection, blankNodePropertyList, literal> {};
struct predicate : iri {};
struct subject : sor<iri, BlankNode, collection> {};
struct keyword_a : one<'a'> {};
struct verb : sor<predicate, keyword_a> {};
struct objectList : seq<object, star<skip, one<','>, skip, must<object>>> {};
struct predicateObjectList
    : seq<verb, skip, must<objectList>, star<skip, one<';'>, skip, opt<verb, skip, must<objectList>>>> {};
// A property list that is the subject of its statement.
struct property_list_subject : blankNodePropertyList {};
struct triples : sor<seq<subject, skip, must<predicateObjectList>>,
                     seq<property_list_subject, skip, opt<predicateObjectList>>> {};

// A keyword must not run on into a name ("@prefixes", "PREFIX:x").
struct at_keyword_end : not_at<PN_CHARS> {};
struct keyword_end : not_at<sor<PN_CHARS, one<':'>>> {};
struct declared_prefix : PNAME_NS {};
struct directive_end : one<'.'> {};
struct prefixID : seq<TAO_PEGTL_STRING("@prefix"), at_keyword_end, skip, must<declared_prefix>, skip,
                      must<IRIREF>, skip, must<directive_end>> {};
struct base : seq<TAO_PEGTL_STRING("@base"), at_keyword_end, skip, must<IRIREF>, skip,
                  must<directive_end>> {};
struct sparqlPrefix : seq<TAO_PEGTL_ISTRING("PREFIX"), keyword_end, skip, must<declared_prefix>,
                          skip, must<IRIREF>> {};
struct sparqlBase : seq<TAO_PEGTL_ISTRING("BASE"), keyword_end, skip, must<IRIREF>> {};
struct directive : sor<prefixID, base, sparqlPrefix, sparqlBase> {};

struct statement_end : one<'.'> {};
struct statement : sor<directive, seq<triples, skip, must<statement_end>>> {};
struct turtleDoc : seq<skip, star<statement, skip>> {};
struct start : seq<turtleDoc, must<eof>> {};

// A local name as the writer may put it after "prefix:": PN_LOCAL without
// backslash escapes, which would not read back as the same text.
struct raw_local_char : sor<PN_CHARS, one<':'>, PERCENT> {};
struct raw_local : seq<opt<sor<PN_CHARS_U, one<':'>, digit, PERCENT>,
                           star<sor<raw_local_char, seq<plus<one<'.'>>, raw_local_char>>>>,
                       eof> {};
// clang-format on

} // namespace rdf::turtle

namespace tao::pegtl {
template<typename Name, typename Set>
struct analyze_traits<Name, rdf::turtle::byte_run<Set>> : analyze_any_traits<> {};
template<typename Name>
struct analyze_traits<Name, rdf::turtle::skip> : analyze_opt_traits<> {};
} // namespace tao::pegtl
