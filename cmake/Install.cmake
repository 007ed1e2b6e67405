# What `cmake --install` puts under the prefix, so that the bench runs without the build tree:
#   bin/qmr-host
#   lib/quillmere/    Quillmere.apx and the host's libraries (libGSRoot, libRS, libDG, libDGPicture), found
#                     through RUNPATH
#   share/quillmere/examples/   the example scripts and the sample project
#   share/doc/quillmere/        README.md and docs/
# and the packages CPack makes of the same: `cmake --workflow --preset package` (or `make package`) writes a
# .tar.gz and a .deb into build/release/packages/.
include_guard(GLOBAL)
# A Windows build keeps everything in one folder and packs it as a .zip.
if(WIN32)
    include(cmake/WindowsPackage.cmake)
    return()
endif()

set_target_properties(qmr-host PROPERTIES INSTALL_RPATH "$ORIGIN/${QMR_MODULE_DIR_FROM_BIN}")
set_target_properties(Quillmere GSRoot RS DG DGPicture PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS qmr-host RUNTIME DESTINATION ${QMR_INSTALL_BINDIR})
install(TARGETS Quillmere GSRoot RS DG DGPicture LIBRARY DESTINATION ${QMR_INSTALL_PRIVATE_LIBDIR})
install(FILES
    examples/demo.qmr
    examples/fault.qmr
    examples/office.json
    examples/store-and-check.qmr
    DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmere/examples)
file(GLOB docs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.md")
install(FILES README.md ${docs} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere)
install(FILES docs/images/palette.png docs/images/layer-manager-dialog.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere/docs/images)

set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quillmere layer-combination add-on and qmr-host, the bench that loads it as the host does")
set(CPACK_PACKAGE_CONTACT "Quillmere maintainers <maintainers@quillmere.invalid>")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_OUTPUT_FILE_PREFIX packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The .deb depends on the Debian packages of the libraries its files link against, as dpkg-shlibdeps finds
# them (the host's own libraries are in the package, found through their run path), and on the font the
# pictures are drawn in, which no file links against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
