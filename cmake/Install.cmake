# Where `cmake --install` and the Debian packages put the application:
#   bin/vantrel, bin/vantrel-standin
#   share/applications/<id>.desktop      the menu entry (starts the application only)
#   share/icons/hicolor/*/apps/<id>.*    the icon: SVG and the PNG sizes launchers use
#   share/metainfo/<id>.metainfo.xml     what a software centre shows
#   share/doc/vantrel*/                  copyright and change log
#   share/man/man1/vantrel*.1.gz         manual pages
# Everything the application reads at run time is compiled into it or comes
# from the system (Qt's plugins, the fonts); it writes under the user's folders only.
include(GNUInstallDirs)

# The program holds the whole application (runner/CMakeLists.txt); the
# application library is for the tests and benchmarks only.
install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS vantrel-standin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT standin)

set(vantrel_linux_dir "${CMAKE_BINARY_DIR}/linux")
configure_file(${PROJECT_SOURCE_DIR}/assets/linux/vantrel.desktop.in
               ${vantrel_linux_dir}/${VANTREL_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/assets/linux/vantrel.metainfo.xml.in
               ${vantrel_linux_dir}/${VANTREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${vantrel_linux_dir}/${VANTREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${vantrel_linux_dir}/${VANTREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# The icon: the SVG the screens paint (AppLogo) and the window carries, and
# PNGs rendered from it at build time by the same renderer.
set(VANTREL_ICON_SVG "${PROJECT_SOURCE_DIR}/assets/icon/vantrel.svg")
set(VANTREL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(vantrel_icon_pngs)
foreach(size IN LISTS VANTREL_ICON_SIZES)
  list(APPEND vantrel_icon_pngs "${vantrel_linux_dir}/icons/${size}x${size}.png")
  install(FILES "${vantrel_linux_dir}/icons/${size}x${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VANTREL_APP_ID}.png COMPONENT app)
endforeach()
add_custom_command(OUTPUT ${vantrel_icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vantrel-icon-render> ${VANTREL_ICON_SVG} ${vantrel_linux_dir}/icons ${VANTREL_ICON_SIZES}
  DEPENDS vantrel-icon-render ${VANTREL_ICON_SVG}
  COMMENT "Rendering the application icon"
  VERBATIM)
add_custom_target(vantrel-icons ALL DEPENDS ${vantrel_icon_pngs})
install(FILES ${VANTREL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VANTREL_APP_ID}.svg COMPONENT app)

# Debian wants a copyright file and a compressed change log in each
# package's documentation folder.
execute_process(COMMAND date -u -R -d "${VANTREL_RELEASE_DATE}"
                OUTPUT_VARIABLE VANTREL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE vantrel_date_result)
if(NOT vantrel_date_result EQUAL 0)
  message(FATAL_ERROR "VANTREL_RELEASE_DATE (${VANTREL_RELEASE_DATE}) is not a date")
endif()
# gzip -n: no name or time stamp in the archive, so that a rebuild packs the same bytes.
set(vantrel_compressed)
function(vantrel_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -n -9 -c ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
  set(vantrel_compressed ${vantrel_compressed} ${target} PARENT_SCOPE)
endfunction()
foreach(package IN ITEMS vantrel vantrel-standin)
  if(package STREQUAL "vantrel")
    set(component app)
  else()
    set(component standin)
  endif()
  set(VANTREL_PACKAGE ${package})
  set(doc ${vantrel_linux_dir}/doc/${package})
  configure_file(${PROJECT_SOURCE_DIR}/assets/linux/changelog.in ${doc}/changelog @ONLY)
  vantrel_gzip(${doc}/changelog ${doc}/changelog.gz)
  configure_file(${PROJECT_SOURCE_DIR}/assets/linux/${package}.1.in ${doc}/${package}.1 @ONLY)
  vantrel_gzip(${doc}/${package}.1 ${doc}/${package}.1.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/linux/copyright ${doc}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${doc}/${package}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(vantrel-documents ALL DEPENDS ${vantrel_compressed})
