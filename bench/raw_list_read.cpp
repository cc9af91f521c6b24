// The raw work of Orlik's start: a small program that opens a lesson with plain sqlite3,
// runs the list's SELECT of the listed columns in lp order and looks at every byte.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return 1;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, ID2, kod1, "
                           "kod2, lekcja FROM  mowa,autor ORDER BY lp",
                           -1, &st, nullptr) != SQLITE_OK)
        return 1;
    unsigned long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 12; ++c) {
            const auto *t = sqlite3_column_text(st, c);
            for (int i = 0, n = sqlite3_column_bytes(st, c); t && i < n; ++i)
                sum += t[i];
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("%lu\n", sum);
    return 0;
}
