# pelorin_automation_service(<target> IDENTIFIER <bus name>)
# Installs the D-Bus service file <bus name>.service that lets the session bus
# start the installed <target> for a client, with the host's embedding marker
# (the same text the program writes itself at run time). It goes to
# ${CMAKE_INSTALL_DATADIR}/dbus-1/services, where the session bus looks.
#
# The file is rendered when it is installed, not when the build is
# configured, so that `cmake --install --prefix <elsewhere>` names the
# executable where it really lands.
set(PELORIN_AUTOMATION_SERVICE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/service.in CACHE INTERNAL "")
function(pelorin_automation_service target)
  cmake_parse_arguments(ARG "" "IDENTIFIER" "" ${ARGN})
  if(NOT ARG_IDENTIFIER)
    message(FATAL_ERROR "pelorin_automation_service: IDENTIFIER is required")
  endif()
  install(CODE "
    set(PELORIN_SERVICE_NAME \"${ARG_IDENTIFIER}\")
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(NOT IS_ABSOLUTE \"\${prefix}\")
      get_filename_component(prefix \"\${prefix}\" ABSOLUTE)
    endif()
    set(exe \"\${prefix}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
    # As ExecArgument does: single-quote the path for the bus's shell-like
    # split (a quote in it becoming '\\''), then double every backslash for
    # its desktop-entry reading.
    string(REPLACE \"'\" \"'\\\\''\" exe \"\${exe}\")
    string(REPLACE \"\\\\\" \"\\\\\\\\\" exe \"\${exe}\")
    set(PELORIN_SERVICE_EXEC \"'\${exe}'\")
    set(file \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/${ARG_IDENTIFIER}.service\")
    message(STATUS \"Installing: \${file}\")
    configure_file(\"${PELORIN_AUTOMATION_SERVICE_TEMPLATE}\" \"\${file}\" @ONLY)
  ")
endfunction()
