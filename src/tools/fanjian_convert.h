// fanjian-convert: converts files from traditional to simplified Chinese with
// the same table and the same pass as the window's Ctrl+T.
#pragma once

namespace fanjian {

// The converter's run, with its arguments as UTF-8; returns its exit status.
int ConvertMain(int argc, char** argv);

}  // namespace fanjian
