#pragma once

// Builds the move tables and the Zobrist keys the first time it is called; later calls do
// nothing. from_fen calls it, so a position is never set up against empty tables.
namespace engine {

void init_tables();

}  // namespace engine
