// Keeps thread_local objects alive until their destructors have run, in
// programs built with MinGW-w64's POSIX threads.
//
// There a thread's thread_local objects are torn down by two pthread key
// destructors, run when the thread ends in the order the keys were made:
// libgcc's, which frees the storage of every thread_local variable of the
// thread, and the C++ run time's, which calls the destructors of the objects
// in that storage. libgcc's key is made on the first use of any thread_local,
// so it usually comes first: a worker thread that ends then runs destructors
// (Qt's regular expression stack, a cached QString) on freed memory. The
// access violation this raises is swallowed by the loader, with the key lock
// of the threads library still held, and the process hangs when it exits.
//
// Registering one destructor for the starting thread before anything touches
// a thread_local makes the run time's key the first one. The linker is told
// to keep this file (see CMakeLists.txt), which nothing else refers to.

namespace __cxxabiv1 {
extern "C" int __cxa_thread_atexit(void (*destructor)(void *), void *object, void *dso);
}

namespace {

void nothingToDestroy(void *) {}

const int registered = __cxxabiv1::__cxa_thread_atexit(nothingToDestroy, nullptr, nullptr);

} // namespace

extern "C" const int pelvanti_thread_exit_order = registered;
