# Fails unless the module's dynamic symbol table defines exactly the host's two entry functions: anything
# more (the module's own operator new, an inline function of a host header) would bind across modules.
# Given OBJDUMP (a Windows build), the module must be a PE32+ DLL whose export directory names exactly the
# two, as `objdump -p` shows them; else `nm -D` lists what an ELF module defines.
# Usage: cmake -DMODULE=<file> [-DNM=<nm> | -DOBJDUMP=<objdump>] -P CheckExports.cmake
if(NOT MODULE)
    message(FATAL_ERROR "MODULE is not set")
endif()
if(OBJDUMP)
    set(command ${OBJDUMP} -p ${MODULE})
elseif(NM)
    set(command ${NM} -D --defined-only --format=posix ${MODULE})
else()
    set(command nm -D --defined-only --format=posix ${MODULE})
endif()
execute_process(
    COMMAND ${command}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${command} failed: ${errors}")
endif()

set(names)
if(OBJDUMP)
    if(NOT listing MATCHES "file format pei-x86-64" OR NOT listing MATCHES "Magic[ \t]+020b[ \t]+[(]PE32[+][)]")
        message(FATAL_ERROR "${MODULE} is no PE32+ file for x86-64")
    endif()
    # "[Ordinal/Name Pointer] Table", then a line "\t[   0] Name" for each exported name.
    string(REGEX MATCH "[[]Ordinal/Name Pointer[]] Table\n(\t[[] *[0-9]+[]] [^\n]*\n)*" table "${listing}")
    string(REGEX MATCHALL "\t[[] *[0-9]+[]] [^\n]+" lines "${table}")
    set(prefix "^\t[[] *[0-9]+[]] ")
    set(kind "a PE32+ DLL that exports")
else()
    string(REPLACE "\n" ";" lines "${listing}")
    set(prefix "")
    set(kind "an ELF module that exports")
endif()
foreach(line IN LISTS lines)
    set(name "${line}")
    if(prefix)
        string(REGEX REPLACE "${prefix}" "" name "${name}")
    endif()
    string(REGEX REPLACE " .*" "" name "${name}")
    if(NOT name STREQUAL "")
        list(APPEND names ${name})
    endif()
endforeach()
list(SORT names)
set(expected GetExportedFuncAddrs SetImportedFuncAddrs)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "${MODULE} exports [${names}], expected exactly [${expected}]")
endif()
message(STATUS "${MODULE} is ${kind} exactly ${names}")
