#pragma once

#include <cstdint>

#include "server/Sqlite.h"

namespace server {

// Deletes a user and everything the server keeps of them: every token, their marks, their
// solved endgames, and the profile with its study time. Runs inside the caller's transaction,
// so it all goes or nothing does; false when a statement failed. Deleting a user that is not
// there changes nothing and succeeds: `deleted` tells whether there was one.
bool deleteUser(Database& db, std::int64_t userId, bool& deleted);

}  // namespace server
