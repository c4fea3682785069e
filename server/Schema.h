#pragma once

#include <string>

#include "server/Database.h"

namespace server {

// Checks that the file is a sound database of this server, or a new one, then creates what is
// missing and brings an older schema up to date; safe on every start. Empty when the file may
// be used; otherwise why not, for whoever started the server ("is damaged (…): …").
std::string prepareDatabase(Database& db);

}  // namespace server
