// The shared engine is all in its header; tests elsewhere that compile this file
// in by name keep building until they include the shared header themselves.
#include "FakeEngine.h"
