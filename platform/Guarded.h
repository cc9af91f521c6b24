#pragma once
// Exceptions escaping code that Qt's event delivery does not run (timer callbacks,
// std::function events) go to one reporter. The windowed part of platform/ installs
// the one that shows the standard error box; without it the text goes to stderr.
#include <exception>

namespace platform {

using ExceptionReporter = void (*)(const std::exception &);
void setExceptionReporter(ExceptionReporter reporter);
void reportException(const std::exception &e);

// Runs f and routes any exception to the reporter.
template <class F> void guarded(F &&f)
{
    try { f(); }
    catch (const std::exception &e) { reportException(e); }
}

} // namespace platform
