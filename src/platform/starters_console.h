#pragma once

namespace vantiro {
// For a program that prints and ends: its standard output and error reach
// the console of whoever started it. A Windows program with windows of its
// own gets no console, and what it prints goes nowhere, even when started
// from one; it now joins the console of the program that started it, for
// each of the two streams that does not already lead to a file, a pipe or a
// device of the starter's choosing. Nothing to do where streams always lead
// where the starter said (Linux), or when the starter has no console.
void UseStartersConsole();

}  // namespace vantiro
