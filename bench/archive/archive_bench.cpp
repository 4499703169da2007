// Decoding speed of archive containers: decoded megabytes per second of an
// entry read through its stream, for stored entries and each compression
// method, plain and protected by DES. The content is PGN-like text with
// repetition, as game databases are.

#include "databases/archive/ArchiveEntryStream.h"
#include "databases/archive/ArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace talvorn {

namespace {

constexpr size_t kContentSize = 8 << 20;

ArchiveBytes GameLikeText()
{
    std::mt19937 random(1);
    const char* const moves[] = {"e4 ",  "e5 ", "Nf3 ", "Nc6 ", "Bb5 ", "a6 ",  "Ba4 ", "Nf6 ", "O-O ", "Be7 ",
                                 "Re1 ", "b5 ", "Bb3 ", "d6 ",  "c3 ",  "O-O ", "h3 ",  "Nb8 ", "d4 ",  "Nbd7 "};
    std::string text;
    while (text.size() < kContentSize) {
        text += "[Event \"Bench " + std::to_string(random() % 500) + "\"]\n[White \"Player " +
            std::to_string(random() % 3000) + "\"]\n\n";
        for (int ply = 0; ply < 80; ++ply) {
            if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
            text += moves[(ply + random() % 4) % std::size(moves)];
        }
        text += "1-0\n\n";
    }
    text.resize(kContentSize);
    return ArchiveBytes(text.begin(), text.end());
}

void BM_DecodeEntry(benchmark::State& state)
{
    const int method = static_cast<int>(state.range(0));
    const bool enciphered = state.range(1) != 0;
    CArchiveWriter writer;
    writer.AddEntry("games.pgn", GameLikeText(), method);
    ArchiveBytes bytes = writer.Build();
    if (enciphered) bytes = CArchiveWriter::Encipher(std::move(bytes), L"bench");
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("bench_archive_" + std::to_string(::getpid()) + (enciphered ? ".krz" : ".krv"));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::unique_ptr<CArchiveFile> container;
    if (enciphered) {
        auto protectedFile = std::make_unique<CProtectedArchiveFile>();
        protectedFile->SetPassword(L"bench");
        container = std::move(protectedFile);
    } else {
        container = std::make_unique<CArchiveFile>();
    }
    container->Open(path.wstring(), false, true);
    const CArchiveEntry entry = container->ReadEntry(0);
    std::vector<uint8_t> buffer(1 << 16);
    int64_t decoded = 0;
    for (auto _ : state) {
        CArchiveEntryStream stream(*container, entry);
        for (size_t got; (got = stream.Read(buffer.data(), buffer.size())) != 0;)
            decoded += static_cast<int64_t>(got);
    }
    container->Close();
    std::filesystem::remove(path);
    state.SetBytesProcessed(decoded);
    state.counters["ratio"] = static_cast<double>(bytes.size()) / kContentSize;
}

// Stored (-1) and methods 0-3, plain and enciphered.
BENCHMARK(BM_DecodeEntry)
    ->ArgsProduct({{-1, 0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"method", "des"})
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace talvorn

BENCHMARK_MAIN();
