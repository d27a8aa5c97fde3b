// What a load does, in order: fix the output folder, register every console
// entry (the console table, then the night's commands), create the folder,
// start the board and every stream file at zero with nothing to undo, write
// the settings page. Loading never switches the plugin on; unloading adds a
// board that holds anything to the night's record, then undoes what could
// still reach the plugin: the hooks, the drawable, the console that write
// failures go to.
#include "output/history_file.h"
#include "output/output_folder.h"
#include "output/text_file_writer.h"
#include "plugin/brawlkeeper.h"
#include "score/board_changes.h"
#include "score/match_hooks.h"
#include "score/score_ops.h"
#include "settings/console_table.h"
#include "settings/night_commands.h"

void Brawlkeeper::onLoad() {
    brawlkeeper::setWriteConsole(cvarManager.get());
    brawlkeeper::setOutputFolder(gameWrapper->GetDataFolder() / "Brawlkeeper");
    brawlkeeper::registerConsoleEntries(*this);
    brawlkeeper::registerNightCommands(*this);
    // Throws when the folder cannot be made: the load ends with nothing written.
    brawlkeeper::createOutputFolder();
    brawlkeeper::forgetChanges();
    resetStats();
    writeSettingsFile();
}

void Brawlkeeper::onUnload() {
    const brawlkeeper::ScoreTable& board = brawlkeeper::scoreTable();
    if (board != brawlkeeper::ScoreTable{}) brawlkeeper::appendHistory("unload", board);
    brawlkeeper::removeHooks(*this);
    brawlkeeper::setWriteConsole(nullptr);
}

Brawlkeeper::~Brawlkeeper() {
    // A failed load is not unloaded, yet the console goes with this object.
    brawlkeeper::setWriteConsole(nullptr);
}
