// What a load does, in order: fix the output folder, register every console
// entry (the console table, the night's commands, then the live feed's
// port), create the folder, start the board and every stream file at zero
// with nothing to undo, write the settings page. Loading never switches the
// plugin on; unloading adds a board that holds anything to the night's
// record (the lines the record cannot take go to a file beside it), then
// undoes what could still reach the plugin: the live feed, the hooks, the
// drawable, the console that write failures go to.
#include "feed/live_feed.h"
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
    brawlkeeper::numberFeedStatesAfresh();
    for (std::span<const brawlkeeper::ConsoleRow> rows :
         {brawlkeeper::consoleTableRows(), brawlkeeper::nightCommandRows(),
          brawlkeeper::feedPortRows()}) {
        brawlkeeper::registerConsoleRows(*this, rows);
    }
    // Throws when the folder cannot be made: the load ends with nothing written.
    brawlkeeper::createOutputFolder();
    brawlkeeper::forgetChanges();
    resetStats();
    writeSettingsFile();
}

void Brawlkeeper::onUnload() {
    brawlkeeper::stopFeed();
    const brawlkeeper::ScoreTable& board = brawlkeeper::scoreTable();
    if (board != brawlkeeper::ScoreTable{}) brawlkeeper::appendHistory("unload", board);
    brawlkeeper::saveUnwrittenRecord();
    brawlkeeper::removeHooks(*this);
    brawlkeeper::setWriteConsole(nullptr);
}

Brawlkeeper::~Brawlkeeper() {
    // A failed load is not unloaded, yet its variables may outlive it in a
    // host that keeps them: the feed and the console go with this object.
    brawlkeeper::stopFeed();
    brawlkeeper::setWriteConsole(nullptr);
}
