// The one rule both the lesson tool and the editor name a phrase's sound file by.
#include "SoundName.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(SoundFileName, NextFreeNumberOnAClash)
{
    struct Case {
        const char *what, *lesson, *lp;
        int phrase;
        const char *extension;
        QStringList taken;
        const char *name;
    };
    const Case cases[] = {
        {"free", "/l/zerowa.db", "001", 1, ".mp3", {}, "zerowa_001_1.mp3"},
        {"second phrase", "/l/zerowa.db", "001", 2, ".mp3", {}, "zerowa_001_2.mp3"},
        {"without lame", "/l/zerowa.db", "001", 1, ".wav", {}, "zerowa_001_1.wav"},
        {"taken once", "/l/zerowa.db", "001", 1, ".mp3", {"zerowa_001_1.mp3"}, "zerowa_001_1_2.mp3"},
        {"taken twice", "/l/zerowa.db", "001", 2, ".mp3", {"zerowa_001_2.mp3", "zerowa_001_2_2.mp3"},
         "zerowa_001_2_3.mp3"},
        {"a gap is used", "/l/zerowa.db", "001", 1, ".wav", {"zerowa_001_1.wav", "zerowa_001_1_3.wav"},
         "zerowa_001_1_2.wav"},
        {"the other kind does not clash", "/l/zerowa.db", "001", 1, ".wav", {"zerowa_001_1.mp3"},
         "zerowa_001_1.wav"},
        {"names made safe", "/x/Moja lekcja.v2.db", "1/2", 1, ".mp3", {"Moja_lekcja_v2_1_2_1.mp3"},
         "Moja_lekcja_v2_1_2_1_2.mp3"},
        {"empty lp", "zerowa.db", "", 1, ".mp3", {}, "zerowa__1.mp3"},
    };
    for (const Case &c : cases) {
        // Records every name the callback is asked about, so the check below can see the search
        // stopped at the first free name.
        QStringList asked;
        const QString name = media::soundFileName(QString::fromUtf8(c.lesson), QString::fromUtf8(c.lp), c.phrase,
                                                  QString::fromUtf8(c.extension), [&](const QString &n) {
                                                      asked << n;
                                                      return c.taken.contains(n);
                                                  });
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.what;
        // Every name up to the chosen one is asked about, in order, the chosen one last.
        ASSERT_FALSE(asked.isEmpty()) << c.what;
        EXPECT_EQ(asked.last(), name) << c.what;
    }
}

} // namespace
