# The plugin's folders and its sources, listed once. The build compiles the
# sources and forwards the folders' headers onto the plugin's include path;
# the seam check (tests/check_seam.cmake) reads every file in the folders.
# Paths are relative to the project's root.
set(BWK_PLUGIN_FOLDERS plugin score output overlay settings feed)
# Listed apart: the file writer and its platform's system calls, which a
# build may compile on its own.
if(WIN32)
  set(BWK_PLUGIN_FILE_WRITER output/text_file_writer.cpp output/system_calls_windows.cpp)
else()
  set(BWK_PLUGIN_FILE_WRITER output/text_file_writer.cpp output/system_calls_posix.cpp)
endif()
# Only in the test build of the library: the plan of failures the writer's
# calls follow there.
set(BWK_PLUGIN_FILE_FAULTS output/file_faults.cpp)
# The live feed's answers on their own: to a request, with the pages (the
# board, the control page) built in as text, and the state's JSON with the
# plugin's own copy of Boost.JSON's compiled part. The feed's fuzzer links
# them too.
set(BWK_PLUGIN_FEED_REQUESTS feed/feed_requests.cpp feed/state_json.cpp feed/boost_json.cpp)
set(BWK_PLUGIN_FEED_PAGE feed/scoreboard_page.html)
set(BWK_PLUGIN_NIGHT_PAGE feed/night_page.html)
set(BWK_PLUGIN_CONTROL_PAGE feed/control_page.html)
# Listed apart: the feed's listener, its connections and its delivery of
# states, which the test build compiles again with a failure open to a test
# on the feed's thread (feed/feed_faults.h), and the feed's fuzzer links;
# and the control of that failure, built into the test build only.
set(BWK_PLUGIN_FEED_SERVER feed/feed_server.cpp)
set(BWK_PLUGIN_FEED_FAULTS feed/feed_faults.cpp)
set(BWK_PLUGIN_SOURCES
  plugin/entry_points.cpp
  plugin/load_sequence.cpp
  plugin/console_says.cpp
  score/score_table.cpp
  score/score_ops.cpp
  score/stat_intake.cpp
  score/match_hooks.cpp
  score/game_match.cpp
  score/board_changes.cpp
  score/change_notice.cpp
  output/output_folder.cpp
  output/stat_files.cpp
  output/clock_file.cpp
  output/history_file.cpp
  overlay/overlay_text.cpp
  overlay/overlay_style.cpp
  overlay/overlay_renderer.cpp
  settings/console_rows.cpp
  settings/console_table.cpp
  settings/settings_file.cpp
  settings/night_commands.cpp
  feed/board_state.cpp
  feed/live_feed.cpp
  feed/night_standings.cpp
  feed/feed_lines.cpp
)
