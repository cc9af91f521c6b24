#pragma once
// The SQLite entry points the access layer calls; the system library's own declarations.
#include <sqlite3.h>
