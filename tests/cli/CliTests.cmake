# Run by ctest as it starts (a TEST_INCLUDE_FILES script of tests/cli): one test for each test method of the
# test_*.py files in `folder`, as list_cases.py finds them, run with `python -m unittest ID`. A listing that
# fails becomes a failing test that shows why.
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
    # -B: no byte code written into the source folder.
    add_test("cli.${case}" "${python}" -B -m unittest -v "${case}")
    # Each runs processes of its own, every one bounded in time (cli_support.TIMEOUT).
    set_tests_properties("cli.${case}" PROPERTIES
        WORKING_DIRECTORY "${folder}"
        ENVIRONMENT "${environment}"
        TIMEOUT 240
        LABELS cli)
endforeach()
