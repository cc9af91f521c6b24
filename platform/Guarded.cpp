#include "Guarded.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<ExceptionReporter> g_reporter{nullptr};
}

void setExceptionReporter(ExceptionReporter reporter)
{
    g_reporter = reporter;
}

void reportException(const std::exception &e)
{
    if (const ExceptionReporter r = g_reporter.load())
        r(e);
    else
        std::fprintf(stderr, "%s\n", e.what());
}

} // namespace platform
