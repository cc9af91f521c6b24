// Help document reader: any bytes load into a document (or are shown as text).
#include "FuzzCommon.h"
#include "Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdlib>

void orlikFuzzInit(int *argc, char ***argv)
{
    // The offscreen platform lets the GUI application start without a display, unless the
    // environment already chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the application is created once and kept for every input.
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
}

std::vector<std::string> orlikFuzzSeeds()
{
    return {"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\li720\\fi-360\\f0\\fs24 Pomoc \\'b3\\'f3d\\'bf "
            "\\b gruba\\b0 \\i kursywa\\i0 \\ul podkre\\'9clenie\\ulnone\\par\\tab\\cf1 \\u322?\\uc0\\u378 x\\par}",
            "{\\rtf1{\\*\\generator x;}{\\pict\\pngblip\\picw10 89504e47}\\bin3 abc}",
            "{\\rtf1 {{{{}}}}\\par\\line\\page\\sect\\cell\\row}", "zwyk\xB3y tekst"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTextDocument doc;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool ok = platform::loadRtf(doc, bytes, &error);
    // A failed load must explain itself; a failure with an empty error aborts.
    if (!ok && error.isEmpty())
        std::abort();
    (void)doc.toPlainText();
    return 0;
}
