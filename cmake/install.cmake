# Installation into the desktop (binaries, menu entries, icons, help, the
# flip file type) and a Debian package of the lot: cpack -G DEB.
include(GNUInstallDirs)

install(TARGETS lumsift tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tabulon-window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tabulon)
install(FILES assets/desktop/lumsift.desktop assets/desktop/tabulon.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/desktop/lumsift.svg assets/desktop/tabulon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES assets/desktop/application-x-tabulon-flip.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES assets/desktop/tabulon-flip.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY assets/tabulon/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulon/help)
# lumsift's Homepage and Support buttons open the README.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumsift-tabulon)

set(CPACK_PACKAGE_NAME "lumsift-tabulon")
set(CPACK_PACKAGE_VENDOR "The Tabulon Makers")
set(CPACK_PACKAGE_CONTACT "tabulon@example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture finder (lumsift) and split-flap GIF maker (tabulon)")
set(CPACK_PACKAGE_DESCRIPTION "lumsift finds pictures in a folder tree, previews them and shows them as a slide show.
 tabulon turns lines of text into a split-flap animation and renders it as an animated GIF.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "lumsift-tabulon")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SVG icons need Qt's SVG plugins at run time; they are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins, fonts-liberation, fonts-dejavu-core")
include(CPack)
