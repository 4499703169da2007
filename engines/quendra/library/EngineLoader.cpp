// The file a host loads for a Quendra engine. It holds no code of its own: it
// needs the engine library, which the dynamic loader picks for the processor
// (the x86-64-v3 copy where the processor has it, the generic one elsewhere),
// and the host finds the engine's exports through it.
