#!/usr/bin/env python3
"""Makes a lesson's outline and speech from a list of sentences (Lesson.txt):

    make_lesson.py LESSON.txt OUT_FOLDER [--espeak PATH] [--quiet]
    make_lesson.py LESSON.txt OUT_FOLDER --recording TALK.wav [--starts S,S,...] [--pause SECONDS] [--quiet]

writes OUT_FOLDER/Lesson.outline for mkscript and OUT_FOLDER/Lesson.wav, the
lesson's speech, and prints when each sentence starts and when each of its
commands plays (--quiet: nothing).

Without --recording the sentences are spoken by espeak-ng (the one on the
PATH, or the one --espeak names), with a short pause after each. Without
espeak-ng each sentence is three seconds of a quiet tone, so the lesson still
plays and moves the pieces; it says so on stderr.

With --recording the speech is the teacher's own recording, a PCM WAV file
with the sentences in the order of LESSON.txt and a pause between each two.
The sentences start where the speech comes back after the longest pauses of
the recording (as many pauses as there are sentences less one); --starts
gives the starts instead, in seconds, one per sentence.

A line of LESSON.txt is a sentence's commands (outline commands without
their time, separated by ";"), "|", the sentence. The commands play when the
sentence starts; a "^" in the sentence marks the word they play at instead,
and a command written "+SECONDS COMMAND" plays that many seconds after the
sentence starts."""

import argparse
import array
import os
import re
import shutil
import subprocess
import sys
import wave

PAUSE_MS = 400
COMMAND_STEP_MS = 20  # room for a command split into script pieces
WINDOW_MS = 10  # the length of the pieces a recording is measured in
MARK = "^"
TIMED = re.compile(r"^\+(\d+(?:\.\d+)?)\s+(\S.*)$")


class Sentence:
    def __init__(self, commands, text, mark):
        self.commands = commands  # (offset in ms or None, command)
        self.text = text  # as spoken, without its mark
        self.mark = mark  # the number of letters before "^", or None


def parse(path):
    sentences = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if "|" not in line:
                sys.exit(f"{path}:{number}: no '|' between the commands and the sentence")
            commands, text = line.split("|", 1)
            text = text.strip()
            if text.count(MARK) > 1:
                sys.exit(f"{path}:{number}: a sentence has one '{MARK}' at most")
            mark = text.find(MARK) if MARK in text else None
            text = text.replace(MARK, "")
            timed = []
            for command in (c.strip() for c in commands.split(";")):
                if not command:
                    continue
                offset = TIMED.match(command)
                if offset:
                    timed.append((round(float(offset.group(1)) * 1000), offset.group(2)))
                else:
                    timed.append((None, command))
            sentences.append(Sentence(timed, text, mark))
    if not sentences:
        sys.exit(f"{path}: no sentence")
    return sentences


def mixed(frames, params):
    """The samples of PCM frames, their channels mixed."""
    width, channels = params.sampwidth, params.nchannels
    if width == 1:
        values = [b - 128 for b in frames]
    elif width in (2, 4):
        values = array.array("h" if width == 2 else "i", frames)
        if sys.byteorder == "big":
            values.byteswap()
    elif width == 3:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True) for i in range(0, len(frames), 3)]
    else:
        return None
    return [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]


def read_wave(path):
    """The samples of a PCM WAV file, its channels mixed, and its rate."""
    try:
        with wave.open(path, "rb") as source:
            params = source.getparams()
            frames = source.readframes(source.getnframes())
    except (wave.Error, EOFError, OSError) as error:
        sys.exit(f"{path}: not a PCM WAV file ({error})")
    samples = mixed(frames, params)
    if samples is None:
        sys.exit(f"{path}: {8 * params.sampwidth}-bit samples are not read")
    return samples, params.framerate


def loudness(samples, rate):
    """The root mean square of each WINDOW_MS of the samples."""
    step = max(1, rate * WINDOW_MS // 1000)
    levels = []
    for start in range(0, len(samples), step):
        window = samples[start:start + step]
        levels.append((sum(v * v for v in window) / len(window)) ** 0.5)
    return levels


def quiet_level(levels):
    """Below this a window is silence: a tenth of the speech's loud level,
    at least twice the recording's noise."""
    ordered = sorted(levels)
    noise = ordered[len(ordered) // 10]
    loud = ordered[len(ordered) * 95 // 100]
    return max(2 * noise, loud / 10, 1)


def pauses(levels, shortest_ms):
    """The silent stretches (start, end in ms) between speech, each
    shortest_ms long at least, and where the speech first begins."""
    quiet = quiet_level(levels)
    found = []
    run = None
    for index, level in enumerate(levels):
        if level < quiet:
            run = index if run is None else run
        elif run is not None:
            found.append((run * WINDOW_MS, index * WINDOW_MS))
            run = None
    spoken_from = found[0][1] if found and found[0][0] == 0 else 0
    inner = [(start, end) for start, end in found if start > 0 and end - start >= shortest_ms]
    return inner, spoken_from


def loud_until(levels):
    """Where the last window of speech ends, in ms."""
    quiet = quiet_level(levels)
    last = max((i for i, level in enumerate(levels) if level >= quiet), default=0)
    return (last + 1) * WINDOW_MS


def speech_end(samples, rate):
    """Where the speech of a spoken piece ends (its trailing silence cut)."""
    return loud_until(loudness(samples, rate))


def recording_starts(sentences, path, samples, rate, shortest_ms):
    levels = loudness(samples, rate)
    inner, spoken_from = pauses(levels, shortest_ms)
    wanted = len(sentences) - 1
    if len(inner) < wanted:
        listed = ", ".join(f"{start / 1000:.2f}-{end / 1000:.2f} s" for start, end in inner) or "none"
        sys.exit(f"{path}: {len(sentences)} sentences need {wanted} pauses of {shortest_ms / 1000:.2f} s "
                 f"or more between them; the recording has {len(inner)} ({listed}). Give a shorter --pause, "
                 "or the starts with --starts.")
    # The longest pauses part the sentences; the speech after each starts one
    # and the speech before each ends one.
    chosen = sorted(sorted(inner, key=lambda p: p[1] - p[0], reverse=True)[:wanted])
    total = len(samples) * 1000 // rate
    ends = [start for start, _ in chosen] + [min(total, loud_until(levels))]
    return [spoken_from] + [end for _, end in chosen], ends, total


def spoken(espeak, text, folder, index):
    path = os.path.join(folder, f"sentence{index}.wav")
    subprocess.run([espeak, "-s", "150", "-w", path, text], check=True)
    with wave.open(path, "rb") as part:
        params = part.getparams()
        frames = part.readframes(part.getnframes())
    os.remove(path)
    return params, frames


def espeak_speech(espeak, sentences, folder):
    """Speaks the sentences into folder/Lesson.wav: each sentence's start,
    length and the time of its mark (from its start) in ms."""
    audio = []
    params = None
    marks = []
    for index, sentence in enumerate(sentences):
        part_params, frames = spoken(espeak, sentence.text, folder, index)
        params = params or part_params
        audio.append(frames)
        mark = None
        if sentence.mark is not None:
            # The words before the mark spoken alone last as long as the
            # sentence takes to reach it.
            if sentence.mark == 0:
                mark = 0
            else:
                before_params, before = spoken(espeak, sentence.text[:sentence.mark], folder, index)
                mark = speech_end(mixed(before, before_params), before_params.framerate)
        marks.append(mark)
    rate, width, channels = params.framerate, params.sampwidth, params.nchannels
    pause = b"\0" * (rate * PAUSE_MS // 1000) * width * channels
    durations = [len(frames) * 1000 // (rate * width * channels) + PAUSE_MS for frames in audio]
    with wave.open(os.path.join(folder, "Lesson.wav"), "wb") as out:
        out.setparams(params)
        for frames in audio:
            out.writeframes(frames + pause)
    starts = [sum(durations[:index]) for index in range(len(durations))]
    return starts, sum(durations), marks


def wanted_times(sentences, starts, total, marks):
    """Each sentence's commands with the ms they are meant to play at: at the
    sentence's start, at its mark, or at their offset; within the sentence."""
    wanted = []
    for index, sentence in enumerate(sentences):
        start = starts[index]
        end = starts[index + 1] if index + 1 < len(starts) else total
        played = []
        for offset, command in sentence.commands:
            at = start + (offset if offset is not None else marks[index] or 0)
            if at >= end:
                print(f"make_lesson.py: sentence {index + 1}: '{command}' would play after the sentence "
                      "ends: it plays at its end", file=sys.stderr)
                at = max(start, end - COMMAND_STEP_MS)
            played.append((at, command))
        played.sort(key=lambda item: item[0])
        wanted.append(played)
    return wanted


def outline_lines(starts, wanted):
    """The outline's commands (ms, command): at each sentence's start a new
    game with the intro and every move so far, then the sentence's own
    commands at their times, each after the one before it. Also each
    sentence's own commands with the times they got."""
    outline = []
    own = []
    intro = []
    moves = []
    for index, start in enumerate(starts):
        at = start
        outline.append((at, "new"))
        for command in intro + moves:
            at += COMMAND_STEP_MS
            outline.append((at, command))
        own.append([])
        for time, command in wanted[index]:
            at = max(at + COMMAND_STEP_MS, time)
            outline.append((at, command))
            own[index].append((at, command))
            (intro if command.startswith("intro ") else moves).append(command)
    return outline, own


def print_table(sentences, starts, own, estimated):
    """When each sentence starts, and when its own commands play."""
    print("sentence   starts   what is said, and its commands at their times")
    for index, sentence in enumerate(sentences):
        print(f"{index + 1:8}  {starts[index] / 1000:6.2f} s  {sentence.text}")
        note = " (estimated)" if estimated and sentence.mark is not None else ""
        for at, command in own[index]:
            print(f"{'':8}  {at / 1000:6.2f} s    {command}{note}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lesson")
    parser.add_argument("folder")
    parser.add_argument("--espeak", default=shutil.which("espeak-ng") or "",
                        help="the espeak-ng program (default: the one on the PATH)")
    parser.add_argument("--recording", help="the teacher's recording of the sentences (a PCM WAV file)")
    parser.add_argument("--starts", help="with --recording: the sentences' starts in seconds, separated by commas")
    parser.add_argument("--pause", type=float, default=0.35,
                        help="with --recording: the shortest pause between two sentences, in seconds")
    parser.add_argument("--quiet", action="store_true", help="print no table of the times")
    options = parser.parse_args()
    sentences = parse(options.lesson)
    os.makedirs(options.folder, exist_ok=True)

    estimated = False
    if options.recording:
        samples, rate = read_wave(options.recording)
        if options.starts:
            starts = [round(float(s) * 1000) for s in options.starts.split(",")]
            if len(starts) != len(sentences) or starts != sorted(starts):
                sys.exit(f"--starts: {len(sentences)} starts in order, one per sentence")
            with wave.open(options.recording, "rb") as source:
                total = source.getnframes() * 1000 // source.getframerate()
            ends = starts[1:] + [total]
        else:
            starts, ends, total = recording_starts(sentences, options.recording, samples, rate,
                                                   round(options.pause * 1000))
        # A mark in a recorded sentence is placed by the share of its letters
        # before it, of the sentence's speech.
        marks = []
        for index, sentence in enumerate(sentences):
            letters = max(len(sentence.text), 1)
            marks.append(None if sentence.mark is None else (ends[index] - starts[index]) * sentence.mark // letters)
        estimated = True
        shutil.copyfile(options.recording, os.path.join(options.folder, "Lesson.wav"))
        audio = "audio: file Lesson.wav"
    elif options.espeak:
        starts, total, marks = espeak_speech(options.espeak, sentences, options.folder)
        audio = "audio: file Lesson.wav"
    else:
        print("make_lesson.py: espeak-ng not found: each sentence is three seconds of a tone", file=sys.stderr)
        starts = [3000 * index for index in range(len(sentences))]
        total = 3000 * len(sentences)
        marks = [None if s.mark is None else 3000 * s.mark // max(len(s.text), 1) for s in sentences]
        audio = f"audio: tone 220 {len(sentences) * 3}"

    commands, own = outline_lines(starts, wanted_times(sentences, starts, total, marks))
    lines = [audio, "codec: wmav2"] + [f"{at} {command}" for at, command in commands]
    with open(os.path.join(options.folder, "Lesson.outline"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    if not options.quiet:
        print_table(sentences, starts, own, estimated)


if __name__ == "__main__":
    main()
