#pragma once
// The exit popup's two items as its click map and chip picture lay them out.
// The popup's own tests use them, and so do the framework's, which drive the
// framework through this popup.

#include "SystemMenu/MenuBase.h"

namespace menutest {

const MENU::ItemRect kYes = {230, 334, 166, 39, 1, 1};
const MENU::ItemRect kNo = {404, 334, 167, 39, 168, 1};

}  // namespace menutest
