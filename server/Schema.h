#pragma once

#include "server/Sqlite.h"

namespace server {

// Creates every table and index that is missing; safe to run on every start.
bool applySchema(Database& db);

}  // namespace server
