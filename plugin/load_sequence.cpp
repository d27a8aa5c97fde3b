// What a load does, in order: fix the output folder, register every console
// entry, create the folder, start the board and every stream file at zero,
// write the settings page. Loading never switches the plugin on; unloading
// undoes what could still reach the plugin: the hooks, the drawable, the
// console that write failures go to.
#include "output/output_folder.h"
#include "output/text_file_writer.h"
#include "plugin/brawlkeeper.h"
#include "score/match_hooks.h"
#include "score/score_ops.h"
#include "settings/console_table.h"

void Brawlkeeper::onLoad() {
    brawlkeeper::setWriteConsole(cvarManager.get());
    brawlkeeper::setOutputFolder(gameWrapper->GetDataFolder() / "Brawlkeeper");
    brawlkeeper::registerConsoleEntries(*this);
    // Throws when the folder cannot be made: the load ends with nothing written.
    brawlkeeper::createOutputFolder();
    resetStats();
    writeSettingsFile();
}

void Brawlkeeper::onUnload() {
    brawlkeeper::removeHooks(*this);
    brawlkeeper::setWriteConsole(nullptr);
}

Brawlkeeper::~Brawlkeeper() {
    // A failed load is not unloaded, yet the console goes with this object.
    brawlkeeper::setWriteConsole(nullptr);
}
