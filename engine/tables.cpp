#include "engine/tables.h"

#include "engine/pregen.h"
#include "engine/zobrist.h"

namespace engine {
namespace {
bool _tablesready = false;
}  // namespace

void init_tables() {
    if (_tablesready) return;
    pregen_all();
    init_zobtable();
    _tablesready = true;
}

}  // namespace engine
