# The Debian package, made by `cpack -G DEB` from the same install rules as `cmake --install`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "VORIX maintainers <maintainers@users.noreply.c-seed-47258de6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "connectionist solver for constraint satisfaction problems")
set(CPACK_PACKAGE_DESCRIPTION "VORIX solves constraint satisfaction problems (CSPs) with a connectionist
network and shows it at work: label nodes switch on by winner-takes-all,
constraint nodes turn red when violated, and the network learns in local
minima under the Stable, Sideways or Evolutionary model.
.
This package holds the desktop programs vorix (the interactive solver) and
mkprob (a random CSP generator), the command-line tools vorix-batch,
mkprob-batch and cspconv (DIMACS, XCSP3 and MiniZinc conversion), the help
texts, the user's manual and sample problems.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries (FLTK, X11, pugixml, libpng, ...) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows draw with the X server's Helvetica and Times fonts; without them they fall
# back to "fixed".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-75dpi | xfonts-100dpi")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "minizinc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
