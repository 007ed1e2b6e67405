# Fails unless the module's dynamic symbol table defines exactly the host's two entry functions: anything
# more (the module's own operator new, an inline function of a host header) would bind across modules.
# Usage: cmake -DMODULE=<file> [-DNM=<nm>] -P CheckExports.cmake
if(NOT MODULE)
    message(FATAL_ERROR "MODULE is not set")
endif()
if(NOT NM)
    set(NM nm)
endif()
execute_process(
    COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${MODULE}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE " .*" "" name "${line}")
    list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected GetExportedFuncAddrs SetImportedFuncAddrs)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "${MODULE} exports [${names}], expected exactly [${expected}]")
endif()
message(STATUS "${MODULE} exports exactly ${names}")
