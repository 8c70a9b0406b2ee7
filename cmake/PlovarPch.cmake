# Precompiled headers: the Qt and standard headers that nearly every source
# includes are compiled once for the whole build and reused by every target
# (libraries and test executables alike), instead of once per target.
#
# Two headers are made, each by a target of its own that compiles nothing else:
#   plovar_pch_core     cmake/pch/core.h     standard, Qt Core and Network
#   plovar_pch_widgets  cmake/pch/widgets.h  the above, Qt Gui and Widgets
#
# The compiler takes a precompiled header only where the macros defined when
# it was made are defined alike where it is used. The two makers therefore
# see the Qt include folders, not the Qt targets' QT_*_LIB definitions, and
# the headers leave out Qt Test, whose headers look at those definitions:
# every target may then define what it likes. The one macro every Qt target
# gets alike, QT_NO_DEBUG outside Debug builds, the makers define as Qt Core
# does, so that a Release build takes the headers too. The flags
# that do count (sanitizers, optimization, debug information, position-
# independent code, the language level) are the build's global ones, and
# -Wpedantic, which every target takes from plovar_warnings.
# -Winvalid-pch is on wherever a header is reused, so with warnings as errors
# a header that could not be taken fails the build instead of slowing it.
#
# The tests' own code is compiled without optimization (test_code_options), so
# it takes headers of its own made alike: plovar_pch_test_core and
# plovar_pch_test_widgets.
#
# plovar_use_pch(<target> core|widgets|test_core|test_widgets)

option(PLOVAR_PCH "Compile the common headers once and reuse them in every target" ON)

# The test executables' own sources do little work of their own at run time
# (the code under test is the libraries'), so in the test command's Debug build
# they are compiled without optimization, which takes a quarter less time.
set(PLOVAR_TEST_CODE_OPTIONS $<$<CONFIG:Debug>:-O0>)

function(plovar_pch_maker name header)
    cmake_parse_arguments(ARG "" "" "OPTIONS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// The precompiled header's own object.\n")
    add_library(${name} STATIC ${source})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF
                                             AUTORCC OFF AUTOUIC OFF)
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
    foreach(module ${ARG_UNPARSED_ARGUMENTS})
        target_include_directories(${name} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    # -Wpedantic changes what the compiler predefines, so the makers take the
    # warnings every target of the project takes.
    target_link_libraries(${name} PRIVATE plovar_warnings)
    target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    target_precompile_headers(${name} PRIVATE ${header})
endfunction()

if(PLOVAR_PCH AND PLOVAR_BUILD_APP)
    plovar_pch_maker(plovar_pch_core ${CMAKE_CURRENT_LIST_DIR}/pch/core.h Core Network)
    plovar_pch_maker(plovar_pch_widgets ${CMAKE_CURRENT_LIST_DIR}/pch/widgets.h
                     Core Network Gui Widgets)
    if(PLOVAR_BUILD_TESTS)
        plovar_pch_maker(plovar_pch_test_core ${CMAKE_CURRENT_LIST_DIR}/pch/core.h Core Network
                         OPTIONS ${PLOVAR_TEST_CODE_OPTIONS})
        plovar_pch_maker(plovar_pch_test_widgets ${CMAKE_CURRENT_LIST_DIR}/pch/widgets.h
                         Core Network Gui Widgets OPTIONS ${PLOVAR_TEST_CODE_OPTIONS})
    endif()
endif()

# A test executable's moc output is included by its own sources, so the file
# that AUTOMOC compiles for the target holds nothing; loading the header into it
# would cost more than the rest of that file's compile, so it goes without.
function(plovar_use_pch target kind)
    if(PLOVAR_PCH AND PLOVAR_BUILD_APP)
        target_precompile_headers(${target} REUSE_FROM plovar_pch_${kind})
        get_target_property(type ${target} TYPE)
        if(kind MATCHES "^test_" AND type STREQUAL "EXECUTABLE")
            set_source_files_properties(
                ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endif()
endfunction()
