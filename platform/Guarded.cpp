/*
 * Keeps both hooks in atomics so they can be set and read from any thread; reportException prefers
 * the installed reporter, otherwise printing exceptionText, which prefers the installed text
 * function over what().
 */
#include "Guarded.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<ExceptionReporter> g_reporter{nullptr};
std::atomic<ExceptionText> g_text{nullptr};
}

void setExceptionText(ExceptionText text)
{
    g_text = text;
}

std::string exceptionText(const std::exception &e)
{
    if (const ExceptionText t = g_text.load())
        return t(e);
    return e.what();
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
        std::fprintf(stderr, "%s\n", exceptionText(e).c_str());
}

} // namespace platform
