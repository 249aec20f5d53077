// The built-in content of every process-wide table the model data pass
// writes. The loader unloads the library at its last free, but detach puts
// the built-in content back itself: a later attach in the same process must
// start from what the library was built with, whatever stayed mapped.
#pragma once

// Takes a copy of the built-in tables the first time (call it before the
// pass writes anything); later calls keep the first copy.
void keep_builtin_state();
// Every table back to its built-in content, the texts and switches the pass
// set back to their built-in values.
void restore_builtin_state();
