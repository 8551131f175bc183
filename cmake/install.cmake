# `cmake --install <build> [--prefix DIR]`: the game as Linux games are
# installed, in the GNUInstallDirs layout under the prefix:
#   bin/vantorel                                   the program
#   share/vantorel/                                its resources (the build's
#                                                  resource folder, whole)
#   share/applications/vantorel.desktop            the desktop entry
#   share/icons/hicolor/<N>x<N>/apps/vantorel.png  its icon (tools/icon)
# The installed program finds share/vantorel/ from its own executable
# (engine/base/paths.h), so it needs nothing of the build tree. Only the
# program is installed: the tools, tests and benchmarks stay in the build.
install(TARGETS vantorel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${VANTOREL_RESOURCE_DIR}/" DESTINATION "${VANTOREL_INSTALL_RESOURCE_DIR}"
  # A generator's half-written side file is never part of the game.
  PATTERN "*.tmp" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/assets/desktop/vantorel.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${VANTOREL_ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor"
  PATTERN "*.tmp" EXCLUDE)
