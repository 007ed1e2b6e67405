# cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DBUILD_MODULE=... -DINSTALLED_MODULE=... -DOUTPUT=... -P
# Writes qmr-host's man page from its --help and --version (help2man), with the module's installed path in
# place of the build's that --help shows as the default of --apx, and compresses it as Debian's man pages are.
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section 1 --include "${INCLUDE}"
            --name "the bench host of the Quillmere add-on: loads the module as the host does and plays scripts"
            "${PROGRAM}"
    OUTPUT_VARIABLE page
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "help2man could not make the man page of ${PROGRAM}")
endif()
# help2man writes each "-" as "\-".
string(REPLACE "-" "\\-" escaped_build_module "${BUILD_MODULE}")
string(REPLACE "-" "\\-" escaped_installed_module "${INSTALLED_MODULE}")
string(REPLACE "${escaped_build_module}" "${escaped_installed_module}" page "${page}")
string(REPLACE "${BUILD_MODULE}" "${INSTALLED_MODULE}" page "${page}")
get_filename_component(name "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${name}" "${page}")
execute_process(COMMAND gzip -9nf "${folder}/${name}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip could not compress ${folder}/${name}")
endif()
