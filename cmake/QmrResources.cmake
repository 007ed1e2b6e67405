# qmr_attach_resources(<target> <source>...)
#
# Compiles the resource sources with qmr-rc into one resource image and puts it into <target>'s file the way
# the platform's modules carry data: in an ELF module the non-allocated section ".qmr.resources", written
# after every link; in a Windows DLL the resource "QMRRESOURCES" of type RCDATA, compiled by windres and
# linked in (docs/resources.md says why). The image is rebuilt when a source or a file it refers to (the
# icons) changes (qmr-rc reports those through a dependency file), and the target is relinked then, so the
# module always carries what the sources say.
function(qmr_attach_resources target)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "qmr_attach_resources: '${target}' is not a target")
    endif()
    if(ARGC LESS 2)
        message(FATAL_ERROR "qmr_attach_resources(${target}): no resource sources given")
    endif()

    set(sources "")
    foreach(source IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        list(APPEND sources ${source})
    endforeach()

    set(image ${CMAKE_CURRENT_BINARY_DIR}/${target}.qmrres)
    add_custom_command(
        OUTPUT ${image}
        COMMAND qmr-rc -o ${image} --depfile ${image}.d ${sources}
        DEPENDS qmr-rc ${sources}
        DEPFILE ${image}.d
        COMMENT "Compiling the resources of ${target}"
        VERBATIM)
    add_custom_target(${target}_resources DEPENDS ${image})
    add_dependencies(${target} ${target}_resources)

    if(WIN32)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.qmrres.rc)
        file(WRITE ${script} "QMRRESOURCES RCDATA \"${image}\"\n")
        target_sources(${target} PRIVATE ${script})
        set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${image})
        return()
    endif()

    qmr_objcopy(objcopy)

    # A new image must reach the module even when no object file changed: relink, which runs the step below.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${image})
    add_custom_command(
        TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --add-section .qmr.resources=${image}
                --set-section-flags .qmr.resources=noload,readonly $<TARGET_FILE:${target}>
        COMMENT "Attaching the resources to ${target}"
        VERBATIM)
endfunction()

# qmr_objcopy(<variable>): the objcopy that writes an ELF module's resource section into <variable>, the
# toolchain's own or else the first on the path.
function(qmr_objcopy variable)
    set(objcopy ${CMAKE_OBJCOPY})
    if(NOT objcopy)
        find_program(objcopy NAMES objcopy llvm-objcopy REQUIRED)
    endif()
    set(${variable} ${objcopy} PARENT_SCOPE)
endfunction()
