#include "left.h"
#include "right.h"
