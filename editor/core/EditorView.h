#pragma once
// What the editor's core tells its window. The core holds the state (the list's order,
// the current row, the lock); the window only shows it. Calls arrive in the order the
// user sees the effects.
#include "LessonFormat.h"

#include <cstdint>

namespace editor {

// What an edit changed in the list, for the window to show (0-based positions).
struct ListChange {
    enum class Kind { None, Inserted, Moved, Removed, Reload } kind = Kind::None;
    int from = -1, to = -1;
    std::int64_t id = 0;
    lesson::RecordFields texts;   // the row's listed texts (Inserted, Moved)
};

class IEditorView {
public:
    virtual ~IEditorView() = default;

    // An add, a save or a delete changed these rows; Reload: the list is read anew.
    virtual void ListChanged(const ListChange &change) = 0;
    // The current row of the list (1 for the first, 0 for none). A row above 0 was
    // chosen as the record ChosenID() names.
    virtual void CurrentRowChanged(int row) = 0;
    // Writes were refused (locked) or allowed.
    virtual void LockChanged(bool locked) = 0;
};

} // namespace editor
