# The Debian packages: `cpack -G DEB` in a build folder (scripts/package.sh).
# Two of them, so that a desktop gets no service it did not ask for and a
# headless server needs no Qt, OpenGL or X libraries: pegloft (the game and
# its command-line tools) and pegloft-server (the server and its systemd
# unit). Library dependencies come from dpkg-shlibdeps; only what the
# programs start as separate processes or load by name is written here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pegloft)
set(CPACK_PACKAGE_VENDOR "Pegloft developers")
set(CPACK_PACKAGE_CONTACT "Pegloft developers <pegloft@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET pegloft-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PEGLOFT_HOMEPAGE}/pegloft/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each package's summary is the first line of its description; lines stay
# under 80 columns, as dpkg shows them.
set(CPACK_DEBIAN_GAME_PACKAGE_NAME pegloft)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
  "cribbage for two, three or four players\n"
  "Pegloft is cribbage for two, three or four players, or two teams of two,\n"
  "to 121 or 61, with muggins and a learning mode that explains every count.\n"
  "Play computer opponents of seven skills, up to an Expert that plays to win\n"
  "and shows a learner the chances, a short campaign against a family\n"
  "of card-playing wolves, or other people through a Pegloft game server.\n"
  "With the command-line tools pegloft-analyse (the worth of every discard),\n"
  "pegloft-arena (computer players against each other) and pegloft-proof\n"
  "(checks a game record).")
# Sounds go to whichever audio player is found; Qt uses Wayland when it can.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS
    "pulseaudio-utils | pipewire-bin | alsa-utils, qt6-wayland")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pegloft-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
string(CONCAT CPACK_DEBIAN_SERVER_DESCRIPTION
  "game server for Pegloft, the cribbage game\n"
  "pegloft-server keeps rooms where people play cribbage with Pegloft over\n"
  "the network, referees every game, fills empty seats with computer\n"
  "players, carries the chat and keeps a Hall of Fame of perfect hands.\n"
  "It comes with a systemd service, pegloft-server.service, which is not\n"
  "started until enabled: systemctl enable --now pegloft-server.")
# sqlite3 makes safe backups of the Hall of Fame while the server runs.
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS sqlite3)
# Stops the service before its program goes, and restarts a running one
# after an upgrade; the service is never enabled on the operator's behalf.
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/prerm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
