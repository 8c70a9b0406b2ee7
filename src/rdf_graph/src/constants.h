/*
 * Holds the library's fixed strings as compile-time views, which own nothing and point at literals
 * that live as long as the program.
 */
#pragma once

#include <string_view>

// Namespace IRIs and the library's message texts.
namespace rdf::constants {

// Each namespace here ends in # or /, so a local name can follow directly: appending integer to
// this one gives the datatype's full IRI.
inline constexpr std::string_view xsdNamespace = "http://www.w3.org/2001/XMLSchema#";
inline constexpr std::string_view rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view rdfsNamespace = "http://www.w3.org/2000/01/rdf-schema#";
inline constexpr std::string_view owlNamespace = "http://www.w3.org/2002/07/owl#";
inline constexpr std::string_view foafNamespace = "http://xmlns.com/foaf/0.1/";

inline constexpr std::string_view termLogger = "term";
inline constexpr std::string_view invalidUriWarning =
    "this uri may not be valid, it may break the code later";
inline constexpr std::string_view literalLangAndDatatype =
    "A Literal can only have one of lang or datatype,\n"
    "per https://www.w3.org/TR/rdf11-concepts/#section-Graph-Literal";
inline constexpr std::string_view noTurtleForm = "Conversion to ttl not implemented!";
// Starts with a space because Graph::bind puts the key in front, as in "ex: already exists in
// prefixed namespaces!".
inline constexpr std::string_view prefixExists = " already exists in prefixed namespaces!";
inline constexpr std::string_view notAnIri = "the term is a literal, not an IRI";
inline constexpr std::string_view notALiteral = "the term is an IRI, not a literal";
inline constexpr std::string_view langTooLong = "language tag too long";
inline constexpr std::string_view valueTooLong = "value too long";

} // namespace rdf::constants
