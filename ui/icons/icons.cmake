# The program's icon, rendered from its one SVG source at build time: the
# hicolor sizes a desktop asks for, installed under share/icons, and the same
# pictures compiled into the window's resources (see WindowIcon).
set(PELORIN_ICON_ID org.pelorin.Chemical)
set(PELORIN_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/${PELORIN_ICON_ID}.svg)
set(PELORIN_ICON_SIZES 16 22 32 48 64 128 256)

find_program(PELORIN_RSVG_CONVERT rsvg-convert REQUIRED)

set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_pngs "")
foreach(size IN LISTS PELORIN_ICON_SIZES)
  set(png ${icon_root}/${size}x${size}/apps/${PELORIN_ICON_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_root}/${size}x${size}/apps
    COMMAND ${PELORIN_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
            --output=${png} ${PELORIN_ICON_SOURCE}
    DEPENDS ${PELORIN_ICON_SOURCE}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS icons/${size}.png)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PELORIN_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

qt_add_resources(pelorin_ui "icons" PREFIX /pelorin FILES ${icon_pngs})
