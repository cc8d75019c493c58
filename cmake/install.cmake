# Installation into the desktop (binaries, menu entries, icons, help, the flip file type,
# manual pages, shell completion, AppStream metadata) and a Debian package of the lot:
# cpack -G DEB.
include(GNUInstallDirs)

set(PACKAGE_NAME "lumsift-tabulon")
set(PACKAGE_MAINTAINER "The Tabulon Makers <tabulon@example.org>")
set(_made ${PROJECT_BINARY_DIR}/share)

install(TARGETS lumsift tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lumsift-window lumsift-preview RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/lumsift)
install(TARGETS tabulon-window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tabulon)
install(FILES assets/desktop/lumsift.desktop assets/desktop/tabulon.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/desktop/lumsift.svg assets/desktop/tabulon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES assets/desktop/application-x-tabulon-flip.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES assets/desktop/tabulon-flip.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY assets/tabulon/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulon/help)
install(FILES assets/completion/lumsift assets/completion/tabulon
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# lumsift's Homepage and Support buttons open the README.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumsift-tabulon)

# Texts that carry the version and release date: manual pages, AppStream data, the changelog.
execute_process(COMMAND date -u -R -d "${PROJECT_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE DEBIAN_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_compressed)
foreach(_page lumsift tabulon)
  configure_file(assets/man/${_page}.1.in ${_made}/man/${_page}.1 @ONLY)
  list(APPEND _compressed ${_made}/man/${_page}.1)
  configure_file(assets/metainfo/${_page}.metainfo.xml.in ${_made}/metainfo/org.example.${_page}.metainfo.xml @ONLY)
  install(FILES ${_made}/man/${_page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_made}/metainfo/org.example.${_page}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()
configure_file(assets/debian/changelog.in ${_made}/doc/changelog @ONLY)
list(APPEND _compressed ${_made}/doc/changelog)
# Compressed as Debian wants them: best compression, no name or time stamp inside.
set(_gz)
foreach(_file ${_compressed})
  add_custom_command(OUTPUT ${_file}.gz COMMAND gzip -9 -n -k -f ${_file} DEPENDS ${_file} VERBATIM)
  list(APPEND _gz ${_file}.gz)
endforeach()
add_custom_target(compressed_texts ALL DEPENDS ${_gz})
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE_NAME})
install(FILES ${_made}/doc/changelog.gz assets/debian/copyright DESTINATION ${_docdir})

set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The Tabulon Makers")
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture finder and split-flap GIF maker")
# cpack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "lumsift finds pictures (GIF, JPEG, BMP, ICO, PNG, WebP) in a folder tree by
name mask, previews them, shows them as a slide show and lists them from the
command line.
.
tabulon turns lines of text into a split-flap animation and renders it as an
optimised, looping animated GIF with its own GIF codec; it also assembles and
optimises GIFs from the command line.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumsift.example.org/en/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PACKAGE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded at run time, not linked: Qt's platform and SVG plugins, the WebP reader, the fonts
# the named faces resolve to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6svg6, qt6-qpa-plugins, qt6-image-formats-plugins, fonts-liberation, fonts-dejavu-core")
include(CPack)
