# Run by the install step (cmake/package.cmake): puts the licences of what the
# download holds in its licences/ folder, each taken from the Debian package
# that provides it, as /usr/share/doc/PACKAGE/copyright says it, with
# licences/README.txt saying which file covers what. bwk_licence_staging is a
# folder of the build to write them in first.

file(REMOVE_RECURSE "${bwk_licence_staging}")
file(MAKE_DIRECTORY "${bwk_licence_staging}")
set(bwk_licence_index "The licences of what this download holds, from the Debian packages it was built with:\n\n")

# The package that owns file, or a fatal error.
function(bwk_owning_package file out)
  file(REAL_PATH "${file}" real)
  execute_process(COMMAND dpkg-query --search "${real}"
    OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no Debian package owns ${real}, so its licence is unknown")
  endif()
  # "package: path", or "package:arch: path"
  string(REGEX MATCH "^[^:,]+" package "${found}")
  set(${out} ${package} PARENT_SCOPE)
endfunction()

# The stand-alone paragraph "License: <stanza>" of a Debian copyright file (a
# file paragraph names its licence in a line of the same form, with no text),
# as plain text: its lines without the one space they are indented by, " ."
# as an empty line.
function(bwk_licence_stanza copyright stanza out)
  file(READ "${copyright}" text)
  string(FIND "${text}" "\n\nLicense: ${stanza}\n " start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${copyright} has no paragraph License: ${stanza}")
  endif()
  math(EXPR start "${start} + 2")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(REGEX MATCH "^License: [^\n]*\n( [^\n]*\n)+" paragraph "${text}")
  string(REGEX REPLACE "^License: [^\n]*\n" "" paragraph "${paragraph}")
  string(REGEX REPLACE "(^|\n) \\.(\n)" "\\1\\2" paragraph "${paragraph}")
  string(REGEX REPLACE "(^|\n) " "\\1" paragraph "${paragraph}")
  if(paragraph STREQUAL "")
    message(FATAL_ERROR "${copyright}: the paragraph License: ${stanza} has no text")
  endif()
  set(${out} "${paragraph}" PARENT_SCOPE)
endfunction()

# bwk_install_licence(<what it covers> <a file of the package> <stanza>): the
# package's copyright file, or only its licence paragraph <stanza> when given.
function(bwk_install_licence covers owned stanza)
  bwk_owning_package("${owned}" package)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${package} has no ${copyright}")
  endif()
  if(stanza)
    set(name ${package}-${stanza}.txt)
    bwk_licence_stanza("${copyright}" ${stanza} text)
    file(WRITE "${bwk_licence_staging}/${name}" "${text}")
  else()
    set(name ${package}.txt)
    file(COPY_FILE "${copyright}" "${bwk_licence_staging}/${name}")
  endif()
  set(bwk_licence_index "${bwk_licence_index}${name}\n    ${covers}\n" PARENT_SCOPE)
endfunction()

# bwk_install_licence_text(<what it covers> <licence file>): a licence's text
# as the system keeps it.
function(bwk_install_licence_text covers file)
  get_filename_component(name "${file}" NAME)
  set(name ${name}.txt)
  file(COPY_FILE "${file}" "${bwk_licence_staging}/${name}")
  set(bwk_licence_index "${bwk_licence_index}${name}\n    ${covers}\n" PARENT_SCOPE)
endfunction()

function(bwk_finish_licences)
  file(WRITE "${bwk_licence_staging}/README.txt" "${bwk_licence_index}")
  file(GLOB licences "${bwk_licence_staging}/*")
  file(INSTALL ${licences} DESTINATION "${CMAKE_INSTALL_PREFIX}/licences")
endfunction()
