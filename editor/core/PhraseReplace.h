#pragma once
// Find and replace across a lesson's phrases, without any window: the plan of what would
// change and its write in one transaction. Phrases are matched as the viewer shows them
// (an encoded one decoded) and an encoded phrase is stored encoded again, so the other
// programs show the new text.
#include "EditorView.h"
#include "LessonSession.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace editor {

// What to replace, as typed in the window; the texts become lesson bytes here.
struct ReplaceQuery {
    QString find, replaceWith;
    bool matchCase = false;
    bool phrase1 = true, phrase2 = true;
};

// One phrase the replace changes. before and after: lesson bytes as the viewer shows
// them; storedBefore and storedAfter: the bytes the record holds and will hold.
struct PhraseChange {
    std::int64_t id = 0;
    std::string lp;
    int field = 1;   // phrase 1 or 2
    std::string before, after;
    std::string storedBefore, storedAfter;
    bool encoded = false;
};
using ReplacePlan = std::vector<PhraseChange>;

// A replace refused before anything was written. The text is Polish (UTF-8) and says
// what to do.
class ReplaceRefused : public std::runtime_error {
public:
    enum class Reason {
        EmptyFind,     // nothing to look for
        NoPhrase,      // neither phrase chosen
        Unencodable,   // the replacement holds a character Windows-1250 cannot hold
        LooksEncoded,  // a plain phrase would read as encoded text afterwards
        Locked,        // writes are refused until the author code is typed
        Changed,       // a record changed or went since the plan was made
    };
    ReplaceRefused(Reason reason, const QString &text);
    Reason reason() const { return FReason; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    Reason FReason;
};

// The changes in lp order (ID breaks ties), phrase 1 before phrase 2 of a record. key:
// the lesson key the editor encodes with. Raises ReplaceRefused, or the store's error
// when the lesson cannot be read.
ReplacePlan PlanReplace(ISQLiteDatabase &db, const ReplaceQuery &query, const std::string &key);

// How many records a plan touches.
int RecordsTouched(const ReplacePlan &plan);

// Writes the plan in one transaction, all or nothing, and tells the view to read the
// list anew; returns the records changed. Refused (ReplaceRefused, nothing written)
// while the session is locked or when a record changed since the plan; a store
// failure raises the store's error with nothing written.
int ApplyReplace(LessonSession &session, const ReplacePlan &plan, IEditorView *view);

} // namespace editor
