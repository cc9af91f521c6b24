// Grades one record in a progress file, prints "ok" and waits to be killed.
#include "LessonRead.h"
#include "Store.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    study::ProgressStore store(QString::fromUtf8(argv[1]));
    const auto lesson = store.lessonId(
        study::lessonKey(lesson::IdentityRow{"1", "KOD", "K2", "dziecko"}, QStringLiteral("/x.db")), true);
    store.grade(lesson, std::atoll(argv[2]), std::atoi(argv[3]), 1'800'000'000'000, 1000,
                study::MemoryModel(), 0.9);
    std::fputs("ok\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}
