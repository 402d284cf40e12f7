# What `cmake --install` lays out and what CPack makes of it: a Debian package (its dependencies
# found by dpkg-shlibdeps) and a .tar.gz on Linux, a .zip on Windows. The version is the project's.
#
# The executables link the project's libraries statically and the system's shared, so the
# installed programs need no RPATH.
if(WIN32)
  # Everything beside the executable: a folder a user can unpack anywhere and run from.
  set(LW_INSTALL_BIN .)
  set(LW_INSTALL_DOC .)
else()
  include(GNUInstallDirs)
  set(LW_INSTALL_BIN ${CMAKE_INSTALL_BINDIR})
  set(LW_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/linkwright)
endif()

install(TARGETS linkwright-cli RUNTIME DESTINATION ${LW_INSTALL_BIN})
if(LINKWRIGHT_BUILD_UI)
  install(TARGETS linkwright RUNTIME DESTINATION ${LW_INSTALL_BIN})
  if(NOT WIN32)
    install(FILES packaging/linkwright.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 48 128 256)
      install(FILES packaging/icons/linkwright-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME linkwright.png)
    endforeach()
    install(FILES packaging/icons/linkwright.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
endif()
install(FILES README.md LICENSE DESTINATION ${LW_INSTALL_DOC})

set(CPACK_PACKAGE_NAME linkwright)
set(CPACK_PACKAGE_VENDOR "The Linkwright developers")
set(CPACK_PACKAGE_CONTACT "The Linkwright developers <linkwright@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Linkwright creates and removes shortcuts on many computers of a Windows network at once,\n"
    "from a desktop window or the headless runner linkwright-cli.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # linkwright_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION admin)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt's own plugins (the platforms the window draws on) come with libqt6gui6, which
  # dpkg-shlibdeps finds through the libraries.
endif()
include(CPack)
