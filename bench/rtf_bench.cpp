// The help document reader on documents of growing size: the time per byte should
// stay flat (linear reading), for ordinary text as well as for deep nesting and
// long runs of markup.
#include "Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

QByteArray helpPage(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
                     "{\\f1\\froman\\fcharset238 Times New Roman;}}{\\colortbl ;\\red128\\green0\\blue0;}";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\qj\\li720\\fi-360\\sa120\\f1\\fs20 Lekcj\\'ea mo\\'bfna {\\b przegl\\'b9da\\'e6} "
               "krok po kroku, {\\i\\cf1 albo} pu\\'9cci\\'e6 jako pokaz\\tab \\u8364?.\\par\n";
    return rtf + "}";
}

void BM_HelpPage(benchmark::State &state)
{
    // range(0) is the paragraph count: 8, 64, 512 and 4096.
    const QByteArray rtf = helpPage(int(state.range(0)));
    for (auto _ : state) {
        // A fresh document each time, so every load starts from an empty one.
        QTextDocument doc;
        benchmark::DoNotOptimize(platform::loadRtf(doc, rtf));
    }
    // Bytes per second make a flat cost per byte show as the same throughput at every size.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_HelpPage)->RangeMultiplier(8)->Range(8, 4096)->Unit(benchmark::kMillisecond);

void BM_DeepNesting(benchmark::State &state)
{
    const int n = int(state.range(0));
    // n nested groups, each setting bold, italic and a size, around a single letter, then n
    // closing braces. n runs from 1000 to 1,000,000.
    const QByteArray rtf = "{\\rtf1 " + QByteArray("{\\b\\i\\fs48 ").repeated(n) + "x" + QByteArray(n, '}') + "}";
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(platform::loadRtf(doc, rtf));
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_DeepNesting)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void BM_SkippedPicture(benchmark::State &state)
{
    // A starred destination holding a picture of range(0) bytes, from 4 KiB to 16 MiB, sits
    // between two letters, so its whole payload must be passed over.
    const QByteArray rtf = "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip " + QByteArray(int(state.range(0)), 'a')
                           + "}}b}";
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(platform::loadRtf(doc, rtf));
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_SkippedPicture)->RangeMultiplier(8)->Range(1 << 12, 1 << 24)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the run work without a display, unless the caller chose a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
