# Warnings, sanitizers and the helper that every library target goes through.

add_library(plovar_warnings INTERFACE)
target_compile_options(plovar_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PLOVAR_WERROR)
    target_compile_options(plovar_warnings INTERFACE -Werror)
endif()

# mold links the many test executables, each holding the whole app with its
# sanitizers and debug information, in a fraction of the time GNU ld takes.
find_program(PLOVAR_MOLD mold)
if(PLOVAR_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
    add_link_options(-fuse-ld=mold)
endif()

if(PLOVAR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# plovar_library(NAME <target> SOURCES ... [PUBLIC_ROOT <dir>] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose public headers live in <dir>/include/<target>/, or
# under PUBLIC_ROOT when its headers sit beside their sources.
function(plovar_library)
    cmake_parse_arguments(ARG "" "NAME;PUBLIC_ROOT" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(NOT ARG_PUBLIC_ROOT)
        set(ARG_PUBLIC_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
    add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PUBLIC ${ARG_PUBLIC_ROOT}
                               PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE plovar_warnings ${ARG_PRIVATE_LIBS})
endfunction()
