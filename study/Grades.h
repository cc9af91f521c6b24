#pragma once
// What the learner's four grades are called: on the study buttons, in a record's history
// and in the lesson tool's report alike.
#include "Model.h"

namespace study {

// A grade's name (UTF-8). A number outside kAgain..kEasy, as a damaged progress file may
// hold, is named as the nearest grade.
const char *gradeName(int grade);

} // namespace study
