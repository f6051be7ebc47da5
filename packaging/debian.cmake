# The Debian package: scripts/package.sh runs `cpack -G DEB` on the build.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q417-test)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${Q417_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test tool for the Q-417 DMX interface board")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop window that drives a Q-417 DMX interface board over a serial
line: each button sends one command frame and waits for the board's answer,
and a traffic log shows every frame and answer as decimal bytes. q417-cmd
runs the same commands from a script; q417-station is a production line's
station, where an operator scans a board's serial number and reads its
verdict, one to four sockets in one window; q417-board is a simulated board
on a pseudo-terminal for trying them all without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps. It cannot see
# what Qt loads at run time: the window cannot show at all without a
# platform plugin (xcb on an X11 desktop), so those are a dependency; its
# layout was drawn for Liberation Sans, without which it still works but
# text may be clipped, so that font is a recommendation. Every test run is
# recorded through Qt SQL's SQLite plugin by default; a history on a shared
# PostgreSQL server needs its plugin too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libqt6sql6-psql)

# Refuses to pack a build without its man pages.
set(CPACK_Q417_SCDOC ${SCDOC})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/require_man_pages.cmake)

include(CPack)
