#!/usr/bin/env python3
"""Makes a lesson's outline and speech from a list of sentences (Lesson.txt):

    make_lesson.py LESSON.txt OUT_FOLDER [--espeak PATH]

writes OUT_FOLDER/Lesson.wav (the sentences spoken by espeak-ng, with a short
pause after each) and OUT_FOLDER/Lesson.outline for mkscript. It speaks with
the espeak-ng found on the PATH, or the one --espeak names. Without espeak-ng
each sentence is three seconds of a quiet tone, so the lesson still plays and
moves the pieces; it says so on stderr."""

import argparse
import os
import shutil
import subprocess
import sys
import wave

PAUSE_MS = 400
COMMAND_STEP_MS = 20  # room for a command split into script pieces


def parse(path):
    lines = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if "|" not in line:
                sys.exit(f"{path}:{number}: no '|' between the commands and the sentence")
            commands, sentence = line.split("|", 1)
            lines.append(([c.strip() for c in commands.split(";") if c.strip()], sentence.strip()))
    return lines


def spoken(espeak, sentence, folder, index):
    path = os.path.join(folder, f"sentence{index}.wav")
    subprocess.run([espeak, "-s", "150", "-w", path, sentence], check=True)
    with wave.open(path, "rb") as part:
        params = part.getparams()
        frames = part.readframes(part.getnframes())
    os.remove(path)
    return params, frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lesson")
    parser.add_argument("folder")
    parser.add_argument("--espeak", default=shutil.which("espeak-ng") or "",
                        help="the espeak-ng program (default: the one on the PATH)")
    options = parser.parse_args()
    if not options.espeak:
        print("make_lesson.py: espeak-ng not found: each sentence is three seconds of a tone",
              file=sys.stderr)
    lines = parse(options.lesson)
    os.makedirs(options.folder, exist_ok=True)

    outline = []
    moves = []  # every move played so far, replayed at each sentence
    if options.espeak:
        audio = []
        params = None
        for index, (commands, sentence) in enumerate(lines):
            part_params, frames = spoken(options.espeak, sentence, options.folder, index)
            params = params or part_params
            audio.append(frames)
        rate, width, channels = params.framerate, params.sampwidth, params.nchannels
        pause = b"\0" * (rate * PAUSE_MS // 1000) * width * channels
        durations = [len(frames) * 1000 // (rate * width * channels) + PAUSE_MS for frames in audio]
        with wave.open(os.path.join(options.folder, "Lesson.wav"), "wb") as out:
            out.setparams(params)
            for frames in audio:
                out.writeframes(frames + pause)
        outline.append("audio: file Lesson.wav")
    else:
        durations = [3000] * len(lines)
        outline.append(f"audio: tone 220 {len(lines) * 3}")
    outline.append("codec: wmav2")

    start = 0
    intro = []
    for (commands, _), duration in zip(lines, durations):
        at = start
        outline.append(f"{at} new")
        for command in intro + moves:
            at += COMMAND_STEP_MS
            outline.append(f"{at} {command}")
        for command in commands:
            at += COMMAND_STEP_MS
            outline.append(f"{at} {command}")
            if command.startswith("intro "):
                intro.append(command)
            else:
                moves.append(command)
        start += duration
    with open(os.path.join(options.folder, "Lesson.outline"), "w", encoding="utf-8") as out:
        out.write("\n".join(outline) + "\n")


if __name__ == "__main__":
    main()
