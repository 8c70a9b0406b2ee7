# Warnings, sanitizers and the helper that every library target goes through.

add_library(plovar_warnings INTERFACE)
target_compile_options(plovar_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PLOVAR_WERROR)
    target_compile_options(plovar_warnings INTERFACE -Werror)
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
