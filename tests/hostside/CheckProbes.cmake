# Builds each probe in BUILD_DIR. PROBES: "target=header" pairs, each of which must fail because the header is
# not found; CONTROL: a probe of the add-on's own headers, which must build.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${CONTROL}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the add-on's own headers do not compile as the add-on's code is compiled, so the probes "
                        "prove nothing:\n${output}")
endif()

set(reached)
foreach(probe ${PROBES})
    string(REPLACE "=" ";" parts ${probe})
    list(GET parts 0 target)
    list(GET parts 1 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "." "\\." pattern ${header})
    # g++: "fatal error: DG/Driver.hpp: No such file or directory"; clang: "'DG/Driver.hpp' file not found".
    if(result EQUAL 0 OR NOT output MATCHES "${pattern}'?:? (No such file|file not found)")
        list(APPEND reached ${header})
        message(STATUS "<${header}> is within the add-on's reach:\n${output}")
    endif()
endforeach()
if(reached)
    list(JOIN reached ", " names)
    message(FATAL_ERROR "the add-on's build can include host-side headers: ${names}")
endif()
message(STATUS "no host-side header is within the add-on's reach")
