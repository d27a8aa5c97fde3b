#include "output/stat_files.h"

#include "output/output_folder.h"
#include "overlay/overlay_text.h"

namespace brawlkeeper {

void writeStatFiles(StatKind kind, TeamIndex team) {
    writeStatFile(team, kind);
    writeStatFile(team, StatKind::Points);
    updateOverlayLines();
}

}  // namespace brawlkeeper
