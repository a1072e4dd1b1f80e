# Installing the game like any other desktop program, and its Debian package.
#
#   cmake --install build --prefix DIR    the game in DIR/bin, its resource store in
#                                          DIR/share/sunnyside, menu entry, icons,
#                                          AppStream metainfo and man page beside
#   make package                           build/sunnyside_<version>_<arch>.deb
#
# Installing copies what the build made and builds nothing itself, so the
# install test in `make test` reuses the built game.
include(GNUInstallDirs)
# The project is called Sunnyside, its files sunnyside.
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/sunnyside)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(SUNNYSIDE_APP_ID "org.sunnyside.sunnyside" CACHE STRING "Desktop and AppStream id of the game")
set(SUNNYSIDE_HOMEPAGE "https://sunnyside.org" CACHE STRING
  "Project web site; the README's screenshots are published under its screens/ folder")
set(SUNNYSIDE_MAINTAINER "Sunnyside developers <developers@sunnyside.org>" CACHE STRING
  "Maintainer named in the Debian package")

# The game finds an installed resource store through this folder (relative to
# the program first, so a moved installation still works).
target_compile_definitions(sunnyside_engine PRIVATE
  SUNNYSIDE_INSTALL_DATA_RELATIVE="../${CMAKE_INSTALL_DATADIR}/sunnyside"
  SUNNYSIDE_INSTALL_DATA="${CMAKE_INSTALL_FULLDATADIR}/sunnyside")

set(SUNNYSIDE_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${SUNNYSIDE_DESKTOP_OUT})

# Menu entry and AppStream metainfo, with the README's screenshots.
configure_file(${CMAKE_SOURCE_DIR}/data/sunnyside.desktop.in ${SUNNYSIDE_DESKTOP_OUT}/${SUNNYSIDE_APP_ID}.desktop @ONLY)
file(GLOB SUNNYSIDE_SCREENS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/screens/*.png)
set(SUNNYSIDE_SCREENSHOTS "")
set(screenshot_type " type=\"default\"")
foreach(shot ${SUNNYSIDE_SCREENS})
  get_filename_component(shot_name ${shot} NAME)
  get_filename_component(shot_caption ${shot} NAME_WE)
  string(REGEX REPLACE "^[0-9]+[-_]" "" shot_caption "${shot_caption}")
  string(REPLACE "-" " " shot_caption "${shot_caption}")
  string(REPLACE "_" " " shot_caption "${shot_caption}")
  string(APPEND SUNNYSIDE_SCREENSHOTS
    "    <screenshot${screenshot_type}>\n"
    "      <caption>${shot_caption}</caption>\n"
    "      <image>${SUNNYSIDE_HOMEPAGE}/screens/${shot_name}</image>\n"
    "    </screenshot>\n")
  set(screenshot_type "")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/sunnyside.metainfo.xml.in
  ${SUNNYSIDE_DESKTOP_OUT}/${SUNNYSIDE_APP_ID}.metainfo.xml @ONLY)

# Icons: the SVG as drawn, and PNGs of the usual sizes rendered from it.
find_program(SUNNYSIDE_RSVG rsvg-convert)
find_program(SUNNYSIDE_HELP2MAN help2man)
find_program(SUNNYSIDE_GZIP gzip)
set(SUNNYSIDE_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/sunnyside.svg)
set(SUNNYSIDE_ICON_SIZES 16 24 32 48 64 128 256 512)
set(SUNNYSIDE_ICON_PNGS)
foreach(size ${SUNNYSIDE_ICON_SIZES})
  set(png ${SUNNYSIDE_DESKTOP_OUT}/icons/${size}x${size}/${SUNNYSIDE_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SUNNYSIDE_DESKTOP_OUT}/icons/${size}x${size}
    COMMAND ${SUNNYSIDE_RSVG} -w ${size} -h ${size} -o ${png} ${SUNNYSIDE_ICON_SVG}
    DEPENDS ${SUNNYSIDE_ICON_SVG}
    VERBATIM)
  list(APPEND SUNNYSIDE_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The man page, made from --help by help2man (section 6: games).
set(SUNNYSIDE_MAN ${SUNNYSIDE_DESKTOP_OUT}/sunnyside.6)
add_custom_command(OUTPUT ${SUNNYSIDE_MAN}.gz
  COMMAND ${SUNNYSIDE_HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
          --name=${PROJECT_DESCRIPTION} --include=${CMAKE_SOURCE_DIR}/data/sunnyside.h2m
          --output=${SUNNYSIDE_MAN} $<TARGET_FILE:sunnyside>
  COMMAND ${SUNNYSIDE_GZIP} -9nf ${SUNNYSIDE_MAN}
  DEPENDS sunnyside ${CMAKE_SOURCE_DIR}/data/sunnyside.h2m
  VERBATIM)

# Files a Debian package must carry: copyright and a compressed changelog.
set(SUNNYSIDE_CHANGELOG ${SUNNYSIDE_DESKTOP_OUT}/changelog.gz)
add_custom_command(OUTPUT ${SUNNYSIDE_CHANGELOG}
  COMMAND ${SUNNYSIDE_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${SUNNYSIDE_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  VERBATIM)

add_custom_target(sunnyside_desktop_files ALL DEPENDS ${SUNNYSIDE_ICON_PNGS} ${SUNNYSIDE_MAN}.gz ${SUNNYSIDE_CHANGELOG})

install(TARGETS sunnyside RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS sunnyside_game_library sunnyside_video LIBRARY DESTINATION ${SUNNYSIDE_VIDEO_MODULE_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sunnyside
  PATTERN README.md EXCLUDE)
# Bound at load time and read-only after, as Debian's hardening asks.
target_link_options(sunnyside PRIVATE -Wl,-z,relro,-z,now)
target_link_options(sunnyside_video PRIVATE -Wl,-z,relro,-z,now)
install(FILES ${SUNNYSIDE_DESKTOP_OUT}/${SUNNYSIDE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SUNNYSIDE_DESKTOP_OUT}/${SUNNYSIDE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SUNNYSIDE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${SUNNYSIDE_APP_ID}.svg)
install(FILES ${SUNNYSIDE_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${SUNNYSIDE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Its dependencies are the runtime libraries dpkg-shlibdeps
# finds the program and the game library linked against, plus what the game opens by name at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sunnyside)
set(CPACK_PACKAGE_VENDOR "The Sunnyside developers")
set(CPACK_PACKAGE_CONTACT "${SUNNYSIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics puzzle game: get the egg into the pan")
set(CPACK_PACKAGE_DESCRIPTION
  "A hand slides in with an egg; a press swings the flippers and drops the egg,\n\
which bounces through the stage and is won when it comes to rest in the pan.\n\
205 stages with sticky walls, black-outs, magnets and water, and a bonus stage\n\
before every fifth. Plays with a mouse, touch, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SUNNYSIDE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SUNNYSIDE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the game opens on first use (src/platform/libraries) are not seen
# by the shared-library scan, so they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, libsdl2-2.0-0 (>= 2.0.18), libsdl2-ttf-2.0-0 (>= 2.20.0), libsdl2-image-2.0-0 (>= 2.6.0), libsdl2-mixer-2.0-0 (>= 2.6.0), libcurl4 (>= 7.16.2)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The installed game runs from outside the trees; the package passes lintian.
add_test(NAME InstallTest.InstalledGameRunsFromItsPrefixAndItsDesktopFilesValidate
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/installed-game-runs.sh ${CMAKE_BINARY_DIR} ${SUNNYSIDE_APP_ID})
set_tests_properties(InstallTest.InstalledGameRunsFromItsPrefixAndItsDesktopFilesValidate
  PROPERTIES RESOURCE_LOCK sunnyside_install TIMEOUT 300)
# A sanitizer build is never packaged: it does without the fortified functions that
# lintian asks of a package, so the check belongs to the ordinary build only.
if(NOT SUNNYSIDE_SANITIZE AND NOT SUNNYSIDE_TSAN)
  add_test(NAME InstallTest.DebianPackagePassesLintian
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package-passes-lintian.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.DebianPackagePassesLintian
    PROPERTIES RESOURCE_LOCK sunnyside_install TIMEOUT 300)
endif()
