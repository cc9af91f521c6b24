// Damaged help documents: the reader shows what it can and never crashes.
#include "Corpus.h"
#include "Rtf.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Each corpus case must load exactly when its trimmed bytes begin with the RTF header, so "
// {\rtf1 x" with leading spaces counts as RTF; a refusal must come with an error message, and the
// document is queried either way.
TEST(RtfCorpus, EveryDocumentLoads)
{
    for (const auto &c : corpus::rtfCases()) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        const bool ok = platform::loadRtf(doc, c.bytes, &error);
        const bool isRtf = c.bytes.trimmed().startsWith("{\\rtf");
        EXPECT_EQ(ok, isRtf) << error.toStdString();
        if (!ok)
            EXPECT_FALSE(error.isEmpty());
        // The document is usable afterwards.
        (void)doc.toPlainText();
        (void)doc.pageCount();
    }
}

TEST(RtfCorpus, DamagedDocumentsKeepTheirText)
{
    QTextDocument doc;
    // Three thousand unclosed braces follow the escaped letters; the text before and after them
    // must survive, and either of two spellings of the last letter is accepted.
    EXPECT_TRUE(platform::loadRtf(doc, "{\\rtf1\\ansi\\ansicpg1250 Pomoc \\'b3\\'f3d\\'bf" + QByteArray(3000, '{') +
                                           " dalej"));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Pomoc łódż")) ||
                doc.toPlainText().contains(QStringLiteral("Pomoc łódź")))
        << doc.toPlainText().toStdString();
    EXPECT_TRUE(doc.toPlainText().contains("dalej"));
    EXPECT_TRUE(platform::loadRtf(doc, "{\\rtf1 przed}}}}}} po"));
    EXPECT_TRUE(doc.toPlainText().contains("przed"));
    EXPECT_TRUE(platform::loadRtf(doc, "{\\rtf1 a\\bin999999999 b"));
    EXPECT_TRUE(doc.toPlainText().contains("a"));
}

} // namespace
