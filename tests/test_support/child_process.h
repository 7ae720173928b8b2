// Runs a computation in a forked copy of the test process.
#pragma once
#include <cstdint>
#include <functional>

// The value the child computed, or 0 when it failed or could not be started.
uint64_t RunInChildProcess(const std::function<uint64_t()>& compute);
