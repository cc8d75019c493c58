#pragma once
// A name mask typed with an extension ("*.jpg", "holiday*.gif").
#include "finder/core/search_options.h"

namespace lumsift {

// A name mask whose extension names picture types ("*.jpg", "holiday*.JP?")
// keeps the types it names among those wanted, and its name part ("*" when it
// has none). Any other mask stays as it is.
void NarrowByExtension(TSearchOptions& options);

}  // namespace lumsift
