#pragma once
// The read path that both programs take through the access layer: open, repair a
// missing mowa, count, list, read each record and decode its picture. Used by the
// corpus tests and by the database fuzz target.
#include <string>

namespace robust {

struct ReadReport {
    bool opened = false;
    bool repaired = false;
    int listed = 0;          // rows of the list query
    int recordsRead = 0;     // records read back by ID
    int picturesShown = 0;   // pictures decoded
    int pictureErrors = 0;   // pictures refused with a JpegError
    int recordErrors = 0;    // record reads refused with an ESQLiteException
    std::string error;       // the access layer's message when the read stopped
    // Where it stopped: "open", "repair", "count" (every column, pictures included),
    // "list" (the list query); empty when it did not stop.
    std::string stage;
};

// Runs the read path; an ESQLiteException ends it and lands in report.error; a
// JpegError counts as a refused picture. Any other exception goes to the caller.
// maxRecords bounds the records read back by ID.
ReadReport readLesson(const std::string &path, int maxRecords = 64);

} // namespace robust
