// The sample lesson as the build wrote it, read back the way the programs read it.
#include "SampleContent.h"

#include "Jpeg.h"
#include "LessonFormat.h"
#include "MediaPlayer.h"
#include "PhraseCipher.h"
#include "SQLiteTable3.h"
#include "SoundPath.h"
#include "TextCodec.h"
#include "multicrypt.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Path of the built sample lesson, fixed by the build through a macro.
const QString kLesson = QStringLiteral(ORLIK_SAMPLE_LESSON);

class SampleLesson : public ::testing::Test {
protected:
    // Opens the lesson and runs the list query with the cursor on the first row; the tests then
    // walk the list forward in step with sample::entries().
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(kLesson)) << "build the target sample_lesson first";
        // pathBytes turns the QString path into the byte string the database constructor takes.
        db = std::make_shared<TSQLiteDatabase>(std::string(platform::pathBytes(kLesson)));
        list = db->GetTable(lesson::kListQuery);
        list->MoveFirst();
    }
    // Folder of the lesson file, where its sound files are looked up.
    QString folder() const { return QFileInfo(kLesson).absolutePath(); }

    // What the viewer shows: the value decoded with the default password, or the value
    // itself when it does not decode.
    static std::string shown(const std::string &stored, bool *wasEncoded)
    {
        try {
            // Decodes with mode "D" and the default lesson key; an EConvertError marks a value
            // stored plain, and the flag tells the caller which case it was.
            const std::string d = PhraseCipher("D", stored, DefaultLessonKey());
            *wasEncoded = true;
            return d;
        } catch (const EConvertError &) {
            *wasEncoded = false;
            return stored;
        }
    }

    ISQLiteDatabasePtr db;
    ISQLiteTablePtr list;
};

TEST_F(SampleLesson, IdentityNamesTheLessonAndUnlocksWithTheDocumentedCode)
{
    // One listed row per sample entry, so the record loop below covers every row.
    ASSERT_EQ(list->Count(), static_cast<int>(sample::entries().size()));
    EXPECT_EQ(platform::fromAnsi(list->FieldByName("lekcja")), sample::lessonName());
    const std::string kod1 = list->FieldByName("kod1");
    const std::string kod2 = list->FieldByName("kod2");
    // kod2 must hold kod1 reversed, so "abc" pairs with "cba".
    EXPECT_EQ(kod2, std::string(kod1.rbegin(), kod1.rend()));
    const std::string plain = DecryptIdentity(kod1, IdentityKey());
    // Requiring more than 22 characters keeps substr(22) in range and non-empty: 22 letters come
    // first, then the author code.
    ASSERT_GT(plain.size(), 22u);
    EXPECT_EQ(plain.substr(22), sample::kAuthorCode);
    for (char c : plain.substr(0, 22))
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
}

TEST_F(SampleLesson, EveryRecordShowsItsPhrasesPictureAndSounds)
{
    platform::initAudio();
    auto player = platform::createRealMediaPlayer();
    const auto &entries = sample::entries();
    int encodedRecords = 0;
    // i and the list cursor advance together, and ASSERT_FALSE(EOF_) ends the test if the list
    // runs out before the entries do.
    for (std::size_t i = 0; i < entries.size(); ++i, list->Next()) {
        ASSERT_FALSE(list->EOF_());
        const sample::Entry &e = entries[i];
        SCOPED_TRACE(e.lp);
        EXPECT_EQ(list->FieldByName("lp"), e.lp);   // listed in lp order

        bool enc1 = false, enc2 = false, encS1 = false, encS2 = false;
        EXPECT_EQ(platform::fromAnsi(shown(list->FieldByName("werset1"), &enc1)), e.phrase1);
        EXPECT_EQ(platform::fromAnsi(shown(list->FieldByName("werset2"), &enc2)), e.phrase2);
        const QString sound1 = platform::fromAnsi(shown(list->FieldByName("muzyk1"), &encS1));
        const QString sound2 = platform::fromAnsi(shown(list->FieldByName("muzyk2"), &encS2));
        // All four text fields of a record must agree with the entry, encoded together or plain
        // together, and znak1 and znak2 hold Zak only on an encoded record.
        EXPECT_EQ(enc1, e.encoded);
        EXPECT_EQ(enc2, e.encoded);
        EXPECT_EQ(encS1, e.encoded);
        EXPECT_EQ(encS2, e.encoded);
        EXPECT_EQ(list->FieldByName("znak1"), e.encoded ? "Zak" : "");
        EXPECT_EQ(list->FieldByName("znak2"), e.encoded ? "Zak" : "");
        encodedRecords += e.encoded ? 1 : 0;

        for (const QString &name : {sound1, sound2}) {
            // Each decoded sound name must resolve to a file beside the lesson that opens and
            // lasts more than 300 ms and less than 5000 ms.
            const QString path = platform::resolveSoundFile(folder(), name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString() << " beside the lesson";
            player->setFileName(path);
            ASSERT_NO_THROW(player->open()) << path.toStdString();
            const long long ms = player->lengthMs();
            EXPECT_GT(ms, 300) << path.toStdString();
            EXPECT_LT(ms, 5000) << path.toStdString();
            player->close();
        }

        // The picture, read the way the record display reads it.
        auto record = db->GetTable(lesson::selectRecordSql(list->FieldAsInteger(list->FieldIndex("ID"))));
        const int pic = record->FieldIndex("picture");
        // The picture field must be non-null and hold a blob with a JPEG that decodes to 640x480
        // and stays under 60 KiB.
        ASSERT_FALSE(record->FieldIsNull(pic));
        const TMemoryStream *blob = record->FieldAsBlob(pic);
        ASSERT_NE(blob, nullptr);
        const QByteArray jpeg = QByteArray::fromStdString(blob->Data());
        EXPECT_TRUE(platform::looksLikeJpeg(jpeg));
        const QImage image = platform::decodeJpeg(jpeg);
        EXPECT_EQ(image.size(), QSize(640, 480));
        EXPECT_LT(jpeg.size(), 60 * 1024) << "keep the bundled lesson small";
    }
    // After the last entry the cursor must be past the end, so the list holds no extra rows.
    EXPECT_TRUE(list->EOF_());
    EXPECT_GE(encodedRecords, 2) << "the sample shows decoding with the default password";
}

} // namespace
