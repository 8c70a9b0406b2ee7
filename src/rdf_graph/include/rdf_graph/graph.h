#pragma once

namespace rdf {
class Graph {};
} // namespace rdf
