// The machine id sent in many request bodies: the hardware addresses of the machine's physical Ethernet
// interfaces as hex digits, else the "UniqueID" kept in the platform INI, else a new random id stored there. It
// is worked out once and kept for the whole run, so it stays the same even when the platform INI cannot be
// written.
#pragma once

#include <cstddef>
#include <string>

// Size of the machine-id field of the request bodies (31 characters and the NUL).
inline constexpr std::size_t kMachineIdSize = 32;

// Copies the 6-byte addresses of the physical Ethernet interfaces one behind the other into `buffer` (128 bytes,
// zeroed first; an address that would not fit is left out). Returns the number of interfaces, -1 when the list
// cannot be read.
int GetMacAddresses(unsigned char (&buffer)[128]);

// The machine id (at most 31 characters).
std::string GetMachineId();

// The machine id into a 32-byte field, NUL-filled behind it.
void GetMachineId(char (&out)[kMachineIdSize]);

// Forgets the id kept for the run (tests).
void ResetMachineIdCache();
