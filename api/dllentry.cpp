// The shared library's own translation unit. Everything else of the engine
// comes from the static engine library, linked in whole.
