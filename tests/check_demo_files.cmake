# The demo match with a traced frame in place of its picture, as hostsim
# plays it on this platform: the console and the nine stream files byte for
# byte as committed, and the settings file the same text with the platform's
# line ends (CR LF on Windows, LF elsewhere).
#   -DHOSTSIM= -DEMULATOR= (empty, or what runs the program) -DSCRIPT= -DEXPECTED=
#   -DWORKDIR= -DCRLF=ON|OFF
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(READ ${SCRIPT} script)
string(REPLACE "sim_frame 1920x1080 overlay.png" "sim_frame 1920x1080" script "${script}")
file(WRITE ${WORKDIR}/demo.txt "${script}")

execute_process(COMMAND ${EMULATOR} ${HOSTSIM} --root root --no-config --trace demo.txt
  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo exited ${status}:\n${err}")
endif()

function(expect_same what actual expected)
  if(NOT actual STREQUAL expected)
    file(WRITE ${WORKDIR}/actual-${what} "${actual}")
    message(FATAL_ERROR "${what} differs from ${EXPECTED}/${what}; this run's is in "
      "${WORKDIR}/actual-${what}")
  endif()
endfunction()

file(READ ${EXPECTED}/console.txt expected)
expect_same(console.txt "${out}" "${expected}")
foreach(name
    blueDemolitions.txt blueExterminations.txt blueGoals.txt bluePoints.txt
    orangeDemolitions.txt orangeExterminations.txt orangeGoals.txt orangePoints.txt time.txt)
  file(READ ${WORKDIR}/root/data/Brawlkeeper/${name} actual HEX)
  file(READ ${EXPECTED}/${name} expected HEX)
  expect_same(${name} "${actual}" "${expected}")
endforeach()

file(READ ${WORKDIR}/root/plugins/settings/Brawlkeeper.set actual HEX)
file(READ ${EXPECTED}/Brawlkeeper.set expected HEX)
if(CRLF)
  # Byte pairs from the start, so that a 0a is never matched across two bytes.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\1 " expected "${expected}")
  string(REPLACE "0a " "0d0a " expected "${expected}")
  string(REPLACE " " "" expected "${expected}")
endif()
expect_same(Brawlkeeper.set "${actual}" "${expected}")
