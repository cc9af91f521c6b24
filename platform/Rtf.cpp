/*
 * Reads rich text (RTF) into a QTextDocument in two passes. Reader::run walks the bytes once and
 * keeps a stack of group states. Control words change the current state. Text bytes are buffered
 * per code page, decoded in flushBytes, and added to runs of the open paragraph, while the font
 * and colour tables fill FFonts and FColors. Reader::write then turns the collected paragraphs
 * into block and character formats and inserts them in one edit block. loadRtf checks the "{\rtf"
 * header, shows other input as plain text, and runs both passes.
 */
#include "Rtf.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Groups deeper than this are flattened into the group at the limit (their text stays,
// their formatting is not undone at their end): no word processor nests that deep, and
// the limit keeps the state stack small whatever the input.
constexpr int kMaxDepth = 1000;
// Numeric parameters saturate here; real ones are far smaller.
constexpr long long kMaxParam = 1000000000LL;
// \tx stops beyond this many in one paragraph are dropped.
constexpr int kMaxTabs = 64;
constexpr double kMaxIndentPt = 1584.0;   // 22 inches, wider than any page
// 24 half-points is 12 pt; used by \plain and by \fs without a positive parameter.
constexpr int kDefaultFontSize = 24;      // half-points

// Where text goes: the body, the name of the font entry being read, the colour table (where only
// ';' counts), or nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

// Compared whole, so equal neighbours share one run and one converted format.
struct CharState {
    int font = -1;               // number in the font table, -1 for none
    int size = kDefaultFontSize; // half-points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int caps = 0;                // 0 none, 1 all capitals, 2 small capitals
    int vertical = 0;            // 0 normal, 1 superscript, 2 subscript
    int fg = 0;                  // colour table index, 0 = automatic
    int bg = 0;
    bool operator==(const CharState &) const = default;
};

// Copied into the Paragraph when it ends, so the state at \par decides the whole paragraph's
// format.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;   // twips
    int sl = 0;             // line spacing: twips, or 240ths of a line with slmult
    bool slMult = false;
    std::vector<QTextOption::Tab> tabs;
    // Set by \tqr, \tqc or \tqdec; applies only to the next \tx, which resets it to left.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool operator==(const ParaState &) const = default;
};

struct GroupState {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct FontDef {
    QString name;
    int charset = 1;   // 1 = the document's default
    int codePage = 0;  // 0 = from charset
    QFont::StyleHint hint = QFont::AnyStyle;
};

struct Run {
    CharState chr;
    QString text;
};

struct Paragraph {
    ParaState para;
    // The character state at the paragraph's end, used as the block's own character format.
    CharState mark;
    std::vector<Run> runs;
};

// Maps an \fcharset number to a code page. 0 means unknown, so the font falls back to the
// document's code page. -2 marks symbol fonts, which flushBytes maps through symbolChar instead of
// a codec.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return -2;      // symbol fonts: their own glyph encoding
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// An empty name means no known codec, which \ansicpg and \cpg then ignore; 1251, for example,
// gives "windows-1251".
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return QByteArray();
    }
}

// Glyphs of symbol fonts that documents use for list bullets.
QChar symbolChar(uchar c)
{
    switch (c) {
    case 0xB7: return QChar(0x2022);
    case 0xA7: return QChar(0x25AA);
    case 0xA8: return QChar(0x25CF);
    case 0xD8: return QChar(0x27A2);
    case 0xFC: return QChar(0x2713);
    case 0x6F: return QChar(0x25A1);
    case 0x71: return QChar(0x25A0);
    // Other bytes keep their code point, for example 0x41 gives 'A'; control bytes become spaces.
    default: return QChar(c < 0x20 ? 0x20 : c);
    }
}

// Every control word the reader acts on; anything else is ignored.
enum class W {
    Unknown, Bin, U, Uc, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, DefTab,
    Par, Line, Tab, EmDash, EnDash, LQuote, RQuote, LDblQuote, RDblQuote, Bullet, Space,
    FontTbl, ColorTbl, SkipDest,
    F, FCharset, Cpg, FRoman, FSwiss, FModern, FScript, FDecor, Red, Green, Blue,
    Plain, Fs, B, I, Ul, UlNone, Strike, V, Caps, SCaps, Super, Sub, NoSuperSub, Cf, Cb,
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tqr, Tqc, Tqdec, Tx
};

// run() must come before write(), which only reads the collected paragraphs, fonts and colours.
class Reader {
public:
    explicit Reader(const QByteArray &data) : FData(data) {}

    void run();
    void write(QTextDocument &doc);

private:
    // input
    int peek() const { return FPos < FData.size() ? uchar(FData[FPos]) : -1; }
    // A control word as read: the word and its numeric parameter, if any.
    struct Word {
        W word = W::Unknown;
        bool hasParam = false;
        long long param = 0;   // within +-kMaxParam
    };
    Word readControlWord();
    void controlWord();
    void unicodeChar(const Word &w);
    // Each of these acts on the words of its kind and tells whether the word was one.
    bool destinationWord(W word);
    void fontTableWord(const Word &w);
    void colorTableWord(const Word &w);
    bool documentWord(W word, int v);
    bool specialCharWord(W word);
    bool characterWord(const Word &w, bool on, int v);
    void paragraphWord(W word, bool on, int v);
    void controlSymbol(char c);
    void groupOpen();
    void groupClose();
    bool swallowedByte();
    void textByte(uchar c);
    void hexByte(uchar c);

    // text
    int currentCodePage() const;
    void flushBytes();
    void emitText(const QString &text);
    void emitChar(QChar c) { emitText(QString(c)); }
    void endParagraph();
    void commitFont();
    void commitColor();

    // output
    std::optional<QColor> color(int index) const;
    QTextCharFormat charFormat(const CharState &c) const;
    static QTextBlockFormat blockFormat(const ParaState &p);

    // A reference, so the caller's array must outlive run().
    const QByteArray &FData;
    qsizetype FPos = 0;
    bool FDone = false;

    std::vector<GroupState> FStack;
    // The live state of the innermost group; FStack holds the saved states of the groups around
    // it.
    GroupState FSt;
    int FOverflow = 0;      // groups opened beyond kMaxDepth, flattened
    bool FStar = false;     // "\*" seen: the next word opens an ignorable destination
    int FSkip = 0;          // fallback characters still to drop after "\u"

    // Changed by \ansi, \mac, \pc, \pca, or by \ansicpg when that has a codec.
    int FDocCodePage = 1252;
    int FDefaultFont = -1;
    // 720 twips, that is 36 pt, until \deftab.
    int FDefTab = 720;
    std::map<int, FontDef> FFonts;
    // Entries with no red, green or blue are nullopt, the automatic colour.
    std::vector<std::optional<QColor>> FColors;

    // font and colour table entries being read
    int FFontNum = -1;
    FontDef FFont;
    // False until an \f starts an entry; commitFont stores nothing while it is false.
    bool FFontOpen = false;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;

    // Consecutive text bytes of one code page; a byte in another code page first flushes these, so
    // one decode never mixes encodings.
    QByteArray FBytes;      // text bytes not yet decoded
    int FBytesCodePage = 0;
    // One decoder per code page, made on first use and kept for the rest of the document.
    std::map<int, std::unique_ptr<QStringDecoder>> FDecoders;

    // Finished paragraphs; FCur is the one still open.
    std::vector<Paragraph> FParas;
    Paragraph FCur;
};

void Reader::run()
{
    const qsizetype n = FData.size();
    // Skip the opening brace of the document group; "{\rtf" was checked by the caller.
    while (FPos < n && uchar(FData[FPos]) != '{')
        ++FPos;
    // Skipping the '{' makes the document group the outermost state, not a pushed one, so its '}'
    // finds FStack empty and ends the run.
    ++FPos;
    while (FPos < n && !FDone) {
        const uchar c = uchar(FData[FPos]);
        if (c == '\\') {
            ++FPos;
            if (FPos >= n)
                break;
            const uchar d = uchar(FData[FPos]);
            // A letter starts a control word; anything else is a one-character control symbol such
            // as \' or \{.
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))
                controlWord();
            else {
                ++FPos;
                controlSymbol(char(d));
            }
        } else if (c == '{') {
            ++FPos;
            groupOpen();
        } else if (c == '}') {
            ++FPos;
            groupClose();
        } else {
            ++FPos;
            // Raw line breaks and NUL bytes are not text; only control words and symbols end
            // paragraphs.
            if (c != '\r' && c != '\n' && c != 0)
                textByte(c);
        }
    }
    // Decodes text still buffered at the end and keeps a font entry cut off by the end of input.
    flushBytes();
    if (FSt.dest == Dest::FontTable)
        commitFont();
    // A trailing empty paragraph, as after a final \par, is dropped; a document without any \par
    // still gets one paragraph, so write() always has a block to format.
    if (!FCur.runs.empty() || FParas.empty())
        endParagraph();
}

// Built once on first call; several RTF words share one meaning, so \sect, \page and \row end a
// paragraph and \cell acts as a tab.
W lookupWord(std::string_view word)
{
    static const std::unordered_map<std::string_view, W> table = [] {
        std::unordered_map<std::string_view, W> t = {
            {"bin", W::Bin}, {"u", W::U}, {"uc", W::Uc}, {"ansi", W::Ansi}, {"mac", W::Mac},
            {"pc", W::Pc}, {"pca", W::Pca}, {"ansicpg", W::AnsiCpg}, {"deff", W::Deff},
            {"deftab", W::DefTab},
            {"par", W::Par}, {"sect", W::Par}, {"page", W::Par}, {"row", W::Par},
            {"nestrow", W::Par}, {"column", W::Par},
            {"line", W::Line}, {"softline", W::Line},
            {"tab", W::Tab}, {"cell", W::Tab}, {"nestcell", W::Tab},
            {"emdash", W::EmDash}, {"endash", W::EnDash}, {"lquote", W::LQuote},
            {"rquote", W::RQuote}, {"ldblquote", W::LDblQuote}, {"rdblquote", W::RDblQuote},
            {"bullet", W::Bullet}, {"emspace", W::Space}, {"enspace", W::Space},
            {"qmspace", W::Space},
            {"fonttbl", W::FontTbl}, {"colortbl", W::ColorTbl},
            {"f", W::F}, {"fcharset", W::FCharset}, {"cpg", W::Cpg}, {"froman", W::FRoman},
            {"fswiss", W::FSwiss}, {"fmodern", W::FModern}, {"fscript", W::FScript},
            {"fdecor", W::FDecor}, {"red", W::Red}, {"green", W::Green}, {"blue", W::Blue},
            {"plain", W::Plain}, {"fs", W::Fs}, {"b", W::B}, {"i", W::I},
            {"ulnone", W::UlNone}, {"strike", W::Strike}, {"striked", W::Strike}, {"v", W::V},
            {"caps", W::Caps}, {"scaps", W::SCaps}, {"super", W::Super}, {"sub", W::Sub},
            {"nosupersub", W::NoSuperSub}, {"cf", W::Cf}, {"cb", W::Cb}, {"highlight", W::Cb},
            {"chcbpat", W::Cb},
            {"pard", W::Pard}, {"ql", W::Ql}, {"qr", W::Qr}, {"qc", W::Qc}, {"qj", W::Qj},
            {"qd", W::Qj}, {"li", W::Li}, {"ri", W::Ri}, {"fi", W::Fi}, {"sb", W::Sb},
            {"sa", W::Sa}, {"sl", W::Sl}, {"slmult", W::SlMult}, {"tqr", W::Tqr}, {"tqc", W::Tqc}, {"tqdec", W::Tqdec},
            {"tx", W::Tx}, {"tb", W::Tx},
        };
        // Every underline style becomes plain underline.
        for (const char *u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulth",
                              "ulw", "ulwave", "ulhwave", "ululdbwave", "ulthd", "ulthdash",
                              "ulldash", "ulthldash", "ulthdashd", "ulthdashdd"})
            t.emplace(u, W::Ul);
        // Destinations whose content is not shown.
        for (const char *d : {
                 "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
                 "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
                 "atnauthor", "object", "shp", "nonshppict", "fldinst", "pn", "xe", "tc", "tcn",
                 "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl", "private",
                 "template", "txe", "author", "operator", "title", "subject", "doccomm",
                 "keywords", "comment", "company", "manager", "category", "buptim", "creatim",
                 "printim", "revtim", "hlinkbase", "userprops", "docvar", "generator",
                 "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                 "mmathPr", "pgdsctbl", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
                 "aftncn", "objdata", "objclass", "objname", "picprop", "shpinst", "sp", "sn",
                 "sv", "datafield", "formfield", "bkmkstart", "bkmkend", "blipuid",
                 "protusertbl", "wgrffmtfilter"})
            t.emplace(d, W::SkipDest);
        return t;
    }();
    const auto it = table.find(word);
    return it == table.end() ? W::Unknown : it->second;
}

Reader::Word Reader::readControlWord()
{
    const qsizetype n = FData.size();
    const qsizetype start = FPos;
    while (FPos < n) {
        const uchar c = uchar(FData[FPos]);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            break;
        ++FPos;
    }
    Word w;
    // Words are at most 32 letters; a longer run of letters is no word we know.
    w.word = FPos - start > 32 ? W::Unknown
                               : lookupWord(std::string_view(FData.constData() + start, size_t(FPos - start)));
    bool negative = false;
    // A '-' counts only when a digit follows; otherwise it stays in the input as text.
    if (FPos < n && FData[FPos] == '-' && FPos + 1 < n && FData[FPos + 1] >= '0'
        && FData[FPos + 1] <= '9') {
        negative = true;
        ++FPos;
    }
    while (FPos < n && FData[FPos] >= '0' && FData[FPos] <= '9') {
        w.hasParam = true;
        // Saturates instead of overflowing: with param at most 1e9, param*10 plus a digit still
        // fits in long long before the cap, so "\fs99999999999" gives 1000000000.
        w.param = std::min(kMaxParam, w.param * 10 + (FData[FPos] - '0'));
        ++FPos;
    }
    if (negative)
        w.param = -w.param;
    // One space after a word is its delimiter and is consumed; a second space is text.
    if (FPos < n && FData[FPos] == ' ')
        ++FPos;
    return w;
}

void Reader::controlWord()
{
    const Word w = readControlWord();
    // Binary data follows whatever the destination; step over it without reading it.
    if (w.word == W::Bin) {
        flushBytes();
        const qsizetype len = w.hasParam && w.param > 0 ? qsizetype(w.param) : 0;
        // Clamped to the bytes left, so a length past the end only ends the input.
        FPos += std::min(len, FData.size() - FPos);
        return;
    }
    // Inside a skipped destination only \bin matters; the skip ends when the group closes and its
    // saved state returns.
    if (FSt.dest == Dest::Skip)
        return;
    // Text before the word is decoded under the state it was written in, before the word can
    // change font or code page.
    flushBytes();
    const bool star = FStar;
    FStar = false;
    if (FSkip > 0) {
        // A control word stands for one fallback character of a "\u".
        --FSkip;
        return;
    }
    if (w.word == W::U) {
        unicodeChar(w);
        return;
    }
    if (star) {
        // An ignorable destination: nothing of it is ours to show.
        FSt.dest = Dest::Skip;
        return;
    }
    if (destinationWord(w.word))
        return;
    if (FSt.dest == Dest::FontTable) {
        fontTableWord(w);
        return;
    }
    if (FSt.dest == Dest::ColorTable) {
        colorTableWord(w);
        return;
    }
    // A word without a parameter, or with a nonzero one, turns a toggle on; "\b0" turns it off.
    const bool on = !w.hasParam || w.param != 0;
    const int v = int(w.param);   // within +-kMaxParam
    // Each handler returns false for words not its own; paragraphWord ignores whatever is left, so
    // unknown words have no effect.
    if (!documentWord(w.word, v) && !specialCharWord(w.word) && !characterWord(w, on, v))
        paragraphWord(w.word, on, v);
}

void Reader::unicodeChar(const Word &w)
{
    long long v = w.param;
    if (v < 0)
        v += 65536;
    // A zero, missing or out-of-range value emits nothing, but the fallback count is still set
    // below.
    if (w.hasParam && v > 0 && v <= 0xFFFF) {
        const FontDef *font = nullptr;
        if (auto it = FFonts.find(FSt.chr.font); it != FFonts.end())
            font = &it->second;
        QChar ch{char16_t(v)};
        // In a charset-2 font, U+F000 to U+F0FF map by their low byte, so 0xF0B7 gives
        // symbolChar(0xB7), a bullet.
        if (font && font->charset == 2 && v >= 0xF000 && v <= 0xF0FF)
            ch = symbolChar(uchar(v - 0xF000));
        if (ch.unicode() >= 0x20 || ch == QLatin1Char('\t'))
            emitChar(ch);
    }
    FSkip = FSt.uc;
}

bool Reader::destinationWord(W word)
{
    switch (word) {
    case W::FontTbl:
        FSt.dest = Dest::FontTable;
        return true;
    case W::ColorTbl:
        FSt.dest = Dest::ColorTable;
        // A new colour table starts with no pending entry.
        FColorSet = false;
        FRed = FGreen = FBlue = 0;
        return true;
    case W::SkipDest:
        FSt.dest = Dest::Skip;
        return true;
    default:
        return false;
    }
}

// \f stores the previous entry and starts a new one; later words fill that entry until the next \f
// or ';'.
void Reader::fontTableWord(const Word &w)
{
    switch (w.word) {
    case W::F:
        commitFont();
        FFontNum = int(w.param);
        FFont = FontDef();
        FFontOpen = true;
        break;
    case W::FCharset: FFont.charset = int(w.param); break;
    case W::Cpg: FFont.codePage = int(w.param); break;
    case W::FRoman: FFont.hint = QFont::Serif; break;
    case W::FSwiss: FFont.hint = QFont::SansSerif; break;
    case W::FModern: FFont.hint = QFont::Monospace; break;
    case W::FScript: FFont.hint = QFont::Cursive; break;
    case W::FDecor: FFont.hint = QFont::Decorative; break;
    default: break;
    }
}

void Reader::colorTableWord(const Word &w)
{
    // Clamped, so \red300 gives 255.
    const int v = int(std::clamp<long long>(w.param, 0, 255));
    switch (w.word) {
    case W::Red: FRed = v; FColorSet = true; break;
    case W::Green: FGreen = v; FColorSet = true; break;
    case W::Blue: FBlue = v; FColorSet = true; break;
    default: break;
    }
}

// The document's code page, default font and tab width, and the "\u" fallback count.
bool Reader::documentWord(W word, int v)
{
    switch (word) {
    case W::Ansi: FDocCodePage = 1252; return true;
    case W::Mac: FDocCodePage = 10000; return true;
    case W::Pc: FDocCodePage = 437; return true;
    case W::Pca: FDocCodePage = 850; return true;
    case W::AnsiCpg:
        // A code page without a codec name keeps the previous one.
        if (!codecName(v).isEmpty())
            FDocCodePage = v;
        return true;
    case W::Deff:
        FDefaultFont = v;
        // Text before any \f gets the default font, unless a font was already chosen.
        if (FSt.chr.font < 0)
            FSt.chr.font = FDefaultFont;
        return true;
    case W::DefTab:
        // A non-positive width keeps the previous one; larger widths are capped at 31680 twips (22
        // inches).
        if (v > 0)
            FDefTab = std::min(v, 31680);
        return true;
    case W::Uc: FSt.uc = std::clamp(v, 0, 255); return true;
    default: return false;
    }
}

bool Reader::specialCharWord(W word)
{
    switch (word) {
    case W::Par: endParagraph(); return true;
    // A line break inside the paragraph, not a new block.
    case W::Line: emitChar(QChar::LineSeparator); return true;
    case W::Tab: emitChar(QLatin1Char('\t')); return true;
    case W::EmDash: emitChar(QChar(0x2014)); return true;
    case W::EnDash: emitChar(QChar(0x2013)); return true;
    case W::LQuote: emitChar(QChar(0x2018)); return true;
    case W::RQuote: emitChar(QChar(0x2019)); return true;
    case W::LDblQuote: emitChar(QChar(0x201C)); return true;
    case W::RDblQuote: emitChar(QChar(0x201D)); return true;
    case W::Bullet: emitChar(QChar(0x2022)); return true;
    case W::Space: emitChar(QLatin1Char(' ')); return true;
    default: return false;
    }
}

bool Reader::characterWord(const Word &w, bool on, int v)
{
    CharState &c = FSt.chr;
    switch (w.word) {
    // Resets every character property but keeps the default font rather than none.
    case W::Plain: {
        const int font = FDefaultFont;
        c = CharState();
        c.font = font;
        return true;
    }
    case W::F: c.font = v; return true;
    // Capped at 2000 half-points (1000 pt).
    case W::Fs: c.size = w.hasParam && v > 0 ? std::min(v, 2000) : kDefaultFontSize; return true;
    case W::B: c.bold = on; return true;
    case W::I: c.italic = on; return true;
    case W::Ul: c.underline = on; return true;
    case W::UlNone: c.underline = false; return true;
    case W::Strike: c.strike = on; return true;
    case W::V: c.hidden = on; return true;
    case W::Caps: c.caps = on ? 1 : 0; return true;
    case W::SCaps: c.caps = on ? 2 : 0; return true;
    // These ignore the parameter; only \nosupersub clears them.
    case W::Super: c.vertical = 1; return true;
    case W::Sub: c.vertical = 2; return true;
    case W::NoSuperSub: c.vertical = 0; return true;
    // Negative indexes become 0, the automatic colour.
    case W::Cf: c.fg = std::max(v, 0); return true;
    case W::Cb: c.bg = std::max(v, 0); return true;
    default: return false;
    }
}

void Reader::paragraphWord(W word, bool on, int v)
{
    ParaState &p = FSt.para;
    switch (word) {
    // Resets tabs too; character state is untouched.
    case W::Pard: p = ParaState(); break;
    case W::Ql: p.align = Qt::AlignLeft; break;
    case W::Qr: p.align = Qt::AlignRight; break;
    case W::Qc: p.align = Qt::AlignHCenter; break;
    case W::Qj: p.align = Qt::AlignJustify; break;
    // Kept in twips here; blockFormat converts and clamps them.
    case W::Li: p.li = v; break;
    case W::Ri: p.ri = v; break;
    case W::Fi: p.fi = v; break;
    case W::Sb: p.sb = v; break;
    case W::Sa: p.sa = v; break;
    case W::Sl: p.sl = v; break;
    case W::SlMult: p.slMult = on; break;
    case W::Tqr: p.nextTabType = QTextOption::RightTab; break;
    case W::Tqc: p.nextTabType = QTextOption::CenterTab; break;
    case W::Tqdec: p.nextTabType = QTextOption::DelimiterTab; break;
    case W::Tx:
        // A stop at a non-positive position, or beyond kMaxTabs, is dropped, but the pending type
        // still resets.
        if (v > 0 && int(p.tabs.size()) < kMaxTabs) {
            // Twips to points: \tx1440 gives a stop at 72 pt.
            QTextOption::Tab tab(std::min(v, 31680) / 20.0, p.nextTabType);
            if (p.nextTabType == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char('.');
            p.tabs.push_back(tab);
        }
        p.nextTabType = QTextOption::LeftTab;
        break;
    default:
        break;
    }
}

void Reader::controlSymbol(char c)
{
    // Handled before the skip test so its two hex digits are consumed even in a skipped
    // destination; hexByte then drops the byte.
    if (c == '\'') {
        // Two hex digits; a broken escape is dropped.
        auto hex = [](int ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        const int h = hex(peek());
        if (h < 0)
            return;
        ++FPos;
        const int l = hex(peek());
        // When only the first digit is valid it has been consumed, and the next character is read
        // again as ordinary input.
        if (l < 0)
            return;
        ++FPos;
        // "\'e9" gives byte 0xE9, decoded later in the code page in force.
        hexByte(uchar(h * 16 + l));
        return;
    }
    if (FSt.dest == Dest::Skip)
        return;
    // Escaped braces and backslash are literal bytes, decoded with the rest of the text.
    if (c == '\\' || c == '{' || c == '}') {
        textByte(uchar(c));
        return;
    }
    if (c == '*') {
        // Marks the next control word as opening an ignorable destination; controlWord clears it
        // on that word.
        FStar = true;
        return;
    }
    flushBytes();
    if (FSkip > 0) {
        --FSkip;
        return;
    }
    switch (c) {
    case '~': emitChar(QChar(0x00A0)); break;
    case '_': emitChar(QChar(0x2011)); break;
    case '\n':
    case '\r':
        // A backslash before a raw line break ends the paragraph like \par, but only in body text.
        if (FSt.dest == Dest::Text)
            endParagraph();
        break;
    case '\t': emitChar(QLatin1Char('\t')); break;
    default: break;   // "\-" optional hyphen, "\|", "\:" and unknown symbols
    }
}

void Reader::groupOpen()
{
    flushBytes();
    FSkip = 0;
    FStar = false;
    // Past kMaxDepth no state is saved; FOverflow counts the group so its '}' restores nothing.
    if (int(FStack.size()) >= kMaxDepth) {
        ++FOverflow;
        return;
    }
    FStack.push_back(FSt);
}

void Reader::groupClose()
{
    flushBytes();
    FSkip = 0;
    FStar = false;
    if (FOverflow > 0) {
        --FOverflow;
        return;
    }
    // A font entry ends when its group closes, even without ';'.
    if (FSt.dest == Dest::FontTable)
        commitFont();
    if (FStack.empty()) {
        // The document's own group has ended; whatever follows is not part of it.
        FDone = true;
        return;
    }
    // Kept before restoring, to tell whether the colour table's own group has just closed.
    const Dest inner = FSt.dest;
    FSt = std::move(FStack.back());
    FStack.pop_back();
    // A last colour entry without a closing ';' is still stored when its table group ends.
    if (inner == Dest::ColorTable && FSt.dest != Dest::ColorTable && FColorSet)
        commitColor();
}

// A text byte inside a skipped destination, or standing for a \u fallback
// character, is swallowed.
bool Reader::swallowedByte()
{
    if (FSt.dest == Dest::Skip)
        return true;
    // Text ends a pending \*, so it applies only to a word that follows at once.
    FStar = false;
    if (FSkip > 0) {
        --FSkip;
        return true;
    }
    return false;
}

void Reader::textByte(uchar c)
{
    if (swallowedByte())
        return;
    // Flushes first, so the tab keeps its place after the buffered text.
    if (c == '\t') {
        flushBytes();
        emitChar(QLatin1Char('\t'));
        return;
    }
    if (c < 0x20)
        return;
    // Only ';' counts here: it stores the pending entry, or an automatic one when no component was
    // given.
    if (FSt.dest == Dest::ColorTable) {
        if (c == ';')
            commitColor();
        return;
    }
    if (FSt.dest == Dest::FontTable && c == ';') {
        flushBytes();
        commitFont();
        return;
    }
    const int cp = currentCodePage();
    if (!FBytes.isEmpty() && cp != FBytesCodePage)
        flushBytes();
    FBytesCodePage = cp;
    FBytes.append(char(c));
}

void Reader::hexByte(uchar c)
{
    if (swallowedByte())
        return;
    // Unlike textByte, an escaped ';' is only a character, so it never ends a font entry.
    if (FSt.dest == Dest::ColorTable)
        return;
    const int cp = currentCodePage();
    if (!FBytes.isEmpty() && cp != FBytesCodePage)
        flushBytes();
    FBytesCodePage = cp;
    FBytes.append(char(c));
}

int Reader::currentCodePage() const
{
    // In body text the current font decides: its \cpg when that has a codec, else its charset's
    // code page, so \fcharset238 gives 1250. Font names, unknown fonts and fonts without either
    // use the document's code page.
    if (FSt.dest == Dest::Text) {
        auto it = FFonts.find(FSt.chr.font);
        if (it != FFonts.end()) {
            if (it->second.codePage != 0 && !codecName(it->second.codePage).isEmpty())
                return it->second.codePage;
            const int cp = codePageOfCharset(it->second.charset);
            if (cp != 0)
                return cp;
        }
    }
    return FDocCodePage;
}

void Reader::flushBytes()
{
    if (FBytes.isEmpty())
        return;
    QString text;
    // Symbol fonts skip the codec and map each byte through symbolChar.
    if (FBytesCodePage == -2) {
        text.reserve(FBytes.size());
        for (char b : std::as_const(FBytes))
            text.append(symbolChar(uchar(b)));
    } else {
        auto &dec = FDecoders[FBytesCodePage];
        if (!dec) {
            QByteArray name = codecName(FBytesCodePage);
            // Stateless, so each call decodes its bytes alone; hex escapes of one multi-byte
            // character stay together because hexByte appends without flushing.
            dec = std::make_unique<QStringDecoder>(name.isEmpty() ? "windows-1252" : name.constData(),
                                                   QStringDecoder::Flag::Stateless);
            // A codec missing from the Qt build falls back to Latin-1.
            if (!dec->isValid())
                dec = std::make_unique<QStringDecoder>(QStringDecoder::Latin1,
                                                       QStringDecoder::Flag::Stateless);
        }
        text = dec->decode(FBytes);
    }
    FBytes.clear();
    // Control characters carry no text; a rich-text control shows none of them.
    text.removeIf([](QChar ch) { return ch.unicode() < 0x20 && ch != QLatin1Char('\t'); });
    emitText(text);
}

void Reader::emitText(const QString &text)
{
    if (text.isEmpty())
        return;
    switch (FSt.dest) {
    case Dest::Text:
        // Hidden text is dropped.
        if (FSt.chr.hidden)
            return;
        // Text in the same character state as the last run joins it, so a paragraph keeps few
        // runs.
        if (!FCur.runs.empty() && FCur.runs.back().chr == FSt.chr)
            FCur.runs.back().text += text;
        else
            FCur.runs.push_back(Run{FSt.chr, text});
        break;
    case Dest::FontTable:
        // Names stop growing at about 256 characters; text before the entry's \f is dropped.
        if (FFontOpen && FFont.name.size() < 256)
            FFont.name += text;
        break;
    default:
        break;
    }
}

void Reader::endParagraph()
{
    // The paragraph takes the state at its end, so properties set anywhere before \par apply to
    // all of it.
    FCur.para = FSt.para;
    FCur.mark = FSt.chr;
    FParas.push_back(std::move(FCur));
    FCur = Paragraph();
}

void Reader::commitFont()
{
    if (!FFontOpen)
        return;
    FFont.name = FFont.name.trimmed();
    // A repeated font number replaces the earlier entry.
    FFonts[FFontNum] = FFont;
    FFontOpen = false;
    FFont = FontDef();
}

// Each ';' adds one entry, so indexes follow the table's order.
void Reader::commitColor()
{
    if (FColorSet)
        FColors.emplace_back(QColor(FRed, FGreen, FBlue));
    else
        FColors.emplace_back(std::nullopt);
    FColorSet = false;
    FRed = FGreen = FBlue = 0;
}

std::optional<QColor> Reader::color(int index) const
{
    // Index 0 and indexes past the table give no colour, so \cf0 is automatic whatever entry 0
    // holds.
    if (index <= 0 || index >= int(FColors.size()))
        return std::nullopt;
    return FColors[size_t(index)];
}

QTextCharFormat Reader::charFormat(const CharState &c) const
{
    QTextCharFormat f;
    auto it = FFonts.find(c.font);
    // Symbol fonts and fonts without a name keep the default family; symbol-font text was already
    // mapped through symbolChar.
    if (it != FFonts.end() && it->second.charset != 2 && !it->second.name.isEmpty()) {
        f.setFontFamilies(QStringList{it->second.name});
        if (it->second.hint != QFont::AnyStyle)
            f.setFontStyleHint(it->second.hint);
    }
    // Half-points to points: \fs23 gives 11.5 pt.
    f.setFontPointSize(std::max(1, c.size) / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.caps == 1)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.caps == 2)
        f.setFontCapitalization(QFont::SmallCaps);
    if (c.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (auto fg = color(c.fg))
        f.setForeground(*fg);
    if (auto bg = color(c.bg))
        f.setBackground(*bg);
    return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState &p)
{
    // Twips to points, clamped to plus or minus 1584 pt: \li1440 gives 72 pt.
    auto pt = [](int twips) { return std::clamp(twips / 20.0, -kMaxIndentPt, kMaxIndentPt); };
    QTextBlockFormat b;
    b.setAlignment(p.align);
    // Margins cannot go negative, while the first-line indent below may.
    b.setLeftMargin(std::max(0.0, pt(p.li)));
    b.setRightMargin(std::max(0.0, pt(p.ri)));
    b.setTextIndent(pt(p.fi));
    b.setTopMargin(std::max(0.0, pt(p.sb)));
    b.setBottomMargin(std::max(0.0, pt(p.sa)));
    // With \slmult the value is 240ths of a line, so \sl360\slmult1 gives 150% (clamped to 50 to
    // 500%). Otherwise a positive value is a minimum height and a negative one an exact height.
    if (p.sl != 0 && p.slMult)
        b.setLineHeight(std::clamp(std::abs(p.sl) * 100.0 / 240.0, 50.0, 500.0),
                        QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0)
        b.setLineHeight(pt(p.sl), QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        b.setLineHeight(pt(-p.sl), QTextBlockFormat::FixedHeight);
    if (!p.tabs.empty())
        b.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
    return b;
}

void Reader::write(QTextDocument &doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    // Off during the load, so the load adds no undo steps; the old setting is restored at the end.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextOption option = doc.defaultTextOption();
    // Twips to points: the default 720 gives 36 pt.
    option.setTabStopDistance(FDefTab / 20.0);
    doc.setDefaultTextOption(option);

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Neighbouring paragraphs and runs mostly share their formats; convert each once.
    std::optional<CharState> lastChr;
    QTextCharFormat lastCharFormat;
    auto cachedCharFormat = [&](const CharState &c) -> const QTextCharFormat & {
        if (!lastChr || !(*lastChr == c)) {
            lastChr = c;
            lastCharFormat = charFormat(c);
        }
        return lastCharFormat;
    };
    std::optional<ParaState> lastPara;
    QTextBlockFormat lastBlockFormat;

    bool first = true;
    for (const Paragraph &p : FParas) {
        if (!lastPara || !(*lastPara == p.para)) {
            lastPara = p.para;
            lastBlockFormat = blockFormat(p.para);
        }
        const QTextBlockFormat &bf = lastBlockFormat;
        // A copy, because the cached format is overwritten when the runs below are converted.
        const QTextCharFormat mark = cachedCharFormat(p.mark);
        // A cleared document already has one empty block; the first paragraph formats it instead
        // of inserting a second.
        if (first) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(mark);
            first = false;
        } else {
            cursor.insertBlock(bf, mark);
        }
        for (const Run &r : p.runs)
            cursor.insertText(r.text, cachedCharFormat(r.chr));
    }
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

} // namespace

bool loadRtf(QTextDocument &doc, const QByteArray &rtf, QString *error)
{
    qsizetype start = 0;
    // Whitespace before the header is allowed.
    while (start < rtf.size() && std::isspace(uchar(rtf[start])))
        ++start;
    // Only the first five bytes after the whitespace are compared, so "{\rtf1" passes.
    if (!rtf.mid(start, 5).startsWith("{\\rtf")) {
        // Not a rich-text document: shown as the plain text it is.
        QStringDecoder dec("windows-1250", QStringDecoder::Flag::Stateless);
        // Decoded as windows-1250, or as Latin-1 when that codec is missing; NUL characters are
        // removed.
        QString text = dec.isValid() ? QString(dec.decode(rtf)) : QString::fromLatin1(rtf);
        text.remove(QChar(0));
        doc.setPlainText(text);
        if (error)
            *error = QStringLiteral("To nie jest dokument w formacie RTF.");
        // The plain text stays in doc even though false is returned.
        return false;
    }
    try {
        Reader reader(rtf);
        reader.run();
        reader.write(doc);
    } catch (const std::exception &) {
        // Only an allocation failure can get here; leave an empty document.
        doc.clear();
        if (error)
            *error = QStringLiteral("Za mało pamięci, by wczytać dokument RTF.");
        return false;
    }
    if (error)
        error->clear();
    return true;
}

} // namespace platform
