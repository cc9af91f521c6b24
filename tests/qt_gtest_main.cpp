// gtest entry point for tests that need a QApplication; runs on the offscreen
// platform unless the environment names another. ORLIK_TEST_SCREEN=WIDTHxHEIGHT gives
// the offscreen platform one screen of that many device pixels (its own default is
// 800x600); QT_SCALE_FACTOR then scales it as it does on a desktop.
#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryFile> offscreenScreen(const QByteArray &size)
{
    const QList<QByteArray> sides = size.split('x');
    bool wide = false, high = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
    if (!wide || !high || width <= 0 || height <= 0) {
        fprintf(stderr, "ORLIK_TEST_SCREEN=%s is not WIDTHxHEIGHT\n", size.constData());
        std::exit(2);
    }
    auto config = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ekran-XXXXXX.json"));
    if (!config->open())
        std::exit(2);
    config->write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, )"
                                 R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(width)
                      .arg(height)
                      .toUtf8());
    config->flush();
    return config;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::unique_ptr<QTemporaryFile> screen;
    if (platform.isEmpty() || platform == "offscreen") {
        QByteArray chosen("offscreen");
        if (const QByteArray size = qgetenv("ORLIK_TEST_SCREEN"); !size.isEmpty()) {
            screen = offscreenScreen(size);
            chosen += ":configfile=" + screen->fileName().toLocal8Bit();
        }
        qputenv("QT_QPA_PLATFORM", chosen);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
