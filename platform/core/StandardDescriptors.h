#pragma once
// A program started with its standard input, output or error closed would
// give the first files and connections it opens those numbers: the lines it
// writes to stderr would go into its instance lock file, or into its
// connection to the display. Each of the three that is closed is opened on
// /dev/null (input for reading, output and error for writing), or, where
// that cannot be opened, on the root folder, which takes no writes, so that
// no later file gets it.
//
// Call it before anything else opens a file; calling it again does nothing.
void OpenClosedStandardDescriptors();
