/*
 * Advises the kernel to use huge pages for the 2 MB-aligned part of a block.
 */
#include "base/Memoria.h"

#include <cstdint>

#include <sys/mman.h>

namespace memoria {

void chiediPagineGrandi(void *dati, std::size_t n)
{
    constexpr std::uintptr_t Grande = std::uintptr_t(2) << 20;
    const auto da = reinterpret_cast<std::uintptr_t>(dati);
    // The start rounds up and the end down, so memory outside the block is never named.
    const std::uintptr_t inizio = (da + Grande - 1) & ~(Grande - 1);
    const std::uintptr_t fine = (da + n) & ~(Grande - 1);
    if (fine > inizio)
        ::madvise(reinterpret_cast<void *>(inizio), fine - inizio, MADV_HUGEPAGE);
}

} // namespace memoria
