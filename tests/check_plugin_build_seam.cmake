# Plugin code cannot include the simulator: compiled with the plugin's own
# include path, a source that includes a header of host/sim, host/app or host/hostsim
# does not build, while one that includes the seam and a plugin header does.
# Run with CXX, INCLUDES (include folders, separated by |) and WORKDIR.
string(REPLACE "|" ";" folders "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(folder ${folders})
  list(APPEND flags -I${folder})
endforeach()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})

function(compile name text result output)
  file(WRITE ${WORKDIR}/${name}.cpp "${text}\n")
  execute_process(COMMAND ${CXX} ${flags} ${WORKDIR}/${name}.cpp
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile(seam "#include \"plugin/host.h\"\n#include \"score/score_table.h\"" status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "plugin code with the plugin's include path does not build:\n${out}")
endif()

set(failures "")
set(index 0)
foreach(header
    "\"host/sim/host.h\"" "<sim/game_world.h>" "\"console.h\"" "\"plugin_context.h\""
    "\"host/hostsim/sim_host.h\"" "\"sim_host.h\"" "\"fixed_metrics_canvas.h\""
    "\"host/app/host_run.h\"" "\"console_runner.h\"")
  math(EXPR index "${index} + 1")
  compile(probe${index} "#include ${header}" status out)
  if(status EQUAL 0)
    string(APPEND failures "  #include ${header} builds\n")
  else()
    # The probed header itself must be the one not found (GCC and Clang words).
    string(REGEX REPLACE "^.(.*).$" "\\1" bare "${header}")
    string(FIND "${out}" "${bare}: No such file" gcc)
    string(FIND "${out}" "'${bare}' file not found" clang)
    if(gcc EQUAL -1 AND clang EQUAL -1)
      string(APPEND failures "  #include ${header} fails for another reason:\n${out}\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "plugin code can reach the simulator:\n${failures}")
endif()
