#pragma once
// The route library's tests run on the shared in-memory engine: game and system
// flag stores, a settable pick, the back log, the game files the library opens
// and the log of the calls it receives.

#include "tests/support/FakeEngine.h"

namespace plotweave::test {

using testsupport::FakeEngine;
using testsupport::MemoryFile;
using testsupport::Narrow;

}  // namespace plotweave::test
