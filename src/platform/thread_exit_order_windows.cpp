// Keeps thread_local objects alive until their destructors have run, in
// programs built with MinGW-w64's POSIX threads.
//
// There a thread's thread_local objects are torn down by two pthread key
// destructors, run when the thread ends in the order the keys were made:
// libgcc's, which frees the storage of every thread_local variable of the
// thread, and the C++ run time's, which calls the destructors of the objects
// in that storage. libgcc's key is made on the first use of any thread_local
// (QApplication's constructor makes one), so it usually comes first: a worker
// thread that ends then runs destructors (Qt's regular expression stack, a
// cached QString) on freed memory. When the freed memory has been reused,
// the access violation this raises is swallowed by the loader with the key
// lock of the threads library still held, and the process hangs when it
// exits: the C++ run time deletes its key as it is unloaded and waits for
// that lock for ever.
//
// Registering one destructor for the starting thread before anything touches
// a thread_local makes the run time's key the first one. It has to be the
// run time's own __cxa_thread_atexit, the one libstdc++-6.dll exports and
// Qt's DLLs call: the start-up code of MinGW-w64 links a function of that
// name into every program as well, which makes no key and runs the
// program's own thread_local destructors from its TLS callback, after the
// threads library has freed their storage. The definition below takes the
// place of that one, so the program's thread_local objects go the run time's
// way too. The linker is told to keep this file (see CMakeLists.txt).

#include <windows.h>

namespace {

using ThreadAtExit = int (*)(void (*destructor)(void *), void *object, void *dso);

ThreadAtExit runtimeThreadAtExit()
{
    const HMODULE runtime = GetModuleHandleW(L"libstdc++-6.dll");
    if (!runtime)
        return nullptr;
    return reinterpret_cast<ThreadAtExit>(
        reinterpret_cast<void *>(GetProcAddress(runtime, "__cxa_thread_atexit")));
}

void nothingToDestroy(void *) {}

} // namespace

extern "C" int __cxa_thread_atexit(void (*destructor)(void *), void *object, void *dso)
{
    static const ThreadAtExit runtime = runtimeThreadAtExit();
    return runtime ? runtime(destructor, object, dso) : -1;
}

namespace {

const int registered = __cxa_thread_atexit(nothingToDestroy, nullptr, nullptr);

} // namespace

extern "C" const int pelvanti_thread_exit_order = registered;
