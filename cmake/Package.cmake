# The Debian package: `cpack -G DEB` (or `cpack`) in a build folder packs
# everything that `cmake --install` installs, below /usr, with the programs
# stripped. Its dependencies are the libraries the programs link, as
# dpkg-shlibdeps (from dpkg-dev) finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessel)
set(CPACK_PACKAGE_CONTACT "Tessel maintainers <maintainers@tessel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level editor for the tile-based game Gravel-Rush")
# The long description, in lines as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION [[
Tessel paints the two-layer map of a Gravel-Rush level (terrain tiles,
items, keys, player and bot starts), edits its title, description, player
modes, strings and scripts, saves it as a .gvl file, checks it and exports
it as C++ source for the game's build.

The command-line program tesselc checks, exports, converts and compares
levels without the editor, for a game's build and for version control.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TESSEL_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs for the desktop's caches, run by the package's triggers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
include(CPack)
