# The desktop entries pass desktop-file-validate and the metainfo passes
# appstreamcli validate without the network, each with nothing to say.
foreach(file IN LISTS DESKTOP_FILES)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${file}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${file} (exit ${rc}):\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${METAINFO}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Validation was successful")
  message(FATAL_ERROR "appstreamcli validate --no-net ${METAINFO} (exit ${rc}):\n${out}")
endif()
# Infos are worth fixing too; only the pedantic hints are let through.
if(out MATCHES "(^|\n)[EWI]: ")
  message(FATAL_ERROR "appstreamcli validate --no-net ${METAINFO} had remarks:\n${out}")
endif()
