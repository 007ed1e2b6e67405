# What a Windows build takes from Debian instead of the Linux packages, included by the top-level
# CMakeLists.txt when the target is Windows (the windows preset, cmake/toolchains/mingw-w64-x86_64.cmake).
include_guard(GLOBAL)

# DLLs are named as Windows names them, GSRoot.dll and not libGSRoot.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# GoogleTest from the sources Debian ships (package googletest), compiled by the cross compiler. Its own
# code is not held to this project's warning flags. It defines GTest::gtest and GTest::gtest_main itself.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")

# Debian's header-only libraries sit in /usr/include beside the build machine's C headers, which the cross
# compiler must never see: each gets a folder that holds only it.
function(qmr_header_only_library target header)
    set(folder ${CMAKE_BINARY_DIR}/header-only/${target})
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK /usr/include/${header} ${folder}/${header} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE ${folder})
endfunction()
qmr_header_only_library(CLI11::CLI11 CLI)
qmr_header_only_library(nlohmann_json::nlohmann_json nlohmann)

# The compiler's run-time libraries go beside the programs, where Windows looks for a program's DLLs first;
# an installation and the .zip carry them the same way.
set(QMR_WINDOWS_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot find its run-time library ${dll}")
    endif()
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    list(APPEND QMR_WINDOWS_RUNTIME_DLLS ${path})
endforeach()

# The test run keeps one wineserver going from its first test to its last (tools/wine/run): every test
# requires the fixture, and ctest starts and ends the server around them.
function(qmr_add_wine_server_fixture)
    add_test(NAME wine.server-start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start-server)
    add_test(NAME wine.server-stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop-server)
    set_tests_properties(wine.server-start PROPERTIES FIXTURES_SETUP wine.server)
    set_tests_properties(wine.server-stop PROPERTIES FIXTURES_CLEANUP wine.server)
endfunction()
