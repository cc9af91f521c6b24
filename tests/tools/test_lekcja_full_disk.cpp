// The lesson tool on a disk that is really full: a small tmpfs that a filler file takes
// up to a chosen number of free bytes. Export and import say first, in Polish, that the
// disk is full (never a bare "Unknown error"), leave no unfinished file, and the same
// command works once there is room. Where this machine refuses the mount the test says
// so and ctest shows it as not run.
#include "Errors.h"
#include "Export.h"
#include "Import.h"
#include "SmallDisk.h"
#include "ToolFixture.h"

#include <functional>
#include <memory>

using namespace lekcja;

namespace {

class ToolFullDisk : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        disk = std::make_unique<robust::SmallDisk>(1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (" << disk->why() << ")";
        small = QString::fromStdString(disk->folder());
        // Three records, each with a picture and two recordings of its own.
        fixture::RawLesson l;
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            l.records.push_back({.lp = "00" + n, .werset1 = "Fraza " + n, .werset2 = "Phrase " + n,
                                 .muzyk1 = "a" + n + ".wav", .muzyk2 = "b" + n + ".wav",
                                 .picture = makeJpeg(200 + i, 150).toStdString()});
            write(QStringLiteral("stara/a%1.wav").arg(i), wavBytes(1500 + i, 440));
            write(QStringLiteral("stara/b%1.wav").arg(i), wavBytes(1500 + i, 660));
        }
        fixture::writeLesson(bytesPath(QStringLiteral("stara/l.db")), l);
        ExportOptions e;
        e.lesson = path(QStringLiteral("stara/l.db"));
        e.folder = path(QStringLiteral("tabela"));
        runExport(e);
    }

    // The files of the small disk that a failed command may not leave: unfinished ones.
    QStringList unfinished() const
    {
        QStringList left;
        for (const QString &f : snapshot(small).keys())
            if (f.endsWith(QLatin1String(".czesc")) || f.contains(QLatin1String(".czesc-")))
                left << f;
        return left;
    }

    std::unique_ptr<robust::SmallDisk> disk;
    QString small;
};

std::string failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ToolError &e) {
        return e.message().toStdString();
    }
    return std::string();
}

} // namespace

TEST_F(ToolFullDisk, ExportAndImportSayTheDiskIsFullAndWorkWithRoom)
{
    const struct {
        const char *name;
        std::function<void(const QString &target)> run;
    } commands[] = {
        {"export", [this](const QString &target) {
             ExportOptions e;
             e.lesson = path(QStringLiteral("stara/l.db"));
             e.folder = target;
             runExport(e);
         }},
        {"import into a new lesson", [this](const QString &target) {
             ImportOptions o = options(QStringLiteral("tabela/lekcja.csv"), QString());
             o.lesson = target + QStringLiteral("/nowa.db");
             NoProgress none;
             runImport(o, none);
         }},
    };
    for (const auto &c : commands)
        for (const qint64 room : {0, 8 * 1024, 40 * 1024, 120 * 1024}) {
            SCOPED_TRACE(std::string(c.name) + ", free bytes " + std::to_string(room));
            const QString target = small + QStringLiteral("/%1-%2").arg(QLatin1String(c.name).left(6)).arg(room);
            QDir().mkpath(target);
            disk->fill(room);
            const std::string said = failureOf([&] { c.run(target); });
            disk->unfill();
            ASSERT_FALSE(said.empty()) << "the command fitted; the case shows nothing";
            EXPECT_NE(said.find("Brak miejsca na dysku"), std::string::npos) << said;
            EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;
            EXPECT_EQ(unfinished(), QStringList());
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            EXPECT_EQ(failureOf([&] { c.run(target); }), "") << "with room again";
            QDir(target).removeRecursively();
        }
}
