// The compiled-in sounds: one WAV per sound resource id under ":/sounds/<id>.wav".
#pragma once

// Registers the sound resources with Qt (they live in a static library, so they are registered on first use,
// not by a static initialiser the linker could drop). Safe to call any number of times.
void InitSoundResources();
