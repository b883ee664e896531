// The C library's allocator: two heaps, and the free pages inside them returned on request.
#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's own headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ShareTwoHeaps()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void GiveFreedPagesBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
