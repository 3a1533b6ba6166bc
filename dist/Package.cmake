# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh).
# Library dependencies come from dpkg-shlibdeps; only what the programs start
# as separate processes or load by name is written here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pegloft)
set(CPACK_PACKAGE_VENDOR "Pegloft developers")
set(CPACK_PACKAGE_CONTACT "Pegloft developers <pegloft@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cribbage for two, three or four players")
# Lines of the long description stay under 80 columns, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pegloft is cribbage for two, three or four players, or two teams of two,\n"
  "to 121 or 61, with muggins and a learning mode that explains every count.\n"
  "Play computer opponents of six skills, a short campaign against a family\n"
  "of card-playing wolves, or other people through a Pegloft game server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PEGLOFT_WEB}/pegloft/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Sounds go to whichever audio player is found; Qt uses Wayland when it can.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio-utils | pipewire-bin | alsa-utils, qt6-wayland")
include(CPack)
