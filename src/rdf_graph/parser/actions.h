/*
 * Connects the grammar to a ReaderState while PEGTL parses: when a rule matches, its action passes
 * the matched range, or just the event, to the state, which is all that links one call to the
 * next. Inner rules fire before the rules around them, so a token is handed over before the call
 * that gives it a role: <#a> a <#b> . runs iriRef, subject, typeKeyword, verb, iriRef, object. The
 * controls at the end act outside a match: they mark where a token starts and raise the errors.
 */
#pragma once

// The evaluator of Turtle: actions on the rules of grammar.h that turn each token
// into a term by its kind and each statement into triples, fed to a ReaderState.
// Actions sit on rules where the parse has committed (after must<>), so none of
// them fires for a match that is later given back.

#include "errors.h"
#include "grammar.h"
#include "reader_state.h"

#include "rdf_graph/namespace.h"

namespace rdf::turtle {

// A rule without a specialisation below runs no code of its own when it matches.
template<typename Rule>
struct action : nothing<Rule> {};

// Drops the angle brackets: <#me> passes the three bytes #me, and <> passes an empty range.
template<>
struct action<IRIREF> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.iriRef(in.begin() + 1, in.end() - 1);
    }
};

template<>
struct action<PrefixedName> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.prefixedName(in.begin(), in.end());
    }
};

template<>
struct action<keyword_a> {
    static void apply0(ReaderState &st) { st.typeKeyword(); }
};

// Cuts QuoteLength bytes off each end, so it has to equal the length of the rule's delimiter: with
// 3, """a""" passes just a, and with 1, "" passes an empty range. The range is raw input, in which
// an escape such as \n is still two characters.
template<typename Rule, std::size_t QuoteLength>
struct string_action {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.stringBody(in.begin() + QuoteLength, in.end() - QuoteLength);
    }
};
template<>
struct action<STRING_LITERAL_QUOTE> : string_action<STRING_LITERAL_QUOTE, 1> {};
template<>
struct action<STRING_LITERAL_SINGLE_QUOTE> : string_action<STRING_LITERAL_SINGLE_QUOTE, 1> {};
template<>
struct action<STRING_LITERAL_LONG_QUOTE> : string_action<STRING_LITERAL_LONG_QUOTE, 3> {};
template<>
struct action<STRING_LITERAL_LONG_SINGLE_QUOTE>
    : string_action<STRING_LITERAL_LONG_SINGLE_QUOTE, 3> {};

template<>
struct action<LANGTAG> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.langTag(in.begin() + 1, in.end());
    }
};

// Needs no text: the IRI after ^^ has already been passed on by its own token's action.
template<>
struct action<datatype> {
    static void apply0(ReaderState &st) { st.datatype(); }
};

// Fires last for a string literal, once its parts are handed over: "x"@en runs stringBody,
// langTag, rdfLiteral.
template<>
struct action<RDFLiteral> {
    static void apply0(ReaderState &st) { st.rdfLiteral(); }
};

// Rule is one of the small holders below, not a grammar rule; it only supplies the datatype. So 42
// is passed as written with xsd:integer, and 4.2 with xsd:decimal.
template<typename Rule>
struct number_action {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.numericLiteral(in.begin(), in.end(), Rule::type());
    }
};
struct integer_type {
    static const URIRef &type() { return XSD::integer(); }
};
struct decimal_type {
    static const URIRef &type() { return XSD::decimal(); }
};
struct double_type {
    static const URIRef &type() { return XSD::double_(); }
};
template<>
struct action<INTEGER> : number_action<integer_type> {};
template<>
struct action<DECIMAL> : number_action<decimal_type> {};
template<>
struct action<DOUBLE> : number_action<double_type> {};

template<>
struct action<BooleanLiteral> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.booleanLiteral(in.begin(), in.end());
    }
};

template<>
struct action<BlankNode> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.blankNode(in.begin());
    }
};

// Passes the place of the opening bracket along with the message for this kind of nesting. Each
// open is paired with the closeNested below.
template<>
struct action<property_list_open> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.openNested(in.begin(), blankNodes);
    }
};

template<>
struct action<collection_open> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.openNested(in.begin(), collections);
    }
};

// Both kinds of bracket end in the same call; the grammar has already matched the closing one to
// its kind.
template<>
struct action<property_list_close> {
    static void apply0(ReaderState &st) { st.closeNested(); }
};
template<>
struct action<collection_close> : action<property_list_close> {};

template<>
struct action<subject> {
    static void apply0(ReaderState &st) { st.subject(); }
};
template<>
struct action<property_list_subject> : action<subject> {};

template<>
struct action<verb> {
    static void apply0(ReaderState &st) { st.verb(); }
};

// Fires once for each object, so <#a> a <#b>, <#c> . calls it twice after a single verb.
template<>
struct action<object> {
    static void apply0(ReaderState &st) { st.object(); }
};

template<>
struct action<declared_prefix> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, ReaderState &st) {
        st.declaredPrefix(in.begin(), in.end());
    }
};

// The prefix name and its IRI arrive through declaredPrefix and iriRef before this call.
template<>
struct action<prefixID> {
    static void apply0(ReaderState &st) { st.prefixDirective(); }
};
template<>
struct action<sparqlPrefix> : action<prefixID> {};

template<>
struct action<base> {
    static void apply0(ReaderState &st) { st.baseDirective(); }
};
template<>
struct action<sparqlBase> : action<base> {};

// The messages of errors.h; strings and IRIs left open are reported where they began.
template<typename Rule>
struct control : must_if<errors>::control<Rule> {};

// PEGTL calls start before it tries the rule, so a mark is also set for a token that then fails to
// match. Deriving from the must_if control keeps the rule's error message working.
template<typename Rule>
struct token_control : must_if<errors>::control<Rule> {
    template<typename ParseInput>
    static void start(const ParseInput &in, ReaderState &st) {
        st.tokenStart(in.current());
    }
};
template<>
struct control<STRING_LITERAL_QUOTE> : token_control<STRING_LITERAL_QUOTE> {};
template<>
struct control<STRING_LITERAL_SINGLE_QUOTE> : token_control<STRING_LITERAL_SINGLE_QUOTE> {};
template<>
struct control<STRING_LITERAL_LONG_QUOTE> : token_control<STRING_LITERAL_LONG_QUOTE> {};
template<>
struct control<STRING_LITERAL_LONG_SINGLE_QUOTE> : token_control<STRING_LITERAL_LONG_SINGLE_QUOTE> {
};
template<>
struct control<IRIREF> : token_control<IRIREF> {};

// Ignores the input's own position, which lies past the opening quote or bracket, and leaves the
// place to the state, which was given it by tokenStart. The call must not return, since raise is
// [[noreturn]].
template<typename Rule>
struct unterminated_control : must_if<errors>::control<Rule> {
    template<typename ParseInput>
    [[noreturn]] static void raise(const ParseInput &, ReaderState &st) {
        st.unterminated(error_message<Rule>);
    }
};
template<>
struct control<unterminated_string> : unterminated_control<unterminated_string> {};
template<>
struct control<unterminated_iri> : unterminated_control<unterminated_iri> {};

} // namespace rdf::turtle
