// Only tests and benchmarks include this header: the test seams of every platform library,
// each declared in its library's own testing.h. The program itself never calls these.
#pragma once

#include "platform/files/testing.h"
#include "platform/windows/testing.h"
#include "platform/sound/testing.h"
#include "platform/desktop/testing.h"
