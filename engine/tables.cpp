/*
 * Fills the move tables first, then the Zobrist keys.
 */
#include "engine/tables.h"

#include "engine/pregen.h"
#include "engine/zobrist.h"

namespace engine {

void init_tables() {
    pregen_all();
    init_zobtable();
}

}  // namespace engine
