#pragma once
// What a failure of the store means to the person at the keyboard: one Polish sentence
// per kind of failure, chosen by SQLite's extended result code that the layer's
// exception carries. Every program and the command-line tool say it in these words.
#include <exception>
#include <string>

namespace lesson {

enum class StoreFailure {
    Other,              // the layer's own checks, or a code without a sentence of its own
    ReadOnly,           // the file or the medium refuses writes
    ReadOnlyFolder,     // the folder refuses the journal a write needs
    NotClosed,          // a journal left by an interrupted write, on read-only media
    DiskFull,
    Busy,               // another program holds the lesson
    Damaged,            // not a database, or a damaged one
    CannotOpen,         // no such folder, no access, or not a regular file
    DiskError,          // the disk or the network share failed a read or a write
    NoMemory,
    TooBig,
};

StoreFailure ClassifyStoreFailure(int extendedCode);

// The Polish sentence (UTF-8): what happened and what to do.
const char *StoreFailureSentence(StoreFailure f);

// For an ESQLiteException (or lesson::ENotALesson, whose text is Polish already): the
// sentence, then on the next line the store's own text. Any other exception: its text.
std::string StoreErrorText(const std::exception &e);
// The sentence alone, for output that carries no English; empty for other exceptions.
std::string StoreErrorSentence(const std::exception &e);

} // namespace lesson
