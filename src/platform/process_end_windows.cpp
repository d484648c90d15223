#include "process_end.h"

#include <cstdio>
#include <windows.h>

namespace {

struct Deadline
{
    int code;
    DWORD milliseconds;
};

DWORD WINAPI endAtDeadline(void *parameter)
{
    const Deadline deadline = *static_cast<Deadline *>(parameter);
    delete static_cast<Deadline *>(parameter);
    Sleep(deadline.milliseconds);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(deadline.code));
    return 0;
}

} // namespace

void ProcessEnd::armDeadline(int code, int seconds)
{
    // A thread of the system's own, not a QThread: it outlives QApplication
    // and touches neither Qt nor a thread_local.
    auto *deadline = new Deadline{code, DWORD(seconds) * 1000};
    const HANDLE thread = CreateThread(nullptr, 0, endAtDeadline, deadline, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete deadline;
}

int ProcessEnd::finish(int code)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(code));
    return code; // not reached
}
