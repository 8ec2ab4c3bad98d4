#include "RealtimeGuard.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

// This test binary replaces the allocator and mutex entry points so that any
// heap use or lock on the audio path shows up, including JUCE's own buffers
// (malloc) and critical sections (pthread mutexes).
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
// glibc's own lock, reached under its versioned name so that ours can wrap it.
int realMutexLock (pthread_mutex_t*);
}
__asm__ (".symver realMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int locks = 0;

inline void note()
{
    if (counting)
        ++allocations;
}

void* allocate (std::size_t size)
{
    note();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace realtime
{
void start()
{
    allocations = 0;
    locks = 0;
    counting = true;
}

Counts stop()
{
    counting = false;
    return { allocations, locks };
}
} // namespace realtime

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    __libc_free (p);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    return realMutexLock (mutex);
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
