# The program's icon, rendered from its one SVG source at build time: the
# hicolor sizes a desktop asks for, installed under share/icons, and the same
# pictures up to 128 px compiled into the window's resources (see
# WindowIcon). A window's frame and task bar draw its icon at 16 to 64 px
# (128 on a doubled screen); the 256 px picture, which a desktop takes from
# the installed theme for its largest views, would be three quarters of the
# window icon's decoding before the window is mapped.
set(PELORIN_ICON_ID org.pelorin.Chemical)
set(PELORIN_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/${PELORIN_ICON_ID}.svg)
set(PELORIN_ICON_SIZES 16 22 32 48 64 128 256)
set(PELORIN_WINDOW_ICON_LARGEST 128)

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
  if(size LESS_EQUAL PELORIN_WINDOW_ICON_LARGEST)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS icons/${size}.png)
    list(APPEND icon_pngs ${png})
  else()
    list(APPEND icon_installed_only ${png})
  endif()
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PELORIN_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

qt_add_resources(pelorin_ui "icons" PREFIX /pelorin FILES ${icon_pngs})
# The larger pictures are rendered all the same, for the package.
add_custom_target(pelorin_installed_icons ALL DEPENDS ${icon_installed_only})
