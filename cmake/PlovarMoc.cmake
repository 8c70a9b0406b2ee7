# moc writes a class's meta-object from the class's own declaration. Given the
# target's include folders, as automoc does, it also reads every Qt and
# standard header the declaration includes: about 1,300 files and seconds of
# CPU per header, with the same output. So every automoc target runs moc
# through a small wrapper that passes on only the project's own include folders
# (the source and the build tree), which the output's own #include needs.
#
# Without Qt's headers moc misreads a raw string that holds a quote followed
# by '#' (R"(fill="#FF0000")"): it then finds no class in that source, whose
# #include of its .moc file fails to build. Write such a colour another way.
#
# plovar_moc_own_includes() sets the wrapper on every target of the build that
# uses automoc; it is called once, after all targets exist.

option(PLOVAR_MOC_OWN_INCLUDES "Run moc with the project's include folders only" ON)

function(plovar_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        plovar_collect_targets(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(plovar_moc_own_includes)
    if(NOT PLOVAR_MOC_OWN_INCLUDES OR NOT TARGET Qt6::moc)
        return()
    endif()
    get_target_property(PLOVAR_MOC_REAL Qt6::moc LOCATION)
    set(PLOVAR_MOC_SOURCE_DIR ${CMAKE_SOURCE_DIR})
    set(PLOVAR_MOC_BINARY_DIR ${CMAKE_BINARY_DIR})
    set(wrapper ${CMAKE_BINARY_DIR}/moc-own-includes.sh)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-own-includes.sh.in ${wrapper} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    plovar_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
endfunction()
