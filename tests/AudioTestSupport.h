/*
 * Gives audio tests throwaway WAV files, a scratch folder and an engine with silent audio output.
 * clip() writes a file of the wanted length into the test's folder and wraps it as an asset, while
 * the fixture copies the "sound" events of the engine's trace into a list for the test to read.
 * The trace writer set in the constructor points back at the fixture, so the destructor takes it
 * out before the members are destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioSystem.h"

namespace audiotest {

// Writes a silent 16-bit mono WAV file of `frames` sample frames at `rate` Hz.
inline void writeWav(const std::filesystem::path& file, std::uint32_t frames, std::uint32_t rate = 8000) {
    auto put32 = [](std::ofstream& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::ofstream& out, std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so it is the 44-byte header less 8,
    // plus the samples: 800 frames give 1600 data bytes and 1636 here.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterized tests contain slashes, which would split the folder name into
        // nested directories.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / ("sunnyside-audio-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An engine with a silent audio system and the "sound" events of its trace.
class AudioTest : public testsupport::EngineTest {
protected:
    AudioTest() : audio(engine, engine::AudioSystem::Output::Silent) {
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind == "sound") sounds.push_back(fields);
        });
    }
    ~AudioTest() override { engine.setTraceWriter({}); }

    // A clip "Audio/Test/<name>" whose file lasts `seconds` (8000 Hz mono).
    engine::AudioClipAsset clip(const std::string& name, double seconds) {
        const auto file = folder.path() / (name + ".wav");
        // Adding 0.5 rounds to the nearest frame instead of cutting down; 0.1 s gives 800 frames.
        writeWav(file, static_cast<std::uint32_t>(seconds * 8000 + 0.5));
        return engine::AudioClipAsset{"Audio/Test/" + name, file};
    }

    // Declared before audio and so destroyed after it: the clip files outlast the audio system.
    TempFolder folder;
    engine::AudioSystem audio;
    std::vector<nlohmann::json> sounds;
};

} // namespace audiotest
