#pragma once

#include <cstddef>

namespace memoria {

// A hint that a large block about to be filled be backed by huge pages where
// the kernel gives them on request: filling 88 MB then takes a few dozen
// page faults instead of twenty thousand.  Only the block's whole 2 MB
// stretches are named; a smaller block is left alone.
void chiediPagineGrandi(void *dati, std::size_t n);

} // namespace memoria
