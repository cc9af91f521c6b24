// Writes the damaged-input corpus into a folder:
//   orlik_corpus <dir> [--big]
// lessons/ (damaged lessons), pictures/, settings/, help/ and sounds/ (a lesson folder
// with a FIFO, a device link, a directory and corrupt sounds; names.txt lists the
// hostile names).
#include "Corpus.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <dir> [--big]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool big = argc > 2 && std::strcmp(argv[2], "--big") == 0;
    try {
        const auto lessons = corpus::writeLessonCorpus(dir + "/lessons", big);
        std::size_t n = lessons.size();
        auto dump = [&](const std::string &sub, const std::vector<corpus::BytesCase> &cases,
                        const char *ext) {
            std::filesystem::create_directories(dir + "/" + sub);
            for (const auto &c : cases)
                corpus::writeFile(dir + "/" + sub + "/" + c.name + ext, c.bytes);
            n += cases.size();
        };
        dump("pictures", corpus::jpegCases(), ".jpg");
        dump("settings", corpus::iniCases(), ".ini");
        dump("help", corpus::rtfCases(), ".rtf");
        const auto sounds = corpus::makeSoundCorpus(QString::fromStdString(dir + "/sounds/lekcja"));
        QByteArray names;
        for (const auto &s : sounds)
            names += QByteArray::fromStdString(s.name) + "\t" + s.stored.toUtf8() + "\n";
        corpus::writeFile(dir + "/sounds/names.txt", names);
        n += sounds.size();
        std::printf("%zu corpus items written to %s\n", n, dir.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
