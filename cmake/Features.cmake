# Parts of the build that need libraries a platform may not have.
#
#   qmr_feature(<NAME> "<what it is>" [MISSING "<why this build cannot have it>"])
#
# makes the option QMR_<NAME>, ON by default. Given MISSING, the option is OFF and the configure says so in one
# line. Whatever a part left out leaves behind says so too: QMR_<NAME>_MISSING holds the reason, the one the
# bench's commands answer with ("not in this build: <reason>"), also when the option was switched off by hand.
include_guard(GLOBAL)

macro(qmr_feature name description)
    cmake_parse_arguments(qmr_feature "" "MISSING" "" ${ARGN})
    if(DEFINED qmr_feature_MISSING)
        set(QMR_${name} OFF CACHE BOOL "${description}" FORCE)
        set(QMR_${name}_MISSING "${qmr_feature_MISSING}")
        message(STATUS "Not in this build: ${description}: ${qmr_feature_MISSING}")
    else()
        option(QMR_${name} "${description}" ON)
        set(QMR_${name}_MISSING "this build was configured with QMR_${name}=OFF")
    endif()
endmacro()
