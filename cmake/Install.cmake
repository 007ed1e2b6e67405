# What `cmake --install` puts under the prefix, so that the bench runs without the build tree:
#   bin/qmr-host
#   lib/quillmere/    Quillmere.apx and the host's libraries (libGSRoot, libRS, libDG, libDGPicture), found
#                     through RUNPATH
#   share/quillmere/examples/   the example scripts and the sample project
#   share/doc/quillmere/        README.md, docs/ and the copyright file, as in the source tree, so that their
#                               links hold; examples/ there is a link to the examples
#   share/man/man1/qmr-host.1.gz  the man page, made from qmr-host --help by help2man
# and the packages CPack makes of the same: `cmake --workflow --preset package` (or `make package`) writes a
# .tar.gz and a .deb into build/release/packages/.
include_guard(GLOBAL)
# A Windows build keeps everything in one folder and packs it as a .zip.
if(WIN32)
    include(cmake/WindowsPackage.cmake)
    return()
endif()

set(QMR_INSTALL_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/${QMR_EXAMPLES_DIR_IN_DATA})
set(QMR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/${QMR_DOCS_DIR_IN_DATA})

set_target_properties(qmr-host PROPERTIES INSTALL_RPATH "$ORIGIN/${QMR_MODULE_DIR_FROM_BIN}")
set_target_properties(Quillmere GSRoot RS DG DGPicture PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS qmr-host RUNTIME DESTINATION ${QMR_INSTALL_BINDIR})
install(TARGETS Quillmere GSRoot RS DG DGPicture LIBRARY DESTINATION ${QMR_INSTALL_PRIVATE_LIBDIR})
install(FILES
    examples/demo.qmr
    examples/fault.qmr
    examples/office.json
    examples/store-and-check.qmr
    DESTINATION ${QMR_INSTALL_EXAMPLESDIR})
file(GLOB docs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.md")
install(FILES README.md cmake/package/copyright DESTINATION ${QMR_INSTALL_DOCDIR})
install(FILES ${docs} DESTINATION ${QMR_INSTALL_DOCDIR}/docs)
install(FILES docs/images/palette.png docs/images/layer-manager-dialog.png DESTINATION ${QMR_INSTALL_DOCDIR}/docs/images)
# The documents link to ../examples/, as in the source tree.
file(RELATIVE_PATH examples_from_docs "/${QMR_INSTALL_DOCDIR}" "/${QMR_INSTALL_EXAMPLESDIR}")
install(CODE "file(CREATE_LINK \"${examples_from_docs}\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QMR_INSTALL_DOCDIR}/examples\" SYMBOLIC)")

# The man page, from the help of the qmr-host just built (which a cross build cannot run); the default of
# --apx it shows is the installed module's, as the .deb puts it.
if(NOT CMAKE_CROSSCOMPILING)
    find_program(QMR_HELP2MAN help2man REQUIRED)
    set(QMR_MAN_PREFIX /usr)
    configure_file(cmake/package/qmr-host.h2m.in "${CMAKE_BINARY_DIR}/man/qmr-host.h2m" @ONLY)
    set(man_page "${CMAKE_BINARY_DIR}/man/qmr-host.1.gz")
    add_custom_command(
        OUTPUT "${man_page}"
        COMMAND "${CMAKE_COMMAND}" -DHELP2MAN=${QMR_HELP2MAN} -DPROGRAM=$<TARGET_FILE:qmr-host>
                -DINCLUDE=${CMAKE_BINARY_DIR}/man/qmr-host.h2m -DBUILD_MODULE=$<TARGET_FILE_DIR:qmr-host>/Quillmere.apx
                -DINSTALLED_MODULE=${QMR_MAN_PREFIX}/${QMR_INSTALL_PRIVATE_LIBDIR}/Quillmere.apx -DOUTPUT=${man_page}
                -P "${PROJECT_SOURCE_DIR}/cmake/package/ManPage.cmake"
        DEPENDS qmr-host "${PROJECT_SOURCE_DIR}/cmake/package/ManPage.cmake" "${CMAKE_BINARY_DIR}/man/qmr-host.h2m"
        COMMENT "help2man: the man page of qmr-host")
    add_custom_target(man-page ALL DEPENDS "${man_page}")
    install(FILES "${man_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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
