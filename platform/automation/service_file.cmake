# pelorin_automation_service(<target> IDENTIFIER <bus name>)
# Installs the D-Bus service file <bus name>.service that lets the session bus
# start the installed <target> for a client, with the host's embedding marker
# (the same text the program writes itself at run time). It goes to
# ${CMAKE_INSTALL_DATADIR}/dbus-1/services, where the session bus looks.
set(PELORIN_AUTOMATION_SERVICE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/service.in CACHE INTERNAL "")
function(pelorin_automation_service target)
  cmake_parse_arguments(ARG "" "IDENTIFIER" "" ${ARGN})
  if(NOT ARG_IDENTIFIER)
    message(FATAL_ERROR "pelorin_automation_service: IDENTIFIER is required")
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  # As ExecArgument does: single-quote the path for the bus's shell-like
  # split (a quote in it becoming '\''), then double every backslash for its
  # desktop-entry reading.
  set(exe "${CMAKE_INSTALL_FULL_BINDIR}/${output_name}")
  string(REPLACE "'" "'\\''" exe "${exe}")
  string(REPLACE "\\" "\\\\" exe "${exe}")
  set(PELORIN_SERVICE_NAME "${ARG_IDENTIFIER}")
  set(PELORIN_SERVICE_EXEC "'${exe}'")
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_IDENTIFIER}.service")
  configure_file(${PELORIN_AUTOMATION_SERVICE_TEMPLATE} ${file} @ONLY)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
endfunction()
