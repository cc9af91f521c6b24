// Writes the lesson the smoke test opens: three records with pictures and sounds.
#include "LessonFixture.h"
#include "WavWriter.h"

#include <QGuiApplication>
#include <cstdio>

// Takes exactly one argument, the folder that receives the lesson database and its sound files.
// Any other argument count prints the usage line and exits with 2.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // The platform variable has to be set before the QGuiApplication below is constructed, because
    // Qt reads it then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    fixture::RawLesson l;
    const char *phrases[3][2] = {{"Dzie\xF1 dobry", "Good morning"},
                                 {"Dobranoc", "Good night"},
                                 {"Dzi\xEAkuj\xEA", "Thank you"}};
    const QColor colours[3] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200)};
    // Each record gets an lp of "001" to "003", its two phrases, sound names such as s1a.wav and
    // s1b.wav, and a 480x320 picture in its own colour. Both WAV files are written into the folder
    // under exactly those names.
    for (int i = 0; i < 3; ++i) {
        fixture::RawRecord r;
        r.lp = "00" + std::to_string(i + 1);
        r.werset1 = phrases[i][0];
        r.werset2 = phrases[i][1];
        r.muzyk1 = "s" + std::to_string(i + 1) + "a.wav";
        r.muzyk2 = "s" + std::to_string(i + 1) + "b.wav";
        r.znak1 = "Nie";
        r.znak2 = "Nie";
        r.picture = makeJpeg(480, 320, colours[i]).toStdString();
        l.records.push_back(r);
        writeWav(folder + QStringLiteral("/s%1a.wav").arg(i + 1), 1500, 440);
        writeWav(folder + QStringLiteral("/s%1b.wav").arg(i + 1), 1500, 660);
    }
    l.identities[0].lekcja = "Powitania";
    // The database goes into the same folder as the WAV files, so each sound name stored in a
    // record matches a file beside lekcja.db.
    fixture::writeLesson((folder + QStringLiteral("/lekcja.db")).toStdString(), l);
    return 0;
}
