#pragma once
// Our own reader for the rich-text (RTF) documents that word processors write, enough
// for the help files: code pages, Unicode escapes, font and colour tables, character
// and paragraph formatting. Pictures, objects and unknown destinations are skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace platform {

// Replaces the content of doc with the document in rtf.
// Returns true when rtf is an RTF document ("{\rtf" at its start, leading blanks
// allowed) and was read; a damaged document (unbalanced braces, truncated) is read
// as far as it goes and still counts as read. Data that is not RTF at all is shown
// as plain Windows-1250 text, the way a rich-text control shows it, and the result
// is false with a Polish reason in *error.
// Never throws; runs in time linear in the size of rtf, whatever the input.
bool loadRtf(QTextDocument &doc, const QByteArray &rtf, QString *error = nullptr);

} // namespace platform
