#pragma once
// Exceptions escaping code that Qt's event delivery does not run (timer callbacks,
// std::function events) go to one reporter. The windowed part of platform/ installs
// the one that shows the standard error box; without it the text goes to stderr.
#include <exception>
#include <string>

namespace platform {

using ExceptionReporter = void (*)(const std::exception &);
void setExceptionReporter(ExceptionReporter reporter);
void reportException(const std::exception &e);

// The text an error box shows for an exception: e.what(), unless a program that knows
// the exception's kind (a lesson store failure) installed words of its own.
using ExceptionText = std::string (*)(const std::exception &);
void setExceptionText(ExceptionText text);
std::string exceptionText(const std::exception &e);

// Runs f and routes any exception to the reporter.
template <class F> void guarded(F &&f)
{
    try { f(); }
    catch (const std::exception &e) { reportException(e); }
}

} // namespace platform
