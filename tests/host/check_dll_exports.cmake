# The DLL's export table lists exactly exports, getPlugin and deleteMe, by name,
# and no entry without a name.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed (${status})")
endif()
# Square brackets group list elements in CMake; the table's indices use them.
string(REPLACE "[" "<" table "${dump}")
string(REPLACE "]" ">" table "${table}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table[^\n]*\n(([ \t]+<[^\n]*\n)*)" names "${table}")
string(REGEX MATCHALL "> [^ \t\n]+" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "^> " "")
list(SORT names)
string(REGEX MATCH "Export Address Table -- Ordinal Base[^\n]*\n(([ \t]+<[^\n]*\n)*)" slots "${table}")
string(REGEX MATCHALL "\n" slots "${CMAKE_MATCH_1}")
list(LENGTH slots count)
if(NOT names STREQUAL "deleteMe;exports;getPlugin" OR NOT count EQUAL 3)
  message(FATAL_ERROR "the DLL exports ${count} entries, by name [${names}], "
    "not exactly deleteMe, exports and getPlugin:\n${dump}")
endif()
