#include "rdf_graph/graph.h"
