cmake_minimum_required(VERSION 3.25)
# Fails when rdf_graph names a Qt library in its link lists, or when a program
# built from rdf_graph alone (PROGRAM) needs a Qt library at run time.
foreach(library IN LISTS LINK_LIBRARIES INTERFACE_LIBRARIES)
    if(library MATCHES "Qt")
        message(FATAL_ERROR "rdf_graph links ${library}")
    endif()
endforeach()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM}
     RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS resolved unresolved)
    if(library MATCHES "libQt")
        message(FATAL_ERROR "${PROGRAM} needs ${library}")
    endif()
endforeach()
list(LENGTH resolved count)
message(STATUS "rdf_graph links no Qt; ${PROGRAM} needs ${count} libraries, none of them Qt")
