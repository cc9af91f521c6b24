#include "LessonFile.h"

#include "Errors.h"
#include "LessonFormat.h"
#include "PhraseCipher.h"
#include "TextCodec.h"
#include "StoreErrors.h"

#include <QFile>
#include <QFileInfo>

namespace lekcja {

std::string fileBytes(const QString &path)
{
    return platform::pathBytes(path).toStdString();
}

std::shared_ptr<TSQLiteDatabase> openExistingLesson(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw NotALessonError(QStringLiteral("nie ma pliku lekcji „%1”").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw NotALessonError(QStringLiteral("nie można odczytać pliku „%1”: %2").arg(path, f.errorString()));
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw NotALessonError(QStringLiteral("plik „%1” nie jest bazą SQLite, więc nie jest lekcją").arg(path));
    f.close();
    try {
        auto db = std::make_shared<TSQLiteDatabase>(fileBytes(path));
        if (!db->TableExists("mowa"))
            throw NotALessonError(QStringLiteral("plik „%1” nie ma tabeli mowa, więc nie jest lekcją").arg(path));
        return db;
    } catch (const ESQLiteException &e) {
        throw NotALessonError(QStringLiteral("nie można otworzyć lekcji „%1”: %2").arg(path, QString::fromStdString(lesson::StoreErrorSentence(e))));
    }
}

IdentityInfo readIdentity(ISQLiteDatabase &db)
{
    IdentityInfo info;
    info.tableExists = db.TableExists("autor");
    if (!info.tableExists)
        return info;
    auto t = db.GetTable(lesson::kIdentityQuery);   // ID2, kod1, kod2, lekcja
    info.rows = t->Count();
    if (info.rows > 0) {
        info.id2 = t->FieldAsInteger(0);
        info.kod1 = t->FieldAsString(1);
        info.lekcja = t->FieldAsString(3);
    }
    return info;
}

std::string shownValue(const std::string &stored, const std::string &key, bool *wasEncoded)
{
    try {
        std::string d = PhraseCipher("D", stored, key);
        if (wasEncoded)
            *wasEncoded = true;
        return d;
    } catch (const EConvertError &) {
        if (wasEncoded)
            *wasEncoded = false;
        return stored;
    }
}

bool looksEncoded(const std::string &value)
{
    if (value.size() < 4 || value.size() % 2 != 0)
        return false;
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace lekcja
