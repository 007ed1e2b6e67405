# Makes a copy of the built module whose resource image lacks some dialogs, so that tests can meet a window
# whose resource did not load. The module's code is the same file's; only its resource section differs.
# Usage: cmake -DMODULE=<built module> -DOUTPUT=<variant> -DSOURCE=<resources .grc> -DRC=<qmr-rc>
#              -DOBJCOPY=<objcopy> -DDROP=<dialog id;...> -P MakeModuleVariant.cmake
# With -DSOURCE_ONLY=ON (and no MODULE, RC or OBJCOPY) it writes only the filtered source, <variant>.grc: a
# Windows build links a variant of its own from it, since a DLL's resources are linked in.
set(required OUTPUT SOURCE DROP)
if(NOT SOURCE_ONLY)
    list(APPEND required MODULE RC OBJCOPY)
endif()
foreach(required IN LISTS required)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

# Drop each "dialog <id> ..." block up to its "end", and anchor relative file names (the icons) to the
# source's own folder, since the filtered copy lives elsewhere.
file(STRINGS ${SOURCE} lines ENCODING UTF-8)
cmake_path(GET SOURCE PARENT_PATH sourceDir)
set(filtered "")
set(skipping FALSE)
foreach(line IN LISTS lines)
    if(skipping)
        if(line MATCHES "^[ \t]*end[ \t]*$")
            set(skipping FALSE)
        endif()
        continue()
    endif()
    if(line MATCHES "^[ \t]*dialog[ \t]+([0-9]+)[ \t]")
        list(FIND DROP ${CMAKE_MATCH_1} dropped)
        if(NOT dropped EQUAL -1)
            set(skipping TRUE)
            continue()
        endif()
    endif()
    string(REGEX REPLACE "\"icons/" "\"${sourceDir}/icons/" line "${line}")
    string(APPEND filtered "${line}\n")
endforeach()

set(filteredSource ${OUTPUT}.grc)
set(image ${OUTPUT}.qmrres)
file(WRITE ${filteredSource} "${filtered}")
if(SOURCE_ONLY)
    return()
endif()
execute_process(COMMAND ${RC} -o ${image} ${filteredSource} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${RC} failed on ${filteredSource}")
endif()
execute_process(
    COMMAND ${OBJCOPY} --remove-section .qmr.resources ${MODULE} ${OUTPUT}.tmp
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${OBJCOPY} --add-section .qmr.resources=${image}
            --set-section-flags .qmr.resources=noload,readonly ${OUTPUT}.tmp ${OUTPUT}
    COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.tmp)
