# The demo match plays to its end: every stream file as the match left it,
# the settings page, and a picture of the last frame.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${HOSTSIM} --root root --no-config ${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo exited ${status}:\n${err}")
endif()
foreach(expected
    "bluePoints.txt: \"15\"" "orangeDemolitions.txt: \"3\"" "orangePoints.txt: \"16\""
    "time.txt: \"0:09\"" "Brawlkeeper Scoreboard Plugin" "bwk_enable_bg = \"1\"")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the demo's console lacks ${expected}:\n${out}")
  endif()
endforeach()
file(READ ${WORKDIR}/overlay.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the demo wrote no PNG picture")
endif()
