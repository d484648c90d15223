/*
 * No deadline is set here; finish() hands the code back to main().
 */
#include "process_end.h"

void ProcessEnd::armDeadline(int, int) {}

int ProcessEnd::finish(int code)
{
    return code;
}
