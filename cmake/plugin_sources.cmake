# The plugin's folders and its sources, listed once. The build compiles the
# sources and forwards the folders' headers onto the plugin's include path;
# the seam check (tests/check_seam.cmake) reads every file in the folders.
# Paths are relative to the project's root.
set(BWK_PLUGIN_FOLDERS plugin score output overlay settings)
# Listed apart: the one source that makes the plugin's file system calls,
# which a build may compile on its own.
set(BWK_PLUGIN_FILE_WRITER output/text_file_writer.cpp)
# Only in the test build of the library: the plan of failures the writer's
# calls follow there.
set(BWK_PLUGIN_FILE_FAULTS output/file_faults.cpp)
set(BWK_PLUGIN_SOURCES
  plugin/entry_points.cpp
  plugin/load_sequence.cpp
  score/score_table.cpp
  score/score_ops.cpp
  score/stat_intake.cpp
  score/match_hooks.cpp
  score/board_changes.cpp
  output/output_folder.cpp
  output/stat_files.cpp
  output/clock_file.cpp
  output/history_file.cpp
  overlay/overlay_text.cpp
  overlay/overlay_style.cpp
  overlay/overlay_renderer.cpp
  settings/console_table.cpp
  settings/settings_file.cpp
  settings/night_commands.cpp
)
