#pragma once

// Clang's thread-safety annotations, which -Wthread-safety checks: what a mutex guards
// and what a function needs held. Other compilers see nothing.

#if defined(__clang__)
#define TARNWICK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TARNWICK_THREAD_ANNOTATION(x)
#endif

// A type that is a lock (a mutex), or an object that holds one for its scope.
#define CAPABILITY(name) TARNWICK_THREAD_ANNOTATION(capability(name))
#define LOCKABLE CAPABILITY("mutex")
#define SCOPED_CAPABILITY TARNWICK_THREAD_ANNOTATION(scoped_lockable)

// A member read or written only with the mutex held; a pointer whose target is.
#define GUARDED_BY(mutex) TARNWICK_THREAD_ANNOTATION(guarded_by(mutex))
#define PT_GUARDED_BY(mutex) TARNWICK_THREAD_ANNOTATION(pt_guarded_by(mutex))

// A function that needs the mutexes held by its caller, or not held.
#define REQUIRES(...) TARNWICK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TARNWICK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// A function that takes the mutexes, or lets them go.
#define ACQUIRE(...) TARNWICK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TARNWICK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TARNWICK_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

// A function that checks at run time that the mutex is held.
#define ASSERT_CAPABILITY(mutex) TARNWICK_THREAD_ANNOTATION(assert_capability(mutex))
// A function that returns the given mutex.
#define RETURN_CAPABILITY(mutex) TARNWICK_THREAD_ANNOTATION(lock_returned(mutex))

// For code the analysis cannot follow; say why where it is used.
#define NO_THREAD_SAFETY_ANALYSIS TARNWICK_THREAD_ANNOTATION(no_thread_safety_analysis)
