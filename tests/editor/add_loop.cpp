// Adds records to a lesson until killed, the way the editor adds one: the text
// columns and the picture in one transaction. Prints each completed ID and flushes.
// Usage: editor_add_loop <lesson.db> <picture bytes>
#include "LessonFormat.h"
#include "SQLiteTable3.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <lesson.db> <picture bytes>\n", argv[0]);
        return 2;
    }
    const long size = std::strtol(argv[2], nullptr, 10);
    std::string picture(static_cast<size_t>(size > 4 ? size : 4), '\x5A');
    picture[0] = '\xFF';
    picture[1] = '\xD8';
    picture[picture.size() - 2] = '\xFF';
    picture[picture.size() - 1] = '\xD9';
    try {
        TSQLiteDatabase db(argv[1]);
        for (long i = 0;; ++i) {
            lesson::RecordFields f;
            f.lp = std::to_string(100000 + i);
            f.werset1 = "Fraza \xB9\xE6\xEA " + std::to_string(i);
            f.werset2 = "Phrase " + std::to_string(i);
            f.muzyk1 = "a.wav";
            f.muzyk2 = "b.wav";
            f.znak1 = "Nie";
            f.znak2 = "Nie";
            const std::int64_t id = lesson::addRecord(db, f, picture);
            std::printf("%lld\n", static_cast<long long>(id));
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
