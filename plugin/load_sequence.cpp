// What a load does, in order: fix the output folder, register every console
// entry, create the folder, start the board and every stream file at zero,
// write the settings page. Loading never switches the plugin on.
#include "output/output_folder.h"
#include "plugin/brawlkeeper.h"
#include "score/score_ops.h"
#include "settings/console_table.h"

void Brawlkeeper::onLoad() {
    brawlkeeper::setOutputFolder(gameWrapper->GetDataFolder() / "Brawlkeeper");
    brawlkeeper::registerConsoleEntries(*this);
    // Throws when the folder cannot be made: the load ends with nothing written.
    brawlkeeper::createOutputFolder();
    resetStats();
    writeSettingsFile();
}
