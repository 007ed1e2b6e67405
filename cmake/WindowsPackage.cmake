# What `cmake --install` puts under the prefix of a Windows build, and the .zip that CPack makes of it
# (`make package`, the package-windows workflow): one folder, as a Windows program is kept, which finds its
# libraries beside it.
#   qmr-host.exe, Quillmere.apx, GSRoot.dll, RS.dll, DG.dll and the compiler's run-time libraries
#   examples/   the example scripts and the sample project
#   docs/       README.md and docs/
include_guard(GLOBAL)

install(TARGETS qmr-host GSRoot RS DG RUNTIME DESTINATION .)
install(TARGETS Quillmere LIBRARY DESTINATION .)
install(FILES ${QMR_WINDOWS_RUNTIME_DLLS} DESTINATION .)
install(FILES
    examples/demo.qmr
    examples/fault.qmr
    examples/office.json
    examples/store-and-check.qmr
    DESTINATION examples)
file(GLOB docs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.md")
install(FILES README.md ${docs} DESTINATION docs)

set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quillmere layer-combination add-on and qmr-host, the bench that loads it as the host does")
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_OUTPUT_FILE_PREFIX packages)
include(CPack)
