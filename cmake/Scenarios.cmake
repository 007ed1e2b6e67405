# qmr_add_scenarios(<prefix> <file>...)
#
# One CTest test per scenario script, named <prefix>.<file name without .qmr>, that plays the script with
# `qmr-host run` in a fresh bench host and passes when the script does. Relative file names are taken from
# the calling folder. The command names the target, so that a cross build runs it through its emulator.
include_guard(GLOBAL)

function(qmr_add_scenarios prefix)
    foreach(file IN LISTS ARGN)
        get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        get_filename_component(name "${file}" NAME_WE)
        add_test(NAME "${prefix}.${name}" COMMAND qmr-host run --quiet "${path}")
        set_tests_properties("${prefix}.${name}" PROPERTIES LABELS scenario TIMEOUT 120 ${QMR_TEST_PROPERTIES})
    endforeach()
endfunction()
