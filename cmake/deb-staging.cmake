# Run by cpack on the staged files before it builds a package. A Debian
# package keeps its manual pages gzipped and its licence in
# share/doc/<package>/copyright; a plain cmake --install keeps the files as
# they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(GLOB_RECURSE pages LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
foreach(page IN LISTS pages)
  # -n leaves out the name and time stamp, so the package is reproducible.
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()

file(GLOB_RECURSE licences LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/${CPACK_PACKAGE_NAME}/LICENSE")
foreach(licence IN LISTS licences)
  get_filename_component(folder "${licence}" DIRECTORY)
  file(RENAME "${licence}" "${folder}/copyright")
endforeach()

# The programs read the ports file at the path fixed when they were built,
# which only the prefix /usr puts at /etc/bitloom/ports.
if(NOT CPACK_BITLOOM_PORTS_FILE MATCHES "^/etc/"
   OR NOT EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_BITLOOM_PORTS_FILE}")
  message(FATAL_ERROR "the package would not hold ${CPACK_BITLOOM_PORTS_FILE} where its programs read it; "
                      "configure the package build with -DCMAKE_INSTALL_PREFIX=/usr")
endif()
