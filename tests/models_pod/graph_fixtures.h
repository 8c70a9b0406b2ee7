/*
 * Holds Turtle texts that state the same facts in different notations, so that code reading them
 * can be checked for equal results. In the raw strings a backslash stays a backslash, which makes
 * \" in the name a Turtle escape and not a C++ one. The unnamed namespace gives each source file
 * that includes this its own copies.
 */
#pragma once

// Files as the app writes them, with full IRIs, and as the pod server rewrites them.

namespace {

// The envelope as the first-run setup writes it.
const char *const envelope = R"(@prefix : <#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
@prefix terms: <http://purl.org/dc/terms/>.
@prefix sh-data: <https://plovar.example.org/data#>.
@prefix sh-onto: <https://ontology.plovar.example.org/onto#>.
:me
    a foaf:PersonalProfileDocument;
    terms:title "Personal Profile";
    sh-onto:ivz "MDAxMTIyMzM0NDU1NjY3Nw==";
    sh-onto:encryptVal "U2FsdGVk+/AB==";
    foaf:name "Zoë \"Z\" Citizen".)";

// The same after a PATCH replaced the IV: the server's own writer.
const char *const rewrittenEnvelope = R"(@prefix : <http://localhost:3914/patient/pub/env.ttl#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
@prefix terms: <http://purl.org/dc/terms/>.
@prefix sh-data: <https://plovar.example.org/data#>.
@prefix sh-onto: <https://ontology.plovar.example.org/onto#>.

<#me> a foaf:PersonalProfileDocument;
    terms:title "Personal Profile";
    sh-onto:ivz "MDAxMTIyMzM0NDU1NjY3Nw==";
    sh-onto:encryptVal "U2FsdGVk+/AB==";
    foaf:name "Zoë \"Z\" Citizen".
)";

// No prefixes at all: even the type is written with its full IRI instead of "a", and the subject
// is absolute instead of relative to the file.
const char *const fullIriEnvelope =
    R"(<https://pod.example/jane/solid-health/personal/profile.ttl#me> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://xmlns.com/foaf/0.1/PersonalProfileDocument>;
    <http://purl.org/dc/terms/title> "Personal Profile";
    <https://ontology.plovar.example.org/onto#ivz> "MDAxMTIyMzM0NDU1NjY3Nw==";
    <https://ontology.plovar.example.org/onto#encryptVal> "U2FsdGVk+/AB==";
    <http://xmlns.com/foaf/0.1/name> "Zoë \"Z\" Citizen".
)";

// Two entries about different files. Only the profile entry has a type, so a reader must not rely
// on it to find entries.
const char *const indKeys = R"(@prefix : <#>.
@prefix terms: <http://purl.org/dc/terms/>.
@prefix sh-onto: <https://ontology.plovar.example.org/onto#>.
:me terms:title "Individual keys".
<#indEncFile-profile.ttl> a sh-onto:IndKey;
    sh-onto:filePath "solid-health/personal/profile.ttl";
    sh-onto:ivz "aXY=";
    sh-onto:indKey "a2V5".
<#indEncFile-diary.ttl> sh-onto:filePath "solid-health/diary/diary.ttl";
    sh-onto:ivz "aXYy";
    sh-onto:indKey "a2V5Mg==".
)";

// The same paths, IVs and keys, but without the title and the type. The profile entry repeats its
// subject in three statements while the diary entry joins them with semicolons, so both ways of
// grouping are covered.
const char *const fullIriIndKeys =
    R"(<https://pod.example/jane/solid-health/encryption/ind-keys.ttl#indEncFile-profile.ttl> <https://ontology.plovar.example.org/onto#filePath> "solid-health/personal/profile.ttl".
<https://pod.example/jane/solid-health/encryption/ind-keys.ttl#indEncFile-profile.ttl> <https://ontology.plovar.example.org/onto#ivz> "aXY=".
<https://pod.example/jane/solid-health/encryption/ind-keys.ttl#indEncFile-profile.ttl> <https://ontology.plovar.example.org/onto#indKey> "a2V5".
<https://pod.example/jane/solid-health/encryption/ind-keys.ttl#indEncFile-diary.ttl> <https://ontology.plovar.example.org/onto#filePath> "solid-health/diary/diary.ttl";
    <https://ontology.plovar.example.org/onto#ivz> "aXYy";
    <https://ontology.plovar.example.org/onto#indKey> "a2V5Mg==".
)";

} // namespace
