// lekcja sprawdz: one lesson planted with one problem of every kind.
#include "ToolFixture.h"

#include "Check.h"
#include "Errors.h"
#include "PhraseCipher.h"
#include "Jpeg.h"
#include "PhraseCipherDetail.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <set>

#include <turbojpeg.h>

using namespace lekcja;

// Fixture for runCheck. Each test writes a lesson database under the scratch folder with
// fixture::writeLesson and then checks it by path.
class Check : public ToolTest {
protected:
    // A lesson whose every record is fine: plain and encoded phrases, sounds beside it
    // (one in another letter case), a picture each.
    fixture::RawLesson cleanLesson()
    {
        // Encoded fields use DefaultLessonKey, so a check without a key decodes them. Record 001
        // names b.wav while the file is B.wav, and CleanLessonHasNoProblems expects no problem for
        // it. The encoded sound name "brak" of record 003 has no file, yet it is also expected to
        // pass.
        const std::string key = DefaultLessonKey();
        write(QStringLiteral("l/a.wav"), wavBytes(300));
        write(QStringLiteral("l/B.wav"), wavBytes(300));
        write(QStringLiteral("l/c.wav"), wavBytes(300));
        const std::string jpeg = makeJpeg(64, 48).toStdString();
        fixture::RawLesson l;
        l.records = {
            {.lp = "001", .werset1 = "Kot", .werset2 = "Cat", .muzyk1 = "a.wav", .muzyk2 = "b.wav", .picture = jpeg},
            {.lp = "002", .werset1 = PhraseCipher("E", "Pies", key), .werset2 = "Dog",
             .muzyk1 = PhraseCipher("E", "c.wav", key), .muzyk2 = "", .picture = jpeg},
            {.lp = "003", .werset1 = "Dom", .werset2 = PhraseCipher("E", "House", key), .muzyk1 = "",
             .muzyk2 = PhraseCipher("E", "brak", key), .picture = jpeg},
        };
        return l;
    }
    // With no key, runCheck picks its own. TheKeyDecidesWhatDecodes shows that cleanLesson's
    // encoded records pass then, but not with a different key.
    std::vector<Problem> check(const QString &lesson, std::optional<QString> key = std::nullopt)
    {
        CheckOptions o;
        o.lesson = path(lesson);
        o.key = key;
        return runCheck(o);
    }
};

TEST_F(Check, CleanLessonHasNoProblems)
{
    fixture::writeLesson(bytesPath(QStringLiteral("l/l.db")), cleanLesson());
    const auto problems = check(QStringLiteral("l/l.db"));
    // Each unexpected problem is reported through its printed line, so a failure shows what the
    // check found.
    for (const Problem &p : problems)
        ADD_FAILURE() << problemLine(p).toStdString();
    EXPECT_EQ(problemsJson(problems), QStringLiteral("[]\n"));
}

TEST_F(Check, EveryPlantedProblemIsFoundExactlyOnce)
{
    fixture::RawLesson l = cleanLesson();
    // Text stored under a .wav name, for the bad-sound plant.
    write(QStringLiteral("l/zly.wav"), QByteArray("to nie jest dźwięk, tylko tekst"));
    const QByteArray good = makeJpeg(64, 48);
    // The XOR pattern gives a picture with much detail, so most of the JPEG is image data and
    // cutting it in half leaves a header with its data cut short.
    const QByteArray noisy = [] {
        QImage img(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                img.setPixel(x, y, qRgb((x * 7) ^ y, (y * 13) ^ x, x * y));
        return platform::encodeJpeg(img, 90);
    }();
    const std::string other = "inny klucz";
    // A base record that passes on its own: a.wav exists from cleanLesson and the picture is a
    // small valid JPEG. Each plant then spoils one thing.
    const auto rec = [&](const char *lp) {
        return fixture::RawRecord{.lp = lp, .werset1 = "Kot", .werset2 = "b", .muzyk1 = "a.wav", .muzyk2 = "",
                                  .picture = good.toStdString()};
    };
    // One record per plant: its lp, the problem code expected for it, and the change that causes
    // it. Plant "001" repeats cleanLesson's first lp, and an empty lp gives empty-lp.
    struct Plant {
        const char *lp;
        const char *code;
        std::function<void(fixture::RawRecord &)> spoil;
    } plants[] = {
        {"101", "missing-sound", [](auto &r) { r.muzyk2 = "nie-ma.mp3"; }},
        {"102", "bad-sound", [](auto &r) { r.muzyk1 = "zly.wav"; }},
        {"103", "no-picture", [](auto &r) { r.picture = std::nullopt; }},
        {"104", "no-picture", [](auto &r) { r.picture = ""; }},
        {"105", "bad-picture", [&](auto &r) { r.picture = noisy.left(noisy.size() / 2).toStdString(); }},
        {"106", "large-picture", [](auto &r) { r.picture = makeJpeg(1921, 400).toStdString(); }},
        {"", "empty-lp", [](auto &) {}},
        {"001", "duplicate-lp", [](auto &) {}},
        {"109", "empty-phrase", [](auto &r) { r.werset2 = ""; }},
        {"110", "not-decodable", [&](auto &r) {
             // Record 110 spoils both its phrase and its sound with another key, yet the expected
             // set holds one not-decodable entry for it, so one record yields one such problem.
             // Fixed seeds keep the encoded bytes the same on each run.
             r.werset1 = cipher_detail::PhraseCipherWithSeed("Zdanie zakodowane innym kluczem", other, 77);
             r.muzyk1 = cipher_detail::PhraseCipherWithSeed("a.wav", other, 78);
         }},
        {"111", "not-decodable", [&](auto &r) { r.muzyk1 = cipher_detail::PhraseCipherWithSeed("a.wav", other, 3); }},
    };
    // A multiset, because no-picture and not-decodable are each planted twice and both occurrences
    // must be found.
    std::multiset<std::pair<std::string, std::string>> expected;
    for (const Plant &p : plants) {
        fixture::RawRecord r = rec(p.lp);
        p.spoil(r);
        l.records.push_back(r);
        expected.insert({p.lp, p.code});
    }
    // An extra identity row must give one "identity" problem, which belongs to no record and so
    // has an empty lp.
    l.identities.push_back(fixture::RawIdentity{std::nullopt, "1", "1", "druga"});
    expected.insert({"", "identity"});
    fixture::writeLesson(bytesPath(QStringLiteral("l/l.db")), l);
    // The check must not touch the database; the bytes before and after are compared.
    const QByteArray before = readFileBytes(path(QStringLiteral("l/l.db")));

    const auto problems = check(QStringLiteral("l/l.db"));
    std::multiset<std::pair<std::string, std::string>> found;
    for (const Problem &p : problems)
        found.insert({p.lp.toStdString(), p.code.toStdString()});
    EXPECT_EQ(found, expected);
    EXPECT_EQ(readFileBytes(path(QStringLiteral("l/l.db"))), before);   // never written

    // The JSON form carries the same problems with their record IDs.
    const QJsonDocument doc = QJsonDocument::fromJson(problemsJson(problems).toUtf8());
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), qsizetype(problems.size()));
    for (qsizetype i = 0; i < doc.array().size(); ++i) {
        const QJsonObject o = doc.array().at(i).toObject();
        // QJsonObject::keys() returns keys sorted, so this demands exactly these four keys.
        EXPECT_EQ(o.keys(), (QStringList{"detail", "id", "lp", "problem"}));
        EXPECT_EQ(o.value("problem").toString(), problems[std::size_t(i)].code);
        EXPECT_EQ(o.value("lp").toString(), problems[std::size_t(i)].lp);
        // A problem without a record ID, such as identity, must carry a JSON null rather than omit
        // the key.
        if (problems[std::size_t(i)].id)
            EXPECT_EQ(o.value("id").toInteger(), *problems[std::size_t(i)].id);
        else
            EXPECT_TRUE(o.value("id").isNull());
    }
}

TEST_F(Check, TheKeyDecidesWhatDecodes)
{
    fixture::writeLesson(bytesPath(QStringLiteral("l/l.db")), cleanLesson());
    std::set<std::string> lps;
    // With the wrong key only 002 and 003, which hold encoded fields, fail, and only as
    // not-decodable. The plain record 001 is unaffected.
    for (const Problem &p : check(QStringLiteral("l/l.db"), QStringLiteral("zły klucz"))) {
        EXPECT_EQ(p.code, QStringLiteral("not-decodable"));
        lps.insert(p.lp.toStdString());
    }
    EXPECT_EQ(lps, (std::set<std::string>{"002", "003"}));
}

TEST_F(Check, IdentityRowMissingAndFilesThatAreNoLesson)
{
    // A lesson with an empty autor table and one with no autor table each give a single identity
    // problem with no ID, while their records stay fine.
    fixture::RawLesson none = cleanLesson();
    none.identities.clear();
    fixture::writeLesson(bytesPath(QStringLiteral("l/bez.db")), none);
    fixture::RawLesson noTable = cleanLesson();
    noTable.withAutorTable = false;
    fixture::writeLesson(bytesPath(QStringLiteral("l/bez-tabeli.db")), noTable);
    for (const QString lesson : {QStringLiteral("l/bez.db"), QStringLiteral("l/bez-tabeli.db")}) {
        const auto problems = check(lesson);
        ASSERT_EQ(problems.size(), 1u) << lesson.toStdString();
        EXPECT_EQ(problems[0].code, QStringLiteral("identity"));
        EXPECT_FALSE(problems[0].id.has_value());
    }

    // Text, a SQLite file without lesson tables, an empty file and a missing path must all throw
    // NotALessonError rather than report problems.
    write(QStringLiteral("tekst.db"), QByteArray("to nie jest baza"));
    fixture::rawExec(bytesPath(QStringLiteral("inna.db")), "CREATE TABLE x(a);");
    write(QStringLiteral("pusty.db"), QByteArray());
    for (const QString lesson : {QStringLiteral("tekst.db"), QStringLiteral("inna.db"), QStringLiteral("pusty.db"),
                                 QStringLiteral("brak.db")}) {
        EXPECT_THROW(check(lesson), NotALessonError) << lesson.toStdString();
    }
    // Checking a missing path must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("brak.db"))));
}

// "Encoded" as the viewer decides it (the text decodes with the key), and a problem
// wherever the viewer would then show garbage.
TEST_F(Check, WhatTheViewerWouldShowAsGarbageIsReported)
{
    // Plain text made only of lower-case hex letters is reported as hex-phrase, except "ab", which
    // is too short to decode.
    const std::string key = DefaultLessonKey();
    const std::string other = "inny klucz";
    const std::string jpeg = makeJpeg(20, 20).toStdString();
    struct Case {
        const char *what;
        std::string werset1, muzyk1;
        const char *code;   // nullptr: no problem
    };
    std::vector<Case> cases = {
        {"plain word", "Kot", "", nullptr},
        {"plain hex digits, lower case", "abcdef", "", "hex-phrase"},
        {"plain English word of hex letters", "bed", "", "hex-phrase"},
        {"plain word of two letters", "ab", "", nullptr},   // too short to decode
    };
    // Seeds 0, 5, …, 255 give 52 seeds × 4 cases = 208 encoded records. With the 4 plain cases
    // that makes 212 records, lp 1000 to 1211.
    for (unsigned seed = 0; seed < 256; seed += 5) {
        const auto s = static_cast<unsigned char>(seed);
        cases.push_back({"the lesson's key, phrase alone", cipher_detail::PhraseCipherWithSeed("Dzie\xF1 dobry", key, s), "",
                         nullptr});
        cases.push_back({"the lesson's key, with its sound", cipher_detail::PhraseCipherWithSeed("Pies", key, s),
                         cipher_detail::PhraseCipherWithSeed("brak", key, s), nullptr});
        cases.push_back({"another key, with its sound (as the editor encodes)",
                         cipher_detail::PhraseCipherWithSeed("Pies", other, s),
                         cipher_detail::PhraseCipherWithSeed("brak", other, s), "not-decodable"});
        cases.push_back({"another key, phrase alone",
                         cipher_detail::PhraseCipherWithSeed("Zdanie zakodowane innym kluczem", other, s), "",
                         "not-decodable"});
    }
    // Nothing has been written under l yet in this test, so the folder is made here.
    QDir(dir.path()).mkpath(QStringLiteral("l"));
    fixture::RawLesson l;
    for (std::size_t i = 0; i < cases.size(); ++i)
        l.records.push_back({.lp = std::to_string(1000 + i), .werset1 = cases[i].werset1, .werset2 = "b",
                             .muzyk1 = cases[i].muzyk1, .picture = jpeg});
    fixture::writeLesson(bytesPath(QStringLiteral("l/l.db")), l);
    std::map<std::string, std::string> found;
    for (const Problem &p : check(QStringLiteral("l/l.db"))) {
        // Each record may have at most one problem; a second one for the same lp fails here.
        EXPECT_FALSE(found.count(p.lp.toStdString())) << "two problems for " << p.lp.toStdString();
        found[p.lp.toStdString()] = p.code.toStdString();
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto it = found.find(std::to_string(1000 + i));
        const std::string got = it == found.end() ? "(none)" : it->second;
        // "(none)" stands for a case expected to pass, so both outcomes compare as strings.
        EXPECT_EQ(got, cases[i].code ? cases[i].code : "(none)") << cases[i].what << " #" << i;
    }
}

TEST_F(Check, ADetailStaysOnOneLine)
{
    fixture::RawLesson l;
    // The lp and the missing sound name carry line breaks and a tab. The single missing-sound line
    // must show them as backslash escapes, and JSON's own escaping produces the same letters.
    l.records = {{.lp = "a\nb", .werset1 = "x", .werset2 = "y", .muzyk1 = "dwa\r\nwiersze\t.wav",
                  .picture = makeJpeg(20, 20).toStdString()}};
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    const auto problems = check(QStringLiteral("l.db"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].code, QStringLiteral("missing-sound"));
    const QString line = problemLine(problems[0]);
    EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(u'\t')) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("dwa\\r\\nwiersze\\t.wav"))) << line.toStdString();
    // The JSON keeps the text itself.
    EXPECT_TRUE(problemsJson(problems).contains(QStringLiteral("dwa\\r\\nwiersze\\t.wav")));
}

namespace {

// A CMYK picture as print work brings it (turbojpeg writes it as YCCK, like Photoshop).
QByteArray cmykJpeg(int w, int h)
{
    // A fixed pattern of 4 ink bytes per pixel; the row pitch is w × 4.
    std::vector<unsigned char> inks(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < inks.size(); ++i)
        inks[i] = static_cast<unsigned char>((i * 37) ^ (i >> 7));
    tjhandle c = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // EXPECT rather than ASSERT, because the helper returns a value; a failure is recorded and the
    // test carries on.
    EXPECT_EQ(tjCompress2(c, inks.data(), w, w * 4, h, TJPF_CMYK, &out, &size, TJSAMP_420, 90, 0), 0);
    // The QByteArray takes its own copy, so turbojpeg's buffer can be freed next.
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(c);
    return bytes;
}

} // namespace

// The check decodes a picture as both programs do: what they show passes, what they show
// damaged or not at all is bad-picture, and the box pictures are shrunk into is the limit.
TEST_F(Check, PicturesAsTheProgramsShowThem)
{
    const QByteArray cmyk = cmykJpeg(320, 240);
    // Precondition: the platform decoder must read this CMYK JPEG, or the "CMYK" case that expects
    // no problem would test nothing.
    ASSERT_FALSE(platform::decodeJpeg(cmyk).isNull());
    const QByteArray rgb = makeJpeg(320, 240);
    struct Case {
        const char *what;
        QByteArray picture;
        const char *code;   // nullptr: no problem
    } cases[] = {
        {"CMYK", cmyk, nullptr},
        {"CMYK cut in half", cmyk.left(cmyk.size() / 2), "bad-picture"},
        {"RGB cut after its header", rgb.left(rgb.size() - 40), "bad-picture"},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8), "bad-picture"},
        {"the box itself", makeJpeg(1920, 1080), nullptr},
        {"one column wider", makeJpeg(1921, 1080), "large-picture"},
        {"one row higher", makeJpeg(1920, 1081), "large-picture"},
        {"the box on its side", makeJpeg(1080, 1920), "large-picture"},
    };
    // Records are numbered from lp 100 in case order, so each outcome maps back to its case.
    fixture::RawLesson l;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        l.records.push_back({.lp = std::to_string(100 + i), .werset1 = "a", .werset2 = "b",
                             .picture = cases[i].picture.toStdString()});
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    std::map<std::string, Problem> found;
    for (const Problem &p : check(QStringLiteral("l.db")))
        found.emplace(p.lp.toStdString(), p);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto it = found.find(std::to_string(100 + i));
        const std::string got = it == found.end() ? "(none)" : it->second.code.toStdString() + ": " +
                                                                   it->second.detail.toStdString();
        // Only the code before ':' is compared; the detail is printed with a failure.
        EXPECT_EQ(got.substr(0, got.find(':')), cases[i].code ? cases[i].code : "(none)") << cases[i].what << " — " << got;
    }
}

// A recording fits the words it was made for: one file named by records with other
// words is reported, and so is a sound file beside the lesson that no record names.
TEST_F(Check, ASoundSharedByOtherWordsAndASoundNoRecordNames)
{
    // Record 004 reuses a.wav with the same words and passes. Record 005 names A.WAV with other
    // words and must be reported as shared-sound, so sound names match regardless of case.
    fixture::RawLesson l = cleanLesson();
    l.records.push_back({.lp = "004", .werset1 = "Kot", .werset2 = "Cat", .muzyk1 = "a.wav", .muzyk2 = "",
                         .picture = l.records[0].picture});   // the same words: fine
    l.records.push_back({.lp = "005", .werset1 = "Mysz", .werset2 = "Mouse", .muzyk1 = "A.WAV", .muzyk2 = "",
                         .picture = l.records[0].picture});   // other words
    // zbedny.mp3 is named by no record and must give one unused-sound with an empty lp. The hidden
    // .ukryty.wav is not reported.
    write(QStringLiteral("l/zbedny.mp3"), QByteArray("ID3"));
    write(QStringLiteral("l/.ukryty.wav"), wavBytes(10));
    fixture::writeLesson(bytesPath(QStringLiteral("l/l.db")), l);
    std::vector<std::pair<QString, QString>> found;
    for (const Problem &p : check(QStringLiteral("l/l.db")))
        found.emplace_back(p.lp, p.code);
    // An exact vector: problems of records come before the unused-sound problem of the folder.
    EXPECT_EQ(found, (std::vector<std::pair<QString, QString>>{{QStringLiteral("005"), QStringLiteral("shared-sound")},
                                                                {QString(), QStringLiteral("unused-sound")}}));
}
