"""make_lesson.py on a teacher's recording (a synthetic one: sentences of
tone with pauses between them) and with commands timed inside a sentence."""

import array
import math
import os
import subprocess
import sys
import tempfile
import unittest
import wave

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "make_lesson.py")
RATE = 16000


def write_recording(path, parts):
    """parts: (seconds, loud) pieces; loud ones are a tone, the others a
    faint hiss of noise as a room's recording has."""
    samples = array.array("h")
    seed = 1
    for seconds, loud in parts:
        for n in range(int(seconds * RATE)):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = (seed >> 16) % 61 - 30
            samples.append(int(9000 * math.sin(2 * math.pi * 220 * n / RATE)) + noise if loud else noise)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(samples.tobytes())


def outline_times(folder):
    with open(os.path.join(folder, "Lesson.outline"), encoding="utf-8") as source:
        lines = source.read().splitlines()
    return lines[:2], [(int(line.split(" ", 1)[0]), line.split(" ", 1)[1]) for line in lines[2:]]


class MakeLessonTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix=f"make-lesson-{os.getpid()}-")
        self.lesson = os.path.join(self.folder.name, "lesson.txt")
        self.recording = os.path.join(self.folder.name, "talk.wav")

    def tearDown(self):
        self.folder.cleanup()

    def run_script(self, *arguments):
        return subprocess.run([sys.executable, SCRIPT, self.lesson, os.path.join(self.folder.name, "out"),
                               *arguments], capture_output=True, text=True, env={**os.environ, "PATH": ""})

    def write_lesson(self, text):
        with open(self.lesson, "w", encoding="utf-8") as out:
            out.write(text)

    def test_the_sentences_start_after_the_longest_pauses_and_commands_keep_their_places(self):
        # Three sentences; the second has a short breath inside it, which
        # parts no sentence.
        write_recording(self.recording, [(0.3, False), (1.2, True), (0.8, False), (0.9, True), (0.15, False),
                                         (1.0, True), (0.7, False), (1.5, True), (0.4, False)])
        self.write_lesson("intro Timing | Welcome.\n"
                          "move e2e4; +1.5 comment Played | White opens with ^e4 at once.\n"
                          "move e7e5 | Black answers.\n")
        result = self.run_script("--recording", self.recording)
        self.assertEqual(result.returncode, 0, result.stderr)
        head, commands = outline_times(os.path.join(self.folder.name, "out"))
        self.assertEqual(head, ["audio: file Lesson.wav", "codec: wmav2"])
        starts = [at for at, command in commands if command == "new"]
        self.assertEqual(len(starts), 3)
        for found, spoken in zip(starts, [300, 2300, 5050]):
            self.assertAlmostEqual(found, spoken, delta=30)
        # The move at its mark (by the share of the letters before it of the
        # sentence's 2.05 s of speech), the comment 1.5 s into the sentence,
        # the third sentence's game replayed first.
        second = [(at, c) for at, c in commands if starts[1] <= at < starts[2]]
        move = next(at for at, c in second if c == "move e2e4")
        self.assertAlmostEqual(move, starts[1] + 2050 * 17 // 28, delta=40)
        self.assertEqual(next(at for at, c in second if c == "comment Played"), starts[1] + 1500)
        third = [c for at, c in commands if at >= starts[2]]
        self.assertEqual(third, ["new", "intro Timing", "move e2e4", "comment Played", "move e7e5"])
        # The table says when each sentence starts.
        self.assertIn("2.30 s  White opens with e4 at once.", result.stdout)
        self.assertTrue(os.path.exists(os.path.join(self.folder.name, "out", "Lesson.wav")))

    def test_starts_given_by_hand_and_what_is_refused(self):
        write_recording(self.recording, [(1.0, True), (0.1, False), (1.0, True)])
        self.write_lesson("move e2e4 | One.\nmove e7e5 | Two.\n")
        result = self.run_script("--recording", self.recording)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("need 1 pauses", result.stderr)
        result = self.run_script("--recording", self.recording, "--starts", "0,1.05")
        self.assertEqual(result.returncode, 0, result.stderr)
        _, commands = outline_times(os.path.join(self.folder.name, "out"))
        self.assertEqual([at for at, c in commands if c == "new"], [0, 1050])
        self.assertNotEqual(self.run_script("--recording", self.recording, "--starts", "0").returncode, 0)
        self.assertNotEqual(self.run_script("--recording", self.lesson).returncode, 0)
        self.write_lesson("move e2e4 | One ^ and ^ two.\n")
        self.assertIn("one '^' at most", self.run_script().stderr)

    def test_without_a_voice_each_sentence_is_three_seconds_of_tone(self):
        self.write_lesson("move e2e4 | One.\n+2.5 move e7e5 | Two.\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        head, commands = outline_times(os.path.join(self.folder.name, "out"))
        self.assertEqual(head[0], "audio: tone 220 6")
        self.assertEqual(commands[-1], (5500, "move e7e5"))


if __name__ == "__main__":
    unittest.main()
