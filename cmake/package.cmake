# `make package`: a Debian package of the installed files. Its dependencies
# are the packages of the libraries the binary links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${NIVRA_EXECUTABLE}")
set(CPACK_PACKAGE_VERSION "${NIVRA_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${NIVRA_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Nivra developers <nivra@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The key lives in the Secret Service, which a desktop session provides; a
# plain window manager session may need gnome-keyring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
# The long description below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Nivra is a private, local-first journal for self-discovery: guided sessions\nwith cautious reflections from a local language model (Ollama), an editable\nSelf Map and a Dialog Mirror for imported messenger dialogs. Everything stays\nin one encrypted file whose key sits in the system keyring.")
include(CPack)
