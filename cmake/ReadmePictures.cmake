# cmake -DQMR_HOST=<qmr-host> -DSCRIPT=<docs/images/pictures.qmr> -DOUT=<folder> -P ReadmePictures.cmake
#
# Draws the README's pictures with the built qmr-host into OUT and compares each with the committed one
# beside SCRIPT: fails, naming the stale files and how to draw them again, when any differs.
foreach(var QMR_HOST SCRIPT OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ReadmePictures.cmake needs -D${var}=...")
    endif()
endforeach()

get_filename_component(committed "${SCRIPT}" DIRECTORY)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(COPY "${SCRIPT}" DESTINATION "${OUT}")
get_filename_component(name "${SCRIPT}" NAME)
execute_process(COMMAND "${QMR_HOST}" run --quiet --scale 2 "${OUT}/${name}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "qmr-host could not draw the README's pictures (${SCRIPT})")
endif()

file(GLOB drawn RELATIVE "${OUT}" "${OUT}/*.png" "${OUT}/*.svg")
set(stale "")
foreach(picture IN LISTS drawn)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${picture}" "${committed}/${picture}"
                    RESULT_VARIABLE differs)
    if(differs)
        list(APPEND stale "${picture}")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "The README's pictures in ${committed} are stale: ${stale}.\n"
                        "Draw them again with: build/dev/bin/qmr-host run --scale 2 ${SCRIPT}\n"
                        "look at them, and commit them.")
endif()
message(STATUS "The README's pictures match what the build draws: ${drawn}")
