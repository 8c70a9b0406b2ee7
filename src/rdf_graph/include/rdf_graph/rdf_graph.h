#pragma once

// RDF terms, Turtle reading and writing: the whole public interface.
#include "rdf_graph/blank_out.h"
#include "rdf_graph/error.h"
#include "rdf_graph/escape.h"
#include "rdf_graph/graph.h"
#include "rdf_graph/iri.h"
#include "rdf_graph/log.h"
#include "rdf_graph/namespace.h"
#include "rdf_graph/term.h"
#include "rdf_graph/triple.h"
