#include "engine/book.h"

// The lookup into the built-in table. It sits beside the generated table, outside the core
// library, so the book generator can link the core before any table exists.
namespace engine {

EngineMove search_book() {
    return search_book(_arybook);
}

}  // namespace engine
