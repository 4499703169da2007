#pragma once
// Writes an audio lesson through FFmpeg's NUT muxer: one audio stream (16-bit
// PCM, or WMA version 2 encoded by FFmpeg) and, when there are commands, one
// data stream tagged as a lesson script whose packets carry the commands.

#include "mediaplayer/lesson/AudioClip.h"
#include "mediaplayer/lesson/LessonScript.h"

#include <string>
#include <vector>

namespace talvorn::media {

struct LessonContent {
    const AudioClip* m_audio = nullptr; // null: a lesson without audio
    LessonCodec m_codec = LessonCodec::pcm;
    int64_t m_audioStart = 0; // ms of the first audio packet
    std::vector<LessonCommand> m_commands;
};

// Throws std::runtime_error with the reason when the file cannot be written.
void WriteLesson(const std::wstring& path, const LessonContent& content);

// Reads the script's audio (a relative file name is taken from `folder`),
// then writes the lesson.
void WriteLessonFromScript(const LessonScript& script, const std::wstring& folder, const std::wstring& path);

} // namespace talvorn::media
