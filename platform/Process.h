// Processes: starting another program with an argument vector (never through a shell, so no text of the command
// line is ever interpreted), the path of the running executable, and the process's command line as the launch
// code reads it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Starts `program` (a path; no search along PATH) with argv = { program, args... } and the current environment.
// The child inherits standard input, output and error only, with default signal handling. It is left to run on
// its own (reaped in the background). False when it could not be started.
bool SpawnProcess(const std::string& program, const std::vector<std::string>& args);

// Replaces the process starter (tests capture what would be started); an empty function restores posix_spawn.
void SetSpawnHook(std::function<bool(const std::string& program, const std::vector<std::string>& args)> hook);

// The path of the running executable (/proc/self/exe, or the override).
std::string GetExecutablePath();

// Makes GetExecutablePath answer `path`; an empty text restores the real one.
void SetExecutablePathOverride(const std::string& path);

// The command line as the launch code reads it: the process's arguments after the program name, joined by one
// blank (so a line the lobby passes as one quoted argument and the same fields split by a shell read alike).
std::string GetCommandLine();

// Makes GetCommandLine answer `line`; none restores the real arguments.
void SetCommandLineOverride(std::optional<std::string> line);
