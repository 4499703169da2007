// Writes the program folder's Sounds/: one short 16-bit mono PCM wave file
// per sound event, and a second variant of the move sound (move2.wav), so a
// fresh build plays something on every event.
//
//   soundgen <folder>

#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Samples a second. Tones and the wave header both use it, so pitch and length stay true when it
// changes.
constexpr uint32_t kRate = 22050;

// Tones of the given frequencies in turn, each `ms` long, fading out.
std::vector<int16_t> Tones(const std::vector<double>& frequencies, int ms)
{
    std::vector<int16_t> samples;
    // Multiplied before dividing, so that little is lost to rounding: 60 ms gives 22050 * 60 /
    // 1000 = 1323 samples.
    const size_t length = kRate * static_cast<size_t>(ms) / 1000;
    for (const double frequency : frequencies) {
        for (size_t i = 0; i < length; ++i) {
            // Falls from 1 to almost 0 over each tone and starts again with the next, so a tone
            // ends near silence instead of with a click.
            const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(length);
            // The peak of 9000 stays well within the 16-bit range, so the cast below cannot
            // overflow.
            const double value = std::sin(2 * M_PI * frequency * static_cast<double>(i) / kRate) * fade * 9000;
            samples.push_back(static_cast<int16_t>(value));
        }
    }
    return samples;
}

// Wave files store the low byte first. Writing byte by byte gives that on a machine of either byte
// order: 22050, or 0x5622, goes out as 0x22, 0x56.
void Put16(std::ofstream& out, uint16_t value) { out.put(char(value & 0xFF)).put(char(value >> 8)); }
void Put32(std::ofstream& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// A file that cannot be opened leaves the stream failed and turns the writes into no-ops, so the
// single test at the end is enough to report it.
bool WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size of what follows this field: 4 for "WAVE", 24 for the format chunk and 8 for the
    // head of the data chunk, then the samples. 1323 samples take 2646 bytes, which gives 2682.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, kRate);
    // Bytes a second, then bytes a sample and bits a sample: these three must change together with
    // the sample type.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (const int16_t sample : samples)
        Put16(out, static_cast<uint16_t>(sample));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    talvorn::CheckStandardOutputAtExit("soundgen");
    constexpr char kUsage[] = "usage: soundgen FOLDER   (writes the sound files into FOLDER)\n";
    talvorn::ToolCommandLine line;
    if (const std::optional<int> end = talvorn::ReadToolCommandLine(argc, argv, "soundgen", kUsage, {}, line))
        return *end;
    if (line.operands.size() != 1) return talvorn::PrintUsage(kUsage);
    const std::filesystem::path folder = line.operands[0];
    std::error_code error;
    // The error is not looked at here; without the folder the first WriteWave fails and names its
    // file.
    std::filesystem::create_directories(folder, error);
    // The length is that of one tone, not of the sound: userWin.wav has four tones of 120 ms and
    // lasts 480 ms.
    const struct {
        const char* name;
        std::vector<double> frequencies;
        int ms;
    } sounds[] = {
        {"newgame.wav", {523, 659, 784}, 90},
        {"move.wav", {880}, 60},
        {"move2.wav", {830}, 60},
        {"capture.wav", {440, 330}, 70},
        {"castle.wav", {660, 880}, 60},
        {"illegal.wav", {180}, 150},
        {"userWin.wav", {523, 659, 784, 1047}, 120},
    };
    for (const auto& sound : sounds) {
        if (!WriteWave(folder / sound.name, Tones(sound.frequencies, sound.ms))) {
            std::fprintf(stderr, "soundgen: %s cannot be written\n", (folder / sound.name).c_str());
            return 1;
        }
    }
    return 0;
}
