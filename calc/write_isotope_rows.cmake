# Turns data/isotopes.csv into the rows of the built-in isotope table, C++
# initialisers that isotope_table.cpp includes: the programs carry the table,
# so no second file has to be found at run time. A line that is no isotope
# stops the build, naming the line, and writes nothing.
#
#   cmake -P write_isotope_rows.cmake isotopes.csv isotope_rows.inc

cmake_minimum_required(VERSION 3.25)

# The reason on a line of its own, as it stands (an error message of CMake's
# would be wrapped and framed), and a failed run.
function(refuse reason)
  message(NOTICE "${reason}")
  message(FATAL_ERROR "isotope rows not written")
endfunction()

set(CSV ${CMAKE_ARGV3})
set(OUT ${CMAKE_ARGV4})
if(NOT EXISTS "${CSV}")
  refuse("${CSV}: no such file")
endif()
# Every line counts, an empty one too, so that the numbers in the messages
# are the file's (file(READ) takes a "\r\n" for a line's end). A ";" would
# split a line in CMake's lists, and is no part of a row anyway.
file(READ ${CSV} text)
string(FIND "${text}" ";" semicolon)
if(NOT semicolon EQUAL -1)
  refuse("${CSV}: a ';', which no row holds")
endif()
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
list(POP_FRONT lines header)
if(NOT header STREQUAL "ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION")
  refuse("${CSV}:1: the header is not ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION")
endif()
set(number 1)
set(rows "")
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(NOT line MATCHES "^([0-9]+),([A-Z][a-z]*),([0-9]+),([0-9]+(\\.[0-9]+)?),(0(\\.[0-9]+)?|1)?$")
    refuse("${CSV}:${number}: '${line}' is not ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION "
           "(a composition between 0 and 1, or none)")
  endif()
  set(composition "${CMAKE_MATCH_6}")
  if(composition STREQUAL "")
    set(composition "-1")
  endif()
  string(APPEND rows "    {${CMAKE_MATCH_1}, u\"${CMAKE_MATCH_2}\", ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${composition}},\n")
endforeach()
file(WRITE ${OUT}.new "// Written by write_isotope_rows.cmake from isotopes.csv; edit that file.\n${rows}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
