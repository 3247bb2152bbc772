# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): what that generator packs.

if(CPACK_GENERATOR STREQUAL "DEB")
  # Only the package's component, with absolute paths from the root of the host.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_HCON_BINARY_DIR};hcon;deb;/")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
