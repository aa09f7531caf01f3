// Random bytes from the kernel (getrandom), in place of the Windows UUID generator.
#pragma once

#include <cstddef>
#include <functional>

// Fills n bytes; false when the kernel could not give them (then the bytes are undefined).
bool GetRandomBytes(void* buffer, std::size_t n);

// Replaces the source of random bytes (tests simulate failure); an empty function restores getrandom.
void SetRandomHook(std::function<bool(void*, std::size_t)> hook);
