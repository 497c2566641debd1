// Compiles nothing of its own: it exists so its target makes the precompiled test headers with the
// flags of a test program.
