// The output folder and the nine stream files in it: the eight stat files
// and the clock file. Every write of a stream file comes through here, so
// that a folder that went away is made again with every file in it, and a
// file that could not be written is tried again with the next write of any
// of them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "score/score_table.h"

namespace brawlkeeper {

// Fixes the folder (the host's data folder joined with "Brawlkeeper") and
// the files in it, forgetting all that earlier writes learned about them.
// Creates nothing.
void setOutputFolder(std::filesystem::path folder);
// Creates the folder, one level only. An existing directory is fine;
// anything else throws std::filesystem::filesystem_error.
void createOutputFolder();

// Writes the stat file of one cell ("bluePoints.txt") with the cell's value
// in the score table.
void writeStatFile(StatKind kind, TeamIndex team);
// Appends one line to history.csv (a header first in a new file). A line
// that cannot be written is reported and kept, and the kept lines are
// written in order with the next write of any stream file or line. At most
// 10,000 wait: beyond them they go where an unload puts them, said once
// until the record is written again.
void appendRecordLine(std::string line);
// history.csv's path in the folder.
const std::filesystem::path& recordFilePath();
// At unload: the record's lines that still cannot be written go, with the
// header, to a new file beside it (history-unsaved-YYYYMMDD-HHMMSS.csv, the
// local time now, or the one lines went to before), named on the console;
// when that cannot be written either, the console shows the lines
// themselves. Nothing of the night is lost without a word.
void saveUnwrittenRecord();
// Writes time.txt with text, which stays the clock's text for any later
// rewrite of the folder. Until the first clock write of a load it is the
// text of a whole match ("5:00").
void writeClockText(std::string_view text);
// The clock's text as time.txt was last given it.
const std::string& clockFileText();

}  // namespace brawlkeeper
