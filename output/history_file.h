// history.csv in the output folder: the night's record, one line for every
// board that was finished. A line is added when a board that held anything
// is zeroed (a reset, a match start), at unload when the board holds
// anything, and when an undo takes a reset or a match start back:
//
//   2026-12-16T21:50:04+01:00,reset,2,1,2,15,3,1,2,16
//
// the local time with its offset, the cause, then blue's demolitions,
// exterminations, goals and points, then orange's. A new file starts with a
// header line. Lines are only ever appended: the file is a record, not the board.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "score/score_table.h"

namespace brawlkeeper {

// The record's header line: time,cause,blue_demolitions,...,orange_points,
// the cells in table order.
const std::string& historyHeader();

// The time as the record writes it, in the local zone with its offset as
// +01:00 on every platform.
std::string localTimeText(std::time_t time);

// The file that takes, at unload, the lines the record could not:
// history-unsaved-YYYYMMDD-HHMMSS.csv with the local time.
std::string unsavedRecordName(std::time_t time);

// A line of the record, read back: its time as written and as a moment,
// its cause (match start, reset, unload, undo, night) and its board.
struct RecordEntry {
    std::string timeText;
    std::time_t time = 0;
    std::string cause;
    ScoreTable board;
};

// Reads one line of the record, without its line end (a CR before it is
// allowed); nullopt for the header and for anything not a line of the record.
std::optional<RecordEntry> readRecordLine(std::string_view line);
bool isRecordHeader(std::string_view line);

// The record's path, as the last setOutputFolder fixed it.
std::filesystem::path historyFilePath();

// Hears each line added to the record, as it is written or queued, with its
// line end; one listener, null for none.
using RecordListener = void (*)(std::string_view line);
void setRecordListener(RecordListener listener);

// Adds the board's line with the time now and the cause. A line that cannot
// be written is reported as the stream files are and kept, to be written in
// order with the next write of any of the plugin's files.
void appendHistory(std::string_view cause, const ScoreTable& board);

}  // namespace brawlkeeper
