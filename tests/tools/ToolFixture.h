#pragma once
// A scratch folder per test with tables, pictures and sounds, and a way to prove that a
// failed command left a folder exactly as it was.
#include "Import.h"
#include "LessonFixture.h"
#include "WavWriter.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    std::string bytesPath(const QString &name) const { return path(name).toStdString(); }
    void write(const QString &name, const QByteArray &bytes) const { ASSERT_TRUE(writeFileBytes(path(name), bytes)); }
    void writeText(const QString &name, const QString &text) const { write(name, text.toUtf8()); }

    // Import options that never look at the process-wide Ctrl+C flag.
    lekcja::ImportOptions options(const QString &table, const QString &lesson) const
    {
        lekcja::ImportOptions o;
        o.table = path(table);
        o.lesson = path(lesson);
        o.authorCode = QStringLiteral("autor");
        o.cancelled = [] { return false; };
        return o;
    }

    // Every file below a folder, hidden ones included, with its bytes.
    static QMap<QString, QByteArray> snapshot(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            files.insert(QDir(folder).relativeFilePath(p), readFileBytes(p));
        }
        return files;
    }

    static QByteArray imageBytes(const QImage &image, const char *format)
    {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, format);
        return b;
    }

    QTemporaryDir dir;
};
