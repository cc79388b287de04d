// What the shell's precompiled headers are compiled with; it holds nothing of its own.
