# Run by ctest as it starts (a TEST_INCLUDE_FILES script of tests/cli): one test for each TestCase class of the
# test_*.py files in `folder`, as list_cases.py finds them, run with `python -m unittest MODULE.CLASS` and
# named cli.MODULE.CLASS without the module's "test_". A class may ask for ctest labels (`ctest_labels`); one
# labelled browser runs with no other test beside it, as the browser tests do. A listing that fails becomes a
# failing test that shows why.
execute_process(
    COMMAND "${python}" -B "${folder}/list_cases.py"
    OUTPUT_VARIABLE cases
    ERROR_VARIABLE listing_error
    RESULT_VARIABLE listing_result
    TIMEOUT 60)
if(NOT listing_result EQUAL 0)
    add_test(cli.listing "${python}" -B "${folder}/list_cases.py")
    set_tests_properties(cli.listing PROPERTIES WORKING_DIRECTORY "${folder}" ENVIRONMENT "${environment}")
    return()
endif()
string(REPLACE "\n" ";" cases "${cases}")
foreach(case IN LISTS cases)
    if(case STREQUAL "")
        continue()
    endif()
    string(REPLACE " " ";" words "${case}")
    list(POP_FRONT words class)
    string(REGEX REPLACE "^test_" "" name "${class}")
    # -B: no byte code written into the source folder.
    add_test("cli.${name}" "${python}" -B -m unittest -v "${class}")
    # Each runs processes of its own, every one bounded in time.
    set_tests_properties("cli.${name}" PROPERTIES
        WORKING_DIRECTORY "${folder}"
        ENVIRONMENT "${environment}"
        TIMEOUT 240
        LABELS "cli;${words}")
    # ctest runs this without the project's policies: no IN_LIST.
    list(FIND words browser browser_at)
    if(NOT browser_at EQUAL -1)
        set_tests_properties("cli.${name}" PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
