/*
 * Names the four grades; clamping maps an out-of-range grade to the name at the nearest end.
 */
#include "Grades.h"

#include <algorithm>

namespace study {

const char *gradeName(int grade)
{
    static const char *const names[] = {"Nie pamiętam", "Trudne", "Dobrze", "Łatwe"};
    return names[std::clamp(grade, int(kAgain), int(kEasy)) - kAgain];
}

} // namespace study
