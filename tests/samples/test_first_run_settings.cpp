// The first-run settings file that the build and the install write beside the viewer:
// the viewer's own profile reader must find the lesson in it, and a file the user
// already has must never be replaced.
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool writeSettings(const QString &ini, const QString &lesson)
{
    QProcess p;
    p.start(QStringLiteral(ORLIK_CMAKE_COMMAND),
            {QStringLiteral("-DINI=") + ini, QStringLiteral("-DLESSON=") + lesson,
             QStringLiteral("-P"), QStringLiteral(ORLIK_WRITE_SETTINGS_SCRIPT)});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(FirstRunSettings, NamesTheLessonAndLeavesEveryOtherKeyToItsDefault)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Orlik.ini"));
    const QString lesson = dir.filePath(QStringLiteral("lekcja z odstępem/angielski.db"));
    ASSERT_TRUE(writeSettings(ini, lesson));

    platform::TIniFile f(ini);
    EXPECT_EQ(f.ReadString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), QString()), lesson);
    EXPECT_EQ(f.ReadInteger(QStringLiteral("Plik"), QStringLiteral("Spin"), 4), 4);
    EXPECT_FALSE(f.ReadBool(QStringLiteral("Plik"), QStringLiteral("Repetuj"), false));
    EXPECT_EQ(f.ReadString(QStringLiteral("Okno1"), QStringLiteral("Left"), QStringLiteral("010")),
              QStringLiteral("010"));
}

TEST(FirstRunSettings, NeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Orlik.ini"));
    const QByteArray mine = "[Plik]\r\nNazwa=/home/uczen/moja.db\r\nSpin=8\r\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    ASSERT_TRUE(writeSettings(ini, dir.filePath(QStringLiteral("angielski.db"))));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mine);
}

} // namespace
