# Installation (cmake --install) and the Debian package (cpack -G DEB).
# Only the programs, their manual pages, the README, the licence and a
# ports file that maps nothing are installed; the test copies of the
# programs never are.
include(GNUInstallDirs)

install(TARGETS bitloom download pcltopbm pclstamp fonttosfp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/bitloom.1 man/download.1 man/pcltopbm.1 man/pclstamp.1 man/fonttosfp.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The ports file goes where the programs look for it. Under the prefix it
# follows cmake --install --prefix; with the prefix /usr it is
# /etc/bitloom/ports, outside the prefix, and so named in full.
get_filename_component(BITLOOM_PORTS_DIR "${BITLOOM_PORTS_PATH}" DIRECTORY)
get_filename_component(BITLOOM_PORTS_NAME "${BITLOOM_PORTS_PATH}" NAME)
if(BITLOOM_PORTS_DIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/bitloom")
  set(BITLOOM_PORTS_DIR ${CMAKE_INSTALL_SYSCONFDIR}/bitloom)
endif()
install(FILES etc/ports DESTINATION ${BITLOOM_PORTS_DIR} RENAME ${BITLOOM_PORTS_NAME})

set(BITLOOM_PACKAGE_MAINTAINER "bitloom authors <bitloom@example.org>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")

set(CPACK_PACKAGE_NAME bitloom)
set(CPACK_PACKAGE_VENDOR "the bitloom authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PCX to PCL raster macro converter and PCL downloader")
set(CPACK_PACKAGE_DESCRIPTION
    "bitloom turns a monochrome PCX picture (a logo, a signature, a form) into\n\
a file of PCL raster commands that a PCL printer can store as a macro; it\n\
can enlarge, turn and invert the picture. download sends such a macro, or\n\
an HP soft font, to a printer port, framed by the PCL commands that give it\n\
an ID and make it permanent, temporary or an overlay printed on every page.\n\
pcltopbm renders the raster graphics of a PCL stream as PBM pictures, to\n\
see a macro before it is printed. pclstamp puts a stored macro on every\n\
page of a print job from any application, as an overlay. fonttosfp makes\n\
a PCL bitmap soft font of a TrueType, OpenType, Type 1 or bitmap font,\n\
for download to load.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BITLOOM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-staging.cmake)
# The ports file is the machine owner's: an upgrade keeps their changes.
file(WRITE ${PROJECT_BINARY_DIR}/debian-control/conffiles "${BITLOOM_PORTS_PATH}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian-control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Checked by deb-staging.cmake: the package must hold the file there.
set(CPACK_BITLOOM_PORTS_FILE ${BITLOOM_PORTS_PATH})

include(CPack)
